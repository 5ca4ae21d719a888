#pragma once

#include "framework/core/Array.h"
#include "framework/gui/render/Geometry.h"

// Point lists of lines, for the renderer's line primitive.

namespace Vantor::GLX::Detail {

/// Appends a, then b: one segment of a line list. The size is not used.
void AddLine(Array<Point>& out, Point a, Point b, const Size& scale);

/// Dot positions from a towards b, two scale units apart along the leading
/// axis (y when it runs further down than right, else x); b itself is never
/// one. A line that does not run towards growing coordinates on that axis
/// appends nothing, and the dots stop where a step no longer moves them (a
/// scale of 0 along the axis, or coordinates too large for the step).
void AddDottedLine(Array<Point>& out, Point a, Point b, const Size& scale);

}  // namespace Vantor::GLX::Detail
