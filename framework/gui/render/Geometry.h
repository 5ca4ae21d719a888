#pragma once

#include "framework/system/Geometry.h"
#include "framework/system/Graphic.h"

// The toolkit's geometry values in GUI units, y growing downwards. Points,
// sizes, rects and colours have the platform layer's layouts, so point lists
// go to the renderer as they are.

namespace Vantor::GLX {

using Point = System::Point<float>;
using Size = System::Size<float>;
using Rect = System::Rect<float>;
using Colour = System::Colour;

/// Four sides. As corner radii the fields are top-left, top-right,
/// bottom-left and bottom-right, in that order.
struct Margin {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

/// Nine positions in a box, row by row from the top left.
enum Alignment : unsigned char {
  kAlignTopLeft = 0,
  kAlignTop = 1,
  kAlignTopRight = 2,
  kAlignLeft = 3,
  kAlignCentre = 4,
  kAlignRight = 5,
  kAlignBottomLeft = 6,
  kAlignBottom = 7,
  kAlignBottomRight = 8
};

/// The scale that changes nothing.
inline constexpr Size kNormal{1, 1};

}  // namespace Vantor::GLX
