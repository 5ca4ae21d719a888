#include "audio/sampler/GroupOrder.h"

#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/GroupImpl.h"

#include <utility>

namespace Sampler {

void ComponentImpl::OrderParts() {
  if (mOrderHolds != 0) {
    mOrderPending = true;
    return;
  }
  // From the last group's last part down: the order sending each part to the
  // top in group order leaves, with only the parts out of place moved.
  Nodal::Component::TopOrder order(GetAccess());
  for (const Group* group = GetGroups().GetLastGroup(); group; group = group->GetNext()) {
    const auto parts = GroupImpl::Of(*group).GetParts();
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) order.Place(**part);
  }
}

void ComponentImpl::ReleasePartOrder() {
  if (--mOrderHolds == 0 && std::exchange(mOrderPending, false)) OrderParts();
}

GroupOrder::GroupOrder(Engine& engine) noexcept : mComponent(engine.GetComponent()) { mComponent.HoldPartOrder(); }

GroupOrder::~GroupOrder() { mComponent.ReleasePartOrder(); }

}  // namespace Sampler
