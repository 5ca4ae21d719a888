#pragma once

#include "framework/gui/render/Geometry.h"

namespace Vantor::GLX::Detail {

/// The basic shapes, each with its shape data: none for the rectangle and
/// the ellipse, the corner radii (a Margin) for the rounded rectangle, a
/// PathRecord for the path. Fills take 0 to 2, outlines 0 to 3.
enum Shape : unsigned int {
  kShapeRectangle = 0,
  kShapeRoundedRectangle = 1,
  kShapeEllipse = 2,
  kShapePath = 3
};

/// The shape data of a path: its points and whether the last joins the first.
struct PathRecord {
  const Point* points = nullptr;
  unsigned int count = 0;
  bool closed = false;
};

}  // namespace Vantor::GLX::Detail
