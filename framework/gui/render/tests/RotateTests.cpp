/*
 * Turns points about a centre with Rotate, which works in place and takes its angle in whole
 * turns. The cases check known quarter and half turns, then that a point's place in the list does
 * not change its result, that coloured vertices move like plain points, and that empty views are
 * accepted. List lengths are chosen to pass through both the four-point step and the single points
 * left over.
 */
#include "framework/gui/render/Rotate.h"

#include "framework/gui/render/tests/GeometryTesting.h"

#include <cmath>

namespace Vantor::GLX::Testing {
namespace {

using Detail::Rotate;

// A quarter turn takes an offset (x, y) from the centre to (-y, x), which is clockwise where y
// grows downward. For (2, 3) about (1, 1) the offset (1, 2) becomes (-2, 1), and the point lands
// on (-1, 2).
TEST(Rotate, PositiveTurnsTurnClockwiseOnScreen) {
  const struct {
    Point point;
    Point centre;
    float turns;
    Point expected;
  } cases[] = {{{1, 0}, {0, 0}, 0.25f, {0, 1}},   {{1, 0}, {0, 0}, 0.5f, {-1, 0}},  {{1, 0}, {0, 0}, -0.25f, {0, -1}},
               {{2, 3}, {1, 1}, 0.25f, {-1, 2}},  {{2, 3}, {1, 1}, 1.0f, {2, 3}},   {{5, 5}, {5, 5}, 0.3f, {5, 5}}};
  for (const auto& c : cases) {
    // Seven copies: one four-lane step and three points one by one.
    std::vector<Point> points(7, c.point);
    Rotate({points.data(), 7}, c.centre, c.turns);
    for (const Point& p : points)
      EXPECT_TRUE(Near(p, c.expected, 1e-5f)) << c.turns << ": (" << p.x << ", " << p.y << ")";
  }
}

// Eleven points make two four-point steps and three singles. Turning each point through its own
// one-point view avoids the wide step, and the results must be equal exactly, not just close.
TEST(Rotate, EveryPointTurnsAlikeWhereverItStandsInTheList) {
  std::vector<Point> points;
  for (int i = 0; i < 11; ++i) points.push_back(Point{1.5f * i - 4, 0.75f * i * i - 3});
  std::vector<Point> oneByOne = points;
  const Point centre{2.5f, -1.25f};
  Rotate({points.data(), static_cast<unsigned int>(points.size())}, centre, 0.137f);
  for (Point& p : oneByOne) Rotate({&p, 1}, centre, 0.137f);
  EXPECT_EQ(points, oneByOne) << "a lane mixed up in the four-point step";
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The list was turned in place, so the starting point is computed again; a rotation must keep
    // its distance from the centre.
    const Point before{1.5f * i - 4, 0.75f * i * i - 3};
    EXPECT_NEAR(std::hypot(points[i].x - centre.x, points[i].y - centre.y),
                std::hypot(before.x - centre.x, before.y - centre.y), 1e-4f);
  }
}

// The red level differs from vertex to vertex, so a colour moved to a neighbour would show as well
// as one that was changed.
TEST(Rotate, ColouredVerticesTurnTheirPositionsOnly) {
  std::vector<System::ColouredPoint> vertices;
  std::vector<Point> plain;
  for (int i = 0; i < 6; ++i) {
    vertices.emplace_back(Point{float(i), float(10 - i)}, Colour{0.1f * i, 0.2f, 0.3f, 1});
    plain.push_back(Point{float(i), float(10 - i)});
  }
  Rotate({vertices.data(), 6}, Point{3, 3}, 0.4f);
  Rotate({plain.data(), 6}, Point{3, 3}, 0.4f);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(vertices[i].Get<0>(), plain[i]);
    const Colour& colour = vertices[i].Get<1>();
    EXPECT_EQ(colour.red, 0.1f * i);
    EXPECT_EQ(colour.green, 0.2f);
    EXPECT_EQ(colour.blue, 0.3f);
    EXPECT_EQ(colour.alpha, 1.0f);
  }
}

TEST(Rotate, EmptyViewsAreLeftAlone) {
  Rotate(ArrayViewOfType<Point>(), Point{1, 1}, 0.25f);
  Rotate(ArrayViewOfType<System::ColouredPoint>(), Point{1, 1}, 0.25f);
  // The last view has a valid address but no length. Reading the point anyway would turn (4, 4)
  // into (-4, 4).
  Point untouched{4, 4};
  Rotate({&untouched, 0}, Point{0, 0}, 0.25f);
  EXPECT_EQ(untouched, (Point{4, 4}));
}

}  // namespace
}  // namespace Vantor::GLX::Testing
