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
  Nodal::Core::Access& access = GetAccess();
  for (const Group& group : GetGroups())
    for (Nodal::Component* part : GroupImpl::Of(group).GetParts()) part->SendTop(access);
}

void ComponentImpl::ReleasePartOrder() {
  if (--mOrderHolds == 0 && std::exchange(mOrderPending, false)) OrderParts();
}

GroupOrder::GroupOrder(Engine& engine) noexcept : mComponent(engine.GetComponent()) { mComponent.HoldPartOrder(); }

GroupOrder::~GroupOrder() { mComponent.ReleasePartOrder(); }

}  // namespace Sampler
