#pragma once

#include "framework/core/Address.h"
#include "framework/core/Bases.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectClass.h"
#include "framework/core/TypeIndex.h"
#include "framework/system/primitives/Atomic.h"

#include <new>
#include <type_traits>

namespace Vantor {

namespace Detail {
class Allocator;
/// The standard allocator (Allocator.h).
Allocator& GetGlobalAllocator() noexcept;
}  // namespace Detail

/// Where the allocating new takes an object's memory from, and which call
/// asks: `new (Heap{}) T(...)` on the standard allocator, `new (Heap(allocator))
/// T(...)` on another. The call's file and line reach the allocator as its
/// AllocInfo. (The builtins stand in for std::source_location, which clang 14
/// cannot evaluate over this standard library.)
struct Heap {
  explicit Heap(Detail::Allocator& allocator = Detail::GetGlobalAllocator(), const char* file = __builtin_FILE(),
                int line = __builtin_LINE()) noexcept
      : allocator(allocator), info{file, static_cast<unsigned int>(line)} {}

  Detail::Allocator& allocator;
  Detail::AllocInfo info;
};

/// Declares a framework class's run-time class record. Put it first in the
/// class body; Name is the class name as the framework qualifies it. It leaves
/// the class public, so state the access of what follows it.
#define VANTOR_OBJECT_CLASS(Type, Parent, Name)                                                              \
 public:                                                                                                    \
  using ObjectClassOwner = Type;                                                                            \
  static constexpr ::Vantor::ObjectClass kObjectType{&Parent::kObjectType, &::Vantor::RunTimeTypeIndex<Type>::value, \
                                                    Name, ::Vantor::Key32(Name)};                           \
  const ::Vantor::ObjectClass& GetClass() const noexcept override { return kObjectType; }

/// Root of all framework objects: a reference count, the allocator that owns
/// the object's memory and a run-time class record.
///
/// Create heap objects with `new (Heap{}) T(...)`: they start
/// at count 0, belong to whoever retains them first (a Reference) and are
/// deleted through their own allocator when the last release brings the count
/// back to 0. Static, automatic and member objects carry the 0xFF marker in the
/// top byte of the retain word, so releases never reach 0 and never delete them.
class Object : public Detail::CopyableBase {
 public:
  using ObjectClassOwner = Object;
  static constexpr ObjectClass kObjectType{nullptr, &RunTimeTypeIndex<Object>::value, "Vantor::Object",
                                           Key32("Vantor::Object")};

  static constexpr unsigned int kCountMask = 0x00FFFFFFu;
  static constexpr unsigned int kNotOnHeap = 0xFF000000u;

  constexpr Object() noexcept {
    if (!std::is_constant_evaluated()) ClaimHeapBlock();
  }
  /// A copy takes nothing from its source: it gets its own header and count.
  constexpr Object(const Object&) noexcept : Object() {}
  constexpr Object& operator=(const Object&) noexcept { return *this; }

  /// Keyed call: a command named by key with an argument object. A result
  /// other than the null object means the call was handled.
  virtual Object& operator()(Key32 key, Object& argument);
  virtual ~Object();
  /// Property setter: address names the value's type (high half) and the
  /// property (low half); value points at a value of that type.
  virtual void OnSetProperty2(Address address, const void* value);
  /// Property getter: writes the value through the pointer when the object
  /// knows the property, otherwise leaves the caller's preset value.
  virtual void OnGetProperty2(Address address, void* value);
  /// Asks the object to drop the data it owns.
  virtual bool OnReleaseData(void* data);
  /// Called when the retain count reaches 0: destroys and frees the object.
  virtual void OnDelete() const;
  virtual void OnRetain() const;
  virtual void OnRelease() const;
  virtual void Nothing();
  /// The object's run-time class record.
  virtual const ObjectClass& GetClass() const noexcept { return kObjectType; }

  /// Allocates from allocator and records the block in this thread's heap
  /// table, where the object's constructor finds it.
  static void* operator new(std::size_t size, Detail::Allocator& allocator, Detail::AllocInfo info = {});
  static void* operator new(std::size_t size, const Heap& heap) {
    return operator new(size, heap.allocator, heap.info);
  }
  /// Free the block when a constructor throws.
  static void operator delete(void* block, Detail::Allocator& allocator, Detail::AllocInfo info) noexcept;
  static void operator delete(void* block, const Heap& heap) noexcept {
    operator delete(block, heap.allocator, heap.info);
  }
  /// Destroys the object and frees it through its own allocator.
  static void operator delete(Object* object, std::destroying_delete_t) noexcept;

  void Retain() const noexcept { System::AtomicIncrement(mRetain); }
  void Release() const noexcept {
    if (System::AtomicDecrement(mRetain) == 0) OnDelete();
  }
  /// Plain count changes, for an object only one thread ever counts (a
  /// script's object of a type without the Threadsafe flag).
  void RetainSingleThread() const noexcept { ++mRetain; }
  void ReleaseSingleThread() const noexcept {
    if (--mRetain == 0) OnDelete();
  }
  unsigned int GetRetainCount() const noexcept { return System::AtomicLoad(mRetain) & kCountMask; }
  unsigned int GetRetainWord() const noexcept { return System::AtomicLoad(mRetain); }
  bool IsOnHeap() const noexcept { return (GetRetainWord() & ~kCountMask) == 0; }
  Detail::Allocator* GetAllocator() const noexcept { return mAllocator; }

  /// Makes a static object countable to 0 (its OnDelete must not free it).
  void SetOnHeap(Detail::Allocator& allocator) noexcept;
  void SetOnStack() noexcept;

  unsigned char GetFlags() const noexcept { return mFlags; }
  void SetFlags(unsigned char flags) noexcept { mFlags = flags; }
  /// The id of the script context that made the object; 0 for any other.
  unsigned short GetOwner() const noexcept { return mOwner; }
  void SetOwner(unsigned short owner) noexcept { mOwner = owner; }

  /// True when the object is of class C or derives from it.
  template <class C>
  bool IsA() const noexcept {
    return GetClass().Is(C::kObjectType);
  }

 private:
  void ClaimHeapBlock() noexcept;
  void DestroyAndFree() const noexcept;

  Detail::Allocator* mAllocator = nullptr;
  mutable unsigned int mRetain = kNotOnHeap;
  unsigned char mFlags = 0;
  unsigned short mOwner = 0;
};

namespace Detail {

/// An object whose OnDelete does nothing; gNullObject is the process-wide
/// one, what keyed calls return by default and empty references point at.
class NullObject final : public Object {
 public:
  constexpr NullObject() noexcept = default;
  void OnDelete() const override {}
};

extern constinit NullObject gNullObject;

/// The null instance a failed cast to C yields.
template <class C>
C* NullOf() noexcept {
  if constexpr (std::is_same_v<C, Object>)
    return &gNullObject;
  else
    return NullInstance<C>::instance;
}

}  // namespace Detail

/// Class test: the object itself when it is of class C, otherwise C's null
/// instance (never a null pointer for a type that has one).
template <class C>
C* Cast(Object* object) noexcept {
  static_assert(std::is_same_v<typename C::ObjectClassOwner, C>, "the target class declares no class record");
  if (object && object->IsA<C>()) return static_cast<C*>(object);
  return Detail::NullOf<C>();
}

template <class C>
C& Cast(Object& object) noexcept {
  return *Cast<C>(&object);
}

}  // namespace Vantor
