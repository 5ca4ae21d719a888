#pragma once

#include "framework/core/Object.h"

namespace Vantor {

/// How a List treats its items. Retain: the list holds a retain on each item
/// while it is linked, so unlinking may delete it. Tracked: the head keeps its
/// own last pointer and count; an untracked head is a single first pointer.
template <bool Retain, bool Tracked>
struct ListPolicy;

namespace Detail {

/// The links of a list item, right after its object header. next points
/// toward the last end (lower indices), previous toward the first end.
struct ListLinks {
  void* mList = nullptr;  ///< the owning list head; null while in no list
  ListLinks* mNext = nullptr;
  ListLinks* mPrevious = nullptr;
};

/// A list head as the link routines see it. Untracked lists hand in their
/// policy's sink for last and count, so one routine serves both kinds.
struct ListEnds {
  void* owner;
  ListLinks*& first;
  ListLinks*& last;
  unsigned int& count;
};

/// Links item at the first end (the highest index).
inline void LinkFirst(ListEnds ends, ListLinks& item) noexcept {
  item.mList = ends.owner;
  item.mNext = ends.first;
  item.mPrevious = nullptr;
  if (ends.first)
    ends.first->mPrevious = &item;
  else
    ends.last = &item;
  ends.first = &item;
  ++ends.count;
}

/// Links item next to below on its last side: item takes below's index and
/// below moves up by one.
inline void LinkBelow(ListEnds ends, ListLinks& item, ListLinks& below) noexcept {
  item.mList = ends.owner;
  item.mPrevious = &below;
  item.mNext = below.mNext;
  if (below.mNext)
    below.mNext->mPrevious = &item;
  else
    ends.last = &item;
  below.mNext = &item;
  ++ends.count;
}

inline void Unlink(ListEnds ends, ListLinks& item) noexcept {
  if (item.mNext)
    item.mNext->mPrevious = item.mPrevious;
  else
    ends.last = item.mPrevious;
  if (item.mPrevious)
    item.mPrevious->mNext = item.mNext;
  else
    ends.first = item.mNext;
  item = ListLinks{};
  --ends.count;
}

template <bool Tracked>
struct ListTail {
  ListLinks* mLast = nullptr;
  unsigned int mCount = 0;
};

template <>
struct ListTail<false> {};

}  // namespace Detail

template <bool Retain, bool Tracked>
struct ListPolicy {
  static constexpr bool kRetains = Retain;
  static constexpr bool kTracked = Tracked;

  /// Where untracked lists write their last pointer and count; nothing reads
  /// it. One per thread, because lists on different threads write at once.
  struct State {
    Detail::ListLinks* first;
    unsigned int nitem;
  };
  static inline constinit thread_local State state{};
};

/// An element of a List: an object carrying its owning list and two links.
/// Derive T from Item<T, Policy>. Destroying an item unlinks it (without a
/// release: it is going anyway). The links-only form (kIsObject false) is for
/// a T that is an object through another base; a retaining list counts it
/// through that base.
template <class T, class Policy, bool kIsObject = true>
class Item;

namespace Detail {
template <class T, class Policy, class Base>
class ItemLinks;
}

/// Intrusive doubly linked list of Items. Index 0 is the last end; Add links
/// at the first end, so items keep their order of addition from index 0 up.
/// Not synchronised: one thread at a time, or under the owner's lock.
template <class T, class Policy>
class List : public Detail::NonCopyableBase {
 public:
  constexpr List() noexcept = default;
  /// Unlinks every item from the first end to the last, releasing each when
  /// the list retains its items.
  ~List() {
    while (mFirst) Remove(*ItemOf(mFirst));
  }

  /// Links item at the first end; an item in a list (this one included) is
  /// moved, keeping the retain the list holds on it.
  void Add(T& item) noexcept { Detail::LinkFirst(Ends(), Take(item)); }

  /// Links item right after at, toward the last end (at moves up by one);
  /// at is in this list and is not item. An item in a list is moved as Add
  /// moves it.
  void AddNext(T& item, T& at) noexcept {
    Detail::ListLinks& links = Take(item);
    Detail::LinkBelow(Ends(), links, at);
  }

  /// Links item right before at, toward the first end (item takes at's index
  /// plus one); at is in this list and is not item. Moves as Add does.
  void AddPrevious(T& item, T& at) noexcept {
    Detail::ListLinks& links = Take(item);
    Detail::ListLinks& after = at;
    if (after.mPrevious)
      Detail::LinkBelow(Ends(), links, *after.mPrevious);
    else
      Detail::LinkFirst(Ends(), links);
  }

  /// Unlinks item when it is in this list; a retaining list releases it,
  /// which deletes an item nobody else holds.
  void Remove(T& item) noexcept {
    Detail::ListLinks& links = item;
    if (links.mList != this) return;
    Detach(links);
    if constexpr (Policy::kRetains) static_cast<const Object&>(item).Release();
  }

