#include "audio/sampler/GroupImpl.h"

#include "audio/sampler/RenderMath.h"

#include <algorithm>

// The release family: the lanes a note-off names start their release.
//
//   index bit  set when                                effect
//   ---------  --------------------------------------  ----------------------------------
//   0          never                                   none
//   1          the amplitude envelope is on            amplitude release when the group
//              (run-time, from the envelope page)      sustains; without it the loop opens
//   2          modulation envelopes are matrix sources each used, sustaining envelope
//                                                      releases
//   3          loop and loop release on (render-flag   the loop opens also with bit 1
//              bit 11 of the block)
//   4-7        lane 0-3 is named                       the lanes worked on
//
// A release restarts the fall from the envelope's current level, so it never
// jumps, during attack and hold too. An opened loop no longer wraps: the lane
// plays on to the end of its range, where the render clears its alive bit.

namespace Sampler {

template <bool... kFlags>
void GroupImpl::OnReleaseRt(VoiceBlockImpl& block) noexcept {
  constexpr bool kFeature[] = {kFlags...};
  constexpr bool kAmpEnv = kFeature[1], kModEnvs = kFeature[2], kLoopRelease = kFeature[3];
  constexpr unsigned int kLanes = (kFeature[4] ? 1u : 0u) | (kFeature[5] ? 2u : 0u) | (kFeature[6] ? 4u : 0u) |
                                  (kFeature[7] ? 8u : 0u);
  if constexpr (kLanes != 0) {
    const Detail::I4 lanes = Detail::LaneMask(kLanes);
    const GroupImpl& group = *block.group;
    if constexpr (kAmpEnv)
      if (group.mAmpSustainOn != 0)
        Detail::FallFrom(block.ampEnv, lanes, block.ampEnvParams.holdEnd, block.ampEnvParams.releaseMult);
    if constexpr (kModEnvs) {
      const unsigned int used =
          std::min<unsigned int>(group.mModEnvCount.load(std::memory_order_relaxed), VoiceBlockState::kModEnvelopes);
      for (unsigned int e = 0; e < used; ++e)
        if (group.mModEnvSustain[e] != 0)
          Detail::FallFrom(block.modEnv[e], lanes, block.modEnvParams[e].holdEnd, block.modEnvParams[e].releaseMult);
    }
    if constexpr (!kAmpEnv || kLoopRelease) {
      const Detail::I4 backward = Detail::I4{-(block.reverse[0] != 0), -(block.reverse[1] != 0),
                                             -(block.reverse[2] != 0), -(block.reverse[3] != 0)};
      const Detail::V4 open = Detail::Splat(VoiceBlockState::kOpenLoop);
      block.loopStart = Vantor::Vec::Select(lanes & backward, -open, block.loopStart);
      block.loopEnd = Vantor::Vec::Select(lanes & ~backward, open, block.loopEnd);
      block.loopLength = (block.loopEnd - block.loopStart) + Vantor::Vec::kfOne;
      block.loopingMask = (Detail::V4)((Detail::I4)block.loopingMask & ~lanes);
    }
  }
}

GroupImpl::ReleaseFn GroupImpl::ReleaseRoutine(unsigned int index) noexcept {
  return Vantor::Detail::TBinder<OnReleaseRtBinder, 8>::kFunctions[index & 0xFFu];
}

}  // namespace Sampler
