/*
 * Adds areas to a DamageList one at a time and checks the boxes it ends up holding. Both sides of
 * a comparison become sorted tuples, so the order inside the list is no part of what is tested.
 * Fixed cases check exact results for joining and for a full list, while a repeatable
 * pseudo-random sequence checks containment after each addition.
 */
#include "framework/gui/tree/DamageList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

// The boxes a frame draws again: far apart they stay apart, so a hover and a
// pane far below it draw two small passes; overlapping or near they are one;
// past the capacity the list never grows, and nothing added is ever lost.

namespace Vantor::GLX::Core::Testing {
namespace {

using Box = std::tuple<float, float, float, float>;

System::Area AreaOf(const Box& box) {
  const auto [left, top, right, bottom] = box;
  return {left, top, right, bottom};
}

std::vector<Box> Boxes(const DamageList& list) {
  std::vector<Box> boxes;
  // Floats are compared exactly here. That works because a joined box only takes over edges of the
  // boxes it joins, so nothing is rounded.
  for (const System::Area& area : list) boxes.emplace_back(area.left, area.top, area.right, area.bottom);
  std::sort(boxes.begin(), boxes.end());
  return boxes;
}

std::string Describe(const std::vector<Box>& boxes) {
  std::string text;
  for (const auto& [left, top, right, bottom] : boxes)
    text += "[" + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
            std::to_string(bottom) + "]";
  return text;
}

TEST(DamageList, JoinsWhatOverlapsOrLiesNearAndKeepsFarBoxesApart) {
  constexpr float kGap = DamageList::kNear;
  // Boxes are added in the order written. The bridge {5, 5, 205, 8} overlaps both ends of a 190
  // wide gap, so one addition must merge three boxes. In the case after it, the last box covers
  // the third and lies 10 below the first two, so ending with one box needs kNear to be at least
  // 10. The empty area has its right and bottom before its left and top.
  const struct {
    const char* name;
    std::vector<Box> added;
    std::vector<Box> expected;
  } cases[] = {
      {"a control and a pane far below", {{10, 10, 40, 30}, {10, 600, 900, 620}}, {{10, 10, 40, 30}, {10, 600, 900, 620}}},
      {"overlapping", {{10, 10, 40, 30}, {30, 20, 60, 50}}, {{10, 10, 60, 50}}},
      {"a gap of the near distance", {{10, 10, 40, 30}, {40 + kGap, 10, 80, 30}}, {{10, 10, 80, 30}}},
      {"a gap just past it", {{10, 10, 40, 30}, {41 + kGap, 10, 80, 30}}, {{10, 10, 40, 30}, {41 + kGap, 10, 80, 30}}},
      {"near on one axis, far on the other", {{10, 10, 40, 30}, {45, 300, 80, 320}}, {{10, 10, 40, 30}, {45, 300, 80, 320}}},
      {"a box bridging two joins all three",
       {{0, 0, 10, 10}, {200, 0, 210, 10}, {5, 5, 205, 8}},
       {{0, 0, 210, 10}}},
      {"a joined box that grows over a third",
       {{0, 0, 10, 10}, {100, 0, 110, 10}, {50, 50, 60, 60}, {0, 20, 110, 60}},
       {{0, 0, 110, 60}}},
      {"an empty area", {{10, 10, 40, 30}, {50, 50, 40, 40}}, {{10, 10, 40, 30}}},
      {"the same box twice", {{10, 10, 40, 30}, {10, 10, 40, 30}}, {{10, 10, 40, 30}}},
  };
  for (const auto& c : cases) {
    DamageList list;
    for (const Box& box : c.added) list.Add(AreaOf(box));
    std::vector<Box> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Boxes(list), expected) << c.name << ": got " << Describe(Boxes(list));
  }
}

TEST(DamageList, PastItsCapacityJoinsTheNewBoxToTheOneItGrowsLeast) {
  DamageList list;
  // A row of small boxes 100 apart, then one a little right of the third.
  for (unsigned int i = 0; i < DamageList::kCapacity; ++i) {
    const float left = 100.0f * static_cast<float>(i);
    list.Add({left, 0, left + 10, 10});
  }
  // This box starts 30 past the third one (200 to 210), and joining them widens that one by 40. A
  // fourth at 300 would have to widen by 60 at the same height, so the third grows least.
  list.Add({240, 0, 250, 10});
  ASSERT_EQ(list.GetCount(), DamageList::kCapacity);
  std::vector<Box> expected;
  for (unsigned int i = 0; i < DamageList::kCapacity; ++i) {
    const float left = 100.0f * static_cast<float>(i);
    expected.emplace_back(left, 0.0f, i == 2 ? 250.0f : left + 10, 10.0f);
  }
  EXPECT_EQ(Boxes(list), expected) << Describe(Boxes(list));
}

TEST(DamageList, EveryAddedBoxLiesInsideOneBoxOfTheList) {
  // Many scattered boxes, far more than the capacity: whatever joins, nothing added may fall outside.
  DamageList list;
  std::vector<System::Area> added;
  unsigned int seed = 12345;
  const auto next = [&seed] {
    // Unsigned overflow wraps, so each run draws the same whole numbers from 0 to 999 and a
    // failure can be repeated.
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) % 1000);
  };
  for (int i = 0; i < 200; ++i) {
    const float left = next(), top = next();
    added.push_back({left, top, left + next() / 20, top + next() / 20});
    list.Add(added.back());
    ASSERT_LE(list.GetCount(), DamageList::kCapacity);
    // Earlier areas are checked again because a later join may replace the box that held them. A
    // single box must contain the whole area; two that cover it between them do not count.
    for (const System::Area& area : added) {
      const bool held = std::any_of(list.begin(), list.end(), [&area](const System::Area& box) {
        return box.left <= area.left && box.top <= area.top && box.right >= area.right && box.bottom >= area.bottom;
      });
      ASSERT_TRUE(held) << "box " << added.size() << " lost one of the boxes before";
    }
  }
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing
