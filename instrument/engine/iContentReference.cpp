/*
 * Answers content requests with false until another implementation registers.
 */
#include "instrument/engine/iContentReference.h"

namespace Plexa::Engine {

namespace {

class NullContentReference final : public iContentReference {
 public:
  bool OnRequest(Module&, Vantor::Key32, std::uint32_t) override { return false; }
};

NullContentReference gNullContentReference;

}  // namespace

// Constant initialization sets this before any dynamic initializer runs, so an early registration
// is not overwritten.
template <>
constinit iContentReference* Detail::Registered<iContentReference>::sCurrent = &gNullContentReference;

}  // namespace Plexa::Engine
