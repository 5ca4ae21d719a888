#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/render/Geometry.h"

// The path stroker: a polyline or polygon as a triangle list of constant
// width, centred on the points. Where two segments meet they share the mitre,
// with no limit (sharp turns give long spikes), so neighbouring segments meet
// edge to edge; a segment from A to B with offsets J at A and X at B appends
// A - J, A + J, B + X, B + X, B - X, A - J.
//
// A point that coincides with the one before it is skipped (it has no
// direction). Where the path turns fully back, the two segments end square
// instead of meeting in a mitre. An open path ends square at both ends; one
// of two points is stroked as three collinear segments (18 points); an open
// path of fewer points, or a closed one of fewer than two distinct points,
// appends nothing.

namespace Vantor::GLX::Detail {

/// Strokes the points, closed or open, with the unscaled form when the scale
/// is kNormal bit for bit and the scaled form otherwise.
void AddPath(Array<Point>& out, ArrayViewOfType<const Point> points, bool closed, float width, const Size& scale);

/// One stroker form. kScaled: the points are divided by the scale before
/// stroking and every appended point multiplied by it, so the stroke is width
/// * sx across vertical edges and width * sy across horizontal ones. kStroked
/// is set in every form.
template <bool kClosed, bool kScaled, bool kStroked>
void AddPath(Array<Point>& out, ArrayViewOfType<const Point> points, float width, const Size& scale);

}  // namespace Vantor::GLX::Detail
