/*
 * Serves allocations from free lists kept per thread, with a header before each block that names
 * the owning Cache, so a free can tell from the pointer alone where the block goes. Allocate finds
 * the calling thread's Cache through a thread-local slot table and pops a block of the exact size,
 * or turns to malloc. OnFree pushes onto that Cache if the caller owns it, otherwise onto the
 * owner's atomic list. livingLock guards the chain of allocators and mCachesLock one allocator's
 * caches; where both are held, livingLock is taken first.
 */
#include "framework/core/ThreadRecycleAlloc.h"

#include "framework/core/Sequence.h"

#include <cstdlib>
#include <new>

namespace Vantor::Detail {

namespace {

/// Header in front of each block handed out; the caller's space follows it.
/// A null owner marks a block of the C heap.
struct Block {
  ThreadRecycleAlloc::Cache* owner;
  std::uint64_t size;
  Block* next;

  void* GetSpace() noexcept { return this + 1; }
  static Block* Of(void* space) noexcept { return static_cast<Block*>(space) - 1; }
};
// The caller's space starts right behind the header, so a header size that is a multiple of 8
// keeps that space aligned to 8.
static_assert(sizeof(Block) % 8 == 0);

Block* HeapBlock(ThreadRecycleAlloc::Cache* owner, std::uint64_t size) noexcept {
  void* memory = std::malloc(sizeof(Block) + size);
  if (!memory) return nullptr;
  return ::new (memory) Block{owner, size, nullptr};
}

/// Ids start at 1; 0 marks a free slot of a thread.
std::atomic<std::uint64_t> gNextId{1};

}  // namespace

class ThreadRecycleAlloc::Cache {
 public:
  /// On the owning thread only.
  void Push(Block& block) {
    Block*& head = mFree.Retrieve(block.size, nullptr);
    block.next = head;
    head = &block;
  }
  Block* Pop(std::uint64_t size) {
    Block* block = Take(size);
    // A relaxed look is enough, as it only decides whether to try; the acquire exchange in
    // TakeBackReturned makes the blocks' contents visible.
    if (!block && mReturned.load(std::memory_order_relaxed)) {
      TakeBackReturned();
      block = Take(size);
    }
    return block;
  }
  /// On any other thread.
  void Return(Block& block) noexcept {
    Block* head = mReturned.load(std::memory_order_relaxed);
    // A failed exchange reloads head, so next must be set again on each try. Blocks leave this
    // list only all at once, so a head that reappears at the same address is still the right
    // successor.
    do block.next = head;
    while (!mReturned.compare_exchange_weak(head, &block, std::memory_order_release, std::memory_order_relaxed));
  }
  void TakeBackReturned() {
    Block* block = mReturned.exchange(nullptr, std::memory_order_acquire);
    while (block) {
      Block* next = block->next;
      Push(*block);
      block = next;
    }
  }
  /// Frees every recycled block.
  ~Cache() {
    // Moves returned blocks into the size lists first, so the loop below frees both kinds.
    TakeBackReturned();
    for (auto& entry : mFree) {
      for (Block* block = entry.value; block;) {
        Block* next = block->next;
        std::free(block);
        block = next;
      }
    }
  }

  Cache* next = nullptr;
  /// Not in use by a thread; guarded by the allocator's lock.
  bool idle = false;

 private:
  Block* Take(std::uint64_t size) {
    const unsigned int position = mFree.Search(size);
    if (position == decltype(mFree)::kNotFound) return nullptr;
    Block*& head = mFree[position].value;
    Block* block = head;
    if (block) head = block->next;
    return block;
  }

  Sequence<std::uint64_t, Block*> mFree;
  std::atomic<Block*> mReturned{nullptr};
};

struct ThreadRecycleAlloc::Threads {
  struct Slot {
    std::uint64_t id = 0;
    Cache* cache = nullptr;
  };

  /// One thread's lists, one slot per allocator it uses.
  struct OfThread {
    Slot slots[kCachesPerThread];

    /// Hands the lists of a thread that ends on to the next thread.
    ~OfThread() {
      // Held over the whole loop: an allocator found living cannot unlink itself and delete its
      // caches before idle is set.
      const std::lock_guard<std::mutex> locked(livingLock);
      for (Slot& slot : slots) {
        if (ThreadRecycleAlloc* allocator = Living(slot.id)) {
          const std::lock_guard<std::mutex> lists(allocator->mCachesLock);
          slot.cache->idle = true;
        }
      }
    }
  };

