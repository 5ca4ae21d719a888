#pragma once

#include "audio/dsp/Constants.h"
#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "framework/system/VecMath.h"

#include <xmmintrin.h>

// The LFO stage of the group render (render flag 6), one advance of one
// voice block, in its control steps and in the catch-up steps of span
// tails: the LFOs below count each move their four phases by one control
// step, wrapped to [-0.5, 0.5], and publish their shaped wave times the
// lanes' amount. The wave is the triangle t (+1 at phase +-0.5, -1 at 0)
// blended with a parabolic limiter of it, k c (1 - k |c| / 4) for c, the
// triangle clamped to +-2/k, k the shaper's gain: a sine-like curve at
// k = 2, near-square at k = 101. Audio thread: no allocation, no lock, no
// call, no division (the reciprocal estimate and one Newton correction).

namespace Sampler::Render {

/// The LFO's wave at phase (in [-0.5, 0.5]), before the amount.
inline Vantor::Vec::TypeV4 LfoShape(const GroupImpl::GroupLfo& lfo, Vantor::Vec::TypeV4 phase) noexcept {
  using namespace Vantor::Vec;
  using Constants = DSP::Detail::Constants<TypeV4>;
  const TypeV4 t = Abs(phase) * (Constants::f_two + Constants::f_two) - Constants::f_one;
  const TypeV4 s = Splat(lfo.shapeDriveInverse);
  // The estimate's low bits differ between processor makers.
  const TypeV4 r = _mm_rcp_ps(s);
  const TypeV4 w = s + s;
  const TypeV4 negated = (TypeV4)((TypeI4)w ^ (TypeI4)f_m_zero);
  const TypeV4 c = _mm_min_ps(_mm_max_ps(negated, t), w);
  const TypeV4 a = Abs(c) * Constants::f_rcp_four;
  const TypeV4 q = a * r;
  const TypeV4 m = ((s * q - a) * r - q) + Constants::f_one;
  return ((c * Splat(lfo.shapeDrive)) * m - t) * Splat(lfo.shapeMix) + t;
}

inline void AdvanceLfos(VoiceBlockState& block, const GroupImpl::GroupLfo* lfos, unsigned int count) noexcept {
  using namespace Vantor::Vec;
  for (unsigned int i = 0; i < count; ++i) {
    const TypeV4 x = block.lfoPhase[i] + Splat(lfos[i].phaseStep);
    const TypeV4 p = x - ToFloat(ToNearest(x));
    block.lfoPhase[i] = p;
    block.modulation[VoiceBlockState::kModLfo1 + i] =
        LfoShape(lfos[i], p) * block.modulation[VoiceBlockState::kModLfoAmount1 + i];
  }
}

}  // namespace Sampler::Render
