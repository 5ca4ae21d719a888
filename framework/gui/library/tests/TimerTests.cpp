/*
 * Drives timers by calling OnClock by hand, so the results depend on the seconds passed in and not
 * on real time. The table-driven test owns its Timer directly. The others store one on an Object
 * under a key with StartTimer and fetch it back through Setter. Whether a timer is still alive is
 * read from the use count of a shared_ptr that its callback captured by copy.
 */
#include "framework/gui/library/Timer.h"

#include "framework/core/Address.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Vantor::GLX::Detail {
namespace {

using TimerTest = Testing::HeldLibraryTest;

struct TickCase {
  const char* name;
  float interval;
  std::vector<float> ticks;
  /// The calls each tick makes.
  std::vector<int> calls;
};

class TimerTicks : public TimerTest, public ::testing::WithParamInterface<TickCase> {};

// Values that floats hold exactly, so "exactly zero" is exact.
TEST_P(TimerTicks, CallsOnceEachTimeTheRemainderFallsBelowZero) {
  const TickCase& c = GetParam();
  int count = 0;
  Reference<Timer> timer(new (Vantor::Heap{}) Timer(c.interval, [&count] { ++count; }));
  // Calls per tick, not a total, so a late or doubled call shows. With interval 0.5, a tick of
  // 1.625 leaves -1.125. Each call adds 0.5 back, so the ticks of 0 still call at -0.625 and
  // -0.125, then stop at 0.375.
  std::vector<int> calls;
  for (const float seconds : c.ticks) {
    const int before = count;
    timer->OnClock(seconds);
    calls.push_back(count - before);
  }
  EXPECT_EQ(calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, TimerTicks,
    ::testing::Values(TickCase{"FirstCallOneIntervalAfterCreation", 0.5f, {0.25f, 0.125f, 0.25f}, {0, 0, 1}},
                      TickCase{"ARemainderOfExactlyZeroWaits", 0.5f, {0.25f, 0.25f, 0.0f, 0.0625f}, {0, 0, 0, 1}},
                      TickCase{"ALongTickIsCaughtUpOneCallPerTick", 0.5f, {1.625f, 0.0f, 0.0f, 0.0f}, {1, 1, 1, 0}},
                      TickCase{"TicksThatMeetTheIntervalExactlyCallOneTickLate", 0.25f,
                               {0.125f, 0.125f, 0.125f, 0.125f, 0.125f}, {0, 0, 1, 0, 1}},
                      TickCase{"AZeroIntervalCallsOnEveryTick", 0.0f, {0.03125f, 0.03125f, 0.03125f}, {1, 1, 1}}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

TEST_F(TimerTest, StartingUnderAUsedKeyReleasesTheOldTimer) {
  const Key32 key("blink");
  Reference<Object> object(new (Vantor::Heap{}) Object());
  auto first = std::make_shared<int>(0);
  auto second = std::make_shared<int>(0);
  StartTimer(*object, 0.5f, [first] { ++*first; }, key);
  StartTimer(*object, 0.5f, [second] { ++*second; }, key);
  // One count is the local pointer; a second would be the copy in a living callback.
  EXPECT_EQ(first.use_count(), 1) << "the first timer and its callback are gone";
  EXPECT_EQ(second.use_count(), 2);
  Timer* stored = Data::Detail::Setter<Timer>::Get(*object, key);
  ASSERT_NE(stored, nullptr);
  stored->OnClock(0.75f);
  EXPECT_EQ(*first, 0);
  EXPECT_EQ(*second, 1);
}

TEST_F(TimerTest, StopAndTheObjectsEndReleaseTheTimer) {
  const Key32 key("poll");
  auto token = std::make_shared<int>(0);
  Reference<Object> object(new (Vantor::Heap{}) Object());
  StartTimer(*object, 1.0f, [token] {}, key);
  StopTimer(*object, Key32("other"));
  EXPECT_EQ(token.use_count(), 2) << "another key stops nothing";
  StopTimer(*object, key);
  EXPECT_EQ(token.use_count(), 1);
  StartTimer(*object, 1.0f, [token] {}, key);
  // Dropping the last reference destroys the object and the timer stored on it.
  object = nullptr;
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TimerTest, ACallbackThatStopsItsOwnTimerFinishesSafely) {
  const Key32 key("once");
  Reference<Object> object(new (Vantor::Heap{}) Object());
  int count = 0;
  // A plain pointer, as a Reference held by a callback stored on the object would keep that object
  // alive.
  Object* target = object.Get();
  StartTimer(*object, 0.0f, [&count, target, key] { ++count; StopTimer(*target, key); }, key);
  // With interval 0 the first positive tick calls, and the callback removes the timer whose
  // OnClock is still running.
  Data::Detail::Setter<Timer>::Get(*object, key)->OnClock(0.01f);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Data::Detail::Setter<Timer>::Get(*object, key), nullptr);
}

}  // namespace
}  // namespace Vantor::GLX::Detail
