#pragma once

#include "framework/core/Array.h"
#include "framework/gui/render/Geometry.h"

#include <cstdint>
#include <numbers>
#include <xmmintrin.h>

// What the geometry builders share: point arithmetic, the processor's
// reciprocal estimates and the exact up-front reservation of their output.

namespace Vantor::GLX::Detail {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kReciprocal_128 = 1.0f / 128.0f;

constexpr Point operator+(Point a, Point b) noexcept { return {a.x + b.x, a.y + b.y}; }
constexpr Point operator-(Point a, Point b) noexcept { return {a.x - b.x, a.y - b.y}; }
constexpr Point operator*(Point a, float factor) noexcept { return {a.x * factor, a.y * factor}; }
/// Axis by axis: x by the width, y by the height.
constexpr Point operator*(Point a, Size scale) noexcept { return {a.x * scale.width, a.y * scale.height}; }
constexpr float Dot(Point a, Point b) noexcept { return a.x * b.x + a.y * b.y; }
/// The direction turned a quarter: towards +y (down) for a direction towards +x.
constexpr Point Perp(Point direction) noexcept { return {-direction.y, direction.x}; }

/// 1/sqrt(x) from the processor's estimate and one Newton-Raphson step (about
/// 23 bits), with no square root and no division.
inline float ReciprocalSqrt(float x) noexcept {
  const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
  return r * (3.0f - x * r * r) * 0.5f;
}

/// 1/s from the processor's estimate and one Newton step.
inline float Reciprocal(float s) noexcept {
  const float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(s)));
  return r + r * (1.0f - s * r);
}

/// The direction of d with length 1; d must not be (near) zero.
inline Point Unit(Point d) noexcept { return d * ReciprocalSqrt(Dot(d, d)); }

/// Grows the array to exactly count more elements when it has less room, so
/// that a builder appends without growing step by step. A count past the
/// array's limit ends the program as growing there would.
template <class T>
void MakeRoom(Array<T>& out, std::uint64_t count) {
  const std::uint64_t needed = out.GetSize() + count;
  if (needed <= out.GetCapacity()) return;
  if (needed > Vantor::Detail::ArrayCore::kMaxSize) Vantor::Detail::ArrayCore::TooLarge(out.GetSize());
  out.Reserve(static_cast<unsigned int>(needed));
}

/// Adds count elements at the end, growing the array as appending does, and
/// returns the first of them for the caller to write: one size update for a
/// triangle or a box rather than one (and a gap to open) per point.
template <class T>
T* Extend(Array<T>& out, unsigned int count) {
  const unsigned int size = out.GetSize();
  if (count > Vantor::Detail::ArrayCore::kMaxSize - size) Vantor::Detail::ArrayCore::TooLarge(size);
  if (size + count > out.GetCapacity()) out.Reserve(Array<T>::CalculateExpandedCapacity(size + count));
  out.SetSizeForOverwrite(size + count);
  return out.GetData() + size;
}

/// The box from (xa, ya) to (xb, yb) as two triangles, in the fixed order
/// (xa, ya), (xa, yb), (xb, ya), (xb, ya), (xb, yb), (xa, yb); xa may lie
/// right of xb.
void AddQuad(Array<Point>& out, float xa, float ya, float xb, float yb);

}  // namespace Vantor::GLX::Detail
