#pragma once

#include "audio/dsp/EnvelopeAHDSR.h"
#include "audio/dsp/Exp2Table.h"
#include "framework/system/Exp2V4.h"
#include "framework/system/VecMath.h"

#include <bit>
#include <cstdint>
#include <xmmintrin.h>

// What the sampler's real-time families share: four-lane helpers, the pitch
// ratio and the envelopes' step. All inline, all for the audio thread: no
// allocation, no lock, no call out.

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

/// 2^y to 0.02 % as its two factors: n the nearest integer of y (ties to
/// even, by the SSE conversion), 2^n written into the exponent field
/// (unclamped, so for |n| <= 126), and a cubic of f = y - n. Callers that
/// fold a constant into 2^n before the cubic keep their own rounding.
struct CubicExp2Factors {
  float power;
  float polynomial;
};
inline CubicExp2Factors SplitCubicExp2(float y) noexcept {
  const int n = _mm_cvtss_si32(_mm_set_ss(y));
  const float f = y - static_cast<float>(n);
  const float q = ((std::bit_cast<float>(0x3D656042u) * f + std::bit_cast<float>(0x3E77CED9u)) * f +
                   std::bit_cast<float>(0x3F316873u)) * f + 1.0f;
  return {std::bit_cast<float>(static_cast<std::uint32_t>(n) * (1u << 23) + 0x3F800000u), q};
}
/// 2^y by the cubic, exact at every integer.
inline float CubicExp2(float y) noexcept {
  const CubicExp2Factors factors = SplitCubicExp2(y);
  return factors.power * factors.polynomial;
}

/// The playback ratio of a pitch, 2^(semitones / 12); 6 semitones give 1.4140000.
inline float PitchRatio(float semitones) noexcept { return CubicExp2(semitones * std::bit_cast<float>(0x3DAAAAABu)); }
inline V4 PitchRatio(V4 semitones) noexcept { return Vantor::Vec::Exp2(semitones * Splat(1.0f / 12.0f)); }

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
