/*
 * Checks the points that AddLine and AddDottedLine append: both ends of a plain line, or dots
 * spaced along the longer axis of a dotted one.
 */
#include "framework/gui/render/Line.h"

#include "framework/gui/render/tests/GeometryTesting.h"

namespace Vantor::GLX::Testing {
namespace {

TEST(Line, AddLineAppendsBothEndsAfterWhatTheArrayHolds) {
  Array<Point> out;
  out.Append(Point{9, 9});
  Detail::AddLine(out, Point{1, 2}, Point{3, 4}, Size{5, 5});
  EXPECT_EQ(PointsOf(out), (std::vector<Point>{{9, 9}, {1, 2}, {3, 4}}));
}

TEST(Line, DottedLinesPlaceADotEveryTwoScaleUnitsAlongTheLeadingAxis) {
  // Dots start at a and advance by twice the scale of the leading axis, stopping before b; the
  // other axis follows the slope. From 0 0 to 4 2 the step is 2 across and 1 down, giving 0 0 and
  // 2 1. In the last case floats near 1e8 are 8 apart, so adding 2 changes nothing and one dot
  // remains.
  const struct {
    const char* name;
    Point a;
    Point b;
    Size scale;
    std::vector<Point> dots;
  } cases[] = {
      {"across", {0, 0}, {7, 0}, {1, 1}, {{0, 0}, {2, 0}, {4, 0}, {6, 0}}},
      {"the end is never a dot", {0, 0}, {6, 0}, {1, 1}, {{0, 0}, {2, 0}, {4, 0}}},
      {"backwards", {7, 0}, {0, 0}, {1, 1}, {}},
      {"down", {3, 0}, {3, 5}, {1, 1}, {{3, 0}, {3, 2}, {3, 4}}},
      {"up", {3, 5}, {3, 0}, {1, 1}, {}},
      {"scaled across", {0, 0}, {8, 0}, {2, 1}, {{0, 0}, {4, 0}}},
      {"scaled down", {0, 0}, {0, 7}, {2, 3}, {{0, 0}, {0, 6}}},
      {"slanting, x leads", {0, 0}, {4, 2}, {1, 1}, {{0, 0}, {2, 1}}},
      {"slanting, y leads", {0, 0}, {2, 4}, {1, 1}, {{0, 0}, {1, 2}}},
      {"a point", {5, 5}, {5, 5}, {1, 1}, {}},
      // These used to loop for ever, a dot at a time: a step that does not
      // move the dot along the axis.
      {"no scale along x", {0, 0}, {6, 0}, {0, 1}, {{0, 0}}},
      {"negative scale", {0, 0}, {6, 0}, {-1, 1}, {{0, 0}}},
      {"a step below the precision", {1e8f, 0}, {1e8f + 1000, 0}, {1, 1}, {{1e8f, 0}}},
  };
  for (const auto& c : cases) {
    Array<Point> out;
    Detail::AddDottedLine(out, c.a, c.b, c.scale);
    EXPECT_EQ(PointsOf(out), c.dots) << c.name;
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
