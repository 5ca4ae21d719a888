#include "framework/system/linux/PointerTracker.h"

#include <gtest/gtest.h>

namespace Vantor::System::Linux {
namespace {

/// One motion event: the serial it carries and where the server put the pointer.
struct Motion {
  unsigned long serial;
  Point<int> position;
};

TEST(PointerTrackerTest, WithoutWarpsPositionsPassUnchanged) {
  PointerTracker tracker;
  tracker.Reset({10, 10});
  for (const Point<int> expected : {Point<int>{12, 9}, Point<int>{20, 30}, Point<int>{-4, 5}}) {
    Point<int> position = expected;
    EXPECT_TRUE(tracker.OnMotion(1, position));
    EXPECT_EQ(position, expected);
  }
}

TEST(PointerTrackerTest, MovesMadeBeforeAWarpCountOnlyTheirOwnStep) {
  PointerTracker tracker;
  tracker.Reset({100, 100});
  Point<int> first{103, 98};
  ASSERT_TRUE(tracker.OnMotion(10, first));
  // The client puts the pointer back; two moves the server made before it
  // did so still arrive, counting from the old place.
  tracker.OnWarp(20, {100, 100});
  const Motion kStale[] = {{15, {106, 96}}, {19, {109, 94}}};
  Point<int> seen[2];
  for (int i = 0; i < 2; ++i) {
    seen[i] = kStale[i].position;
    EXPECT_TRUE(tracker.OnMotion(kStale[i].serial, seen[i]));
  }
  // Taken as they came these would read 6 and 9 pixels from the anchor.
  EXPECT_EQ(seen[0], (Point<int>{103, 98}));
  EXPECT_EQ(seen[1], (Point<int>{106, 96}));
}

TEST(PointerTrackerTest, TheWarpsOwnMotionIsNoMovementAndLaterMovesCountFromItsTarget) {
  PointerTracker tracker;
  tracker.Reset({100, 100});
  Point<int> moved{104, 100};
  tracker.OnMotion(5, moved);
  tracker.OnWarp(8, {100, 100});
  Point<int> warp{100, 100};
  EXPECT_FALSE(tracker.OnMotion(8, warp));
  Point<int> after{101, 103};
  EXPECT_TRUE(tracker.OnMotion(9, after));
  EXPECT_EQ(after, (Point<int>{101, 103}));
}

TEST(PointerTrackerTest, MovementAddsUpOverManyWarpsWhateverTheOrder) {
  // The user moves 2 pixels right per event; the client warps back after
  // every move it hears of. Events reach the window late, in runs.
  PointerTracker tracker;
  const Point<int> anchor{50, 50};
  tracker.Reset(anchor);
  unsigned long serial = 1;
  int physical = 50;
  int total = 0;
  std::vector<Motion> queued;
  for (int run = 0; run < 5; ++run) {
    for (int i = 0; i < 4; ++i) queued.push_back({serial, {physical += 2, 50}});
    for (const Motion& motion : queued) {
      Point<int> position = motion.position;
      if (!tracker.OnMotion(motion.serial, position)) continue;
      total += position.x - anchor.x;
      tracker.OnWarp(++serial, anchor);
    }
    queued.clear();
    // The server carries out the last warp before the next run.
    physical = anchor.x;
    queued.push_back({serial, anchor});
  }
  EXPECT_EQ(total, 5 * 4 * 2);
}

TEST(PointerTrackerTest, SerialsCompareAcrossTheirWrap) {
  PointerTracker tracker;
  tracker.Reset({0, 0});
  const unsigned long nearEnd = ~0ul - 1;
  tracker.OnWarp(nearEnd, {10, 10});
  Point<int> wrapped{10, 10};
  EXPECT_FALSE(tracker.OnMotion(nearEnd + 3, wrapped)) << "a serial past the wrap is later";
}

}  // namespace
}  // namespace Vantor::System::Linux
