#pragma once

#include "framework/core/Allocator.h"

#include <cstdlib>

namespace Vantor::Testing {

/// An allocator over the C heap that counts what it hands out and takes back,
/// so a test can see which allocator served an object or a buffer.
class CountingAllocator final : public Detail::Allocator {
 public:
  void* Allocate(std::uint64_t size, Detail::AllocInfo) override {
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
};

}  // namespace Vantor::Testing
