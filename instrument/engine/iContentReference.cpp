#include "instrument/engine/iContentReference.h"

namespace Plexa::Engine {

namespace {

class NullContentReference final : public iContentReference {
 public:
  bool OnRequest(Module&, Vantor::Key32, std::uint32_t) override { return false; }
};

NullContentReference gNullContentReference;
constinit iContentReference* gContentReference = &gNullContentReference;

}  // namespace

iContentReference& iContentReference::Get() noexcept { return *gContentReference; }

iContentReference& iContentReference::Register(iContentReference& implementation) noexcept {
  iContentReference& previous = *gContentReference;
  gContentReference = &implementation;
  return previous;
}

}  // namespace Plexa::Engine
