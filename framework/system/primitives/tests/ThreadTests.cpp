/*
 * Checks thread identity, sleeping and both clocks against the standard library's own, with bounds
 * that allow for scheduling delays.
 */
#include "framework/system/primitives/Clock.h"
#include "framework/system/primitives/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace Vantor::System {
namespace {

TEST(Thread, EachThreadHasItsOwnIdentity) {
  ThreadID main = GetThreadID();
  EXPECT_EQ(GetThreadID(), main);
  ThreadID other = nullptr;
  std::thread([&other] { other = GetThreadID(); }).join();
  // The main thread still exists while the other one runs, so the two identifiers cannot be the
  // same reused value.
  EXPECT_NE(other, main);
}

TEST(Thread, SuspendSleepsForTheGivenTime) {
  auto start = std::chrono::steady_clock::now();
  SuspendThread(20);
  // Only a lower bound is checked, as a sleep may last longer than asked.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(Thread, SuspendWithZeroReturnsAtOnce) {
  // A real sleep of even one millisecond each would take a second.
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) SuspendThread(0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(Clock, GetTimeIsWallClockSeconds) {
  std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  std::int64_t now = GetTime();
  EXPECT_GE(now, before);
  // The second may turn between the two reads.
  EXPECT_LE(now, before + 1);
}

}  // namespace
}  // namespace Vantor::System

namespace Vantor::System {
namespace {

TEST(Clock, HighResTimeCountsMillisecondsSteadily) {
  double start = GetHighResTime();
  SuspendThread(30);
  double elapsed = GetHighResTime() - start;
  EXPECT_GE(elapsed, 30.0);
  // The wide upper bound tolerates a busy machine but still catches a wrong unit: 30 ms counted in
  // microseconds would be 30000.
  EXPECT_LT(elapsed, 2000.0);
}

}  // namespace
}  // namespace Vantor::System
