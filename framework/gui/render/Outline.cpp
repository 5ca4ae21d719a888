/*
 * Builds the borders of shapes as triangle points. MakeOutline chooses the builder by shape. Plain
 * rectangles, and rounded ones with uneven widths, are put together from boxes, while the other
 * outlines become a line of points that AddPath strokes to the wanted width. CreateOutline and
 * RefillOutline run this in a point workspace and then hand the points on, to a new graphic or to
 * an existing one.
 */
#include "framework/gui/render/Outline.h"

#include "framework/gui/render/Builder.h"
#include "framework/gui/render/CircleSegment.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/tree/Log.h"
#include "framework/gui/render/Path.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/system/DebugPrint.h"

#include <algorithm>

namespace Vantor::GLX::Detail {

namespace {

// Four boxes of 6 points each.
constexpr unsigned int kRectOutlineRoom = 24;
/// As the rounded fill: the side boxes and up to four corner fans.
constexpr unsigned int kRoundedOutlineRoom = 90;
/// Starting sizes of the centre lines, so that typical arcs need no regrowth:
/// 8 points a round corner, an ellipse's rim.
constexpr unsigned int kRoundedLineRoom = 44;
constexpr unsigned int kSquareLineRoom = 4;
constexpr unsigned int kRimRoom = 20;

/// The radius of a corner's centre line, at least half the width.
float CentreRadius(float radius, float width) noexcept { return std::max(radius - width / 2, width / 2); }

/// The quarter arc of a rounded centre line whose ellipse box starts at (x, y).
void AddCornerArc(Array<Point>& line, float x, float y, float radius, float start, const Size& scale) {
  // The box is that of the whole ellipse, hence twice the radius on each axis, though only a
  // quarter of it is traced.
  MakeCircleSegment<false>(line, Rect{x, y, 2 * scale.width * radius, 2 * scale.height * radius}, start, kPi / 2,
                           kCornerStep);
}

/// A rounded rect's border of one width: the centre line, round where the
/// radii fit inside and square otherwise, stroked closed.
void StrokeFrame(Array<Point>& out, const Rect& rect, float width, const Margin& radii, const Size& scale) {
  // AddPath widens the line by the scaled half width on each side, so the same amount is taken off
  // here. With x 0, width 4 and a horizontal scale of 2, the line runs at x 4 and the stroke
  // covers 0 to 8.
  const float xl = rect.x + width * scale.width / 2;
  const float yt = rect.y + width * scale.height / 2;
  const float xr = rect.x + rect.width - width * scale.width / 2;
  const float yb = rect.y + rect.height - width * scale.height / 2;
  const float innerWidth = rect.width - width * scale.width;
  const float innerHeight = rect.height - width * scale.height;
  Array<Point> own(Vantor::Detail::GetGlobalAllocator());
  Array<Point>* const workspace = TakeLineWorkspace();
  // The local array stands in when no workspace is to be had.
  Array<Point>& line = workspace ? *workspace : own;
  // With width 2, scale 1 and four equal radii in a square of side 40, the inner side is 38: radii
  // of 12 give 36 and stay round, radii of 13 give 39 and turn square.
  if ((radii.left + radii.right) * 1.5f * scale.width < innerWidth &&
      (radii.top + radii.bottom) * 1.5f * scale.height < innerHeight) {
    line.Reserve(kRoundedLineRoom);
    // The fields of radii name corners here: left is top left, top is top right, right is bottom
    // left and bottom is bottom right. A radius of 10 at width 4 gives a centre radius of 8, and a
    // radius of 1 gives 2.
    const float bottomRight = CentreRadius(radii.bottom, width);
    const float topRight = CentreRadius(radii.top, width);
    const float topLeft = CentreRadius(radii.left, width);
    const float bottomLeft = CentreRadius(radii.right, width);
    // Angle 0 points down and angles grow towards the right side, so the arcs follow each other
    // from bottom right by way of the top to bottom left. The straight sides are the segments
    // between one arc's end and the next one's start, which holds only in this order.
    AddCornerArc(line, xr - 2 * scale.width * bottomRight, yb - 2 * scale.height * bottomRight, bottomRight, 0,
                 scale);
    AddCornerArc(line, xr - 2 * scale.width * topRight, yt, topRight, kPi / 2, scale);
    AddCornerArc(line, xl, yt, topLeft, kPi, scale);
    AddCornerArc(line, xl, yb - 2 * scale.height * bottomLeft, bottomLeft, 3 * kPi / 2, scale);
  } else {
    line.Reserve(kSquareLineRoom);
    line.Append(Point{xl, yt});
    line.Append(Point{xr, yt});
    line.Append(Point{xr, yb});
    line.Append(Point{xl, yb});
  }
  // Closed, so the last point joins the first with a mitre like any other corner.
  AddPath(out, line.GetView(), true, width, scale);
}

/// The rect a stroke of width runs on, inset by half the width (unscaled).
Rect CentreLine(const Rect& rect, float width) noexcept {
  // For x 0, a side of 20 and width 4 the line spans 2 to 18.
  return {rect.x + width / 2, rect.y + width / 2, rect.width - width, rect.height - width};
}

/// Strokes the rim of an arc of the centre line as an open path.
void StrokeRim(Array<Point>& out, const Rect& line, float start, float sweep, float step, float width,
               const Size& scale) {
  // The workspace's, which keeps its room: a fresh rim grew a few times for
  // every arc, three times a knob a frame.
  Array<Point> own(Vantor::Detail::GetGlobalAllocator());
  Array<Point>* const workspace = TakeLineWorkspace();
  Array<Point>& rim = workspace ? *workspace : own;
  rim.Reserve(kRimRoom);
  MakeCircleSegment<false>(rim, line, start, sweep, step);
  AddPath(out, rim.GetView(), false, width, scale);
}

}  // namespace

void AddRectOutline(Array<Point>& out, const Rect& rect, const Margin& widths, const Size& scale) {
  MakeRoom(out, kRectOutlineRoom);
  const float x0 = rect.x;
  const float y0 = rect.y;
  const float x1 = rect.x + rect.width;
  const float y1 = rect.y + rect.height;
  const float left = widths.left * scale.width;
  const float top = widths.top * scale.height;
  const float right = widths.right * scale.width;
  const float bottom = widths.bottom * scale.height;
  AddQuad(out, x0, y0, x0 + left, y1);
  AddQuad(out, x1 - right, y0, x1, y1);
  // Top and bottom fit between the sides, so no corner is covered twice and a translucent colour
  // stays even. From 0 to 100 with sides of 2 and 3, they run from 2 to 97.
  AddQuad(out, x0 + left, y0, x1 - right, y0 + top);
  AddQuad(out, x0 + left, y1 - bottom, x1 - right, y1);
}

void AddRoundedOutline(Array<Point>& out, const Rect& rect, const Margin& widths, const Margin& radii,
                       const Size& scale) {
  // MakeOutline passes the same width four times and so ends up here.
  if (widths.left == widths.top && widths.top == widths.right && widths.right == widths.bottom) {
    StrokeFrame(out, rect, widths.left, radii, scale);
    return;
  }
  MakeRoom(out, kRoundedOutlineRoom);
  const float x0 = rect.x;
  const float y0 = rect.y;
  const float x1 = rect.x + rect.width;
  const float y1 = rect.y + rect.height;
  const float sx = scale.width;
  const float sy = scale.height;
  // Each box spans the gap between its two corners. At height 50 and scale 1, with radii.left 8
  // and radii.right 5, the left one runs from 8 to 45.
  AddQuad(out, x0, y0 + sy * radii.left, x0 + widths.left, y1 - sy * radii.right);
  AddQuad(out, x1 - widths.right, y0 + sy * radii.top, x1, y1 - sy * radii.bottom);
  AddQuad(out, x0 + sx * radii.left, y0, x1 - sx * radii.top, y0 + widths.top);
  AddQuad(out, x0 + sx * radii.right, y1 - widths.bottom, x1 - sx * radii.bottom, y1);
  AddCornerFans(out, rect, radii, scale);
}

void AddEllipseOutline(Array<Point>& out, const Rect& rect, float width, const Size& scale) {
  const Rect line = CentreLine(rect, width);
  // A full turn as an open path: the ends meet without a joint.
  StrokeRim(out, line, 0, 2 * kPi, EllipseStep(line.width, line.height), width, scale);
}

void AddPieOutline(Array<Point>& out, const Rect& rect, float width, float start, float length, const Size& scale) {
  const Rect line = CentreLine(rect, width);
  // Turns become radians, and the minus sign makes them run the other way round from the angles of
  // the rounded corners. A length of 0.25 sweeps a quarter turn, -kPi / 2. Only start goes through
  // TurnFraction, so a length of 1 stays a whole turn.
  StrokeRim(out, line, -2 * kPi * TurnFraction(start), -2 * kPi * length, PieStep(line.width, line.height, length),
            width, scale);
}

void MakeOutline(Array<Point>& out, Shape shape, const Rect& rect, float width, const void* data,
                 const Size& scale) {
  const Margin widths{width, width, width, width};
  // The shape alone decides how data is read, with no check: it has to point to a Margin for a
  // rounded rectangle and to a PathRecord for a path. The other cases ignore it.
  switch (shape) {
    case kShapeRectangle:
      AddRectOutline(out, rect, widths, scale);
      return;
    case kShapeRoundedRectangle:
      AddRoundedOutline(out, rect, widths, *static_cast<const Margin*>(data), scale);
      return;
    case kShapeEllipse:
      // An ellipse is drawn as a pie of one whole turn.
      AddPieOutline(out, rect, width, 0, 1, scale);
      return;
    case kShapePath: {
      const PathRecord& path = *static_cast<const PathRecord*>(data);
      // The stroke is centred on the points themselves and rect plays no part, so half the width
      // falls on either side of the path.
      AddPath(out, ArrayViewOfType<const Point>(path.points, path.count), path.closed, width, scale);
      return;
    }
    default:
      // Nothing is appended, yet CreateOutline and RefillOutline still carry on with the points
      // they have.
      Debug::Detail::Print(log, Debug::kLogFailure, "Detail::MakeOutline shape not implemented");
  }
}

System::Graphic& CreateOutline(Shape shape, const Rect& rect, float width, const void* data, const Size& scale,
                               bool antialias) {
  Array<Point>& points = TakePointWorkspace();
  MakeOutline(points, shape, rect, width, data, scale);
  return CreateTriangles(points.GetView(), antialias);
}

System::Graphic& RefillOutline(System::Graphic& list, Shape shape, const Rect& rect, float width, const void* data,
                               const Size& scale, bool antialias) {
  Array<Point>& points = TakePointWorkspace();
  MakeOutline(points, shape, rect, width, data, scale);
  // The result is whatever RefillTriangles returns, so callers should go on with that reference
  // rather than assume it is list.
  return RefillTriangles(list, points.GetView(), antialias);
}

}  // namespace Vantor::GLX::Detail
