#pragma once

#include "framework/core/Allocator.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Vantor::Detail {

/// Recycling allocator that any number of threads may share: each thread
/// allocates from exact-size free lists of its own (last in, first out, as
/// RecycleAlloc), so allocating and freeing take no lock. A block freed on
/// another thread than the one that took it goes onto its owner's lock-free
/// list of returned blocks, which the owner takes back when a free list runs
/// dry. A thread's lists are kept for the next thread when it ends. Blocks of
/// more than 65,535 bytes, and blocks of a thread that already uses several of
/// these allocators, come from the C heap and go back to it at once. Blocks
/// are aligned to 8 bytes.
class ThreadRecycleAlloc final : public Allocator {
  VANTOR_OBJECT_CLASS(ThreadRecycleAlloc, Allocator, "Detail::ThreadRecycleAlloc")
 public:
  static constexpr std::uint64_t kLargestRecycled = 65535;
  /// How many of these allocators one thread keeps lists for.
  static constexpr unsigned int kCachesPerThread = 4;

  /// The free lists of one thread.
  class Cache;

  ThreadRecycleAlloc();
  /// Frees every recycled block of every thread; blocks still in use are not
  /// freed. No thread may be allocating from it any more.
  ~ThreadRecycleAlloc() override;

  void* Allocate(std::uint64_t size, AllocInfo info) override;
  void OnFree(void* block) override;

  /// The number of threads' lists made so far (a thread that ended leaves its
  /// lists to the next one).
  unsigned int GetCacheCount();

  /// The threads' records of their lists, and the list of living allocators.
  struct Threads;

 private:
  Cache* CacheOfThisThread(bool make);

  const std::uint64_t mId;
  /// Taken only when a thread first allocates here, when it ends, and when
  /// the allocator goes.
  std::mutex mCachesLock;
  Cache* mCaches = nullptr;
  /// Links the living allocators, so a thread that ends knows whether its
  /// lists still have an owner.
  ThreadRecycleAlloc* mNextLiving = nullptr;
};

}  // namespace Vantor::Detail
