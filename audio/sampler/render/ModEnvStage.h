#pragma once

#include "audio/sampler/RenderMath.h"
#include "audio/sampler/VoiceBlockImpl.h"

// The modulation envelope stage of the group render (render flag 5), one
// control step of one voice block: the envelopes below count each take one
// step (the voices' amplitude envelope's rule, at the control rate) and
// publish their value as their matrix source. Audio thread: no allocation,
// no lock, no call.

namespace Sampler::Render {

inline void ModEnvStep(VoiceBlockState& block, unsigned int count) noexcept {
  for (unsigned int e = 0; e < count; ++e)
    block.modulation[VoiceBlockState::kModEnvelope1 + e] = Detail::StepEnvelope(block.modEnvParams[e], block.modEnv[e]);
}

}  // namespace Sampler::Render
