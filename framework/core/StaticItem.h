#pragma once

namespace Vantor::Detail {

/// Base of objects that register themselves during static initialisation:
/// one singly linked list per T, in the order the items were constructed.
/// An item made Unlisted joins when it is linked instead, so that a program
/// decides the order of items spread over several files; such an item is
/// best constant-initialised, so that linking it from another file's static
/// initialisation cannot come before its constructor. The lists are built
/// before any thread starts and only read afterwards.
template <class T>
class StaticItem {
 public:
  static T* GetFirst() noexcept { return static_cast<T*>(st_first); }
  T* GetNext() const noexcept { return static_cast<T*>(mNext); }

 protected:
  struct Unlisted {};

  StaticItem() noexcept { Link(); }
  constexpr explicit StaticItem(Unlisted) noexcept {}
  StaticItem(const StaticItem&) = delete;
  StaticItem& operator=(const StaticItem&) = delete;
  ~StaticItem() = default;

  /// Appends the item to the list; an item already listed stays where it is.
  void Link() noexcept {
    if (mNext || st_previous == this) return;
    if (st_previous)
      st_previous->mNext = this;
    else
      st_first = this;
    st_previous = this;
  }

 private:
  StaticItem* mNext = nullptr;

  static inline StaticItem* st_first = nullptr;
  static inline StaticItem* st_previous = nullptr;
};

}  // namespace Vantor::Detail
