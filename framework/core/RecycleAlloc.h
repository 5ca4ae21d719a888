#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/List.h"
#include "framework/core/Sequence.h"

namespace Vantor::Detail {

/// Allocator with exact-size free lists for the many small, equally sized
/// blocks of parsers and the GUI library: a freed block of up to 65,535 bytes
/// is handed out again, last in first out, for the next request of exactly its
/// size. Blocks come from the C heap and are aligned to 8 bytes. One thread at
/// a time.
class RecycleAlloc final : public Allocator {
  VANTOR_OBJECT_CLASS(RecycleAlloc, Allocator, "Detail::RecycleAlloc")
 public:
  /// Larger blocks go back to the C heap when freed.
  static constexpr std::uint64_t kLargestRecycled = 65535;

  /// Header in front of each block handed out; the caller's space follows it.
  class Memory final : public Item<Memory, ListPolicy<false, true>> {
   public:
    static constexpr unsigned int kMarker = 1234;

    explicit Memory(std::uint64_t size) noexcept : mSize(size) {}
    std::uint64_t GetSize() const noexcept { return mSize; }
    void* GetSpace() noexcept { return this + 1; }
    static Memory& Of(void* space) noexcept { return *(static_cast<Memory*>(space) - 1); }

   private:
    /// Marks the header for a reader of memory dumps; nothing checks it.
    [[maybe_unused]] unsigned int mMarker = kMarker;
    std::uint64_t mSize;
  };

  RecycleAlloc() = default;
  /// Frees every recycled block; blocks still in use are not freed.
  ~RecycleAlloc() override;

  void* Allocate(std::uint64_t size, AllocInfo info) override;
  void OnFree(void* block) override;

 private:
  using Blocks = List<Memory, ListPolicy<false, true>>;
  /// The blocks of one size, in use and free.
  struct SizeClass {
    Blocks inUse;
    Blocks free;
  };

  SizeClass& ClassOf(std::uint64_t size);

  Sequence<std::uint64_t, SizeClass*> mClasses;
};

}  // namespace Vantor::Detail
