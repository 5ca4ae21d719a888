#include "audio/sampler/GroupImpl.h"

#include "audio/sampler/RenderMath.h"

// The release family: the lanes a note-off names start their release.
//
//   index bits  meaning
//   ----------  ----------------------------------------------------------
//   0-3         the release bits: 1 the amplitude envelope is on (run-time),
//               2 modulation envelopes are matrix sources, 3 the loop opens
//               on release (the block's render-flag bit 11)
//   4-7         the lanes, bit 4 = lane 0
//
// A member without lanes does nothing. Each named lane's amplitude envelope
// (and, with bit 2, each modulation envelope) falls from its level at the
// lane's release rate.

namespace Sampler {

template <bool... kFlags>
void GroupImpl::OnReleaseRt(VoiceBlockImpl& block) noexcept {
  constexpr bool kFeature[] = {kFlags...};
  constexpr bool kModEnvs = kFeature[2];
  constexpr unsigned int kLanes = (kFeature[4] ? 1u : 0u) | (kFeature[5] ? 2u : 0u) | (kFeature[6] ? 4u : 0u) |
                                  (kFeature[7] ? 8u : 0u);
  if constexpr (kLanes != 0) {
    const Detail::I4 lanes = Detail::LaneMask(kLanes);
    Detail::FallFrom(block.ampEnv, lanes, block.ampEnvParams.holdEnd, block.ampEnvParams.releaseMult);
    if constexpr (kModEnvs)
      for (unsigned int e = 0; e < VoiceBlockState::kModEnvelopes; ++e)
        Detail::FallFrom(block.modEnv[e], lanes, block.modEnvParams[e].holdEnd, block.modEnvParams[e].releaseMult);
  }
}

GroupImpl::ReleaseFn GroupImpl::ReleaseRoutine(unsigned int index) noexcept {
  return Vantor::Detail::TBinder<OnReleaseRtBinder, 8>::kFunctions[index & 0xFFu];
}

}  // namespace Sampler
