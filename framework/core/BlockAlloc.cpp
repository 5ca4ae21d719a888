#include "framework/core/BlockAlloc.h"

#include "framework/system/primitives/DebugHooks.h"

#include <new>

namespace Vantor::Detail {

BlockAlloc::Block& BlockAlloc::Block::Create(std::uint64_t capacity) {
  void* memory = Object::operator new(sizeof(Block) + capacity, GetGlobalAllocator());
  return *::new (memory) Block(capacity);
}

BlockAlloc::Block::Block(std::uint64_t capacity) noexcept : mCapacity(capacity) { System::DebugLog("BlockAlloc"); }

void* BlockAlloc::Block::Take(std::uint64_t count, std::uint64_t alignment) noexcept {
  mUsed += Padding(alignment);
  void* at = GetStart() + mUsed;
  mUsed += count;
  return at;
}

BlockAlloc::BlockAlloc() { mBlocks.Add(Block::Create(kBlockSize)); }

void* BlockAlloc::Allocate(std::uint64_t size, AllocInfo) {
  Block* newest = mBlocks.GetFirst();
  const std::uint64_t alignment = AlignmentOf(size);
  if (newest && newest->GetRoom(alignment) >= size) return newest->Take(size, alignment);
  if (size > kBlockSize - kMaxPadding) {
    // A request above the block size gets a block of its own, kept behind the
    // newest one so the rest of that block stays in use.
    Block& own = Block::Create(size + kMaxPadding);
    mBlocks.Add(own);
    own.SetIndex(0);
    return own.Take(size, alignment);
  }
  Block& fresh = Block::Create(kBlockSize);
  mBlocks.Add(fresh);
  return fresh.Take(size, alignment);
}

}  // namespace Vantor::Detail
