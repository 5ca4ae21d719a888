#pragma once

#include "audio/dsp/Constants.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "framework/system/VecMath.h"

#include <xmmintrin.h>

// The loop stage of the group render (render flag 3), one control step of
// one voice block: each lane's loop length is its base length times the
// matrix's "Loop" factor, at least one frame, and a looping lane's loop end
// moves so that its loop keeps its start. A lane that does not loop (or was
// released) takes the length but keeps its end. Audio thread: no
// allocation, no lock, no call.

namespace Sampler::Render {

inline void LoopStep(VoiceBlockState& block) noexcept {
  using Constants = DSP::Detail::Constants<Vantor::Vec::TypeV4>;
  const Vantor::Vec::TypeV4 product = block.modulation[VoiceBlockState::kModLoop] * block.loopLengthBase;
  // In this operand order a product that is not a number becomes 1.
  block.loopLength = _mm_max_ps(product, Constants::f_one);
  const Vantor::Vec::TypeV4 end = (block.loopLength - Constants::f_one) + block.loopStart;
  block.loopEnd = Vantor::Vec::Select((Vantor::Vec::TypeI4)block.loopingMask, end, block.loopEnd);
}

}  // namespace Sampler::Render
