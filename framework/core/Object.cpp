#include "framework/core/Object.h"

#include "framework/core/Allocator.h"
#include "framework/core/ByteTables.h"

#include <cstdlib>

namespace Vantor {

namespace {

// Blocks handed out by Object::operator new whose constructors have not run
// yet. Per thread, so no lock: an object must be constructed on the thread
// that allocated it. Eight slots let the arguments of one constructor create
// objects of their own; a ninth pending block counts as not heap-owned.
struct HeapTable {
  struct Slot {
    const void* block;
    Detail::Allocator* allocator;
  };
  unsigned char freeMask = 0xFF;
  Slot slots[8] = {};
};

constinit thread_local HeapTable tHeapTable;

void ForgetBlock(const void* block) noexcept {
  HeapTable& table = tHeapTable;
  for (unsigned int i = 0; i < 8; ++i) {
    if (table.slots[i].block != block) continue;
    table.slots[i].block = nullptr;
    table.freeMask = static_cast<unsigned char>(table.freeMask | (1u << i));
    return;
  }
}

}  // namespace

namespace Detail {
constinit NullObject gNullObject;
}

void Object::ClaimHeapBlock() noexcept {
  HeapTable& table = tHeapTable;
  if (table.freeMask == 0xFF) return;
  for (unsigned int i = 0; i < 8; ++i) {
    HeapTable::Slot& slot = table.slots[i];
    if (slot.block != this) continue;
    table.freeMask = static_cast<unsigned char>(table.freeMask | (1u << i));
    mRetain = 0;
    mAllocator = slot.allocator;
    slot.block = nullptr;
    return;
  }
}

void* Object::operator new(std::size_t size, Detail::Allocator& allocator, Detail::AllocInfo info) {
  void* block = Detail::AllocateOrDie(allocator, size, info);
  HeapTable& table = tHeapTable;
  if (table.freeMask == 0) return block;
  unsigned int slot = Detail::kBitFirst[table.freeMask];
  table.freeMask = static_cast<unsigned char>(table.freeMask & ~(1u << slot));
  table.slots[slot] = {block, &allocator};
  return block;
}

void Object::operator delete(void* block, Detail::Allocator& allocator, Detail::AllocInfo) noexcept {
  ForgetBlock(block);
  allocator.OnFree(block);
}

void Object::operator delete(Object* object, std::destroying_delete_t) noexcept { object->DestroyAndFree(); }

void Object::DestroyAndFree() const noexcept {
  Detail::Allocator* owner = mAllocator;
  Object* self = const_cast<Object*>(this);
  self->~Object();
  if (owner) owner->OnFree(self);
}

Object& Object::operator()(Key32, Object&) { return Detail::gNullObject; }
Object::~Object() = default;
void Object::OnSetProperty2(Address, const void*) {}
void Object::OnGetProperty2(Address, void*) {}
bool Object::OnReleaseData(void*) { return true; }
void Object::OnDelete() const { DestroyAndFree(); }
void Object::OnRetain() const {}
void Object::OnRelease() const {}
void Object::Nothing() {}

void Object::SetOnHeap(Detail::Allocator& allocator) noexcept {
  mAllocator = &allocator;
  __atomic_and_fetch(&mRetain, kCountMask, __ATOMIC_SEQ_CST);
}

void Object::SetOnStack() noexcept {
  mAllocator = nullptr;
  __atomic_or_fetch(&mRetain, kNotOnHeap, __ATOMIC_SEQ_CST);
}

}  // namespace Vantor
