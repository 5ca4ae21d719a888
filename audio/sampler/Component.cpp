/*
 * Swaps the ends of the group list, so the first group is the list's last element, and ties the
 * component to its access and class.
 */
#include "audio/sampler/Component.h"

#include "audio/sampler/Class.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/Zone.h"

namespace Sampler {

Group* GroupList::GetFirstGroup() const noexcept { return List::GetLast(); }

Group* GroupList::GetLastGroup() const noexcept { return List::GetFirst(); }

Component::Component(Nodal::Core::Access& access, Class& engineClass)
    : DynamicComponentOf(access, engineClass.GetComponentKey(), kPersistent), mAccess(&access), mClass(&engineClass) {}

}  // namespace Sampler
