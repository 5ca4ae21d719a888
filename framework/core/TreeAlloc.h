#pragma once

#include "framework/core/Allocator.h"

#include <cstdint>

namespace Vantor::Detail {

/// The allocator of one tree's entries and values, as a reader of a text
/// format builds them: hundreds of thousands of small blocks that mostly die
/// together. Small blocks are cut from 256 KiB chunks and kept, once given
/// back, on a free list of their size class for the next request of that
/// class; larger ones come from the C heap. The blocks out retain the
/// allocator, so it lives until the last block is back and its owner let it
/// go, and then gives all its chunks back at once (up to 64 MiB of them
/// are kept for the next trees, which would otherwise fault their pages in
/// anew).
///
/// A reader makes one for the read with a Scope; what it builds then takes
/// its blocks from GetTreeAllocator(). Like the tree, one thread at a time.
class TreeAlloc final : public Allocator {
  VANTOR_OBJECT_CLASS(TreeAlloc, Allocator, "Detail::TreeAlloc")

  /// Blocks up to this size come from the chunks, in classes of 16 bytes.
  static constexpr unsigned int kLargestSmallBlock = 512;
  static constexpr unsigned int kChunkSize = 256u << 10;

  /// Makes a new tree allocator the current one of this thread until the
  /// scope ends (scopes nest).
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Allocator* mPrevious;
    TreeAlloc* mAllocator;
  };

  TreeAlloc() = default;
  ~TreeAlloc() override;

  void* Allocate(std::uint64_t size, AllocInfo info) override;
  void OnFree(void* block) override;

 private:
  static constexpr unsigned int kClassCount = kLargestSmallBlock / 16;

  /// What lies in front of every block: its size class (0 for a block of
  /// the C heap); 16 bytes, so the caller's space stays 16-aligned.
  struct Header {
    std::uint64_t sizeClass;
    std::uint64_t unused;
  };
  /// A free small block, linked through its space.
  struct FreeBlock {
    FreeBlock* next;
  };
  /// A chunk, linked in front of its space.
  struct Chunk {
    Chunk* next;
    std::uint64_t unused;
  };

  void* CutFromChunk(std::uint64_t bytes);
  /// A chunk another tree left, or a new one.
  static Chunk* NewChunk();

  FreeBlock* mFree[kClassCount + 1] = {};
  /// Blocks handed out and not yet back; while there are any, they hold one
  /// retain of the allocator.
  std::uint64_t mBlocksOut = 0;
  Chunk* mChunks = nullptr;
  unsigned char* mCursor = nullptr;
  unsigned char* mChunkEnd = nullptr;
};

/// The allocator for what a reader builds: the tree allocator of the
/// innermost TreeAlloc::Scope on this thread, else the standard allocator.
Allocator& GetTreeAllocator() noexcept;

}  // namespace Vantor::Detail
