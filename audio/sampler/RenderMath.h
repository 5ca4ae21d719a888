#pragma once

#include "audio/dsp/EnvelopeAHDSR.h"
#include "audio/dsp/Exp2Table.h"
#include "framework/system/Exp2V4.h"
#include "framework/system/VecMath.h"

#include <algorithm>
#include <xmmintrin.h>

// What the sampler's real-time families share: four-lane helpers, the pan
// law, the LFO wave and the envelopes' start and step. All inline, all for
// the audio thread: no allocation, no lock, no call out.

namespace Sampler::Detail {

using V4 = Vantor::Vec::TypeV4;
using I4 = Vantor::Vec::TypeI4;
using Envelope = DSP::EnvelopeAHDSR<V4>;
using Vantor::Vec::Splat;

/// Bit i set where lane i of mask is set.
inline unsigned int LaneBits(I4 mask) noexcept { return static_cast<unsigned int>(_mm_movemask_ps((__m128)mask)); }

/// The lanes of bits (bit i = lane i) as a mask.
inline I4 LaneMask(unsigned int bits) noexcept {
  return I4{-static_cast<int>(bits & 1u), -static_cast<int>((bits >> 1) & 1u), -static_cast<int>((bits >> 2) & 1u),
            -static_cast<int>((bits >> 3) & 1u)};
}

inline float Sum(V4 lanes) noexcept { return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]); }

/// The one-pole step toward target: 1 % of a difference is left after the
/// coefficient's time.
inline V4 Smooth(V4 current, V4 target, float coefficient) noexcept {
  return (target - current) * Splat(coefficient) + current;
}

/// Whether any lane is still farther from its target than the threshold.
inline bool IsMoving(V4 current, V4 target) noexcept {
  return LaneBits(Vantor::Vec::Abs(target - current) > Splat(0.0001f)) != 0;
}

/// Left and right gains of gain at pan p (-1 to 1): both g at the centre,
/// 4/3 g and 0 at a side.
inline void PanGains(V4 gain, V4 pan, V4& left, V4& right) noexcept {
  const V4 p = Vantor::Vec::Clamp(pan, Vantor::Vec::kfMinusOne, Vantor::Vec::kfOne);
  const V4 third = Splat(1.0f / 3.0f);
  left = gain * (Splat(3.0f) + p) * (Vantor::Vec::kfOne - p) * third;
  right = gain * (Splat(3.0f) - p) * (Vantor::Vec::kfOne + p) * third;
}

/// The LFO's wave at a phase in [-0.5, 0.5]: the bipolar parabolic sine.
inline V4 LfoWave(V4 phase) noexcept { return Vantor::Vec::BipolarSine(phase); }

/// The 2^(semitones / 12) playback ratio of a pitch.
inline float PitchRatio(float semitones) noexcept { return DSP::TableExp2(semitones * (1.0f / 12.0f)); }
inline V4 PitchRatio(V4 semitones) noexcept { return Vantor::Vec::Exp2(semitones * Splat(1.0f / 12.0f)); }

/// One envelope stage of normalised time x at rate steps per second, in steps: 10000 x^4 ms.
inline float Steps(float x, float rate) noexcept { return x * x * x * x * 10000.0f * rate * 0.001f; }

/// The step parameters of lane of an envelope from normalised times
/// (attack, hold, decay, release) and its sustain level.
inline void SetSteps(Envelope::Parameters& parameters, unsigned int lane, V4 times, float sustain) noexcept {
  const float rate = parameters.outputRate[lane];
  const float attackStep = 1.0f / std::max(Steps(times[0], rate), 1.0f);
  parameters.attackStep[lane] = attackStep;
  parameters.holdEnd[lane] = Steps(times[1], rate) * attackStep + 1.0f;
  parameters.decayMult[lane] =
      DSP::TableExp2(Envelope::Parameters::st_ms2mult / std::max(Steps(times[2], rate) - 1.0f, 1.0f));
  parameters.releaseMult[lane] =
      DSP::TableExp2(Envelope::Parameters::st_ms2mult / std::max(Steps(times[3], rate) - 1.0f, 1.0f));
  parameters.sustainLevel[lane] = sustain;
}

/// Starts lane of an envelope at a velocity gain: the ramp from 0 toward
/// the full level (the gain), falling to its sustain after the hold.
inline void Restart(const Envelope::Parameters& parameters, Envelope& envelope, unsigned int lane, float gain) noexcept {
  const float sustain = parameters.sustainLevel[lane];
  envelope.phase[lane] = 0.0f;
  envelope.stageMult[lane] = parameters.decayMult[lane];
  envelope.fallGain[lane] = 1.0f;
  envelope.baseLevel[lane] = sustain * gain;
  envelope.fallSpan[lane] = (1.0f - sustain) * gain;
  envelope.level[lane] = 1.0f;
}

/// One step of every lane: the ramp grows; past the hold the fall goes on.
inline V4 StepEnvelope(const Envelope::Parameters& parameters, Envelope& envelope) noexcept {
  envelope.phase += parameters.attackStep;
  const I4 falling = envelope.phase >= parameters.holdEnd;
  envelope.fallGain = Vantor::Vec::Select(falling, envelope.fallGain * envelope.stageMult, envelope.fallGain);
  envelope.level =
      Vantor::Vec::Min(envelope.phase, Vantor::Vec::kfOne) * (envelope.fallGain * envelope.fallSpan + envelope.baseLevel);
  return envelope.level;
}

/// The lanes of mask fall from their level at multiplier per step.
inline void FallFrom(Envelope& envelope, I4 mask, V4 threshold, V4 multiplier) noexcept {
  envelope.phase = Vantor::Vec::Select(mask, threshold, envelope.phase);
  envelope.stageMult = Vantor::Vec::Select(mask, multiplier, envelope.stageMult);
  envelope.fallGain = Vantor::Vec::Select(mask, Vantor::Vec::kfOne, envelope.fallGain);
  envelope.baseLevel = Vantor::Vec::Select(mask, Vantor::Vec::kfZero, envelope.baseLevel);
  envelope.fallSpan = Vantor::Vec::Select(mask, envelope.level, envelope.fallSpan);
}

}  // namespace Sampler::Detail
