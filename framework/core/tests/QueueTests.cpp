/*
 * Checks a fixed-capacity queue that hands values from one writer to one reader. A write to a full
 * queue and a read from an empty one report failure without waiting, so callers that need the
 * value must retry.
 */
#include "framework/core/Queue.h"

#include "framework/core/Array.h"

#include <gtest/gtest.h>

#include <thread>

namespace Vantor {
namespace {

TEST(Queue, ReadingAnEmptyQueueGivesAnEmptyValue) {
  Queue<int> queue;
  EXPECT_EQ(queue.Read(), 0);
  int value = 9;
  // The failed read must leave the caller's variable alone, and the read count must not advance.
  EXPECT_FALSE(queue.Read(value));
  EXPECT_EQ(value, 9);
  EXPECT_EQ(queue.GetReadCount(), 0u);
  EXPECT_EQ(queue.GetWriteCount(), 0u);
}

TEST(Queue, DeliversValuesInOrder) {
  // Five rounds pass ten values through four slots, so the positions wrap around more than once.
  Queue<int, 4> queue;
  for (int round = 0; round < 5; ++round) {
    EXPECT_TRUE(queue.Write(round * 10 + 1));
    EXPECT_TRUE(queue.Write(round * 10 + 2));
    EXPECT_EQ(queue.Read(), round * 10 + 1);
    EXPECT_EQ(queue.Read(), round * 10 + 2);
  }
}

TEST(Queue, FullQueueRefusesInsteadOfOverwriting) {
  // A 33rd write without a read used to overwrite the first value.
  Queue<int> queue;
  for (int i = 1; i <= 32; ++i) ASSERT_TRUE(queue.Write(i));
  EXPECT_FALSE(queue.Write(33));
  EXPECT_EQ(queue.Read(), 1);
  // One read frees exactly one slot, and the value refused before now fits behind 32.
  EXPECT_TRUE(queue.Write(33));
  for (int i = 2; i <= 33; ++i) EXPECT_EQ(queue.Read(), i);
}

TEST(Queue, ReadLeavesAFreshEmptyStringInTheSlot) {
  Queue<CString, 2> queue;
  queue.Write(CString("first"));
  CString first = queue.Read();
  EXPECT_STREQ(first.GetData(), "first");
  // The queue is empty by now, yet the result must be a proper empty string with its usual
  // capacity.
  EXPECT_EQ(queue.Read().GetCapacity(), 16u);
}

TEST(Queue, CarriesEveryValueBetweenTwoThreads) {
  // Far more values than slots, so both threads can meet a full or an empty queue along the way.
  constexpr unsigned int kCount = 200000;
  Queue<unsigned int> queue;
  std::thread writer([&queue] {
    // Advances only after an accepted write, so a refused value is offered again.
    for (unsigned int i = 1; i <= kCount;)
      if (queue.Write(i)) ++i;
  });
  unsigned int expected = 1;
  while (expected <= kCount) {
    unsigned int value = 0;
    if (!queue.Read(value)) continue;
    // Expecting the exact next number catches lost, repeated and reordered values alike.
    ASSERT_EQ(value, expected);
    ++expected;
  }
  writer.join();
}

}  // namespace
}  // namespace Vantor
