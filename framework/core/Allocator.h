#pragma once

#include "framework/core/Object.h"

#include <cstdint>

namespace Vantor::Detail {

/// Source of framework memory. Allocators are objects themselves and must live
/// until every block taken from them has been given back: containers and
/// objects record their allocator and free through it. No allocator locks.
class Allocator : public Object {
  VANTOR_OBJECT_CLASS(Allocator, Object, "Detail::Allocator")
 public:
  virtual void* Allocate(std::uint64_t size, AllocInfo info) = 0;
  /// Number of live allocations, where the allocator counts them.
  virtual unsigned int GetAllocationCount() const { return 0; }
  virtual void OnFree(void* block) = 0;
};

/// Ends the program: the framework does not continue after a failed allocation.
[[noreturn]] void OutOfMemory(std::uint64_t size) noexcept;

/// Allocate that never returns null.
inline void* AllocateOrDie(Allocator& allocator, std::uint64_t size, AllocInfo info = {}) {
  void* block = allocator.Allocate(size, info);
  if (!block) OutOfMemory(size);
  return block;
}

/// The standard allocator, the default of every container and object. It
/// lives inside the core library and builds that library on first use.
Allocator& GetGlobalAllocator() noexcept;

/// Kinds of CreateAllocator.
inline constexpr Key32 kBlockAllocatorKind{"Block"};
inline constexpr Key32 kRecycleAllocatorKind{0x9EC3A1ECu};
inline constexpr Key32 kThreadRecycleAllocatorKind{"ThreadRecycle"};

/// A new allocator on the standard allocator (count 0; the caller retains it):
/// a block allocator, a recycling allocator, a recycling allocator threads may
/// share, or for any other kind a system allocator of its own.
Allocator& CreateAllocator(Key32 kind);

/// Where the core library keeps the standard allocator; valid once the library
/// has been built (GetGlobalAllocator sees to that).
extern Allocator* kStandardAllocator;

}  // namespace Vantor::Detail
