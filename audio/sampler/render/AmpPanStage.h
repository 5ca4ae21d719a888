#pragma once

#include "audio/dsp/Constants.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "audio/sampler/render/SettleThreshold.h"

#include <xmmintrin.h>

// The amplitude and pan stage of the group render (render flag 2), one
// control step of one voice block: the block's copy of the group's levels
// (gain, pan, send 1, send 2) moves one one-pole step, and each lane's
// gains follow from the smoothed gain and pan, its trigger's amplitude and
// pan and the matrix's "Amp" and "Pan" by the quadratic law
// left = A (1 - p)(3 + p) / 3, right = A (1 + p)(3 - p) / 3: A at the
// centre, 4A/3 and 0 at the sides. Audio thread: no allocation, no lock.

namespace Sampler::Render {

inline void AmpPanStep(VoiceBlockState& block, Vantor::Vec::TypeV4 ampPanValues,
                       Vantor::Vec::TypeV4 coefficient) noexcept {
  using namespace Vantor::Vec;
  using Constants = DSP::Detail::Constants<TypeV4>;
  block.levelTarget = ampPanValues;
  block.levelCurrent = (ampPanValues - block.levelCurrent) * coefficient + block.levelCurrent;
  TypeV4 p = Splat(block.levelCurrent[1]) + block.triggerPan;
  p = p + block.modulation[VoiceBlockState::kModPan];
  // In this operand order a pan that is not a number becomes -1.
  p = _mm_max_ps(p, Constants::f_minus_one);
  p = _mm_min_ps(p, Constants::f_one);
  TypeV4 a = Splat(block.levelCurrent[0]) * block.triggerAmp;
  a = a * block.modulation[VoiceBlockState::kModAmp];
  a = a * Constants::f_rcp_three;
  const TypeV4 x = Constants::f_one - p;
  const TypeV4 y = p + Constants::f_one;
  block.gainLeft = (x * a) * (Constants::f_four - x);
  block.gainRight = (a * y) * (Constants::f_four - y);
}

/// The settle test of the four levels, against the target of the block's last step.
inline bool AmpPanIsMoving(const VoiceBlockState& block) noexcept {
  return IsMoving(block.levelTarget, block.levelCurrent);
}

}  // namespace Sampler::Render
