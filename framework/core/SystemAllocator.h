#pragma once

#include "framework/core/Allocator.h"

namespace Vantor::Detail {

/// The C heap as an allocator; the core library's instance is the standard
/// allocator. It counts live blocks so that its end can report leaks.
class SystemAllocator final : public Allocator {
  VANTOR_OBJECT_CLASS(SystemAllocator, Allocator, "Detail::SystemAllocator")
 public:
  SystemAllocator() noexcept = default;
  /// Logs "*** MEMORY LEAKS DETECTED *** " when blocks are still out. Only
  /// debug builds count blocks; in release builds the count stays 0.
  ~SystemAllocator() override;

  void* Allocate(std::uint64_t size, AllocInfo info) override;
  unsigned int GetAllocationCount() const override;
  void OnFree(void* block) override;

 private:
  unsigned int mCount = 0;
};

}  // namespace Vantor::Detail
