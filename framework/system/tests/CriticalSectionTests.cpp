/*
 * Checks that CriticalSection can be entered repeatedly by its holder and shuts out other threads
 * until the last Leave.
 */
#include "framework/system/CriticalSection.h"

#include "framework/core/Library.h"
#include "framework/system/primitives/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Vantor::System {
namespace {

class CriticalSectionTest : public ::testing::Test {
 protected:
  // Declared before the lock, so the library is held before Create runs and released after the
  // lock.
  Reference<Library, false> mCore{&Vantor::AquireLibrary()};
  Reference<CriticalSection> mLock = CriticalSection::Create();
};

TEST_F(CriticalSectionTest, OtherThreadsWaitUntilEveryEnterIsLeft) {
  mLock->Enter();
  mLock->Enter();
  std::atomic<bool> inside{false};
  std::thread other([&] {
    mLock->Enter();
    inside = true;
    mLock->Leave();
  });
  mLock->Leave();
  // Time for the other thread to slip in, should one Leave out of two already open the lock.
  SuspendThread(30);
  EXPECT_FALSE(inside);
  mLock->Leave();
  other.join();
  EXPECT_TRUE(inside);
}

TEST_F(CriticalSectionTest, ThreadsNeverIncrementTogether) {
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        mLock->Enter();
        mLock->Enter();
        // Read and write lie on either side of the inner Leave. A lock that opened there would
        // lose increments, and the sum would fall short of 4 * 20000.
        const long seen = counter;
        mLock->Leave();
        counter = seen + 1;
        mLock->Leave();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 80000);
}

}  // namespace
}  // namespace Vantor::System
