/*
 * Pins down how MakeCircleSegment cuts an arc of an ellipse into points, and the helpers
 * EllipseStep, PieStep and TurnFraction that choose steps and starts. The template argument
 * selects the output: true appends a fan of separate triangles, false appends only the rim points.
 * The tests turn points back into angles with AngleOf, or compare the two forms with each other,
 * since n segments must give 3n fan points and n + 1 rim points. Inputs without a usable area,
 * angle or step must leave the array as it was, and long sweeps stop at a cap.
 */
#include "framework/gui/render/CircleSegment.h"

#include "framework/gui/render/tests/GeometryTesting.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace Vantor::GLX::Testing {
namespace {

using Detail::MakeCircleSegment;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// The angle of a rim point on the ellipse of rect, the way the arcs count:
/// 0 at the bottom centre, growing towards the right middle.
float AngleOf(Point p, const Rect& rect) {
  // Scaling by the half sides maps the ellipse to the unit circle. The arguments of atan2 are
  // swapped on purpose, so that 0 lies on the positive y axis, which is the bottom on screen: in a
  // 20 x 10 rect at the origin, (20, 5) becomes (1, 0) and gives pi / 2. Results lie between -pi
  // and pi, so the tests that use this keep their arcs inside that range.
  const float unitX = (p.x - (rect.x + rect.width / 2)) / (rect.width / 2);
  const float unitY = (p.y - (rect.y + rect.height / 2)) / (rect.height / 2);
  return std::atan2(unitX, unitY);
}

/// How far a point lies off the ellipse of rect (0 on it), in radii.
float OffEllipse(Point p, const Rect& rect) {
  // In a 20 x 10 rect at the origin, (10, 12) becomes (0, 1.4) and is 0.4 radii off.
  const float unitX = (p.x - (rect.x + rect.width / 2)) / (rect.width / 2);
  const float unitY = (p.y - (rect.y + rect.height / 2)) / (rect.height / 2);
  return std::fabs(std::hypot(unitX, unitY) - 1);
}

class CircleSegmentTest : public GeometryTest {};

TEST_F(CircleSegmentTest, RimPointsRunBottomRightTopLeft) {
  const Rect rect{10, 20, 40, 60};
  const struct {
    float angle;
    Point expected;
  } cases[] = {{0, {30, 80}}, {kPi / 2, {50, 50}}, {kPi, {30, 20}}, {3 * kPi / 2, {10, 50}}};
  for (const auto& c : cases) {
    Array<Point> out;
    // A sweep of 0 still gives the rim form its first point, which makes it a probe for a single
    // angle. The centre is (30, 50) with radii 20 and 30, so angle 0 lands on (30, 80).
    MakeCircleSegment<false>(out, rect, c.angle, 0, 0.1f);
    ASSERT_EQ(out.GetSize(), 1u) << c.angle;
    EXPECT_TRUE(Near(out[0], c.expected, 1e-4f)) << c.angle << ": (" << out[0].x << ", " << out[0].y << ")";
  }
}

TEST_F(CircleSegmentTest, RectsWithoutAreaAppendNothing) {
  // NaN needs rows of its own because it compares false with everything, so a check for width <= 0
  // alone would let it through.
  const Rect rects[] = {{0, 0, 0, 10}, {0, 0, 10, 0}, {5, 5, kNaN, 10}, {5, 5, 10, kNaN}};
  for (const Rect& rect : rects) {
    Array<Point> fan;
    Array<Point> rim;
    MakeCircleSegment<true>(fan, rect, 0, kPi, 0.1f);
    MakeCircleSegment<false>(rim, rect, 0, kPi, 0.1f);
    EXPECT_EQ(fan.GetSize(), 0u) << rect.width << " x " << rect.height;
    EXPECT_EQ(rim.GetSize(), 0u) << rect.width << " x " << rect.height;
  }
}

TEST_F(CircleSegmentTest, FanTrianglesJoinTheCentreToConsecutiveRimPoints) {
  const Rect rect{0, 0, 20, 10};
  Array<Point> out;
  out.Append(Point{-7, -7});
  MakeCircleSegment<true>(out, rect, 0.25f, 1.0f, 0.25f);
  const std::vector<Point> points = PointsOf(out);
  // A sweep of 1 in steps of 0.25 makes 4 triangles of 3 points, after the one point already
  // there.
  ASSERT_EQ(points.size(), 1u + 4 * 3);
  EXPECT_EQ(points[0], (Point{-7, -7})) << "what the array held stays";
  for (std::size_t t = 0; t < 4; ++t) {
    const Point* triangle = &points[1 + 3 * t];
    EXPECT_EQ(triangle[0], (Point{10, 5}));
    EXPECT_NEAR(AngleOf(triangle[1], rect), 0.25f + 0.25f * t, 1e-5f);
    EXPECT_NEAR(AngleOf(triangle[2], rect), 0.5f + 0.25f * t, 1e-5f);
    EXPECT_LT(OffEllipse(triangle[2], rect), 1e-6f);
    if (t > 0) {
      // Index 3 * t is the last point of the triangle before. The match is exact, since neighbours
      // that were only close could leave a hairline gap.
      EXPECT_EQ(triangle[1], points[3 * t]) << "one rim point ends a triangle and starts the next";
    }
  }
}

TEST_F(CircleSegmentTest, BothFormsRunFromTheSmallerAngleWhateverTheSweepSign) {
  const Rect rect{-4, 2, 16, 9};
  for (const bool fan : {true, false}) {
    Array<Point> forward;
    Array<Point> backward;
    // The template argument has to be a compile-time constant, so the loop variable can only
    // choose between two calls.
    if (fan) {
      MakeCircleSegment<true>(forward, rect, 0.5f, 1.0f, 0.3f);
      MakeCircleSegment<true>(backward, rect, 1.5f, -1.0f, 0.3f);
    } else {
      MakeCircleSegment<false>(forward, rect, 0.5f, 1.0f, 0.3f);
      MakeCircleSegment<false>(backward, rect, 1.5f, -1.0f, 0.3f);
    }
    // Two empty arrays would compare equal and prove nothing.
    ASSERT_GT(forward.GetSize(), 0u);
    EXPECT_EQ(PointsOf(forward), PointsOf(backward)) << (fan ? "fan" : "rim");
  }
}

TEST_F(CircleSegmentTest, RimStepsAreAtMostTheStepAndEndOnTheLastAngle) {
  const Rect rect{0, 0, 30, 30};
  Array<Point> out;
  MakeCircleSegment<false>(out, rect, -1.0f, 2.1f, 0.4f);
  const std::vector<Point> points = PointsOf(out);
  // 2.1 / 0.4 is 5.25, so five full steps are followed by one of about 0.1, and six steps have
  // seven ends. This has to be an ASSERT because front and back need a non-empty vector.
  ASSERT_EQ(points.size(), 7u) << "six steps, the last one shortened";
  EXPECT_NEAR(AngleOf(points.front(), rect), -1.0f, 1e-5f);
  EXPECT_NEAR(AngleOf(points.back(), rect), 1.1f, 1e-5f);
  for (std::size_t i = 1; i < points.size(); ++i)
    EXPECT_LE(AngleOf(points[i], rect) - AngleOf(points[i - 1], rect), 0.4f + 1e-5f);
}

TEST_F(CircleSegmentTest, AStepThatCannotMoveTheAngleStillEnds) {
  // These used to loop for ever: a step of 0, or one below the precision of
  // the angle, never reached the end.
  const struct {
    float start;
    // Neighbouring floats near 1e7 are 1 apart, so adding 1e-6 changes nothing, while the end at
    // 1e7 + 1 can still be reached in one step.
    float step;
  } cases[] = {{0, 0}, {0, -1}, {1e7f, 1e-6f}};
  const Rect rect{0, 0, 10, 10};
  for (const auto& c : cases) {
    Array<Point> fan;
    Array<Point> rim;
    MakeCircleSegment<true>(fan, rect, c.start, 1.0f, c.step);
    MakeCircleSegment<false>(rim, rect, c.start, 1.0f, c.step);
    EXPECT_EQ(fan.GetSize(), 3u) << c.step << ": one triangle to the end";
    EXPECT_EQ(rim.GetSize(), 2u) << c.step;
  }
}

TEST_F(CircleSegmentTest, NonFiniteAnglesOrStepsAppendNothing) {
  // A range bound to a Value over a range of zero width is infinite or NaN;
  // an infinite end used to be stepped towards for ever.
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const struct {
    float start;
    float sweep;
    // An infinite step is refused too, although it would pass any end at once. In the last row
    // start and sweep are both infinite with opposite signs, and their sum is NaN.
    float step;
  } cases[] = {{0, kInfinity, 0.1f}, {0, -kInfinity, 0.1f}, {0, kNaN, 0.1f},   {kInfinity, 1, 0.1f},
               {kNaN, 1, 0.1f},      {0, 1, kNaN},          {0, 1, kInfinity}, {-kInfinity, kInfinity, 0.1f}};
  const Rect rect{0, 0, 10, 10};
  for (const auto& c : cases) {
    Array<Point> fan;
    Array<Point> rim;
    MakeCircleSegment<true>(fan, rect, c.start, c.sweep, c.step);
    MakeCircleSegment<false>(rim, rect, c.start, c.sweep, c.step);
    EXPECT_EQ(fan.GetSize(), 0u) << c.start << " " << c.sweep << " " << c.step;
    EXPECT_EQ(rim.GetSize(), 0u) << c.start << " " << c.sweep << " " << c.step;
  }
}

TEST_F(CircleSegmentTest, OneCallAppendsAtMost8192Segments) {
  // "range: 1e9" used to ask for billions of triangles; a thousand turns of
  // 80 segments stop at the cap, ten turns are all there.
  const struct {
    // A step of pi / 40 is 80 segments a turn, so 1000 turns ask for 80000 and are cut to 8192.
    // Ten turns may give 801, as rounding in the added steps can leave a sliver before the end.
    float sweep;
    unsigned int least;
    unsigned int most;
  } cases[] = {
      {2 * kPi * 1000, 8192, 8192}, {-2 * kPi * 1000, 8192, 8192}, {2 * kPi * 1e9f, 1, 8192}, {2 * kPi * 10, 800, 801}};
  const Rect rect{0, 0, 256, 256};
  for (const auto& c : cases) {
    Array<Point> fan;
    Array<Point> rim;
    MakeCircleSegment<true>(fan, rect, 0, c.sweep, kPi / 40);
    MakeCircleSegment<false>(rim, rect, 0, c.sweep, kPi / 40);
    EXPECT_GE(fan.GetSize(), 3 * c.least) << c.sweep;
    EXPECT_LE(fan.GetSize(), 3 * c.most) << c.sweep;
    EXPECT_EQ(rim.GetSize(), fan.GetSize() / 3 + 1) << c.sweep << ": one rim point a segment, and the first";
  }
}

TEST_F(CircleSegmentTest, EllipseStepsGrowFinerPast128ScreenPixels) {
  const struct {
    float width;
    float height;
    unsigned int density;
    // The larger side in screen pixels decides: up to 128 it is 80 segments, beyond that 80 *
    // pixels / 128. A side of 100 at density 2 is 200 pixels and gives 125.
    float segmentsPerTurn;
  } cases[] = {{100, 50, 1, 80},  {128, 128, 1, 80},  {1, 1, 1, 80},   {256, 10, 1, 160},
               {10, 256, 1, 160}, {100, 100, 2, 125}, {64, 64, 2, 80}, {512, 0, 2, 640}};
  for (const auto& c : cases) {
    // EllipseStep takes no density argument, so it has to be set before the call.
    UseDensity(c.density);
    EXPECT_NEAR(2 * kPi / Detail::EllipseStep(c.width, c.height), c.segmentsPerTurn, 1e-3f)
        << c.width << " x " << c.height << " at " << c.density;
  }
}

TEST_F(CircleSegmentTest, PieStepsCutEveryPieIntoAtLeastFourSegments) {
  const struct {
    float size;
    float length;
    // The step is the smaller of the ellipse's own and a quarter of the sweep. Length 0.01 sweeps
    // 0.02 pi, and a quarter of that, 0.005 pi, is below pi / 40; length 0.1 would allow 0.05 pi,
    // so pi / 40 stays. The sign of the length does not matter, and length 0 gives step 0.
    float step;
  } cases[] = {{100, 0.1f, kPi / 40}, {100, 0.01f, 0.005f * kPi}, {100, -0.01f, 0.005f * kPi},
               {100, 1, kPi / 40},    {400, 1, kPi / 125},        {100, 0, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(Detail::PieStep(c.size, c.size, c.length), c.step, 1e-6f) << c.size << " " << c.length;
}

TEST_F(CircleSegmentTest, PieStartsAreFractionsOfATurn) {
  const struct {
    float turns;
    float fraction;
  } cases[] = {{0, 0}, {0.25f, 0.25f}, {1.25f, 0.25f}, {-0.75f, 0.25f}, {-2, 0}, {3.5f, 0.5f}};
  // Negative starts wrap upwards, so -0.75 gives 0.25 rather than -0.75. The values are exact in
  // binary, which lets EXPECT_EQ compare them.
  for (const auto& c : cases) EXPECT_EQ(Detail::TurnFraction(c.turns), c.fraction) << c.turns;
}

}  // namespace
}  // namespace Vantor::GLX::Testing
