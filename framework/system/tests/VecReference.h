#pragma once

#include "framework/system/Vec.h"

#include <xmmintrin.h>

#include <bit>
#include <cmath>

// One float at a time, the lane arithmetic as its definitions read: the
// reference that vector code is compared with bit for bit.

namespace Vantor::Vec::Testing {

/// The fast 2^x: clamp, the nearest integer of x - 0.5 with ties to even,
/// the polynomial of the rest, the integer placed in the exponent field.
inline float Exp2(float x) {
  const float clamped = std::fmin(std::fmax(x, kExp2_min[0]), kExp2_max[0]);
  const float whole = std::nearbyint(clamped - 0.5f);
  const float f = clamped - whole;
  const float polynomial = (((0.013534167f * f + 0.052011464f) * f + 0.24144275f) * f + 0.69300383f) * f + 1.0000026f;
  return std::bit_cast<float>(static_cast<unsigned int>(static_cast<int>(whole) + 127) << 23) * polynomial;
}

/// The processor's reciprocal estimate, the same instruction on one float.
inline float Rcp(float x) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x))); }
/// The estimate refined by one Newton step.
inline float RcpRefined(float x) {
  const float r0 = Rcp(x);
  return r0 * (2.0f - x * r0);
}

inline float Wrap(float phase) { return phase - std::nearbyint(phase); }
inline float UnipolarSine(float phase) { return (4.0f - 8.0f * std::fabs(phase)) * phase + 0.5f; }
inline float BipolarSine(float phase) { return (8.0f - 16.0f * std::fabs(phase)) * phase; }

}  // namespace Vantor::Vec::Testing
