#include "framework/system/Directory.h"

namespace Vantor::System {

namespace {

/// Lists nothing.
class NullDirectory final : public Directory {
 public:
  constexpr NullDirectory() noexcept = default;

  bool GetNext(bool&, WString&) override { return false; }
};

constinit NullDirectory gNullDirectory;

}  // namespace

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
constinit System::Directory* NullInstance<System::Directory>::instance = &System::gNullDirectory;
}
