/*
 * Checks Join, Intersection and IsEmpty on rectangles given as position and size. A table of
 * integer cases drives the first two in both argument orders, and separate tests cover emptiness
 * and floating-point rectangles.
 */
#include "framework/system/Geometry.h"

#include <gtest/gtest.h>

namespace Vantor::System {
namespace {

using R = Rect<int>;

// The four numbers of a rectangle are left, top, width and height, not two corners. In the first
// case the second rectangle ends at 20 + 5 = 25 and 5 + 10 = 15, which gives the join {0, 0, 25,
// 15}.
struct RectCase {
  const char* name;
  R a;
  R b;
  R join;
  R intersection;
};

// Each case is run both ways round: both answers are symmetric.
const RectCase kRectCases[] = {
    {"apart", {0, 0, 10, 10}, {20, 5, 5, 10}, {0, 0, 25, 15}, {}},
    {"overlapping", {0, 0, 10, 10}, {5, 3, 10, 10}, {0, 0, 15, 13}, {5, 3, 5, 7}},
    {"one inside the other", {0, 0, 100, 50}, {10, 10, 5, 5}, {0, 0, 100, 50}, {10, 10, 5, 5}},
    {"equal", {3, 4, 5, 6}, {3, 4, 5, 6}, {3, 4, 5, 6}, {3, 4, 5, 6}},
    // Touching edges share no pixel.
    {"touching at an edge", {0, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 20, 10}, {}},
    {"crossing", {0, 4, 20, 2}, {8, 0, 3, 10}, {0, 0, 20, 10}, {8, 4, 3, 2}},
    {"at negative positions", {-10, -10, 5, 5}, {-7, -8, 10, 2}, {-10, -10, 13, 5}, {-7, -8, 2, 2}},
    // An empty rectangle adds nothing to a join, wherever it lies, and meets nothing.
    {"with an empty one far away", {5, 5, 10, 10}, {100, 100, 0, 0}, {5, 5, 10, 10}, {}},
    {"with a line inside", {0, 0, 10, 10}, {2, 2, 5, 0}, {0, 0, 10, 10}, {}},
    {"with a negative width", {0, 0, 10, 10}, {2, 2, -3, 4}, {0, 0, 10, 10}, {}},
    {"both empty", {0, 0, 0, 0}, {9, 9, 0, 3}, {9, 9, 0, 3}, {}},
};

TEST(Geometry, JoinAndIntersectionOfRectangles) {
  for (const RectCase& rect : kRectCases) {
    SCOPED_TRACE(rect.name);
    EXPECT_EQ(Join(rect.a, rect.b), rect.join);
    // Of two empty ones, the join is the second.
    if (!IsEmpty(rect.a) || !IsEmpty(rect.b)) {
      // Skipped for "both empty": swapped, that join would be {0, 0, 0, 0} and not the {9, 9, 0,
      // 3} in the table.
      EXPECT_EQ(Join(rect.b, rect.a), rect.join);
    }
    EXPECT_EQ(Intersection(rect.a, rect.b), rect.intersection);
    EXPECT_EQ(Intersection(rect.b, rect.a), rect.intersection);
  }
}

TEST(Geometry, ARectangleIsEmptyWithoutAreaOnly) {
  // A negative position does not make a rectangle empty; a zero or negative size on either side
  // does.
  EXPECT_FALSE(IsEmpty(R{-5, -5, 1, 1}));
  EXPECT_TRUE(IsEmpty(R{0, 0, 0, 4}));
  EXPECT_TRUE(IsEmpty(R{0, 0, 4, -1}));
  EXPECT_FALSE(IsEmpty(Rect<float>{0, 0, 0.5f, 0.5f}));
  EXPECT_TRUE(IsEmpty(Rect<float>{0, 0, 0.5f, 0.0f}));
}

TEST(Geometry, RectanglesOfFloatsJoinAndMeetAsIntegerOnesDo) {
  // a spans 0.5 to 1.5 both ways, b spans 1 to 2 across and 0 to 1 down. All these values are
  // exact in binary, so comparing with == is sound.
  const Rect<float> a{0.5f, 0.5f, 1.0f, 1.0f}, b{1.0f, 0.0f, 1.0f, 1.0f};
  EXPECT_EQ(Join(a, b), (Rect<float>{0.5f, 0.0f, 1.5f, 1.5f}));
  EXPECT_EQ(Intersection(a, b), (Rect<float>{1.0f, 0.5f, 0.5f, 0.5f}));
}

}  // namespace
}  // namespace Vantor::System
