#pragma once

#include "framework/core/Object.h"
#include "framework/core/Reference.h"

namespace Vantor::VM::Detail {

/// What both iterators report as their class record: their own class's,
/// or the script iterator type's once that type's creation function
/// stamped them with it.
class ArrayIteratorBase : public Object {
 public:
  const ObjectClass& GetClass() const noexcept override { return *mClass; }
  void SetClass(const ObjectClass& record) noexcept { mClass = &record; }

 protected:
  explicit ArrayIteratorBase(const ObjectClass& own) noexcept : mClass(&own) {}

 private:
  const ObjectClass* mClass;
};

/// The iterator of a script array of plain elements, as the foreach step
/// ("intrinsicIntegralArrayNext") reads it: byte addresses into the array's
/// data. The array's "opBegin" makes it with one count; it holds the storage
/// it walks, so the walk outlives the array's growth or end.
class IntegralArrayIterator : public ArrayIteratorBase {
 public:
  using ObjectClassOwner = IntegralArrayIterator;
  static constexpr ObjectClass kObjectType{&Object::kObjectType, &RunTimeTypeIndex<IntegralArrayIterator>::value,
                                           "IntegralArrayIterator", Key32("IntegralArrayIterator")};

  IntegralArrayIterator() noexcept : ArrayIteratorBase(kObjectType) {}

  /// The storage walked; the framework null object for an empty walk.
  Reference<Object> storage;
  const unsigned char* cursor = nullptr;
  const unsigned char* end = nullptr;
};

/// The iterator of a script array of objects ("intrinsicObjectArrayNext"):
/// what the loop variable holds once the iteration ends (the element type's
/// null object, one count, so it outlives the array that supplied it), then
/// addresses of 8-byte references into the storage it holds.
class ObjectArrayIterator : public ArrayIteratorBase {
 public:
  using ObjectClassOwner = ObjectArrayIterator;
  static constexpr ObjectClass kObjectType{&Object::kObjectType, &RunTimeTypeIndex<ObjectArrayIterator>::value,
                                           "ObjectArrayIterator", Key32("ObjectArrayIterator")};

  ObjectArrayIterator() noexcept : ArrayIteratorBase(kObjectType) {}
  ~ObjectArrayIterator() override {
    if (null) null->Release();
  }

  Reference<Object> storage;
  Object* null = nullptr;
  Object* const* cursor = nullptr;
  Object* const* end = nullptr;
};

}  // namespace Vantor::VM::Detail
