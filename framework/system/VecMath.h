#pragma once

#include "framework/system/Vec.h"

#include <emmintrin.h>

// Lane-wise arithmetic on four-lane vectors that the compiler's vector
// operators do not spell: minimum and maximum, masks, integer conversions,
// the processor's reciprocal estimate, phase wrapping and the parabolic
// sines. Every function is one or a few SSE instructions: no call, no
// division, no allocation, no lock, so all of them serve the audio thread.

namespace Vantor::Vec {

constexpr TypeV4 Splat(float value) noexcept { return TypeV4{value, value, value, value}; }
constexpr TypeI4 SplatInt(int value) noexcept { return TypeI4{value, value, value, value}; }

/// Lanes whose bits are all set where a comparison (a < b, ...) held.
using MaskV4 = TypeI4;

inline TypeV4 Min(TypeV4 a, TypeV4 b) noexcept { return _mm_min_ps(a, b); }
/// Where a is not a number, b.
inline TypeV4 Max(TypeV4 a, TypeV4 b) noexcept { return _mm_max_ps(a, b); }
/// x limited to [lo, hi]; a lane that is not a number becomes lo.
inline TypeV4 Clamp(TypeV4 x, TypeV4 lo, TypeV4 hi) noexcept { return Min(Max(x, lo), hi); }
inline TypeV4 Clamp01(TypeV4 x) noexcept { return Clamp(x, kfZero, kfOne); }

inline TypeV4 Abs(TypeV4 x) noexcept { return (TypeV4)((TypeI4)x & ~(TypeI4)kSignMaskV4); }
/// ±1 with the sign of x.
inline TypeV4 Sign(TypeV4 x) noexcept { return (TypeV4)(((TypeI4)x & (TypeI4)kSignMaskV4) | (TypeI4)kfOne); }
/// a where mask is set, b elsewhere.
inline TypeV4 Select(MaskV4 mask, TypeV4 a, TypeV4 b) noexcept {
  return (TypeV4)(((TypeI4)a & mask) | ((TypeI4)b & ~mask));
}

/// The nearest integers, ties to even (the processor's default rounding).
inline TypeI4 ToNearest(TypeV4 x) noexcept { return (TypeI4)_mm_cvtps_epi32(x); }
/// The integers toward zero.
inline TypeI4 ToTruncated(TypeV4 x) noexcept { return (TypeI4)_mm_cvttps_epi32(x); }
inline TypeV4 ToFloat(TypeI4 x) noexcept { return _mm_cvtepi32_ps((__m128i)x); }
/// x rounded to the nearest integer, ties to even.
inline TypeV4 Nearest(TypeV4 x) noexcept { return ToFloat(ToNearest(x)); }

/// The processor's estimate of 1/x, about 12 bits; its exact bits differ
/// between processor makers, so tests compare with the same instruction.
inline TypeV4 Rcp(TypeV4 x) noexcept { return _mm_rcp_ps(x); }
/// One Newton step on the estimate r0 of 1/x: r0 (2 - x r0), about 23 bits.
inline TypeV4 Refine(TypeV4 x, TypeV4 r0) noexcept { return r0 * (Splat(2.0f) - x * r0); }
inline TypeV4 RcpRefined(TypeV4 x) noexcept { return Refine(x, Rcp(x)); }

/// A phase brought back into [-0.5, 0.5]: minus the nearest integer.
inline TypeV4 Wrap(TypeV4 phase) noexcept { return phase - Nearest(phase); }
/// The unipolar parabolic sine of a wrapped phase, (4 - 8|ph|) ph + 0.5:
/// 0 at -0.25, 1 at 0.25.
inline TypeV4 UnipolarSine(TypeV4 phase) noexcept {
  return (Splat(4.0f) - Splat(8.0f) * Abs(phase)) * phase + kfRcp2;
}
/// The bipolar parabolic sine of a wrapped phase, (8 - 16|ph|) ph: -1 at
/// -0.25, 1 at 0.25.
inline TypeV4 BipolarSine(TypeV4 phase) noexcept { return (Splat(8.0f) - Splat(16.0f) * Abs(phase)) * phase; }

/// Four floats from any address.
inline TypeV4 Load(const float* at) noexcept { return _mm_loadu_ps(at); }
/// Rows become columns: afterwards v[j][k] is what v[k][j] was.
inline void Transpose(TypeV4 v[4]) noexcept {
  __m128 a = v[0], b = v[1], c = v[2], d = v[3];
  _MM_TRANSPOSE4_PS(a, b, c, d);
  v[0] = a;
  v[1] = b;
  v[2] = c;
  v[3] = d;
}

/// The factor of a one-pole smoother that comes within 1 % of its target in
/// milliseconds at rate (Hz): 0.01^(1 / max(milliseconds rate / 1000, 1)),
/// through the fast 2^x. Computes a division: for preparing, not for loops.
TypeV4 OnePercentFactor(float milliseconds, float rate) noexcept;

}  // namespace Vantor::Vec
