/*
 * Checks which heap calls, mutex locks and framework allocator calls AudioThreadCounter counts, on
 * which threads, and that Stop freezes the figures. Built with false, the counter leaves the
 * constructing thread unmarked; built without an argument, it counts that thread too.
 */
#include "framework/testing/AudioThreadCounter.h"

#include "framework/core/Array.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace Vantor::Testing {
namespace {

/// One heap allocation and free the optimiser cannot drop.
void AllocateOnce() {
  int* volatile block = new int(7);
  delete block;
}

TEST(AudioThreadCounter, SeesTheHeapCallsOfAThreadThatJoins) {
  AudioThreadCounter counter(false);
  std::thread counted([] {
    AudioThreadCounter::CountThisThread();
    AllocateOnce();
  });
  // Joined before Stop, so that the thread's calls fall inside the count.
  counted.join();
  counter.Stop();
  // The new and the delete make two; a lower bound leaves room for heap calls of the thread's own
  // running.
  EXPECT_GE(counter.GetHeapCalls(), 2u);
}

TEST(AudioThreadCounter, CountsOnlyTheThreadsThatAreMarked) {
  AudioThreadCounter counter(false);
  std::thread unmarked([] {
    AllocateOnce();
    std::mutex mutex;
    const std::lock_guard lock(mutex);
  });
  unmarked.join();
  // This thread is unmarked as well, because the counter was built with false.
  AllocateOnce();
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

TEST(AudioThreadCounter, CountsMutexLocksAndTriesOfTheCallingThread) {
  std::mutex mutex;
  AudioThreadCounter counter;
  mutex.lock();
  mutex.unlock();
  if (mutex.try_lock()) mutex.unlock();
  counter.Stop();
  // One lock and one try_lock make two; the unlocks do not count.
  EXPECT_EQ(counter.GetMutexLocks(), 2u);
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
}

TEST(AudioThreadCounter, CountsCallsOnTheStandardAllocatorAndGivesItBack) {
  Detail::Allocator& standard = Detail::GetGlobalAllocator();
  {
    AudioThreadCounter counter;
    { Array<int> numbers(16); }
    counter.Stop();
    // The array's storage is allocated once and freed once, both before Stop.
    EXPECT_EQ(counter.GetFrameworkCalls(), 2u);
    EXPECT_GE(counter.GetHeapCalls(), 2u);
  }
  // Compared after the inner block, when the counter is already destroyed.
  EXPECT_EQ(&Detail::GetGlobalAllocator(), &standard);
}

TEST(AudioThreadCounter, FiguresStayAsTheyWereWhenStopped) {
  AudioThreadCounter counter;
  AllocateOnce();
  counter.Stop();
  const unsigned int seen = counter.GetHeapCalls();
  AllocateOnce();
  EXPECT_EQ(counter.GetHeapCalls(), seen);
}

}  // namespace
}  // namespace Vantor::Testing
