#include "framework/testing/DisplayDragLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <vector>

namespace Vantor::Testing {
namespace {

/// A display name of this test's own, so that no other test's drags wait for it.
class DisplayDragLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display) mDisplay = display;
    mHadDisplay = display != nullptr;
    setenv("DISPLAY", (":lock-test-" + std::to_string(getpid())).c_str(), 1);
  }
  void TearDown() override {
    if (mHadDisplay)
      setenv("DISPLAY", mDisplay.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

  /// Whether another open of the lock file could take the lock now.
  static bool Free() {
    const int file = open(DisplayDragLock::Path().c_str(), O_RDWR | O_CLOEXEC);
    if (file < 0) return true;
    const bool free = flock(file, LOCK_EX | LOCK_NB) == 0;
    close(file);
    return free;
  }

  std::string mDisplay;
  bool mHadDisplay = false;
};

TEST_F(DisplayDragLockTest, HoldsTheDisplayAndLeavesNoFileBehind) {
  {
    const DisplayDragLock lock;
    EXPECT_TRUE(std::filesystem::exists(DisplayDragLock::Path()));
    EXPECT_FALSE(Free());
  }
  EXPECT_FALSE(std::filesystem::exists(DisplayDragLock::Path()));
}

TEST_F(DisplayDragLockTest, HoldersFollowOneAnotherThoughEachRemovesTheFile) {
  // Every holder removes the file as it lets go; a waiter that locked the
  // removed file must not hold the lock beside the one who made the next.
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        const DisplayDragLock lock;
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        std::this_thread::yield();
        inside.fetch_sub(1);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(DisplayDragLock::Path()));
}

}  // namespace
}  // namespace Vantor::Testing
