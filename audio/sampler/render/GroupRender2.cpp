#include "audio/sampler/render/GroupRender.h"

// Members 128 to 191 of the group render family, a quarter
// per source file so the family builds in parallel.

namespace Sampler::Render {

extern const std::array<GroupImpl::RenderFn, 64> kMembers2;
const std::array<GroupImpl::RenderFn, 64> kMembers2 = Members<128>(std::make_index_sequence<64>{});

}  // namespace Sampler::Render
