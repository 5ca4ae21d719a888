/*
 * Feeds presses with made-up times and places to ClickCounter and compares the count each one
 * returns.
 */
#include "framework/system/linux/ClickCounter.h"

#include <gtest/gtest.h>

namespace Vantor::System::Linux {
namespace {

TEST(ClickCounterTest, QuickPressesNearbyCountUpAndOthersStartAgain) {
  struct Press {
    unsigned int button;
    unsigned long time;
    Point<int> where;
    unsigned int count;
  };
  // Each row is judged against the row before, so their order matters: 1700 is 700 after the first
  // press but only 400 after the second.
  const Press kPresses[] = {
      {1, 1000, {10, 10}, 1}, {1, 1300, {12, 9}, 2},
      {1, 1700, {14, 10}, 3},  // within the interval of the previous press
      {1, 2300, {14, 10}, 1},  // too late
      {1, 2400, {19, 10}, 1},  // too far
      {3, 2500, {19, 10}, 1},  // another button
      {3, 2600, {19, 14}, 2},
  };
  ClickCounter counter;
  for (const Press& press : kPresses)
    EXPECT_EQ(counter.OnPress(press.button, press.time, press.where), press.count) << press.time;
}

TEST(ClickCounterTest, ServerTimeWrappingAroundStillCounts) {
  ClickCounter counter;
  // In 32 bits the second press comes 0x140, or 320, later; subtracting in a wider unsigned long
  // would give a huge gap.
  counter.OnPress(1, 0xFFFFFF00ul, {0, 0});
  EXPECT_EQ(counter.OnPress(1, 0x40ul, {0, 0}), 2u);
}

TEST(ClickCounterTest, ResetStartsANewRun) {
  ClickCounter counter;
  counter.OnPress(1, 100, {0, 0});
  counter.Reset();
  EXPECT_EQ(counter.OnPress(1, 150, {0, 0}), 1u);
}

}  // namespace
}  // namespace Vantor::System::Linux
