#include "framework/core/BlockAlloc.h"
#include "framework/core/RecycleAlloc.h"
#include "framework/core/SystemAllocator.h"
#include "framework/core/ThreadRecycleAlloc.h"

namespace Vantor::Detail {

Allocator& CreateAllocator(Key32 kind) {
  Allocator& standard = GetGlobalAllocator();
  if (kind == kBlockAllocatorKind) return *new (standard) BlockAlloc();
  if (kind == kRecycleAllocatorKind) return *new (standard) RecycleAlloc();
  if (kind == kThreadRecycleAllocatorKind) return *new (standard) ThreadRecycleAlloc();
  return *new (standard) SystemAllocator();
}

}  // namespace Vantor::Detail
