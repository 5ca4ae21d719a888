#include "framework/core/Bases.h"

#include "framework/core/Allocator.h"

#include <cstdlib>

namespace Vantor::Detail {

void* NonCopyableBase::operator new(std::size_t size, AllocInfo info) {
  return AllocateOrDie(GetGlobalAllocator(), size, info);
}

void* NonCopyableBase::operator new[](std::size_t size, AllocInfo info) {
  return AllocateOrDie(GetGlobalAllocator(), size, info);
}

void NonCopyableBase::operator delete(void* block) noexcept {
  if (block) kStandardAllocator->OnFree(block);
}

void NonCopyableBase::operator delete[](void* block) noexcept {
  if (block) kStandardAllocator->OnFree(block);
}

void NonCopyableBase::operator delete(void* block, AllocInfo) noexcept { operator delete(block); }

void NonCopyableBase::operator delete[](void* block, AllocInfo) noexcept { operator delete[](block); }

}  // namespace Vantor::Detail

void* operator new(std::size_t size, Vantor::Detail::AllocInfo) {
  void* block = std::malloc(size ? size : 1);
  if (!block) Vantor::Detail::OutOfMemory(size);
  return block;
}

void operator delete(void* block, Vantor::Detail::AllocInfo) noexcept { std::free(block); }
