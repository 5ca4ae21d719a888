#include "framework/core/TreeAlloc.h"

#include "framework/core/Reference.h"

#include <cstdlib>
#include <mutex>

namespace Vantor::Detail {

namespace {

thread_local Allocator* tTreeAllocator = nullptr;

/// Chunks of trees that ended, kept for the next trees up to a limit: a
/// fresh chunk costs a page fault per 4 KiB touched, one kept costs none.
constexpr unsigned int kMaxSpareChunks = 256;

struct SpareChunks {
  std::mutex lock;
  void* first = nullptr;
  unsigned int count = 0;
};

SpareChunks& GetSpareChunks() noexcept {
  static SpareChunks spare;
  return spare;
}

}  // namespace

TreeAlloc::Scope::Scope()
    : mPrevious(tTreeAllocator), mAllocator(new (Vantor::Heap{}) TreeAlloc()) {
  mAllocator->Retain();
  tTreeAllocator = mAllocator;
}

TreeAlloc::Scope::~Scope() {
  tTreeAllocator = mPrevious;
  // The blocks handed out keep the allocator until they are back.
  mAllocator->Release();
}

TreeAlloc::~TreeAlloc() {
  SpareChunks& spare = GetSpareChunks();
  const std::lock_guard hold(spare.lock);
  while (Chunk* chunk = mChunks) {
    mChunks = chunk->next;
    if (spare.count == kMaxSpareChunks) {
      std::free(chunk);
      continue;
    }
    chunk->next = static_cast<Chunk*>(spare.first);
    spare.first = chunk;
    ++spare.count;
  }
}

TreeAlloc::Chunk* TreeAlloc::NewChunk() {
  {
    SpareChunks& spare = GetSpareChunks();
    const std::lock_guard hold(spare.lock);
    if (auto* kept = static_cast<Chunk*>(spare.first)) {
      spare.first = kept->next;
      --spare.count;
      return kept;
    }
  }
  return static_cast<Chunk*>(std::malloc(sizeof(Chunk) + kChunkSize));
}

void* TreeAlloc::Allocate(std::uint64_t size, AllocInfo) {
  const std::uint64_t sizeClass = (size + 15) / 16;
  Header* header = nullptr;
  if (sizeClass > kClassCount) {
    header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!header) return nullptr;
    header->sizeClass = 0;
  } else if (FreeBlock* reused = mFree[sizeClass]) {
    mFree[sizeClass] = reused->next;
    header = reinterpret_cast<Header*>(reused) - 1;
  } else {
    header = static_cast<Header*>(CutFromChunk(sizeof(Header) + 16 * (sizeClass ? sizeClass : 1)));
    if (!header) return nullptr;
    header->sizeClass = sizeClass ? sizeClass : 1;
  }
  // One retain for all blocks out, counted plainly: one thread at a time.
  if (mBlocksOut++ == 0) Retain();
  return header + 1;
}

void TreeAlloc::OnFree(void* block) {
  if (!block) return;
  Header* header = static_cast<Header*>(block) - 1;
  if (header->sizeClass == 0) {
    std::free(header);
  } else {
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = mFree[header->sizeClass];
    mFree[header->sizeClass] = freed;
  }
  // Last: the release may end this allocator.
  if (--mBlocksOut == 0) Release();
}

void* TreeAlloc::CutFromChunk(std::uint64_t bytes) {
  if (static_cast<std::uint64_t>(mChunkEnd - mCursor) < bytes) {
    Chunk* chunk = NewChunk();
    if (!chunk) return nullptr;
    chunk->next = mChunks;
    mChunks = chunk;
    mCursor = reinterpret_cast<unsigned char*>(chunk + 1);
    mChunkEnd = mCursor + kChunkSize;
  }
  void* at = mCursor;
  mCursor += bytes;
  return at;
}

Allocator& GetTreeAllocator() noexcept { return tTreeAllocator ? *tTreeAllocator : GetGlobalAllocator(); }

}  // namespace Vantor::Detail
