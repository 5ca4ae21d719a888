#include "framework/core/SystemAllocator.h"

#include "framework/system/primitives/DebugHooks.h"

#include <cstdlib>

namespace Vantor::Detail {

SystemAllocator::~SystemAllocator() {
  if (GetAllocationCount() != 0) System::DebugLog("*** MEMORY LEAKS DETECTED *** ");
}

void* SystemAllocator::Allocate(std::uint64_t size, AllocInfo) {
  void* block = std::malloc(size ? size : 1);
  if (block) System::AtomicIncrement(mCount);
  return block;
}

unsigned int SystemAllocator::GetAllocationCount() const { return System::AtomicLoad(mCount); }

void SystemAllocator::OnFree(void* block) {
  if (!block) return;
  System::AtomicDecrement(mCount);
  std::free(block);
}

}  // namespace Vantor::Detail
