#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/Object.h"

#include <type_traits>
#include <utility>

namespace Vantor {

template <class T>
class Array;
template <class T>
class ObjectOf;

namespace Detail {

/// What an empty never-null reference to T points at. The empty strings are
/// fields of the core library, so a reference to one builds the library first.
template <class T>
T* NullTarget() noexcept {
  using Plain = std::remove_const_t<T>;
  if constexpr (std::is_same_v<Plain, ObjectOf<Array<char>>> || std::is_same_v<Plain, ObjectOf<Array<wchar_t>>>)
    GetGlobalAllocator();
  return NullOf<Plain>();
}

}  // namespace Detail

/// The part strong and weak references share: the pointer to the target.
template <class T, bool kNeverNull = true>
class CommonReference : public Detail::CopyableBase {
 public:
  T* Get() const noexcept { return mTarget; }
  T& operator*() const noexcept { return *mTarget; }
  T* operator->() const noexcept { return mTarget; }

  bool operator==(const T* other) const noexcept { return mTarget == other; }
  bool operator==(const CommonReference& other) const noexcept { return mTarget == other.mTarget; }

 protected:
  constexpr explicit CommonReference(T* target) noexcept : mTarget(target) {}
  constexpr CommonReference(const CommonReference& source) noexcept : CopyableBase(), mTarget(source.mTarget) {}
  constexpr CommonReference& operator=(const CommonReference& source) noexcept {
    mTarget = source.mTarget;
    return *this;
  }
  ~CommonReference() = default;

  T* mTarget;
};

/// Owning pointer: holds one retain on its target and releases it when it
/// ends, which deletes a heap target nobody else holds.
///
/// The usual form (kNeverNull true) is never null: an empty reference points
/// at T's null instance and retains it like any other target, so callers
/// never test for null (a type that has no null instance leaves it null).
/// With kNeverNull false an empty reference is null and holds nothing;
/// retains and releases are otherwise the same.
template <class T, bool kNeverNull = true>
class Reference : public CommonReference<T, kNeverNull> {
  using Base = CommonReference<T, kNeverNull>;

 public:
  /// Arrays move references as bytes (ArrayCore.h).
  static constexpr bool kTriviallyRelocatable = true;

  Reference() noexcept : Base(Empty()) { RetainTarget(); }
  Reference(T* target) noexcept : Base(target ? target : Empty()) { RetainTarget(); }
  Reference(T& target) noexcept : Base(&target) { RetainTarget(); }
  Reference(const Reference& source) noexcept : Base(source.mTarget) { RetainTarget(); }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Reference(const Reference<U, kNeverNull>& source) noexcept : Base(source.Get()) {
    RetainTarget();
  }

  /// Takes the target over; the source is left empty (on its null instance,
  /// which it retains).
  Reference(Reference&& source) noexcept : Base(source.Take()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Reference(Reference<U, kNeverNull>&& source) noexcept : Base(source.Take()) {}

  ~Reference() { ReleaseTarget(); }

  /// The new target is retained before the old one is released, so
  /// assigning a reference to itself or to its own target is safe.
  Reference& operator=(const Reference& source) noexcept {
    Reference(source).Swap(*this);
    return *this;
  }
  Reference& operator=(Reference&& source) noexcept {
    Reference(std::move(source)).Swap(*this);
    return *this;
  }
  Reference& operator=(T* target) noexcept {
    Reference(target).Swap(*this);
    return *this;
  }

  void Swap(Reference& other) noexcept { std::swap(this->mTarget, other.mTarget); }

 private:
  template <class, bool>
  friend class Reference;

  static T* Empty() noexcept {
    if constexpr (kNeverNull)
      return Detail::NullTarget<T>();
    else
      return nullptr;
  }

  // Null only in the nullable form, or for a type that has no null instance.
  // Through Object, as a boxed value may have a Retain or Release of its own.
  void RetainTarget() const noexcept {
    if (this->mTarget) static_cast<const Object*>(this->mTarget)->Retain();
  }
  void ReleaseTarget() const noexcept {
    if (this->mTarget) static_cast<const Object*>(this->mTarget)->Release();
  }

  /// Hands the target and its retain over, leaving this reference empty.
  T* Take() noexcept {
    T* target = this->mTarget;
    this->mTarget = Empty();
    RetainTarget();
    return target;
  }
};

}  // namespace Vantor
