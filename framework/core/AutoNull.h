#pragma once

#include "framework/core/NullInstance.h"
#include "framework/core/Object.h"
#include "framework/core/StaticItem.h"

#include <new>

namespace Vantor::Detail {

/// A null-instance registration under library key K (the value of a Key32):
/// the library's AutoLibrary<K> makes every registered null instance when it
/// starts and destroys them when it ends. The rank orders the items of K
/// across units, whose static registrations come in no fixed order: lower
/// ranks are made first and destroyed last, so an instance may use those of
/// lower ranks for its whole life; items of one rank keep list order.
template <unsigned int K>
class AutoNull : public StaticItem<AutoNull<K>> {
 public:
  virtual void OnInit() = 0;
  virtual void OnDeinit() = 0;

  unsigned int GetRank() const noexcept { return mRank; }

 protected:
  explicit AutoNull(unsigned int rank = 0) noexcept : mRank(rank) {}
  ~AutoNull() = default;

 private:
  unsigned int mRank;
};

/// Registers the null instance of T with library K. Declare one as a static.
template <unsigned int K, class T>
class AutoNullOfType final : public AutoNull<K> {
 public:
  void OnInit() override { NullInstance<T>::instance = ::new (static_cast<void*>(mStorage)) T(); }
  void OnDeinit() override {
    NullInstance<T>::instance->~T();
    NullInstance<T>::instance = nullptr;
  }

 private:
  alignas(T) unsigned char mStorage[sizeof(T)];
};

/// Registers the null instance of T with library K for null instances that
/// refer to each other: the slots of T and of each of Bases (bases of T whose
/// null instance it also is) point at the item's storage from program start,
/// so an instance may name another, or itself, while it is made (a tree's
/// null node is its own parent). The slots hold while the library does not
/// live; nothing may use them then. Declare one as a static.
template <unsigned int K, class T, class... Bases>
class AutoNullInPlace final : public AutoNull<K> {
 public:
  explicit AutoNullInPlace(unsigned int rank) noexcept : AutoNull<K>(rank) {
    T* instance = Get();
    NullInstance<T>::instance = instance;
    ((NullInstance<Bases>::instance = instance), ...);
  }

  void OnInit() override { ::new (static_cast<void*>(mStorage)) T(); }
  void OnDeinit() override { Get()->~T(); }

 private:
  T* Get() noexcept { return std::launder(reinterpret_cast<T*>(mStorage)); }

  alignas(T) unsigned char mStorage[sizeof(T)];
};

/// Lives in a Detail::The: makes the null instances registered under K, rank
/// by rank from the lowest, and destroys them rank by rank from the highest.
template <unsigned int K>
class AutoLibrary : public Object {
 public:
  AutoLibrary() {
    for (unsigned int rank = 0; rank != kNoRank; rank = NextRank(rank, true))
      for (AutoNull<K>* item = AutoNull<K>::GetFirst(); item; item = item->GetNext())
        if (item->GetRank() == rank) item->OnInit();
  }
  /// An exception from OnDeinit ends the program (the destructor is noexcept).
  ~AutoLibrary() override {
    for (unsigned int rank = NextRank(kNoRank, false); rank != kNoRank; rank = NextRank(rank, false))
      for (AutoNull<K>* item = AutoNull<K>::GetFirst(); item; item = item->GetNext())
        if (item->GetRank() == rank) item->OnDeinit();
  }

 private:
  static constexpr unsigned int kNoRank = 0xFFFFFFFFu;

  /// The nearest rank above (or, going down, below) rank that an item has;
  /// kNoRank when there is none. Going down from kNoRank gives the highest.
  static unsigned int NextRank(unsigned int rank, bool up) noexcept {
    unsigned int next = kNoRank;
    for (AutoNull<K>* item = AutoNull<K>::GetFirst(); item; item = item->GetNext()) {
      const unsigned int at = item->GetRank();
      const bool beyond = up ? at > rank : at < rank;
      const bool nearer = next == kNoRank || (up ? at < next : at > next);
      if (beyond && nearer) next = at;
    }
    return next;
  }
};

}  // namespace Vantor::Detail
