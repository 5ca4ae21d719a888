#pragma once

#include "framework/core/List.h"
#include "framework/core/Reference.h"

namespace Vantor::Detail {

template <class T>
class WeakReferenceTarget;

/// Pointer to a target that holds no retain and learns of the target's death:
/// from then on it points at T's null instance, never at freed memory and
/// never at null. T derives from WeakReferenceTarget<T>.
///
/// Only a live target links its weak references; one to the null instance is
/// in no list, so the shared null instance is never written to.
template <class T>
class WeakReference : public Item<WeakReference<T>, ListPolicy<false, false>>, public CommonReference<T, true> {
  using Base = CommonReference<T, true>;

 public:
  using Object::operator new;
  using Object::operator delete;

  WeakReference() noexcept : Base(NullInstance<T>::instance) {}
  explicit WeakReference(T* target) noexcept : Base(target ? target : NullInstance<T>::instance) { Link(); }
  explicit WeakReference(T& target) noexcept : WeakReference(&target) {}
  WeakReference(const WeakReference& source) noexcept : WeakReference(source.mTarget) {}
  WeakReference& operator=(const WeakReference& source) noexcept { return *this = source.mTarget; }
  WeakReference& operator=(T* target) noexcept {
    if (this->GetList()) this->GetList()->Remove(*this);
    this->mTarget = target ? target : NullInstance<T>::instance;
    Link();
    return *this;
  }

 private:
  friend class WeakReferenceTarget<T>;

  void Link() noexcept {
    if (this->mTarget == NullInstance<T>::instance) return;
    static_cast<WeakReferenceTarget<T>*>(this->mTarget)->mWeakReferences.Add(*this);
  }
};

/// Base of every class whose objects can be weakly referenced: the head of
/// the list of weak references to the object. When the object dies each of
/// them is repointed to T's null instance first, then unlinked.
template <class T>
class WeakReferenceTarget {
 public:
  constexpr WeakReferenceTarget() noexcept = default;
  /// A copy starts without weak references.
  constexpr WeakReferenceTarget(const WeakReferenceTarget&) noexcept {}
  constexpr WeakReferenceTarget& operator=(const WeakReferenceTarget&) noexcept { return *this; }

 protected:
  ~WeakReferenceTarget() {
    for (WeakReference<T>* reference = mWeakReferences.GetFirst(); reference; reference = reference->GetNext())
      reference->mTarget = NullInstance<T>::instance;
  }

 private:
  friend class WeakReference<T>;

  List<WeakReference<T>, ListPolicy<false, false>> mWeakReferences;
};

}  // namespace Vantor::Detail
