#pragma once

#include <limits>

namespace Vantor::System {

/// The box round a set of drawn parts, as its four edges in drawing units (y
/// down): what a canvas measures of the graphics drawn on it, and what a
/// window has to draw again. Empty until the first part is added; adding an
/// empty area changes nothing.
struct Area {
  /// The edges of the empty area lie beyond every real one.
  static constexpr float kFar = std::numeric_limits<float>::max();

  float left = kFar;
  float top = kFar;
  float right = -kFar;
  float bottom = -kFar;

  constexpr bool IsEmpty() const noexcept { return left > right || top > bottom; }

  /// Grows the box to hold other too.
  constexpr void Add(const Area& other) noexcept {
    left = other.left < left ? other.left : left;
    top = other.top < top ? other.top : top;
    right = other.right > right ? other.right : right;
    bottom = other.bottom > bottom ? other.bottom : bottom;
  }
};

}  // namespace Vantor::System
