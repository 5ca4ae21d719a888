#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/List.h"

namespace Vantor::Detail {

/// Bump allocator over 1 MiB blocks for short-lived bulk structures that die
/// together: allocating is a bounds check and a pointer bump, freeing does
/// nothing, and every block goes back when the allocator ends. One thread at
/// a time. Blocks are not aligned beyond what the requests themselves keep.
class BlockAlloc final : public Allocator {
  VANTOR_OBJECT_CLASS(BlockAlloc, Allocator, "Detail::BlockAlloc")
 public:
  static constexpr unsigned int kBlockSize = 1u << 20;

  /// Space of one block: a header, then its bytes.
  class Block final : public Item<Block, ListPolicy<true, true>> {
   public:
    /// A new block with capacity bytes of space, on the standard allocator.
    static Block& Create(std::uint64_t capacity);

    unsigned char* GetStart() noexcept { return reinterpret_cast<unsigned char*>(this + 1); }
    std::uint64_t GetRoom() const noexcept { return mCapacity - mUsed; }
    /// Takes count bytes at the cursor; the caller checked the room.
    void* Take(std::uint64_t count) noexcept;

   private:
    explicit Block(std::uint64_t capacity) noexcept;

    std::uint64_t mCapacity;
    std::uint64_t mUsed = 0;
  };

  BlockAlloc();
  ~BlockAlloc() override = default;

  void* Allocate(std::uint64_t size, AllocInfo info) override;
  void OnFree(void*) override {}

  unsigned int GetBlockCount() const noexcept { return mBlocks.GetCount(); }

 private:
  List<Block, ListPolicy<true, true>> mBlocks;
};

}  // namespace Vantor::Detail
