#pragma once

#include "framework/core/ArrayView.h"
#include "framework/gui/render/Geometry.h"
#include "framework/system/Renderer.h"

// In-place rotation of point lists about a centre, the angle in turns; on the
// y-down screen a positive angle turns clockwise.

namespace Vantor::GLX::Detail {

/// Four points a step with vector arithmetic, the rest one by one.
void Rotate(ArrayViewOfType<Point> points, Point centre, float turns);
/// Only the positions move; the colours stay.
void Rotate(ArrayViewOfType<System::ColouredPoint> points, Point centre, float turns);

}  // namespace Vantor::GLX::Detail
