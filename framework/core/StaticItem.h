#pragma once

namespace Vantor::Detail {

/// Base of objects that register themselves during static initialisation:
/// one singly linked list per T, in the order the items were constructed.
/// The lists are built before any thread starts and only read afterwards.
template <class T>
class StaticItem {
 public:
  static T* GetFirst() noexcept { return static_cast<T*>(st_first); }
  T* GetNext() const noexcept { return static_cast<T*>(mNext); }

 protected:
  StaticItem() noexcept {
    if (st_previous)
      st_previous->mNext = this;
    else
      st_first = this;
    st_previous = this;
  }
  StaticItem(const StaticItem&) = delete;
  StaticItem& operator=(const StaticItem&) = delete;
  ~StaticItem() = default;

 private:
  StaticItem* mNext = nullptr;

  static inline StaticItem* st_first = nullptr;
  static inline StaticItem* st_previous = nullptr;
};

}  // namespace Vantor::Detail
