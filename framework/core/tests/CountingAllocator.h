#pragma once

#include "framework/core/Allocator.h"

#include <cstdlib>

namespace Vantor::Testing {

/// An allocator over the C heap that counts what it hands out and takes back,
/// so a test can see which allocator served an object or a buffer, and from
/// which call.
class CountingAllocator final : public Detail::Allocator {
 public:
  void* Allocate(std::uint64_t size, Detail::AllocInfo info) override {
    site = info;
    ++allocations;
    ++live;
    return std::malloc(size ? size : 1);
  }
  unsigned int GetAllocationCount() const override { return live; }
  void OnFree(void* block) override {
    if (!block) return;
    ++frees;
    --live;
    std::free(block);
  }

  unsigned int allocations = 0;
  unsigned int frees = 0;
  unsigned int live = 0;
  /// The allocation-site record of the last allocation.
  Detail::AllocInfo site;
};

}  // namespace Vantor::Testing
