#pragma once

#include "framework/system/Geometry.h"
#include "framework/system/Graphic.h"

// The GUI toolkit's value types: positions, extents and colours in floats,
// y counting down from the top, the platform's own types where they match.

namespace Vantor::GLX {

using Point = System::Point<float>;
using Size = System::Size<float>;
/// Position followed by size.
using Rect = System::Rect<float>;
/// Red, green, blue and alpha, each 0 to 1.
using Colour = System::Colour;

/// Window units per content unit, per axis.
struct Scale {
  float x = 1;
  float y = 1;

  constexpr bool operator==(const Scale&) const noexcept = default;
};

inline constexpr Point kOrigin{0, 0};
/// The size (1, 1): no scaling.
inline constexpr Size kNormal{1, 1};
/// The smallest size a bound can give: no lower limit.
inline constexpr Size kSmall{0, 0};
/// Larger than any extent on a screen: an unbounded size.
inline constexpr Size kLarge{1e9f, 1e9f};
inline constexpr Colour kBlack{0, 0, 0, 1};
inline constexpr Colour kWhite{1, 1, 1, 1};
inline constexpr Colour kTransparent{0, 0, 0, 0};

}  // namespace Vantor::GLX
