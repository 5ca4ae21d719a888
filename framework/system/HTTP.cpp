/*
 * Backs every missing HTTP client with one shared object whose requests end at once with 0, the
 * result of a failed exchange.
 */
#include "framework/system/HTTP.h"

namespace Vantor::System {

namespace {

/// Sends nothing and calls no callback.
class NullHTTP final : public HTTP {
 public:
  constexpr NullHTTP() noexcept = default;

  void SetTimeout(unsigned int) override {}
  unsigned int Request(CStringView, ArrayViewOfType<const HeaderLine>, ArrayViewOfType<const unsigned char>, void*,
                       HeaderCallback, DataCallback) override {
    return 0;
  }
};

// Constant initialization, which needs the constexpr constructor, has this ready before any
// dynamic initializer runs.
constinit NullHTTP gNullHTTP;

}  // namespace

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
constinit System::HTTP* NullInstance<System::HTTP>::instance = &System::gNullHTTP;
}
