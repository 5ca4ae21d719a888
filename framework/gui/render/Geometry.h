#pragma once

#include "framework/gui/tree/Geometry.h"

// The geometry's own value types beside the toolkit's points, sizes and rects.

namespace Vantor::GLX {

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

/// Where a part sits along one axis of its box.
enum Orientation : unsigned char {
  kOrientationNear = 0,
  kOrientationCenter = 1,
  kOrientationFar = 2,
  /// Stretched over the whole axis.
  kOrientationFit = 3
};

}  // namespace Vantor::GLX
