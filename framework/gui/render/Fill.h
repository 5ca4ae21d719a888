#pragma once

#include "framework/core/Array.h"
#include "framework/gui/render/Geometry.h"
#include "framework/gui/render/Shape.h"
#include "framework/system/Graphic.h"

// Filled shapes as triangle lists: every three appended points are one
// triangle. The builders only append to what the array holds; nothing is
// rounded to pixels (callers snap their rects). Angles of pies are in turns:
// a start of 0 is the bottom centre, and growing starts and lengths run
// through left, top and right, clockwise on screen.

namespace Vantor::GLX::Detail {

/// Three points.
struct Triangle {
  Point points[3];
};

constexpr Triangle MakeTriangle(float x0, float y0, float x1, float y1, float x2, float y2) noexcept {
  return {{{x0, y0}, {x1, y1}, {x2, y2}}};
}

/// One triangle per Alignment, as fractions of a rect (across, down); each
/// points towards its position, and the centre's points down as the bottom's.
inline constexpr Triangle kTriangles[9] = {
    MakeTriangle(0, 1, 0, 0, 1, 0),        // top left: the top-left corner
    MakeTriangle(0, 1, 0.5f, 0, 1, 1),     // top: up
    MakeTriangle(0, 0, 1, 0, 1, 1),        // top right: the top-right corner
    MakeTriangle(1, 1, 0, 0.5f, 1, 0),     // left: left
    MakeTriangle(0, 0, 0.5f, 1, 1, 0),     // centre: down
    MakeTriangle(0, 0, 1, 0.5f, 0, 1),     // right: right
    MakeTriangle(0, 0, 0, 1, 1, 1),        // bottom left: the bottom-left corner
    MakeTriangle(0, 0, 0.5f, 1, 1, 0),     // bottom: down
    MakeTriangle(1, 0, 1, 1, 0, 1),        // bottom right: the bottom-right corner
};

/// The rect as two triangles: 6 points.
void AddRectFill(Array<Point>& out, const Rect& rect);
/// Corner radii scaled per axis: four corner fans of 7 triangles (none for a
/// radius of 0) and five boxes; 114 points with four round corners.
void AddRoundedFill(Array<Point>& out, const Rect& rect, const Margin& radii, const Size& scale);
/// The ellipse inscribed in the rect as a fan from its centre.
void AddEllipseFill(Array<Point>& out, const Rect& rect);
/// A slice of the inscribed ellipse; start and length in turns.
void AddPieFill(Array<Point>& out, const Rect& rect, float start, float length);
/// The triangle of kTriangles for the alignment, stretched over the rect.
void AddTriangleFill(Array<Point>& out, const Rect& rect, Alignment alignment);
/// The four solid corner fans of a rounded rect (radii scaled per axis).
void AddCornerFans(Array<Point>& out, const Rect& rect, const Margin& radii, const Size& scale);

/// The fill of a shape (rectangle, rounded rectangle with its radii as data,
/// ellipse); any other shape is logged and appends nothing.
void MakeFill(Array<Point>& out, Shape shape, const Rect& rect, const void* data, const Size& scale);
/// The fill built in the next point workspace, as a graphic of the renderer's
/// (triangles, multisampled when antialias is set, line width 1), not
/// retained. An unknown shape gives a graphic without points.
System::Graphic& CreateFill(Shape shape, const Rect& rect, const void* data, const Size& scale, bool antialias);

}  // namespace Vantor::GLX::Detail
