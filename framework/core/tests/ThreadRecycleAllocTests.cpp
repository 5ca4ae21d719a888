/*
 * Tests an allocator that keeps freed blocks in lists per thread and reuses them for requests of
 * the same size. A block freed elsewhere returns to the thread that allocated it, and the lists of
 * an ended thread pass to a later one. Where a test needs a fixed order it joins the thread before
 * the next step; the last test lets four threads run at once. Blocks are given back before the
 * Reference ends the allocator.
 */
#include "framework/core/Reference.h"
#include "framework/core/ThreadRecycleAlloc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace Vantor::Detail {
namespace {

std::uintptr_t Address(void* block) { return reinterpret_cast<std::uintptr_t>(block); }

Reference<ThreadRecycleAlloc> Made() {
  Allocator& allocator = CreateAllocator(kThreadRecycleAllocatorKind);
  EXPECT_TRUE(allocator.IsA<ThreadRecycleAlloc>());
  // The downcast is not checked at run time, so it relies on the kind tested just above.
  return Reference<ThreadRecycleAlloc>(static_cast<ThreadRecycleAlloc&>(allocator));
}

TEST(ThreadRecycleAlloc, ReusesLastFreedFirstForExactlyItsSize) {
  Reference<ThreadRecycleAlloc> allocator = Made();
  void* a = allocator->Allocate(24, {});
  void* b = allocator->Allocate(24, {});
  void* other = allocator->Allocate(25, {});
  EXPECT_EQ(Address(a) % 8, 0u);
  allocator->OnFree(a);
  allocator->OnFree(b);
  EXPECT_EQ(allocator->Allocate(24, {}), b);
  EXPECT_EQ(allocator->Allocate(24, {}), a);
  allocator->OnFree(a);
  allocator->OnFree(b);
  allocator->OnFree(other);
}

TEST(ThreadRecycleAlloc, ABlockFreedOnAnotherThreadComesBackToItsOwner) {
  Reference<ThreadRecycleAlloc> allocator = Made();
  void* block = allocator->Allocate(40, {});
  std::thread([&] { allocator->OnFree(block); }).join();
  EXPECT_EQ(allocator->Allocate(40, {}), block);
  allocator->OnFree(block);
}

TEST(ThreadRecycleAlloc, AThreadThatEndsLeavesItsListsToTheNext) {
  Reference<ThreadRecycleAlloc> allocator = Made();
  void* first = nullptr;
  std::thread([&] { allocator->OnFree(first = allocator->Allocate(48, {})); }).join();
  void* second = nullptr;
  std::thread([&] { second = allocator->Allocate(48, {}); }).join();
  EXPECT_EQ(second, first);
  // One set of lists for two threads: the second took over what the first left.
  EXPECT_EQ(allocator->GetCacheCount(), 1u);
  allocator->OnFree(second);
}

TEST(ThreadRecycleAlloc, LargeBlocksGoBackToTheHeapAtOnce) {
  Reference<ThreadRecycleAlloc> allocator = Made();
  unsigned char* large = static_cast<unsigned char*>(allocator->Allocate(70000, {}));
  large[69999] = 1;
  allocator->OnFree(large);
  // Nothing is kept, so no thread's lists were made for it.
  EXPECT_EQ(allocator->GetCacheCount(), 0u);
}

TEST(ThreadRecycleAlloc, AThreadUsingManyAllocatorsTakesTheHeapForTheRest) {
  // A new thread starts with none of its slots used, whatever the tests before this one did on the
  // main thread.
  std::thread([] {
    std::vector<Reference<ThreadRecycleAlloc>> allocators;
    // Runs up to and including the limit, so there is one allocator more than the thread has
    // slots.
    for (unsigned int i = 0; i <= ThreadRecycleAlloc::kCachesPerThread; ++i) allocators.push_back(Made());
    for (auto& allocator : allocators) allocator->OnFree(allocator->Allocate(16, {}));
    EXPECT_EQ(allocators.front()->GetCacheCount(), 1u);
    EXPECT_EQ(allocators.back()->GetCacheCount(), 0u);
    // An allocator that is gone leaves its slot to the next one.
    allocators.erase(allocators.begin());
    allocators.push_back(Made());
    allocators.back()->OnFree(allocators.back()->Allocate(16, {}));
    EXPECT_EQ(allocators.back()->GetCacheCount(), 1u);
  }).join();
}

TEST(ThreadRecycleAlloc, ThreadsAllocateAndFreeEachOthersBlocksAtOnce) {
  // Each thread frees the blocks of the one before it; ThreadSanitizer and
  // AddressSanitizer see every block move between threads.
  Reference<ThreadRecycleAlloc> allocator = Made();
  constexpr int kThreads = 4, kRounds = 2000;
  std::atomic<void*> handed[kThreads];
  for (auto& slot : handed) slot.store(nullptr);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Cycles through 8, 16, 24, 32 and 40 bytes, so freed blocks of five sizes are in play and
        // there is a first word to check.
        const std::uint64_t size = 8 + 8 * (round % 5);
        auto* block = static_cast<std::uint64_t*>(allocator->Allocate(size, {}));
        for (std::uint64_t i = 0; i < size / 8; ++i) block[i] = static_cast<std::uint64_t>(t);
        // The exchange empties the slot in one step, so two threads cannot both get a block and
        // free it twice.
        if (void* taken = handed[(t + 1) % kThreads].exchange(nullptr)) allocator->OnFree(taken);
        if (void* old = handed[t].exchange(block)) {
          // A block still waiting here was filled by this thread, so its first word must hold t;
          // another value would mean that the memory was written to while it was in use.
          if (*static_cast<std::uint64_t*>(old) != static_cast<std::uint64_t>(t)) failures.fetch_add(1);
          allocator->OnFree(old);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (auto& slot : handed)
    if (void* left = slot.exchange(nullptr)) allocator->OnFree(left);
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace Vantor::Detail
