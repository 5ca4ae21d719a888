#pragma once

#include "audio/dsp/Constants.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "audio/sampler/render/SettleThreshold.h"
#include "framework/system/VecMath.h"

#include <emmintrin.h>

// The pitch stage of the group render (render flag 0), one control step of
// one voice block: the group pitch and the lanes' glides move one one-pole
// step, their sum with the matrix's "Pitch" becomes each lane's voicePitch
// and, through the quartic 2^x below, its playback increment in the lane's
// own direction of travel. Audio thread: no allocation, no lock, no call.

namespace Sampler::Render {

/// Semitones within which the group pitch counts as settled (pitch, "{X}",
/// "{Y}", the unused element 3); a glide settles within kSettleThreshold.
inline constexpr Vantor::Vec::TypeV4 kPitchSettleThreshold = {0.0072f, 0.0001f, 0.0001f, 0.0001f};

/// The two factors of the sampler's four-lane 2^u of an octave count: u
/// clamped (minimum first, so a NaN lane takes the upper bound), i =
/// round(u - 0.5) ties to even, f = u - i in [0, 1]; 2^i through the
/// exponent field, and a quartic in f. Their product is 1.0000026 at u = 0.
struct Exp2Parts {
  Vantor::Vec::TypeV4 power;
  Vantor::Vec::TypeV4 polynomial;
};

inline Exp2Parts PitchExp2(Vantor::Vec::TypeV4 u) noexcept {
  using namespace Vantor::Vec;
  u = _mm_min_ps(u, kExp2_max);
  u = _mm_max_ps(u, kExp2_min);
  const TypeI4 i = ToNearest(u - kfRcp2);
  const TypeV4 f = u - ToFloat(i);
  const TypeV4 power = (TypeV4)((i + kExpBase) << 23);
  const TypeV4 polynomial = (((f * Splat(0.0135341669f) + Splat(0.0520114638f)) * f + Splat(0.241442755f)) * f +
                             Splat(0.693003833f)) * f + Splat(1.00000262f);
  return {power, polynomial};
}

/// The lanes whose increment is negative (-0.0 included), bit k = lane k,
/// read from the increments converted to floats.
inline unsigned int BackwardLanes(const double increment[4]) noexcept {
  const __m128 low = _mm_cvtpd_ps(_mm_loadu_pd(increment));
  const __m128 high = _mm_cvtpd_ps(_mm_loadu_pd(increment + 2));
  return static_cast<unsigned int>(_mm_movemask_ps(_mm_movelh_ps(low, high)));
}

/// One step: pitchTarget from pitchValues, both smoothings, voicePitch and
/// the increments. The caller hands the pitch to the playback extension.
inline void PitchStep(VoiceBlockState& block, Vantor::Vec::TypeV4 pitchValues, Vantor::Vec::TypeV4 pitchCoefficient,
                      Vantor::Vec::TypeV4 glideCoefficient) noexcept {
  using namespace Vantor::Vec;
  using Constants = DSP::Detail::Constants<TypeV4>;
  block.pitchTarget = pitchValues;
  block.pitchCurrent = (block.pitchTarget - block.pitchCurrent) * pitchCoefficient + block.pitchCurrent;
  block.glideCurrent = (block.glideTarget - block.glideCurrent) * glideCoefficient + block.glideCurrent;
  block.voicePitch = (Splat(block.pitchCurrent[0]) + block.glideCurrent) +
                block.modulation[VoiceBlockState::kModPitch];
  const Exp2Parts ratio = PitchExp2(block.voicePitch * Constants::f_rcp_twelve);
  const TypeV4 sign = kSigns[BackwardLanes(block.increment)];
  // The sign and the rates enter between the power of two and the polynomial.
  const TypeV4 steps = (((ratio.power * sign) * block.sampleRate) * Splat(block.rateScale)) * ratio.polynomial;
  _mm_storeu_pd(block.increment, _mm_cvtps_pd(steps));
  _mm_storeu_pd(block.increment + 2, _mm_cvtps_pd(_mm_movehl_ps(steps, steps)));
}

/// The settle test: the group pitch (all four elements) or a lane's glide
/// is farther from its target than its threshold. Strict, so a difference
/// at the threshold, or one that is not a number, is settled.
inline bool PitchIsMoving(const VoiceBlockState& block) noexcept {
  return IsMoving(block.pitchTarget, block.pitchCurrent, kPitchSettleThreshold) ||
         IsMoving(block.glideTarget, block.glideCurrent);
}

}  // namespace Sampler::Render
