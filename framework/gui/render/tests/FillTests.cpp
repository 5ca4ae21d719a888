/*
 * Checks the triangle lists that the fill functions append for rectangles, ellipses, pies, rounded
 * rectangles and alignment triangles, and that MakeFill picks the right one by shape. Simple fills
 * are compared point by point. For curved ones the tests count triangles and compare the summed
 * area with that of the inscribed polygon, which is slightly smaller than the true curve. Every
 * three points are one triangle, and fills append to the array they are given.
 */
#include "framework/gui/render/Fill.h"

#include "framework/gui/render/tests/GeometryTesting.h"

#include <cmath>
#include <numbers>

namespace Vantor::GLX::Testing {
namespace {

using namespace Detail;

constexpr double kPiD = std::numbers::pi;

class FillTest : public GeometryTest {};

// The two triangles share the diagonal from the top right to the bottom left corner. An empty rect
// still yields its six points, all in one place, so the number of points never depends on the
// size.
TEST_F(FillTest, RectFillIsOneQuadInTheFixedOrder) {
  const struct {
    Rect rect;
    std::vector<Point> expected;
  } cases[] = {
      {{10, 20, 30, 40}, {{10, 20}, {10, 60}, {40, 20}, {40, 20}, {40, 60}, {10, 60}}},
      // A negative width keeps the order: the first corner stays the rect's origin.
      {{40, 20, -30, 40}, {{40, 20}, {40, 60}, {10, 20}, {10, 20}, {10, 60}, {40, 60}}},
      {{5, 5, 0, 0}, {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}},
  };
  for (const auto& c : cases) {
    Array<Point> out;
    AddRectFill(out, c.rect);
    EXPECT_EQ(PointsOf(out), c.expected) << c.rect.x << ", " << c.rect.width;
  }
}

TEST_F(FillTest, EllipseFillsHave80SegmentsUpTo128ScreenPixelsAndMoreBeyond) {
  const struct {
    Rect rect;
    unsigned int density;
    unsigned int triangles;
  } cases[] = {{{0, 0, 100, 50}, 1, 80}, {{3, 4, 128, 128}, 1, 80}, {{0, 0, 1, 1}, 1, 80},
               {{0, 0, 256, 10}, 1, 160}, {{0, 0, 100, 100}, 2, 125}, {{0, 0, 64, 32}, 2, 80}};
  for (const auto& c : cases) {
    UseDensity(c.density);
    Array<Point> out;
    AddEllipseFill(out, c.rect);
    ASSERT_EQ(out.GetSize(), 3 * c.triangles) << c.rect.width << " x " << c.rect.height << " at " << c.density;
    // The fan is the inscribed polygon of that many equal steps.
    const double rx = c.rect.width / 2.0;
    const double ry = c.rect.height / 2.0;
    // An n-sided polygon inscribed in an ellipse has the area n * rx * ry * sin(2 pi / n) / 2. For
    // 100 x 50 and 80 triangles that is about 3922.95, against 3926.99 for the ellipse; the
    // tolerance of about 0.39 is narrow enough to tell them apart.
    const double polygon = c.triangles * rx * ry * std::sin(2 * kPiD / c.triangles) / 2;
    EXPECT_NEAR(TriangleArea(PointsOf(out)), polygon, polygon * 1e-4);
    for (unsigned int i = 0; i < out.GetSize(); i += 3)
      EXPECT_EQ(out[i], (Point{c.rect.x + c.rect.width / 2, c.rect.y + c.rect.height / 2}));
  }
}

TEST_F(FillTest, PieStartsRepeatEveryWholeTurn) {
  const Rect rect{0, 0, 60, 40};
  const struct {
    float start;
    float same;
  } cases[] = {{1.25f, 0.25f}, {-0.75f, 0.25f}, {2.5f, 0.5f}, {-1, 0}};
  for (const auto& c : cases) {
    Array<Point> a;
    Array<Point> b;
    AddPieFill(a, rect, c.start, 0.3f);
    AddPieFill(b, rect, c.same, 0.3f);
    // Without this, two empty fills would pass as equal.
    ASSERT_GT(a.GetSize(), 0u);
    EXPECT_EQ(PointsOf(a), PointsOf(b)) << c.start;
  }
}

// Pies turn the opposite way to the angles of MakeCircleSegment, which grow from the bottom
// towards the right: here a quarter from start 0 covers the bottom left. A negative length runs
// back from the start, so 0.25 with -0.25 covers that same quarter.
TEST_F(FillTest, PiesRunClockwiseOnScreenFromTheBottomCentre) {
  const Rect rect{0, 0, 40, 40};
  // The quarter each quarter-turn pie covers: the signs of x - 20 and y - 20.
  const struct {
    float start;
    float length;
    int signX;
    int signY;
  } cases[] = {{0, 0.25f, -1, 1}, {0.25f, 0.25f, -1, -1}, {0.5f, 0.25f, 1, -1}, {0.75f, 0.25f, 1, 1},
               {0.25f, -0.25f, -1, 1}};
  for (const auto& c : cases) {
    Array<Point> out;
    AddPieFill(out, rect, c.start, c.length);
    ASSERT_GE(out.GetSize(), 12u);
    // The quarter disc is about 314.16 and its polygon about 313.84, well within the tolerance,
    // while a missing or doubled triangle of about 15.7 is not.
    EXPECT_NEAR(TriangleArea(PointsOf(out)), kPiD * 400 / 4, 2.0) << c.start << " " << c.length;
    for (const Point& p : out) {
      // The product is negative only on the wrong side of the centre line. The small slack is for
      // rim points that should lie exactly on it.
      EXPECT_GE((p.x - 20) * c.signX, -1e-4f) << c.start << " " << c.length;
      EXPECT_GE((p.y - 20) * c.signY, -1e-4f) << c.start << " " << c.length;
    }
  }
}

TEST_F(FillTest, PiesOfLengthZeroAppendNothingAndShortOnesKeepFourSegments) {
  const Rect rect{0, 0, 100, 100};
  Array<Point> none;
  AddPieFill(none, rect, 0.3f, 0);
  EXPECT_EQ(none.GetSize(), 0u);

  // The ellipse's step of 0.025 pi decides for long pies, a quarter of the
  // sweep for short ones.
  const struct {
    float length;
    unsigned int triangles;
    // Length 0.1 sweeps 0.2 pi, which is 8 steps of 0.025 pi; length 0.01 sweeps 0.02 pi, which is
    // cut into 4 steps of 0.005 pi.
    double widest;
  } cases[] = {{0.1f, 8, 0.05 * kPiD}, {0.01f, 4, 0.005 * kPiD}, {0.002f, 4, 0.001 * kPiD}};
  for (const auto& c : cases) {
    Array<Point> out;
    AddPieFill(out, rect, 0, c.length);
    ASSERT_EQ(out.GetSize(), 3 * c.triangles) << c.length;
    for (unsigned int i = 0; i < out.GetSize(); i += 3) {
      const Point centre = out[i];
      // Both arms are radii of 50, so the dot product over 50 * 50 is the cosine of the angle at
      // the centre. A cosine falls as its angle grows, hence the lower bound.
      const double dot = (out[i + 1].x - centre.x) * (out[i + 2].x - centre.x) +
                         (out[i + 1].y - centre.y) * (out[i + 2].y - centre.y);
      EXPECT_GE(dot / (50.0 * 50.0), std::cos(c.widest) - 1e-6) << c.length << ": a step wider than " << c.widest;
    }
  }
}

/// The area of a rounded corner's polygon of 7 fan segments cut from its box
/// of rx by ry: what the corner leaves out of the rect.
double CornerCut(double rx, double ry) { return rx * ry * (1 - 3.5 * std::sin(kPiD / 14)); }

TEST_F(FillTest, RoundedFillsTileTheRectWithFansOnlyAtRoundCorners) {
  const Rect rect{10, 20, 40, 30};
  const struct {
    Margin radii;
    Size scale;
    // Five quads make 30 points, and each round corner adds a fan of 7 triangles, 21 points: 51
    // for one, 72 for two, 114 for four.
    unsigned int points;
  } cases[] = {
      {{0, 0, 0, 0}, {1, 1}, 30},   {{2, 0, 2, 0}, {1, 1}, 72},  {{0, 2, 0, 2}, {1, 1}, 72},
      {{3, 3, 3, 3}, {1, 1}, 114},  {{1, 2, 3, 4}, {1, 1}, 114}, {{4, 1, 1, 4}, {1, 1}, 114},
      {{2, 2, 2, 2}, {2, 1}, 114},  {{0, 5, 0, 0}, {1, 3}, 51},
  };
  for (const auto& c : cases) {
    Array<Point> out;
    AddRoundedFill(out, rect, c.radii, c.scale);
    const std::vector<Point> points = PointsOf(out);
    EXPECT_EQ(points.size(), c.points) << c.radii.left << c.radii.top << c.radii.right << c.radii.bottom;
    // The members of the Margin stand for corners here, not sides: left is the top left, top the
    // top right, right the bottom left and bottom the bottom right. The corners array below
    // follows the same order, and both must change together.
    const float radii[4] = {c.radii.left, c.radii.top, c.radii.right, c.radii.bottom};
    double cut = 0;
    // The scale stretches a radius separately on each axis, so a radius of 5 at scale {1, 3} cuts
    // a corner 5 wide and 15 high. A radius of 0 cuts nothing.
    for (float r : radii) cut += CornerCut(r * c.scale.width, r * c.scale.height);
    EXPECT_NEAR(TriangleArea(points), 40.0 * 30 - cut, 1e-3)
        << "the pieces neither overlap nor leave gaps: " << c.radii.left << c.radii.top << c.radii.right
        << c.radii.bottom;
    for (const Point& p : points) {
      EXPECT_GE(p.x, 10 - 1e-4f);
      EXPECT_LE(p.x, 50 + 1e-4f);
      EXPECT_GE(p.y, 20 - 1e-4f);
      EXPECT_LE(p.y, 50 + 1e-4f);
    }
    // A square corner is covered to its tip; a round one is not.
    const Point corners[4] = {{10, 20}, {50, 20}, {10, 50}, {50, 50}};
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(HasPointNear(points, corners[k], 1e-4f), radii[k] == 0) << "corner " << k;
  }
}

TEST_F(FillTest, RoundedFillsReserveNinetyPointsUnlessThereIsRoom) {
  Array<Point> fresh;
  AddRoundedFill(fresh, Rect{0, 0, 10, 10}, Margin{}, kNormal);
  EXPECT_EQ(fresh.GetSize(), 30u);
  // The reserve is a fixed 90 whatever the fill needs. It is no upper limit, as four round corners
  // take 114 points.
  EXPECT_EQ(fresh.GetCapacity(), 90u);

  Array<Point> roomy;
  roomy.Reserve(200);
  roomy.Append(Point{1, 1});
  AddRoundedFill(roomy, Rect{0, 0, 10, 10}, Margin{}, kNormal);
  // One point held leaves room for 199, more than 90, so the capacity must not change.
  EXPECT_EQ(roomy.GetCapacity(), 200u);

  Array<Point> held;
  held.Reserve(50);
  for (int i = 0; i < 40; ++i) held.Append(Point{0, 0});
  AddRoundedFill(held, Rect{0, 0, 10, 10}, Margin{}, kNormal);
  EXPECT_EQ(held.GetCapacity(), 130u) << "room for 90 more than it held";
}

TEST_F(FillTest, AlignmentTrianglesPointTowardsTheirPosition) {
  const Rect rect{2, 4, 10, 20};
  // The index is the numeric value of the Alignment, so reordering that enum would break this
  // table. Rows 0 to 2 point to the top left, top and top right, 3 and 5 to the left and right, 6
  // to 8 to the bottom ones.
  const std::vector<Point> expected[9] = {
      {{2, 24}, {2, 4}, {12, 4}},    {{2, 24}, {7, 4}, {12, 24}},  {{2, 4}, {12, 4}, {12, 24}},
      {{12, 24}, {2, 14}, {12, 4}},  {{2, 4}, {7, 24}, {12, 4}},   {{2, 4}, {12, 14}, {2, 24}},
      {{2, 4}, {2, 24}, {12, 24}},   {{2, 4}, {7, 24}, {12, 4}},   {{12, 4}, {12, 24}, {2, 24}},
  };
  for (unsigned char alignment = 0; alignment < 9; ++alignment) {
    Array<Point> out;
    AddTriangleFill(out, rect, static_cast<Alignment>(alignment));
    EXPECT_EQ(PointsOf(out), expected[alignment]) << int(alignment);
  }
  // The centre has no direction of its own and shares the downward triangle of the bottom. Using
  // the names here also ties them to their rows in the table.
  Array<Point> centre;
  Array<Point> bottom;
  AddTriangleFill(centre, rect, kAlignCentre);
  AddTriangleFill(bottom, rect, kAlignBottom);
  EXPECT_EQ(PointsOf(centre), PointsOf(bottom));
}

TEST_F(FillTest, MakeFillDispatchesByShape) {
  const Rect rect{1, 2, 30, 20};
  const Margin radii{3, 0, 5, 2};
  const Size scale{1, 2};
  Array<Point> rectangle;
  Array<Point> rounded;
  Array<Point> ellipse;
  AddRectFill(rectangle, rect);
  AddRoundedFill(rounded, rect, radii, scale);
  AddEllipseFill(ellipse, rect);
  const struct {
    Shape shape;
    const Array<Point>& expected;
  } cases[] = {{kShapeRectangle, rectangle}, {kShapeRoundedRectangle, rounded}, {kShapeEllipse, ellipse}};
  for (const auto& c : cases) {
    const LogCapture log;
    Array<Point> out;
    // Radii and scale are passed for every shape, but the rectangle and the ellipse must come out
    // as if they had not been. The uneven radii and scale make a swapped corner or axis show up in
    // the rounded one.
    MakeFill(out, c.shape, rect, &radii, scale);
    EXPECT_EQ(PointsOf(out), PointsOf(c.expected)) << c.shape;
    EXPECT_TRUE(log.GetLines().empty());
  }
}

TEST_F(FillTest, MakeFillOfAnotherShapeLogsAndAppendsNothing) {
  for (const Shape shape : {kShapePath, static_cast<Shape>(9)}) {
    // A new capture for each shape starts with no lines, so the comparison below proves exactly
    // one message per call.
    const LogCapture log;
    Array<Point> out;
    out.Append(Point{4, 4});
    // The radii may be null here because neither shape leads to a rounded fill.
    MakeFill(out, shape, Rect{0, 0, 10, 10}, nullptr, kNormal);
    EXPECT_EQ(PointsOf(out), (std::vector<Point>{{4, 4}}));
    EXPECT_EQ(log.GetLines(), (std::vector<std::string>{"Detail::MakeFill shape not implemented"}));
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
