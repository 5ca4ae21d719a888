#include "framework/core/RecycleAlloc.h"

#include <cstdlib>
#include <new>

namespace Vantor::Detail {

namespace {

void FreeBlock(RecycleAlloc::Memory& memory) noexcept {
  memory.~Memory();
  std::free(&memory);
}

}  // namespace

RecycleAlloc::~RecycleAlloc() {
  for (auto& entry : mClasses) {
    SizeClass* sizeClass = entry.value;
    while (Memory* memory = sizeClass->free.GetLast()) FreeBlock(*memory);
    delete sizeClass;  // blocks still in use are only unlinked
  }
}

RecycleAlloc::SizeClass& RecycleAlloc::ClassOf(std::uint64_t size) {
  SizeClass*& sizeClass = mClasses.Retrieve(size, nullptr);
  if (!sizeClass) sizeClass = new SizeClass;
  return *sizeClass;
}

void* RecycleAlloc::Allocate(std::uint64_t size, AllocInfo) {
  SizeClass& sizeClass = ClassOf(size);
  Memory* memory = sizeClass.free.GetFirst();
  if (!memory) {
    void* block = std::malloc(sizeof(Memory) + size);
    if (!block) return nullptr;
    memory = ::new (block) Memory(size);
  }
  sizeClass.inUse.Add(*memory);
  return memory->GetSpace();
}

void RecycleAlloc::OnFree(void* block) {
  if (!block) return;
  Memory& memory = Memory::Of(block);
  if (memory.GetSize() > kLargestRecycled) {
    FreeBlock(memory);  // its destructor unlinks it
    return;
  }
  ClassOf(memory.GetSize()).free.Add(memory);
}

}  // namespace Vantor::Detail
