#include "audio/sampler/GroupImpl.h"
#include "framework/core/TBinder.h"

// The group render family's table. The members are instantiated by
// GroupRender0.cpp to GroupRender3.cpp; only their addresses are taken here.

namespace Sampler {

GroupImpl::RenderFn GroupImpl::RenderRoutine(unsigned int index) noexcept {
  return Vantor::Detail::TBinder<OnProcessRtBinder, 8>::kFunctions[index & 0xFFu];
}

}  // namespace Sampler
