#pragma once

#include <algorithm>

namespace Vantor::System {

/// A position: pointer positions in Point<int>, vertices in Point<float>.
template <class T>
struct Point {
  T x{};
  T y{};

  constexpr bool operator==(const Point&) const noexcept = default;
};

/// An extent: canvas and window sizes in Size<int>, pixel sizes in Size<float>.
template <class T>
struct Size {
  T width{};
  T height{};

  constexpr bool operator==(const Size&) const noexcept = default;
};

/// An origin and a size: window frames and clips in Rect<int>, texture
/// regions in Rect<float>.
template <class T>
struct Rect {
  T x{};
  T y{};
  T width{};
  T height{};

  constexpr bool operator==(const Rect&) const noexcept = default;
};

/// Whether rect holds no area: a side of zero or less.
template <class T>
constexpr bool IsEmpty(const Rect<T>& rect) noexcept {
  return rect.width <= T{} || rect.height <= T{};
}

/// The smallest rectangle holding both; an empty one adds nothing, wherever it lies.
template <class T>
constexpr Rect<T> Join(const Rect<T>& a, const Rect<T>& b) noexcept {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  const T left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  return {left, top, std::max(a.x + a.width, b.x + b.width) - left, std::max(a.y + a.height, b.y + b.height) - top};
}

/// What both hold; the empty rectangle {} when they do not overlap, so that
/// every empty answer compares equal.
template <class T>
constexpr Rect<T> Intersection(const Rect<T>& a, const Rect<T>& b) noexcept {
  const T left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const T right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

}  // namespace Vantor::System
