#pragma once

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

}  // namespace Vantor::System
