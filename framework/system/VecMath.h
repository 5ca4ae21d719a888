#pragma once

#include "framework/system/Vec.h"

#include <emmintrin.h>

// Lane-wise arithmetic on four-lane vectors that the compiler's vector
// operators do not spell: minimum and maximum, masks, integer conversions,
// the processor's reciprocal estimate, phase wrapping, the parabolic
// sines and the polynomial sine and cosine. Every function is one or a few SSE instructions: no call, no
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

/// Sine and cosine of x (radians) together, lane-wise: the reduction by π/4
/// in three parts and the Cephes single-precision polynomials; within a few
/// parts in 10^7 of the exact values for |x| up to a few thousand radians.
inline void SinCos(TypeV4 x, TypeV4& sine, TypeV4& cosine) noexcept {
  const TypeI4 sign = (TypeI4)x & (TypeI4)kSignMaskV4;
  const TypeV4 ax = Abs(x);
  // The octant, rounded up to even: the reduced argument lies in [-π/4, π/4].
  TypeI4 octant = ToTruncated(ax * Splat(1.27323954473516f));
  octant = (octant + SplatInt(1)) & SplatInt(~1);
  const TypeV4 y = ToFloat(octant);
  const TypeV4 r = ((ax - y * Splat(0.78515625f)) - y * Splat(2.4187564849853515625e-4f)) -
                   y * Splat(3.77489497744594108e-8f);
  const TypeV4 z = r * r;
  const TypeV4 cosPoly =
      ((Splat(2.443315711809948e-5f) * z - Splat(1.388731625493765e-3f)) * z + Splat(4.166664568298827e-2f)) * z *
          z -
      Splat(0.5f) * z + Splat(1.0f);
  const TypeV4 sinPoly =
      ((Splat(-1.9515295891e-4f) * z + Splat(8.3321608736e-3f)) * z - Splat(1.6666654611e-1f)) * z * r + r;
  // Octants 2 and 6 swap the polynomials; 4 to 7 negate the sine, 2 to 5 the cosine.
  const MaskV4 swap = (octant & SplatInt(2)) != SplatInt(0);
  const TypeI4 sineSign = sign ^ ((octant & SplatInt(4)) << 29);
  const TypeI4 cosineSign = (~(octant - SplatInt(2)) & SplatInt(4)) << 29;
  sine = (TypeV4)((TypeI4)Select(swap, cosPoly, sinPoly) ^ sineSign);
  cosine = (TypeV4)((TypeI4)Select(swap, sinPoly, cosPoly) ^ cosineSign);
}
inline TypeV4 Sin(TypeV4 x) noexcept {
  TypeV4 s, c;
  SinCos(x, s, c);
  return s;
}
inline TypeV4 Cos(TypeV4 x) noexcept {
  TypeV4 s, c;
  SinCos(x, s, c);
  return c;
}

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
