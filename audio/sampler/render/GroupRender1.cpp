#include "audio/sampler/render/GroupRender.h"

// Members 64 to 127 of the group render family, a quarter
// per source file so the family builds in parallel.

namespace Sampler::Render {

extern const std::array<GroupImpl::RenderFn, 64> kMembers1;
const std::array<GroupImpl::RenderFn, 64> kMembers1 = Members<64>(std::make_index_sequence<64>{});

}  // namespace Sampler::Render