  /// Under livingLock.
  static ThreadRecycleAlloc* Living(std::uint64_t id) noexcept {
    if (id == 0) return nullptr;
    // Compares ids, not addresses, because a new allocator may sit where a destroyed one was.
    for (ThreadRecycleAlloc* allocator = living; allocator; allocator = allocator->mNextLiving)
      if (allocator->mId == id) return allocator;
    return nullptr;
  }

  static std::mutex livingLock;
  static ThreadRecycleAlloc* living;
  static thread_local OfThread ofThread;
};

std::mutex ThreadRecycleAlloc::Threads::livingLock;
ThreadRecycleAlloc* ThreadRecycleAlloc::Threads::living = nullptr;
thread_local ThreadRecycleAlloc::Threads::OfThread ThreadRecycleAlloc::Threads::ofThread;

ThreadRecycleAlloc::ThreadRecycleAlloc() : mId(gNextId.fetch_add(1, std::memory_order_relaxed)) {
  const std::lock_guard<std::mutex> locked(Threads::livingLock);
  mNextLiving = Threads::living;
  Threads::living = this;
}

ThreadRecycleAlloc::~ThreadRecycleAlloc() {
  {
    // Once unlinked, no thread that ends touches the lists below.
    const std::lock_guard<std::mutex> locked(Threads::livingLock);
    for (ThreadRecycleAlloc** link = &Threads::living; *link; link = &(*link)->mNextLiving) {
      if (*link == this) {
        *link = mNextLiving;
        break;
      }
    }
  }
  while (Cache* cache = mCaches) {
    mCaches = cache->next;
    delete cache;
  }
}

ThreadRecycleAlloc::Cache* ThreadRecycleAlloc::CacheOfThisThread(bool make) {
  Threads::Slot* slots = Threads::ofThread.slots;
  for (unsigned int i = 0; i < kCachesPerThread; ++i)
    if (slots[i].id == mId) return slots[i].cache;
  if (!make) return nullptr;
  Threads::Slot* free = nullptr;
  {
    // Slots of allocators that are gone are taken again.
    const std::lock_guard<std::mutex> locked(Threads::livingLock);
    // With four living allocators in the slots, a fifth finds none free and gets null, so its
    // blocks come from the C heap.
    for (unsigned int i = 0; i < kCachesPerThread && !free; ++i)
      if (!Threads::Living(slots[i].id)) free = &slots[i];
  }
  if (!free) return nullptr;
  const std::lock_guard<std::mutex> locked(mCachesLock);
  Cache* cache = mCaches;
  while (cache && !cache->idle) cache = cache->next;
  // An idle cache arrives with its recycled blocks; the lock under which idle was set also makes
  // the former thread's list changes visible here.
  if (cache) {
    cache->idle = false;
  } else {
    cache = new Cache;
    cache->next = mCaches;
    mCaches = cache;
  }
  *free = {mId, cache};
  return cache;
}

unsigned int ThreadRecycleAlloc::GetCacheCount() {
  const std::lock_guard<std::mutex> locked(mCachesLock);
  unsigned int count = 0;
  for (Cache* cache = mCaches; cache; cache = cache->next) ++count;
  return count;
}

void* ThreadRecycleAlloc::Allocate(std::uint64_t size, AllocInfo) {
  Cache* cache = size > kLargestRecycled ? nullptr : CacheOfThisThread(true);
  Block* block = cache ? cache->Pop(size) : nullptr;
  // A block made for a cache joins its lists only when first freed.
  if (!block) block = HeapBlock(cache, size);
  return block ? block->GetSpace() : nullptr;
}

void ThreadRecycleAlloc::OnFree(void* space) {
  if (!space) return;
  Block* block = Block::Of(space);
  if (!block->owner) {
    std::free(block);
    return;
  }
  // Passing false keeps a mere free from claiming a slot; the null it may give never equals the
  // owner, so the block is returned.
  if (block->owner == CacheOfThisThread(false)) {
    block->owner->Push(*block);
  } else {
    block->owner->Return(*block);
  }
}

}  // namespace Vantor::Detail
