#include "audio/sampler/render/GroupRender.h"

// Members 0 to 63 of the group render family, a quarter
// per source file so the family builds in parallel.

namespace Sampler::Render {

extern const std::array<GroupImpl::RenderFn, 64> kMembers0;
const std::array<GroupImpl::RenderFn, 64> kMembers0 = Members<0>(std::make_index_sequence<64>{});

}  // namespace Sampler::Render
