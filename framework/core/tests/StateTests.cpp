/*
 * Checks that a monitor notices changes by comparing a state's change count with the count it last
 * saw. Check moves that remembered count forward, while HasChanged leaves it alone.
 */
#include "framework/core/State.h"

#include <gtest/gtest.h>

namespace Vantor {
namespace {

class Counted final : public State {};

TEST(StateMonitor, AnIdleMonitorNeverSeesAChange) {
  State::Monitor idle;
  EXPECT_FALSE(idle.HasChanged());
  EXPECT_FALSE(idle.Check());
  Counted state;
  State::Monitor watching(state);
  watching.Unwatch();
  state.CountChange();
  EXPECT_FALSE(watching.Check()) << "unwatched: the state's changes are not its concern";
}

TEST(StateMonitor, CheckSeesEachBatchOfChangesOnce) {
  Counted state;
  state.CountChange();
  State::Monitor seen(state);
  EXPECT_FALSE(seen.Check()) << "watched from the count at construction";
  state.CountChange();
  // Two changes before the next look make one batch, since the counts are compared and not the
  // steps between them.
  state.CountChange();
  EXPECT_TRUE(seen.HasChanged());
  EXPECT_TRUE(seen.HasChanged()) << "asking does not mark it seen";
  EXPECT_TRUE(seen.Check());
  EXPECT_FALSE(seen.Check());
}

TEST(StateMonitor, WatchingFromAnEarlierCountSeesAChangeWithoutOne) {
  Counted state;
  State::Monitor forced;
  forced.Watch(state, state.GetChangeCount() - 1);
  EXPECT_TRUE(forced.Check()) << "a count of 0 less 1 wraps, and still differs";
  // Watching again starts from the current count.
  forced.Watch(state);
  EXPECT_FALSE(forced.Check());
}

}  // namespace
}  // namespace Vantor
