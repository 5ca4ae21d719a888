/*
 * Checks the triangles that the outline functions append for rectangles, rounded rectangles,
 * ellipses, pies and paths. A side box or a stroked segment is two triangles, six points, which is
 * why most expected sizes are multiples of 6. Straight shapes are compared point by point, curved
 * ones by count, bounds and selected points. MakeOutline is checked last, against the output of
 * the functions it should hand over to.
 */
#include "framework/gui/render/Outline.h"

#include "framework/gui/render/Builder.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Path.h"
#include "framework/gui/render/tests/GeometryTesting.h"

#include <algorithm>
#include <cmath>

namespace Vantor::GLX::Testing {
namespace {

using namespace Detail;

class OutlineTest : public GeometryTest {};

// Starts inside out, so the first point replaces all four sides. An empty list leaves left greater
// than right, which fails the comparisons with a rect.
struct Bounds {
  float left = 1e30f;
  float top = 1e30f;
  float right = -1e30f;
  float bottom = -1e30f;
};

Bounds BoundsOf(const std::vector<Point>& points) {
  Bounds b;
  for (const Point& p : points) {
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  return b;
}

TEST_F(OutlineTest, RectOutlinesAreFourSideBoxesGrowingInwards) {
  const Rect rect{0, 0, 20, 10};
  // The left and right boxes take the full height, and the top and bottom ones fit between them,
  // so no area is covered twice. The scale multiplies the widths per axis: at {2, 1} the right
  // width 3 becomes 6 and its box starts at 20 - 6 = 14.
  const struct {
    Margin widths;
    Size scale;
    std::vector<Point> expected;
  } cases[] = {
      {{1, 2, 3, 4}, {1, 1}, Concat({Quad(0, 0, 1, 10), Quad(17, 0, 20, 10), Quad(1, 0, 17, 2), Quad(1, 6, 17, 10)})},
      {{1, 2, 3, 4}, {2, 1}, Concat({Quad(0, 0, 2, 10), Quad(14, 0, 20, 10), Quad(2, 0, 14, 2), Quad(2, 6, 14, 10)})},
      {{1, 1, 1, 1}, {1, 0.5f}, Concat({Quad(0, 0, 1, 10), Quad(19, 0, 20, 10), Quad(1, 0, 19, 0.5f),
                                        Quad(1, 9.5f, 19, 10)})},
  };
  for (const auto& c : cases) {
    Array<Point> out;
    AddRectOutline(out, rect, c.widths, c.scale);
    EXPECT_EQ(PointsOf(out), c.expected) << c.scale.width << " x " << c.scale.height;
    // Four boxes of six points; a larger capacity would mean a wrong estimate or a regrown array.
    EXPECT_EQ(out.GetCapacity(), 24u) << "reserved exactly";
  }
}

TEST_F(OutlineTest, UniformRoundedOutlinesFallBackToSquareCornersWhenTheRadiiDoNotFit) {
  // (4 + 4) * 1.5 = 12 is not less than the inner width 5.
  Array<Point> out;
  AddRoundedOutline(out, Rect{0, 0, 6, 20}, Margin{1, 1, 1, 1}, Margin{4, 4, 4, 4}, kNormal);
  const std::vector<Point> points = PointsOf(out);
  ASSERT_EQ(points.size(), 24u);
  // Four corners on the rect and four one width further in, at 6 - 1 = 5 and 20 - 1 = 19. Rounded
  // corners would miss the outer four.
  const Point corners[] = {{0, 0}, {6, 0}, {6, 20}, {0, 20}, {1, 1}, {5, 1}, {5, 19}, {1, 19}};
  for (const Point& corner : corners)
    EXPECT_TRUE(HasPointNear(points, corner, 1e-4f)) << corner.x << ", " << corner.y;
}

TEST_F(OutlineTest, UniformRoundedOutlinesStrokeARoundCentreLineInsideTheRect) {
  const struct {
    Rect rect;
    float width;
    Margin radii;
    Size scale;
  } cases[] = {{{0, 0, 40, 30}, 2, {6, 6, 6, 6}, {1, 1}},
               {{10, 10, 60, 30}, 1, {2, 5, 3, 4}, {1, 1}},
               {{0, 0, 80, 30}, 2, {4, 4, 4, 4}, {2, 1}}};
  for (const auto& c : cases) {
    Array<Point> out;
    AddRoundedOutline(out, c.rect, Margin{c.width, c.width, c.width, c.width}, c.radii, c.scale);
    const std::vector<Point> points = PointsOf(out);
    // Four corners of 8 points make 32, and a closed line has as many segments as points, so 32
    // segments of six.
    EXPECT_EQ(points.size(), 6u * 32) << "8 centre-line points a corner, stroked closed";
    // The straight sides put the stroke's outer edge on the rect; the mitres
    // of the corners' polygons reach a hair further out.
    const Bounds b = BoundsOf(points);
    EXPECT_NEAR(b.left, c.rect.x, 0.01f);
    EXPECT_NEAR(b.top, c.rect.y, 0.01f);
    EXPECT_NEAR(b.right, c.rect.x + c.rect.width, 0.01f);
    EXPECT_NEAR(b.bottom, c.rect.y + c.rect.height, 0.01f);
    EXPECT_FALSE(HasPointNear(points, Point{c.rect.x, c.rect.y}, 0.5f)) << "the corner is round";
  }
}

// The radii are scaled but the widths are not. At scale {2, 1} the top box runs from 2 * 2 = 4 to
// 40 - 3 * 2 = 34 and keeps its height of 2, and the right box stays 3 wide, from 37. The radii go
// top left, top right, bottom left, bottom right, so the left box spans 2 to 30 - 4 = 26.
TEST_F(OutlineTest, DifferingWidthsGiveUnscaledSideBoxesAndSolidCorners) {
  const Rect rect{0, 0, 40, 30};
  const Margin widths{1, 2, 3, 4};
  const Margin radii{2, 3, 4, 5};
  const Size scale{2, 1};
  Array<Point> out;
  AddRoundedOutline(out, rect, widths, radii, scale);
  // The corners come from AddCornerFans itself, so this test covers how the parts are put together
  // and in what order: boxes first, then fans. Each fan is 7 triangles, 21 points.
  Array<Point> fans;
  AddCornerFans(fans, rect, radii, scale);
  const std::vector<Point> expected = Concat({Quad(0, 2, 1, 26), Quad(37, 3, 40, 25), Quad(4, 0, 34, 2),
                                              Quad(8, 26, 30, 30), PointsOf(fans)});
  EXPECT_EQ(PointsOf(out), expected);
  EXPECT_EQ(fans.GetSize(), 4u * 21);

  // Zero radii add no fans, so only the four boxes remain, though the reserved capacity is larger
  // than that.
  Array<Point> square;
  AddRoundedOutline(square, rect, widths, Margin{}, kNormal);
  EXPECT_EQ(square.GetSize(), 24u);
  EXPECT_EQ(square.GetCapacity(), 90u) << "reserved exactly";
}

TEST_F(OutlineTest, EllipseOutlinesAreOpenStrokesWhoseEndsMeetAtTheBottomCentre) {
  Array<Point> out;
  AddEllipseOutline(out, Rect{0, 0, 100, 50}, 2, kNormal);
  const std::vector<Point> points = PointsOf(out);
  // The centre line lies half the width inside the rect, hence 100 - 2 by 50 - 2. It is left open,
  // so 81 points give 80 segments.
  ASSERT_EQ(points.size(), 6u * 80) << "81 rim points of the 98 x 48 centre line";
  const Bounds b = BoundsOf(points);
  EXPECT_NEAR(b.left, 0, 0.01f);
  EXPECT_NEAR(b.top, 0, 0.01f);
  EXPECT_NEAR(b.right, 100, 0.01f);
  EXPECT_NEAR(b.bottom, 50, 0.01f);
  // Square ends: the first segment starts and the last ends across (50, 49),
  // each square to its own chord.
  EXPECT_TRUE(Near(points[0] + points[1], Point{100, 98}, 1e-3f));
  EXPECT_NEAR(std::fabs(points[0].y - points[1].y), 2, 1e-3f);
  // The last segment starts six points before the end, and its points 2 and 4 lie on either side
  // of the line's end. Their sum is twice their midpoint, so {100, 98} stands for (50, 49), the
  // bottom centre less half the width. Their distance in y is the stroke width.
  const std::size_t last = points.size() - 6;
  EXPECT_TRUE(Near(points[last + 2] + points[last + 4], Point{100, 98}, 1e-3f));
  EXPECT_NEAR(std::fabs(points[last + 2].y - points[last + 4].y), 2, 1e-3f);
}

TEST_F(OutlineTest, PieOutlinesStrokeTheirArc) {
  const Rect rect{0, 0, 60, 60};
  Array<Point> none;
  // A sweep of 0 leaves a single rim point, and a segment needs two.
  AddPieOutline(none, rect, 2, 0.4f, 0, kNormal);
  EXPECT_EQ(none.GetSize(), 0u) << "one rim point strokes nothing";

  Array<Point> quarter;
  AddPieOutline(quarter, rect, 2, 0, 0.25f, kNormal);
  EXPECT_EQ(quarter.GetSize(), 6u * 20) << "a quarter of 80 segments";
  // The centre is (30, 30) and half the stroke is 1, so points may reach 1 past it; the extra 0.01
  // is tolerance.
  for (const Point& p : quarter) {
    EXPECT_LE(p.x, 30 + 1.01f) << "the arc runs from the bottom centre to the left";
    EXPECT_GE(p.y, 30 - 1.01f);
  }
}

TEST_F(OutlineTest, MakeOutlineDispatchesByShapeWithOneWidth) {
  const Rect rect{2, 3, 50, 40};
  const Margin radii{3, 4, 5, 6};
  // The uneven scale and the four different radii make a swapped or dropped argument change the
  // points.
  const Size scale{1, 2};
  const float width = 2;
  const Margin widths{width, width, width, width};
  const Point polyline[] = {{0, 0}, {10, 0}, {10, 10}, {0, 20}};
  const PathRecord open{polyline, 4, false};
  const PathRecord closed{polyline, 4, true};
  Array<Point> rectangle;
  Array<Point> rounded;
  Array<Point> ellipse;
  Array<Point> openPath;
  Array<Point> closedPath;
  AddRectOutline(rectangle, rect, widths, scale);
  AddRoundedOutline(rounded, rect, widths, radii, scale);
  // A full ellipse is expected to be the pie outline from 0 with a sweep of 1.
  AddPieOutline(ellipse, rect, width, 0, 1, scale);
  AddPath(openPath, {polyline, 4}, false, width, scale);
  AddPath(closedPath, {polyline, 4}, true, width, scale);
  const struct {
    Shape shape;
    // What this points to depends on the shape: a Margin of radii for the rounded rectangle, a
    // PathRecord for the path, and null for the other two. The type is lost on the way, so shape
    // and data have to match.
    const void* data;
    const Array<Point>& expected;
  } cases[] = {{kShapeRectangle, nullptr, rectangle},    {kShapeRoundedRectangle, &radii, rounded},
               {kShapeEllipse, nullptr, ellipse},        {kShapePath, &open, openPath},
               {kShapePath, &closed, closedPath}};
  for (const auto& c : cases) {
    // Made anew for each case, so a logged line is counted against the shape that caused it.
    const LogCapture log;
    Array<Point> out;
    MakeOutline(out, c.shape, rect, width, c.data, scale);
    // Two empty arrays would compare equal, so the output has to hold something first.
    ASSERT_GT(out.GetSize(), 0u) << c.shape;
    EXPECT_EQ(PointsOf(out), PointsOf(c.expected)) << c.shape;
    EXPECT_TRUE(log.GetLines().empty());
  }
}

TEST_F(OutlineTest, MakeOutlineOfAnotherShapeLogsAndAppendsNothing) {
  const LogCapture log;
  Array<Point> out;
  // A value outside the shapes dispatched above must leave the array as it was and log one line,
  // not read the null data.
  MakeOutline(out, static_cast<Shape>(4), Rect{0, 0, 10, 10}, 1, nullptr, kNormal);
  EXPECT_EQ(out.GetSize(), 0u);
  EXPECT_EQ(log.GetLines(), (std::vector<std::string>{"Detail::MakeOutline shape not implemented"}));
}

}  // namespace
}  // namespace Vantor::GLX::Testing
