#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/List.h"

namespace Vantor::Detail {

/// Bump allocator over 1 MiB blocks for short-lived bulk structures that die
/// together: allocating is a bounds check and a pointer bump, freeing does
/// nothing, and every block goes back when the allocator ends. One thread at
/// a time. A request of 8 bytes or more starts at a multiple of 8, one of 16
/// or more at a multiple of 16, as an object of that size may need; smaller
/// requests follow each other without a gap.
class BlockAlloc final : public Allocator {
  VANTOR_OBJECT_CLASS(BlockAlloc, Allocator, "Detail::BlockAlloc")
 public:
  static constexpr unsigned int kBlockSize = 1u << 20;
  /// The most a request is moved for its alignment.
  static constexpr unsigned int kMaxPadding = 15;

  static constexpr std::uint64_t AlignmentOf(std::uint64_t size) noexcept {
    return size >= 16 ? 16 : size >= 8 ? 8 : 1;
  }

  /// Space of one block: a header, then its bytes.
  class Block final : public Item<Block, ListPolicy<true, true>> {
   public:
    /// A new block with capacity bytes of space, on the standard allocator.
    static Block& Create(std::uint64_t capacity);

    unsigned char* GetStart() noexcept { return reinterpret_cast<unsigned char*>(this + 1); }
    /// The bytes a request of that alignment can still take.
    std::uint64_t GetRoom(std::uint64_t alignment) const noexcept {
      const std::uint64_t used = mUsed + Padding(alignment);
      return used > mCapacity ? 0 : mCapacity - used;
    }
    /// Takes count bytes at the cursor, aligned; the caller checked the room.
    void* Take(std::uint64_t count, std::uint64_t alignment) noexcept;

   private:
    explicit Block(std::uint64_t capacity) noexcept;
    /// The bytes from the cursor to the next multiple of alignment.
    std::uint64_t Padding(std::uint64_t alignment) const noexcept {
      return (0 - reinterpret_cast<std::uintptr_t>(GetStart() + mUsed)) & (alignment - 1);
    }
    const unsigned char* GetStart() const noexcept { return reinterpret_cast<const unsigned char*>(this + 1); }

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
