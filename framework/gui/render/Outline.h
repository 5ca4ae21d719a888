#pragma once

#include "framework/core/Array.h"
#include "framework/gui/render/Geometry.h"
#include "framework/gui/render/Shape.h"
#include "framework/system/Graphic.h"

// Outlines as triangle lists, each inside its rect: side boxes grow inwards
// from the edges, and strokes (uniform rounded borders, ellipses, pies) run on
// a centre line inset by half the width, so that at scale (1, 1) their outer
// edge is the rect's. Pie angles are in turns, as for the fills.

namespace Vantor::GLX::Detail {

/// Four side boxes, the widths (left, top, right, bottom) scaled per axis: 24
/// points. The left and right sides run the full height.
void AddRectOutline(Array<Point>& out, const Rect& rect, const Margin& widths, const Size& scale);
/// With four equal widths, the rounded (or, where the radii do not fit,
/// square-cornered) centre line stroked closed; otherwise four unscaled side
/// boxes that stop at the scaled radii and four solid corner fans.
void AddRoundedOutline(Array<Point>& out, const Rect& rect, const Margin& widths, const Margin& radii,
                       const Size& scale);
/// The inscribed ellipse stroked as an open path whose ends meet at the
/// bottom centre.
void AddEllipseOutline(Array<Point>& out, const Rect& rect, float width, const Size& scale);
/// The arc of a pie stroked as an open path.
void AddPieOutline(Array<Point>& out, const Rect& rect, float width, float start, float length, const Size& scale);

/// The outline of a shape: rectangle and rounded rectangle (radii as data)
/// with four equal widths, ellipse, or a path (a PathRecord as data); any
/// other shape is logged and appends nothing.
void MakeOutline(Array<Point>& out, Shape shape, const Rect& rect, float width, const void* data,
                 const Size& scale);
/// The outline built in the next point workspace, made into a graphic as
/// CreateFill does.
System::Graphic& CreateOutline(Shape shape, const Rect& rect, float width, const void* data, const Size& scale,
                               bool antialias);
/// The same outline put into list as RefillTriangles does.
System::Graphic& RefillOutline(System::Graphic& list, Shape shape, const Rect& rect, float width, const void* data,
                               const Size& scale, bool antialias);

}  // namespace Vantor::GLX::Detail
