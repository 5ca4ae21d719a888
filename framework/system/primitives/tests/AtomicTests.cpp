/*
 * Checks the counters' return values on one thread and their sum across eight.
 */
#include "framework/system/primitives/Atomic.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Vantor::System {
namespace {

TEST(Atomic, IncrementAndDecrementReturnTheNewValue) {
  volatile unsigned int counter = 1;
  EXPECT_EQ(AtomicDecrement(counter), 0u);
  EXPECT_EQ(AtomicIncrement(counter), 1u);
  EXPECT_EQ(AtomicIncrement(counter), 2u);
  // The counter wraps: the largest value plus one is 0.
  counter = 0xFFFFFFFFu;
  EXPECT_EQ(AtomicIncrement(counter), 0u);
}

TEST(Atomic, CountsExactlyUnderContention) {
  volatile unsigned int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&counter] {
      // Each pass adds 2 - 1 = 1, so 8 threads of 100000 passes make 800000. One lost update would
      // change the sum.
      for (int i = 0; i < 100000; ++i) {
        AtomicIncrement(counter);
        AtomicIncrement(counter);
        AtomicDecrement(counter);
      }
    });
  for (std::thread& thread : threads) thread.join();
  SynchroniseThread();
  EXPECT_EQ(AtomicLoad(counter), 800000u);
}

}  // namespace
}  // namespace Vantor::System
