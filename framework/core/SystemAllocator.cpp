#include "framework/core/SystemAllocator.h"

#include "framework/system/primitives/DebugHooks.h"

#include <cstdlib>

namespace Vantor::Detail {

SystemAllocator::~SystemAllocator() {
  if (GetAllocationCount() != 0) System::DebugLog("*** MEMORY LEAKS DETECTED *** ");
}

// The count serves the leak report, which only debug builds read; a locked
// increment on every allocation would cost release builds a shared cache
// line for nothing.
#ifdef NDEBUG
constexpr bool kCounts = false;
#else
constexpr bool kCounts = true;
#endif

void* SystemAllocator::Allocate(std::uint64_t size, AllocInfo) {
  void* block = std::malloc(size ? size : 1);
  if (kCounts && block) System::AtomicIncrement(mCount);
  return block;
}

unsigned int SystemAllocator::GetAllocationCount() const { return System::AtomicLoad(mCount); }

void SystemAllocator::OnFree(void* block) {
  if (!block) return;
  if (kCounts) System::AtomicDecrement(mCount);
  std::free(block);
}

}  // namespace Vantor::Detail