  /// Empties the head without touching its items: for an owner whose items'
  /// memory goes with it, so unlinking and releasing each would be wasted.
  void Abandon() noexcept {
    mFirst = nullptr;
    mTail = {};
  }

  bool IsEmpty() const noexcept { return mFirst == nullptr; }
  /// The item at the first end (the highest index), or null.
  T* GetFirst() const noexcept { return ItemOf(mFirst); }
  /// The item at the last end (index 0), or null.
  T* GetLast() const noexcept
    requires Policy::kTracked
  {
    return ItemOf(mTail.mLast);
  }
  unsigned int GetCount() const noexcept
    requires Policy::kTracked
  {
    return mTail.mCount;
  }

  /// Walks the items in index order. The list must not change meanwhile.
  class Iterator {
   public:
    explicit Iterator(Detail::ListLinks* at) noexcept : mAt(at) {}
    T& operator*() const noexcept { return *ItemOf(mAt); }
    T* operator->() const noexcept { return ItemOf(mAt); }
    Iterator& operator++() noexcept {
      mAt = mAt->mPrevious;
      return *this;
    }
    bool operator==(const Iterator&) const noexcept = default;

   private:
    Detail::ListLinks* mAt;
  };

  Iterator begin() const noexcept
    requires Policy::kTracked
  {
    return Iterator(mTail.mLast);
  }
  Iterator end() const noexcept
    requires Policy::kTracked
  {
    return Iterator(nullptr);
  }

 private:
  template <class, class, class>
  friend class Detail::ItemLinks;

  static T* ItemOf(Detail::ListLinks* links) noexcept { return static_cast<T*>(links); }

  Detail::ListEnds Ends() noexcept {
    if constexpr (Policy::kTracked)
      return {this, mFirst, mTail.mLast, mTail.mCount};
    else
      return {this, mFirst, Policy::state.first, Policy::state.nitem};
  }

  /// Unlinks without touching the retain count.
  void Detach(Detail::ListLinks& links) noexcept { Detail::Unlink(Ends(), links); }

  /// item's links, unlinked from any list; a retaining list takes a retain of
  /// an item that was in none and keeps the one of an item it moves.
  static Detail::ListLinks& Take(T& item) noexcept {
    Detail::ListLinks& links = item;
    if (links.mList)
      static_cast<List*>(links.mList)->Detach(links);
    else if constexpr (Policy::kRetains)
      static_cast<const Object&>(item).Retain();
    return links;
  }

  /// Moves links to index within this list; an index at or past the count
  /// puts it at the first end. Its retain stays, so it cannot die on the way.
  void Place(Detail::ListLinks& links, unsigned int index) noexcept
    requires Policy::kTracked
  {
    Detach(links);
    if (index >= mTail.mCount) {
      Detail::LinkFirst(Ends(), links);
      return;
    }
    Detail::ListLinks* below = mTail.mLast;
    while (index-- > 0) below = below->mPrevious;
    Detail::LinkBelow(Ends(), links, *below);
  }

  Detail::ListLinks* mFirst = nullptr;
  [[no_unique_address]] Detail::ListTail<Policy::kTracked> mTail;
};

namespace Detail {

/// What both forms of Item offer; Base is Object or nothing.
template <class T, class Policy, class Base>
class ItemLinks : public Base, private ListLinks {
 public:
  using ListType = List<T, Policy>;

  constexpr ItemLinks() noexcept = default;
  /// A copy is in no list.
  constexpr ItemLinks(const ItemLinks&) noexcept : Base(), ListLinks() {}
  constexpr ItemLinks& operator=(const ItemLinks&) noexcept { return *this; }
  ~ItemLinks() {
    if (mList) GetList()->Detach(*this);
  }

  /// The list holding the item, or null.
  ListType* GetList() const noexcept { return static_cast<ListType*>(mList); }
  /// The neighbour toward the last end (index - 1), or null.
  T* GetNext() const noexcept { return ItemOf(mNext); }
  /// The neighbour toward the first end (index + 1), or null.
  T* GetPrevious() const noexcept { return ItemOf(mPrevious); }

  /// Moves the item to index within its list (index 0 is the last end; an
  /// index at or past the last one moves it to the first end). Does nothing
  /// when the item is in no list.
  void SetIndex(unsigned int index) noexcept
    requires Policy::kTracked
  {
    if (mList) GetList()->Place(*this, index);
  }

 private:
  friend ListType;

  static T* ItemOf(ListLinks* links) noexcept {
    return links ? static_cast<T*>(static_cast<ItemLinks*>(links)) : nullptr;
  }
};

/// The links-only form has no base of its own.
struct NoItemBase {};

}  // namespace Detail

template <class T, class Policy>
class Item<T, Policy, true> : public Detail::ItemLinks<T, Policy, Object> {
 public:
  constexpr Item() noexcept = default;
  ~Item() override = default;
};

template <class T, class Policy>
class Item<T, Policy, false> : public Detail::ItemLinks<T, Policy, Detail::NoItemBase> {};

}  // namespace Vantor
