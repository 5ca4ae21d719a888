#include "audio/sampler/Component.h"

#include "audio/sampler/Class.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/Zone.h"

namespace Sampler {

Component::Component(Nodal::Core::Access& access, Class& engineClass)
    : DynamicComponentOf(access, engineClass.GetComponentKey(), kPersistent), mAccess(&access), mClass(&engineClass) {}

}  // namespace Sampler
