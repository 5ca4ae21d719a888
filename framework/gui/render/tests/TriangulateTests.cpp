/*
 * Fills polygons with triangles through AddPolygonFill and checks the result by its properties,
 * not by a fixed list, so a different choice of triangles would still pass. Fill collects the
 * triangles of one polygon, and ExpectFilled checks their number, turning direction, area and
 * corners. The remaining tests cover three points, too few points, polygons that cannot be
 * finished, and the index list shared between calls.
 */
#include "framework/gui/render/Triangulate.h"

#include "framework/gui/render/tests/GeometryTesting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vantor::GLX::Testing {
namespace {

using Detail::AddPolygonFill;

std::vector<Point> Fill(const std::vector<Point>& polygon) {
  Array<Point> out;
  AddPolygonFill(out, {polygon.data(), static_cast<unsigned int>(polygon.size())});
  return PointsOf(out);
}

// Takes the polygon by value, so the caller's order is untouched.
std::vector<Point> Reversed(std::vector<Point> polygon) {
  std::reverse(polygon.begin(), polygon.end());
  return polygon;
}

// Corners alternate between the two radii about (50, 50), starting with a tip on the right. Five
// tips give ten corners, 36 degrees apart.
std::vector<Point> Star(unsigned int tips, float outer, float inner) {
  std::vector<Point> star;
  for (unsigned int i = 0; i < 2 * tips; ++i) {
    const float angle = std::numbers::pi_v<float> * i / tips;
    const float radius = i % 2 ? inner : outer;
    star.push_back(Point{50 + radius * std::cos(angle), 50 + radius * std::sin(angle)});
  }
  return star;
}

/// Every triangle turns the positive way and together they cover the
/// polygon's area exactly once.
void ExpectFilled(const std::vector<Point>& polygon, const char* name) {
  const std::vector<Point> triangles = Fill(polygon);
  // A simple polygon of n corners splits into n - 2 triangles, so the comb's twelve give ten. The
  // polygon needs at least three corners here, since the unsigned subtraction would wrap below
  // two.
  ASSERT_EQ(triangles.size(), 3 * (polygon.size() - 2)) << name;
  for (std::size_t i = 0; i < triangles.size(); i += 3)
    EXPECT_GT(Cross(triangles[i], triangles[i + 1], triangles[i + 2]), 0) << name << ": triangle " << i / 3;
  // The sign of the shoelace sum depends on the order of the corners, and polygons come here in
  // both orders.
  const double area = std::fabs(ShoelaceArea(polygon));
  // The right number of triangles could still overlap or leave gaps; the summed area catches that,
  // with a tolerance relative to the polygon's size.
  EXPECT_NEAR(TriangleArea(triangles), area, area * 1e-5) << name;
  for (const Point& p : triangles)
    EXPECT_NE(std::find(polygon.begin(), polygon.end(), p), polygon.end()) << name << ": only polygon points";
}

class TriangulateTest : public GeometryTest {};

TEST_F(TriangulateTest, PolygonsInEitherOrderFillWithPositiveTriangles) {
  const struct {
    const char* name;
    std::vector<Point> polygon;
  } cases[] = {
      {"convex pentagon", {{0, 0}, {10, 0}, {14, 8}, {5, 14}, {-4, 8}}},
      {"L", {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 12}, {0, 12}}},
      {"arrow", {{0, 0}, {12, 6}, {0, 12}, {4, 6}}},
      {"comb", {{0, 0}, {20, 0}, {20, 10}, {17, 10}, {17, 3}, {13, 3}, {13, 10}, {9, 10}, {9, 3}, {5, 3}, {5, 10},
                {0, 10}}},
      {"star", Star(5, 40, 15)},
      {"spiral", {{0, 0}, {30, 0}, {30, 30}, {6, 30}, {6, 12}, {18, 12}, {18, 18}, {12, 18}, {12, 24}, {24, 24},
                  {24, 6}, {0, 6}}},
      {"collinear side", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}},
  };
  for (const auto& c : cases) {
    // The collinear side is the delicate case: its middle corner (5, 0) makes a flat triangle with
    // its neighbours, yet the fill must still find three triangles of positive area.
    ExpectFilled(c.polygon, c.name);
    ExpectFilled(Reversed(c.polygon), c.name);
  }
}

TEST_F(TriangulateTest, ThreePointsAreCopiedAsTheyAreEvenTurningTheNegativeWay) {
  const std::vector<Point> negative = {{0, 0}, {0, 10}, {10, 0}};
  // Confirms that the sample really turns the negative way, at -100, as otherwise the copy would
  // prove nothing about order.
  ASSERT_LT(Cross(negative[0], negative[1], negative[2]), 0);
  EXPECT_EQ(Fill(negative), negative);
}

TEST_F(TriangulateTest, FewerThanThreePointsFillNothing) {
  EXPECT_TRUE(Fill({}).empty());
  EXPECT_TRUE(Fill({{1, 1}}).empty());
  EXPECT_TRUE(Fill({{1, 1}, {5, 5}}).empty());
}

TEST_F(TriangulateTest, ABadPolygonKeepsTheTrianglesFoundAndEnds) {
  // A bow tie crosses itself: one ear is cut, then no corner turns the
  // positive way and the rest stays unfilled.
  const std::vector<Point> bowTie = Fill({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  // Four corners would normally give two triangles, or six points.
  ASSERT_EQ(bowTie.size(), 3u);
  EXPECT_GT(Cross(bowTie[0], bowTie[1], bowTie[2]), 0);
  EXPECT_TRUE(Fill({{0, 0}, {1, 0}, {2, 0}, {3, 0}}).empty()) << "no corner on a line is convex";
}

TEST_F(TriangulateTest, FillsAppendAndShareTheLibrarysIndexList) {
  const std::vector<Point> hexagon = {{0, 0}, {4, -2}, {8, 0}, {8, 4}, {4, 6}, {0, 4}, {-1, 2}};
  Array<Point> out;
  out.Append(Point{7, 7});
  AddPolygonFill(out, {hexagon.data(), 7});
  // Seven corners give five triangles, 15 points after the one already there.
  EXPECT_EQ(out.GetSize(), 1u + 3 * 5);
  EXPECT_EQ(out[0], (Point{7, 7}));
  // An exact 7 also needs the shared list to have no more room than that beforehand; capacity kept
  // from a larger polygon, such as the twelve-cornered comb, would show here.
  EXPECT_EQ(Detail::GetTriangulationIndices().GetCapacity(), 7u) << "reserved exactly for the polygon";
  // Five corners fit in the room for seven, so the capacity must not change.
  AddPolygonFill(out, {hexagon.data(), 5});
  EXPECT_EQ(Detail::GetTriangulationIndices().GetCapacity(), 7u) << "reused";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
