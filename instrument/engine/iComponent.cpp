#include "instrument/engine/iComponent.h"

#include "audio/network/Component.h"

namespace Plexa::Engine {

namespace {

/// The interface of a component that offers none: no name, no processing.
class NullComponentInterface final : public iComponent {
 public:
  Vantor::WString GetClassName() const override { return {}; }
};

NullComponentInterface gNullComponentInterface;

}  // namespace

void iComponent::OnRefresh(ProcessFn&, Vantor::Reference<Vantor::Object>&) {}

iComponent& iComponent::Of(Nodal::Component& component) noexcept {
  iComponent* found = nullptr;
  component.OnGetProperty2(GetAddress(), &found);
  return found ? *found : gNullComponentInterface;
}

}  // namespace Plexa::Engine
