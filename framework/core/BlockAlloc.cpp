#include "framework/core/BlockAlloc.h"

#include "framework/system/primitives/DebugHooks.h"

#include <new>

namespace Vantor::Detail {

BlockAlloc::Block& BlockAlloc::Block::Create(std::uint64_t capacity) {
  void* memory = Object::operator new(sizeof(Block) + capacity, GetGlobalAllocator());
  return *::new (memory) Block(capacity);
}

BlockAlloc::Block::Block(std::uint64_t capacity) noexcept : mCapacity(capacity) { System::DebugLog("BlockAlloc"); }

void* BlockAlloc::Block::Take(std::uint64_t count) noexcept {
  void* at = GetStart() + mUsed;
  mUsed += count;
  return at;
}

BlockAlloc::BlockAlloc() { mBlocks.Add(Block::Create(kBlockSize)); }

void* BlockAlloc::Allocate(std::uint64_t size, AllocInfo) {
  Block* newest = mBlocks.GetFirst();
  if (newest && newest->GetRoom() >= size) return newest->Take(size);
  if (size > kBlockSize) {
    // A request above the block size gets a block of its own, kept behind the
    // newest one so the rest of that block stays in use.
    Block& own = Block::Create(size);
    mBlocks.Add(own);
    own.SetIndex(0);
    return own.Take(size);
  }
  Block& fresh = Block::Create(kBlockSize);
  mBlocks.Add(fresh);
  return fresh.Take(size);
}

}  // namespace Vantor::Detail
