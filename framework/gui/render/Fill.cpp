/*
 * Builds filled rectangles, rounded rectangles, ellipses, pies and triangles as points appended to
 * an array the caller passes. MakeFill picks the builder for a shape, and CreateFill runs it over
 * a point workspace and hands the points to CreateTriangles. Curved parts go through
 * MakeCircleSegment, whose angles are in radians, start at the bottom centre and grow
 * counterclockwise on screen. Pies and triangles have builders of their own, which MakeFill does
 * not reach.
 */
#include "framework/gui/render/Fill.h"

#include "framework/core/Assert.h"
#include "framework/gui/render/Builder.h"
#include "framework/gui/render/CircleSegment.h"
#include "framework/gui/tree/Log.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/system/DebugPrint.h"

#include <algorithm>

namespace Vantor::GLX::Detail {

namespace {

/// A rounded fill appends 114 points at most; 90 covers the common case of
/// two round corners and the boxes in one allocation.
constexpr unsigned int kRoundedFillRoom = 90;

/// Per-corner radii, scaled per axis (x in x, y in y).
struct Corners {
  // The fields of Margin stand for corners here: left is the top left, top the top right, right
  // the bottom left and bottom the bottom right. With radii.left 8 and a scale of 2 by 1, topLeft
  // becomes (16, 8).
  Corners(const Margin& radii, const Size& scale) noexcept
      : topLeft(Point{radii.left, radii.left} * scale),
        topRight(Point{radii.top, radii.top} * scale),
        bottomLeft(Point{radii.right, radii.right} * scale),
        bottomRight(Point{radii.bottom, radii.bottom} * scale) {}

  Point topLeft;
  Point topRight;
  Point bottomLeft;
  Point bottomRight;
};

/// The quarter fan of a corner whose ellipse box starts at (x, y).
void AddCornerFan(Array<Point>& out, float x, float y, Point radius, float start) {
  MakeCircleSegment<true>(out, Rect{x, y, 2 * radius.x, 2 * radius.y}, start, kPi / 2, kCornerStep);
}

}  // namespace

void AddRectFill(Array<Point>& out, const Rect& rect) {
  AddQuad(out, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
}

void AddCornerFans(Array<Point>& out, const Rect& rect, const Margin& radii, const Size& scale) {
  const Corners r(radii, scale);
  const float x1 = rect.x + rect.width;
  const float y1 = rect.y + rect.height;
  // Each start is the angle at which the corner's quarter begins: 0 to kPi / 2 runs from bottom to
  // right, so it belongs to the bottom right, and the other corners follow counterclockwise.
  AddCornerFan(out, rect.x, rect.y, r.topLeft, kPi);
  AddCornerFan(out, x1 - 2 * r.topRight.x, rect.y, r.topRight, kPi / 2);
  AddCornerFan(out, rect.x, y1 - 2 * r.bottomLeft.y, r.bottomLeft, 3 * kPi / 2);
  AddCornerFan(out, x1 - 2 * r.bottomRight.x, y1 - 2 * r.bottomRight.y, r.bottomRight, 0);
}

void AddRoundedFill(Array<Point>& out, const Rect& rect, const Margin& radii, const Size& scale) {
  MakeRoom(out, kRoundedFillRoom);
  AddCornerFans(out, rect, radii, scale);
  const Corners r(radii, scale);
  const float x0 = rect.x;
  const float y0 = rect.y;
  const float x1 = rect.x + rect.width;
  const float y1 = rect.y + rect.height;
  // The middle box runs between the wider radii of each side. With x0 0, a top left radius of 10
  // and a bottom left one of 20, xl is 20, and the filler covers x 10 to 20 beside the top left
  // fan.
  const float xl = x0 + std::max(r.topLeft.x, r.bottomLeft.x);
  const float xr = x1 - std::max(r.topRight.x, r.bottomRight.x);
  const float yTL = y0 + r.topLeft.y;
  const float yBL = y1 - r.bottomLeft.y;
  const float yTR = y0 + r.topRight.y;
  const float yBR = y1 - r.bottomRight.y;
  AddQuad(out, xl, y0, xr, y1);
  // The filler closes the step between the wider corner's band and the
  // narrower corner; on equal radii it has no width and is appended anyway.
  if (r.topLeft.x >= r.bottomLeft.x)
    AddQuad(out, x0 + r.bottomLeft.x, yBL, xl, y1);
  else
    AddQuad(out, x0 + r.topLeft.x, y0, xl, yTL);
  AddQuad(out, x0, yTL, xl, yBL);
  if (r.topRight.x >= r.bottomRight.x)
    AddQuad(out, x1 - r.bottomRight.x, yBR, xr, y1);
  else
    AddQuad(out, x1 - r.topRight.x, y0, xr, yTR);
  AddQuad(out, xr, yTR, x1, yBR);
}

void AddEllipseFill(Array<Point>& out, const Rect& rect) {
  MakeCircleSegment<true>(out, rect, 0, 2 * kPi, EllipseStep(rect.width, rect.height));
}

void AddPieFill(Array<Point>& out, const Rect& rect, float start, float length) {
  // Both angles are negated because turns run clockwise and the segment's radians
  // counterclockwise: a length of 0.25 becomes -kPi / 2.
  MakeCircleSegment<true>(out, rect, -2 * kPi * TurnFraction(start), -2 * kPi * length,
                          PieStep(rect.width, rect.height, length));
}

void AddTriangleFill(Array<Point>& out, const Rect& rect, Alignment alignment) {
  VANTOR_ASSERT(alignment < 9);
  for (const Point& fraction : kTriangles[alignment].points)
    out.Append(Point{rect.x + rect.width * fraction.x, rect.y + rect.height * fraction.y});
}

// Only the rounded rectangle reads data, which must then point to a Margin, and only it uses
// scale.
void MakeFill(Array<Point>& out, Shape shape, const Rect& rect, const void* data, const Size& scale) {
  switch (shape) {
    case kShapeRectangle:
      AddRectFill(out, rect);
      return;
    case kShapeRoundedRectangle:
      AddRoundedFill(out, rect, *static_cast<const Margin*>(data), scale);
      return;
    case kShapeEllipse:
      AddEllipseFill(out, rect);
      return;
    default:
      Debug::Detail::Print(log, Debug::kLogFailure, "Detail::MakeFill shape not implemented");
  }
}

System::Graphic& CreateFill(Shape shape, const Rect& rect, const void* data, const Size& scale, bool antialias) {
  Array<Point>& points = TakePointWorkspace();
  MakeFill(points, shape, rect, data, scale);
  return CreateTriangles(points.GetView(), antialias);
}

}  // namespace Vantor::GLX::Detail
