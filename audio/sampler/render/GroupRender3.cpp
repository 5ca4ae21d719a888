#include "audio/sampler/render/GroupRender.h"

// Members 192 to 255 of the group render family, a quarter
// per source file so the family builds in parallel.

namespace Sampler::Render {

extern const std::array<GroupImpl::RenderFn, 64> kMembers3;
const std::array<GroupImpl::RenderFn, 64> kMembers3 = Members<192>(std::make_index_sequence<64>{});

}  // namespace Sampler::Render
