/*
 * Strokes point lists with AddPath and checks the vertices against corners worked out by hand,
 * against other strokes or against geometric rules. Stroke runs the call into a fresh list, while
 * Ring and Segment build expected vertices in the same order of six per segment, so a change to
 * that order in AddPath has to be made in both helpers too. Strokes that must agree with each
 * other are compared exactly; corners written out by hand get a tolerance of 1e-4. The last two
 * tests look past the shape, at which form of AddPath is chosen and how much room it reserves.
 */
#include "framework/gui/render/Path.h"

#include "framework/gui/render/tests/GeometryTesting.h"

#include <cmath>

namespace Vantor::GLX::Testing {
namespace {

using Detail::AddPath;

// Starts from an empty list, so the result holds this stroke's vertices and nothing else, and its
// size can be compared with a count directly. The view borrows the points, which must outlive the
// call.
std::vector<Point> Stroke(const std::vector<Point>& points, bool closed, float width, Size scale = kNormal) {
  Array<Point> out;
  AddPath(out, {points.data(), static_cast<unsigned int>(points.size())}, closed, width, scale);
  return PointsOf(out);
}

/// A closed ring's stroke from its outer and inner corners: segment i runs
/// outer i, inner i, inner i+1, inner i+1, outer i+1, outer i.
std::vector<Point> Ring(const std::vector<Point>& outer, const std::vector<Point>& inner) {
  // Both lists need the same length, since inner is indexed by outer's size.
  std::vector<Point> points;
  for (std::size_t i = 0; i < outer.size(); ++i) {
    // Wraps to 0 after the last corner, which adds the closing side: four corners give four
    // segments and 24 points.
    const std::size_t j = (i + 1) % outer.size();
    points.insert(points.end(), {outer[i], inner[i], inner[j], inner[j], outer[j], outer[i]});
  }
  return points;
}

/// A segment from a to b with the offsets ja and xb.
std::vector<Point> Segment(Point a, Point b, Point ja, Point xb) {
  // Read in threes, the six points are two triangles that share the diagonal from a - ja to b +
  // xb. For a (0, 0), b (10, 0), ja (0, 1) and xb (-1, 1) they run (0, -1), (0, 1), (9, 1), then
  // (9, 1), (11, -1), (0, -1).
  return {{a.x - ja.x, a.y - ja.y}, {a.x + ja.x, a.y + ja.y}, {b.x + xb.x, b.y + xb.y},
          {b.x + xb.x, b.y + xb.y}, {b.x - xb.x, b.y - xb.y}, {a.x - ja.x, a.y - ja.y}};
}

// The first corner is not repeated at the end; the closed flag supplies the side from (0, 10) back
// to (0, 0).
const std::vector<Point> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// Width 2 puts each edge 1 from the centre line, so the corner (0, 0) gives (-1, -1) outside and
// (1, 1) inside.
TEST(Path, AClosedSquareHasMitredCornersHalfTheWidthOutAndIn) {
  const std::vector<Point> expected = Ring({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
  EXPECT_TRUE(PointsNear(Stroke(kSquare, true, 2), expected, 1e-4f));
}

// The scale multiplies the offsets, not the path: at 2 by 1 the corner (0, 0) moves by 2 in x and
// 1 in y, so the upright sides become 4 wide and the level ones stay 2.
TEST(Path, TheScaledStrokeIsThickerAcrossTheSidesItsScaleWidens) {
  const std::vector<Point> expected = Ring({{-2, -1}, {12, -1}, {12, 11}, {-2, 11}}, {{2, 1}, {8, 1}, {8, 9}, {2, 9}});
  EXPECT_TRUE(PointsNear(Stroke(kSquare, true, 2, Size{2, 1}), expected, 1e-4f));
}

// An open end takes the segment's own normal, (0, 1) for a segment running right, and an inner
// point takes the mitre. At (10, 0), where the path turns from right to down, that is (-1, 1),
// giving the corners (9, 1) and (11, -1). Two points are a form of their own: the line from 0 to 8
// is split at 2 and 6, a quarter in from either end, and so has three segments.
TEST(Path, OpenPathsEndSquareAndMitreTheirInnerPoints) {
  const struct {
    const char* name;
    std::vector<Point> points;
    std::vector<Point> expected;
  } cases[] = {
      {"two points, in thirds",
       {{0, 0}, {8, 0}},
       Concat({Segment({0, 0}, {2, 0}, {0, 1}, {0, 1}), Segment({2, 0}, {6, 0}, {0, 1}, {0, 1}),
               Segment({6, 0}, {8, 0}, {0, 1}, {0, 1})})},
      // Three points used to append nothing.
      {"three points", {{0, 0}, {10, 0}, {10, 10}},
       Concat({Segment({0, 0}, {10, 0}, {0, 1}, {-1, 1}), Segment({10, 0}, {10, 10}, {-1, 1}, {-1, 0})})},
      {"four points", {{0, 0}, {10, 0}, {10, 10}, {20, 10}},
       Concat({Segment({0, 0}, {10, 0}, {0, 1}, {-1, 1}), Segment({10, 0}, {10, 10}, {-1, 1}, {-1, 1}),
               Segment({10, 10}, {20, 10}, {-1, 1}, {0, 1})})},
      // Repeated points and full reversals used to give NaN vertices.
      {"a full reversal ends square", {{0, 0}, {10, 0}, {0, 0}},
       Concat({Segment({0, 0}, {10, 0}, {0, 1}, {0, 1}), Segment({10, 0}, {0, 0}, {0, -1}, {0, -1})})},
      {"repeats are skipped", {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}},
       Concat({Segment({0, 0}, {10, 0}, {0, 1}, {-1, 1}), Segment({10, 0}, {10, 10}, {-1, 1}, {-1, 0})})},
  };
  for (const auto& c : cases) EXPECT_TRUE(PointsNear(Stroke(c.points, false, 2), c.expected, 1e-4f)) << c.name;
}

// Counts follow the points left once repeats are dropped: n open points give 6(n - 1) vertices and
// n closed ones 6n. An open pair is the exception with 18, as it is split into three segments. A
// closed list that returns to its start loses that last point, so five points of the square still
// give 24, and a list of one point repeated gives none.
TEST(Path, PointCountsOfEveryForm) {
  const struct {
    std::vector<Point> points;
    bool closed;
    std::size_t count;
  } cases[] = {
      {{}, false, 0},
      {{{3, 3}}, false, 0},
      {{{0, 0}, {5, 0}}, false, 18},
      {{{0, 0}, {5, 0}, {5, 5}}, false, 12},
      {{{0, 0}, {5, 0}, {5, 5}, {0, 5}}, false, 18},
      {{{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 9}}, false, 24},
      {{{2, 2}, {2, 2}, {2, 2}}, false, 0},
      {{{2, 2}, {2, 2}, {7, 2}}, false, 18},
      {{}, true, 0},
      {{{3, 3}}, true, 0},
      {{{0, 0}, {5, 0}}, true, 12},
      {{{0, 0}, {5, 0}, {5, 5}}, true, 18},
      {kSquare, true, 24},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true, 24},
      {{{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}, {0, 0}}, true, 24},
      {{{4, 4}, {4, 4}, {4, 4}, {4, 4}}, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Stroke(c.points, c.closed, 1.5f).size(), c.count) << c.points.size() << (c.closed ? " closed" : " open");
}

// Dropping a repeat has to leave the same arithmetic as never having had it, so the vertices are
// compared exactly. The closed cases also repeat the first point at the end, where the repeat
// shows only across the wrap.
TEST(Path, RepeatedPointsStrokeAsIfTheyWereNotThere) {
  const struct {
    std::vector<Point> with;
    std::vector<Point> without;
    bool closed;
  } cases[] = {
      {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {20, 10}}, {{0, 0}, {10, 0}, {10, 10}, {20, 10}}, false},
      {{{0, 0}, {0, 0}, {0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}, false},
      {{{0, 0}, {10, 0}, {10, 10}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}, false},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, kSquare, true},
      {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {0, 0}}, kSquare, true},
      {{{3, 1}, {3, 1}, {8, 2}, {5, 7}}, {{3, 1}, {8, 2}, {5, 7}}, true},
  };
  for (const auto& c : cases) {
    const std::vector<Point> expected = Stroke(c.without, c.closed, 2);
    // Two empty strokes would compare equal, so the reference must hold something for the check
    // below to mean anything.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Stroke(c.with, c.closed, 2), expected) << c.with.size() << (c.closed ? " closed" : " open");
    // The scaled stroke is a separate form of AddPath and has to skip repeats as well.
    EXPECT_EQ(Stroke(c.with, c.closed, 2, Size{2, 3}), Stroke(c.without, c.closed, 2, Size{2, 3}));
  }
}

// Both a reversal and a zero-length segment can lead to a division by zero: opposite normals
// cancel when added, and a repeat has no direction. The step of 1e-30 is not a repeat by value,
// but its square underflows to 0 in a float, so its length cannot be found from the squares.
TEST(Path, ReversalsAndRepeatsNeverGiveNonFiniteVertices) {
  const struct {
    std::vector<Point> points;
    bool closed;
  } cases[] = {
      {{{0, 0}, {10, 0}, {0, 0}}, false},          {{{0, 0}, {3, 4}, {-3, -4}}, false},
      {{{0, 0}, {3, 4}, {0, 0}, {3, 4}}, false},   {{{0, 0}, {10, 0}, {5, 0}, {20, 0}}, false},
      {{{0, 0}, {10, 0}}, true},                   {{{1, 1}, {4, 5}, {1, 1}, {4, 5}}, true},
      {{{0, 0}, {1e-30f, 0}, {10, 0}}, false},     {{{5, 5}, {5, 5}, {9, 5}, {9, 5}}, true},
  };
  for (const auto& c : cases) {
    for (const Size scale : {kNormal, Size{2, 0.5f}}) {
      const std::vector<Point> points = Stroke(c.points, c.closed, 2, scale);
      // A list without vertices has nothing that could be non-finite, so emptiness is ruled out
      // first.
      EXPECT_FALSE(points.empty());
      EXPECT_TRUE(AllFinite(points)) << c.points.size() << (c.closed ? " closed" : " open");
    }
  }
}

// The closed pair has two segments, there and back, and so 12 vertices, not the 18 of the open
// pair.
TEST(Path, AClosedPairStrokesLikeTheOpenPathThatTurnsBack) {
  EXPECT_EQ(Stroke({{0, 0}, {10, 0}}, true, 2), Stroke({{0, 0}, {10, 0}, {0, 0}}, false, 2));
}

TEST(Path, MitresMeetBothOffsetLinesWithNoLimit) {
  // At each inner point the mitre X lies half the width from both segments'
  // centre lines, however sharp the turn; the next segment starts on it.
  const std::vector<Point> path = {{0, 0}, {10, 0}, {0, 2}, {12, 6}, {12, 20}, {3, 25}, {30, 24}};
  for (const float width : {2.0f, 3.0f}) {
    const std::vector<Point> points = Stroke(path, false, width);
    // Stops the test on a wrong size, because the loop below indexes six vertices per segment.
    ASSERT_EQ(points.size(), 6 * (path.size() - 1));
    float longest = 0;
    for (std::size_t k = 1; k + 1 < path.size(); ++k) {
      // in is the segment that ends at path[k] and out the one that starts there. Vertices 2 and 4
      // of a segment are its far edge and 1 and 0 its near edge, so the pairs compared below are
      // the same two corners.
      const Point* in = &points[6 * (k - 1)];
      const Point* out = &points[6 * k];
      EXPECT_EQ(in[2], out[1]) << "shared edge at " << k;
      EXPECT_EQ(in[4], out[0]) << "shared edge at " << k;
      // The two corners are b + X and b - X, so half their difference is the mitre X itself.
      const double mx = (in[2].x - in[4].x) / 2.0;
      const double my = (in[2].y - in[4].y) / 2.0;
      const double length = std::hypot(mx, my);
      longest = std::max(longest, static_cast<float>(length));
      for (const auto& [from, to] : {std::pair{path[k - 1], path[k]}, std::pair{path[k], path[k + 1]}}) {
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        const double norm = std::hypot(dx, dy);
        // (-dy, dx) / norm is the segment's unit normal, and the mitre's share along it must be
        // half the width. The tolerance grows with the mitre's length, since rounding errors do
        // too.
        EXPECT_NEAR((-dy * mx + dx * my) / norm, width / 2, 1e-4 * length) << "vertex " << k;
      }
    }
    // At (10, 0) the path turns back almost on itself. For width 2 the mitre is about (-10.1, 1),
    // 10.15 long and just over the 10 asked for; a mitre limit would shorten it.
    EXPECT_GT(longest, 5 * width) << "the sharp turn at (10, 0) keeps its long spike";
  }
}

// The first template argument stands for closed and the second for scaled, and the call with
// run-time arguments must match the form picked by hand to the last bit.
TEST(Path, AddPathTakesTheUnscaledFormOnlyForTheNormalScale) {
  const std::vector<Point> polygon = {{0, 0}, {7, 1}, {9, 8}, {2, 6}};
  const ArrayViewOfType<const Point> view(polygon.data(), 4);
  for (const bool closed : {true, false}) {
    for (const Size scale : {kNormal, Size{2, 1}, Size{1, 1.5f}}) {
      // Exactly one of the four branches below runs for each pair of closed and scale; with none,
      // form would stay empty and the comparison would fail.
      const bool normal = scale == kNormal;
      Array<Point> chosen;
      Array<Point> form;
      AddPath(chosen, view, closed, 2, scale);
      if (closed && normal) Detail::AddPath<true, false, true>(form, view, 2, scale);
      if (!closed && normal) Detail::AddPath<false, false, true>(form, view, 2, scale);
      if (closed && !normal) Detail::AddPath<true, true, true>(form, view, 2, scale);
      if (!closed && !normal) Detail::AddPath<false, true, true>(form, view, 2, scale);
      EXPECT_EQ(PointsOf(chosen), PointsOf(form)) << closed << " " << scale.width << " " << scale.height;
    }
  }
  // The scaled form at scale (1, 1) goes through the reciprocal estimate, so
  // it is close to the unscaled one but not the same.
  Array<Point> unscaled;
  Array<Point> scaled;
  Detail::AddPath<true, false, true>(unscaled, view, 2, kNormal);
  Detail::AddPath<true, true, true>(scaled, view, 2, kNormal);
  EXPECT_TRUE(PointsNear(PointsOf(scaled), PointsOf(unscaled), 1e-4f));
}

// The reserve is six points per input point whether or not they are used. A closed square fills
// its 24, while five open points have four segments and use 24 of 30.
TEST(Path, StrokesReserveSixPointsAPoint) {
  Array<Point> closed;
  AddPath(closed, {kSquare.data(), 4}, true, 2, kNormal);
  EXPECT_EQ(closed.GetCapacity(), 24u);

  const Point five[] = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 1}};
  Array<Point> open;
  AddPath(open, {five, 5}, false, 2, kNormal);
  EXPECT_EQ(open.GetSize(), 24u);
  EXPECT_EQ(open.GetCapacity(), 30u);

  // The list already has room for its one point and the 24 new ones, so it must neither grow nor
  // shrink, and the stroke goes after what was there.
  Array<Point> roomy;
  roomy.Reserve(100);
  roomy.Append(Point{1, 2});
  AddPath(roomy, {kSquare.data(), 4}, true, 2, kNormal);
  EXPECT_EQ(roomy.GetCapacity(), 100u);
  EXPECT_EQ(roomy[0], (Point{1, 2}));
}

}  // namespace
}  // namespace Vantor::GLX::Testing
