#pragma once

#include "framework/core/Array.h"
#include "framework/core/Compare.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

namespace Vantor {

namespace Detail {

/// The value type of a sorted set: a Sequence<K, Null> holds keys only.
struct Null {};

/// The type-independent part of Sequence: the step table of the search and
/// the rules that keep the search depth in step with the size.
struct SequenceCore {
  static constexpr unsigned int kPow2Count = 25;
  /// The search steps, 2^i; the top entry caps the size.
  static constexpr unsigned int kPow2[kPow2Count] = {
      1u << 0,  1u << 1,  1u << 2,  1u << 3,  1u << 4,  1u << 5,  1u << 6,  1u << 7,  1u << 8,
      1u << 9,  1u << 10, 1u << 11, 1u << 12, 1u << 13, 1u << 14, 1u << 15, 1u << 16, 1u << 17,
      1u << 18, 1u << 19, 1u << 20, 1u << 21, 1u << 22, 1u << 23, 1u << 24};
  /// The search can only step over 2^24 elements; one more would corrupt it.
  static constexpr unsigned int kMaxSize = kPow2[kPow2Count - 1];
  /// The loop needs at least one step below the first probe.
  static constexpr unsigned int kMinDepth = 2;

  /// Depth after one element was added: one level more once 2^depth falls short.
  static constexpr unsigned int GrownDepth(unsigned int depth, unsigned int size) noexcept {
    return kPow2[depth] < size ? depth + 1 : depth;
  }

  /// Depth after elements were removed: as low as the size allows, never below 2.
  static constexpr unsigned int ShrunkDepth(unsigned int depth, unsigned int size) noexcept {
    for (unsigned int i = depth - 1; i >= kMinDepth && kPow2[i] >= size; --i) depth = i;
    return depth;
  }

  /// Ends the program before an element is added to a full sequence.
  static void CheckRoom(unsigned int size) noexcept {
    if (size >= kMaxSize) TooLarge();
  }

  [[noreturn]] static void TooLarge() noexcept {
    std::fprintf(stderr, "sequence exceeds %u elements\n", kMaxSize);
    std::abort();
  }
};

/// Walks the elements of a sequence in key order and shows each as its
/// {key, value} item, whether the buffer holds items or pointers to them.
template <class Item, class Element>
class SequenceIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::remove_const_t<Item>;
  using difference_type = std::ptrdiff_t;
  using pointer = Item*;
  using reference = Item&;

  SequenceIterator() noexcept = default;
  explicit SequenceIterator(Element* at) noexcept : mAt(at) {}

  Item& operator*() const noexcept {
    if constexpr (std::is_pointer_v<std::remove_const_t<Element>>)
      return **mAt;
    else
      return *mAt;
  }
  Item* operator->() const noexcept { return &**this; }
  SequenceIterator& operator++() noexcept {
    ++mAt;
    return *this;
  }
  SequenceIterator operator++(int) noexcept { return SequenceIterator(mAt++); }
  SequenceIterator operator+(unsigned int count) const noexcept { return SequenceIterator(mAt + count); }
  bool operator==(const SequenceIterator&) const noexcept = default;

 private:
  Element* mAt = nullptr;
};

}  // namespace Detail

/// The framework's map: elements sorted by key under Compare, found by a
/// branch-free binary search whose trip count depends only on the size.
/// Several elements may share a key; a new one goes before those with an
/// equal key, so the newest comes first. With Detail::Null as V it is a set.
///
/// Usually (Inline = false) every element is a node of its own, allocated from
/// the sequence's allocator: growing the table moves only pointers, and a
/// pointer to a value stays valid while its element exists. Inline = true
/// keeps small plain pairs in the buffer itself.
///
/// Positions and counts are 32-bit; kNotFound marks a missing key. At most
/// 2^24 elements; adding more ends the program. Not synchronised.
template <class K, class V, class Compare = StandardCompare, bool Inline = false>
class Sequence {
 public:
  /// One element: key, then value.
  struct Item {
    static constexpr bool kTriviallyRelocatable =
        Detail::kIsTriviallyRelocatable<K> && Detail::kIsTriviallyRelocatable<V>;

    K key;
    [[no_unique_address]] V value;
  };
  static_assert(alignof(Item) <= alignof(std::max_align_t), "nodes come from allocators with malloc's alignment");

  using Element = std::conditional_t<Inline, Item, Item*>;
  using Iterator = Detail::SequenceIterator<Item, Element>;
  using ConstIterator = Detail::SequenceIterator<const Item, const Element>;

  static constexpr const auto& kPow2 = Detail::SequenceCore::kPow2;
  static constexpr unsigned int kNotFound = 0xFFFFFFFFu;

  /// The element array; it owns the elements (the nodes, when they are
  /// separate) and copies them deeply.
  class DfArray {
   public:
    explicit DfArray(Detail::Allocator& allocator) : mElements(allocator) {}
    /// A copy on allocator, sized exactly, with every element copied there.
    DfArray(const DfArray& source, Detail::Allocator& allocator);
    DfArray(DfArray&& source) noexcept = default;
    DfArray& operator=(const DfArray& source);
    DfArray& operator=(DfArray&& source) noexcept {
      Swap(source);
      return *this;
    }
    ~DfArray() { DestroyNodes(0, GetSize()); }

    void Swap(DfArray& other) noexcept { mElements.Swap(other.mElements); }

    unsigned int GetSize() const noexcept { return mElements.GetSize(); }
    unsigned int GetCapacity() const noexcept { return mElements.GetCapacity(); }
    Detail::Allocator& GetAllocator() const noexcept { return mElements.GetAllocator(); }
    Element* GetData() noexcept { return mElements.GetData(); }
    const Element* GetData() const noexcept { return mElements.GetData(); }
    Item& operator[](unsigned int position) noexcept { return *Iterator(GetData() + position); }
    const Item& operator[](unsigned int position) const noexcept { return *ConstIterator(GetData() + position); }

    /// Builds an element from key and value arguments (the value
    /// default-constructed without them), without placing it yet.
    template <class KeyArg, class... ValueArg>
    Element Make(KeyArg&& key, ValueArg&&... value);
    /// Places an element made by Make at position.
    Item& Place(unsigned int position, Element&& element);
    void Reserve(unsigned int capacity) { mElements.Reserve(capacity); }
    void Remove(unsigned int position, unsigned int count) noexcept;
    void Clear() noexcept;

   private:
    Item* NewNode(const Item& source) { return NewNode(source.key, source.value); }
    template <class KeyArg, class... ValueArg>
    Item* NewNode(KeyArg&& key, ValueArg&&... value);
    void DestroyNodes(unsigned int position, unsigned int count) noexcept;

    Array<Element> mElements;
  };

  Sequence() : Sequence(Detail::GetGlobalAllocator()) {}
  explicit Sequence(Detail::Allocator& allocator) : mArray(allocator) {}
  /// Copies go onto the standard allocator unless given another, never the source's.
  Sequence(const Sequence& source) : Sequence(source, Detail::GetGlobalAllocator()) {}
  Sequence(const Sequence& source, Detail::Allocator& allocator)
      : mArray(source.mArray, allocator), mDepth(source.mDepth) {}
  /// The source is left empty on its own allocator.
  Sequence(Sequence&& source) noexcept : mArray(std::move(source.mArray)), mDepth(source.mDepth) {
    source.mDepth = Detail::SequenceCore::kMinDepth;
  }
  /// Keeps this sequence's allocator.
  Sequence& operator=(const Sequence& source) {
    if (&source == this) return *this;
    mArray = source.mArray;
    mDepth = source.mDepth;
    return *this;
  }
  Sequence& operator=(Sequence&& source) noexcept {
    Swap(source);
    return *this;
  }

  void Swap(Sequence& other) noexcept {
    mArray.Swap(other.mArray);
    std::swap(mDepth, other.mDepth);
  }

  unsigned int GetSize() const noexcept { return mArray.GetSize(); }
  unsigned int GetCapacity() const noexcept { return mArray.GetCapacity(); }
  unsigned int GetDepth() const noexcept { return mDepth; }
  Detail::Allocator& GetAllocator() const noexcept { return mArray.GetAllocator(); }
  bool Empty() const noexcept { return GetSize() == 0; }

  Item& operator[](unsigned int position) noexcept { return mArray[position]; }
  const Item& operator[](unsigned int position) const noexcept { return mArray[position]; }
  Iterator begin() noexcept { return Iterator(mArray.GetData()); }
  Iterator end() noexcept { return Iterator(mArray.GetData() + GetSize()); }
  ConstIterator begin() const noexcept { return ConstIterator(mArray.GetData()); }
  ConstIterator end() const noexcept { return ConstIterator(mArray.GetData() + GetSize()); }

  /// The position of the first element whose key is not before key (the
  /// size when there is none): where Insert puts a new element.
  template <class Q>
  unsigned int InsertionPoint(const Q& key) const;

  /// The position of the first element with key, or kNotFound.
  template <class Q>
  unsigned int Search(const Q& key) const {
    const unsigned int position = InsertionPoint(key);
    return IsAt(position, key) ? position : kNotFound;
  }

  /// The value of the first element with key, or fallback.
  template <class Q>
  V* SearchValue(const Q& key, V* fallback) {
    const unsigned int position = Search(key);
    return position == kNotFound ? fallback : &mArray[position].value;
  }
  template <class Q>
  const V* SearchValue(const Q& key, const V* fallback) const {
    const unsigned int position = Search(key);
    return position == kNotFound ? fallback : &mArray[position].value;
  }

  /// Adds an element, also when equal keys exist, before them; the value is
  /// copied or moved in, or default-constructed. Returns the new value.
  template <class KeyArg, class... ValueArg>
  requires(sizeof...(ValueArg) <= 1) V* Insert(KeyArg&& key, ValueArg&&... value) {
    Detail::SequenceCore::CheckRoom(GetSize());
    Element element = mArray.Make(std::forward<KeyArg>(key), std::forward<ValueArg>(value)...);
    const unsigned int position = InsertionPoint(KeyOf(element));
    return &Added(position, std::move(element)).value;
  }

  /// The value of the first element with key; without one, a new element
  /// holding initial (or a default value) is inserted and its value returned.
  template <class Q, class... Initial>
  requires(sizeof...(Initial) <= 1) V& Retrieve(const Q& key, Initial&&... initial) {
    const unsigned int position = InsertionPoint(key);
    if (IsAt(position, key)) return mArray[position].value;
    Detail::SequenceCore::CheckRoom(GetSize());
    return Added(position, mArray.Make(key, std::forward<Initial>(initial)...)).value;
  }

  /// Appends without searching: for rebuilding from data already in order.
  /// An element out of order breaks every later search.
  template <class KeyArg, class... ValueArg>
  requires(sizeof...(ValueArg) <= 1) V* Push(KeyArg&& key, ValueArg&&... value) {
    Detail::SequenceCore::CheckRoom(GetSize());
    return &Added(GetSize(), mArray.Make(std::forward<KeyArg>(key), std::forward<ValueArg>(value)...)).value;
  }

  /// Room for capacity elements, so that inserting up to that many moves no
  /// buffer (an inline sequence then allocates nothing at all).
  void Reserve(unsigned int capacity) { mArray.Reserve(capacity); }

  /// Ends count elements from position on (as many as there are).
  void Remove(unsigned int position, unsigned int count = 1) noexcept {
    if (position >= GetSize()) return;
    if (count > GetSize() - position) count = GetSize() - position;
    mArray.Remove(position, count);
    mDepth = Detail::SequenceCore::ShrunkDepth(mDepth, GetSize());
  }

  /// Ends every element; the buffer stays.
  void Clear() noexcept {
    mArray.Clear();
    mDepth = Detail::SequenceCore::kMinDepth;
  }

 private:
  static const K& KeyOf(const Element& element) noexcept {
    if constexpr (Inline)
      return element.key;
    else
      return element->key;
  }
  const K& KeyAt(unsigned int position) const noexcept { return KeyOf(mArray.GetData()[position]); }

  template <class A, class B>
  static bool Less(const A& a, const B& b) {
    return Compare()(a, b);
  }

  /// position is key's insertion point; the key is there unless it sorts before.
  template <class Q>
  bool IsAt(unsigned int position, const Q& key) const {
    return position < GetSize() && !Less(key, KeyAt(position));
  }

  Item& Added(unsigned int position, Element&& element) {
    Item& item = mArray.Place(position, std::move(element));
    mDepth = Detail::SequenceCore::GrownDepth(mDepth, GetSize());
    return item;
  }

  DfArray mArray;
  unsigned int mDepth = Detail::SequenceCore::kMinDepth;
};

template <class K, class V, class Compare, bool Inline>
template <class Q>
unsigned int Sequence<K, V, Compare, Inline>::InsertionPoint(const Q& key) const {
  // A binary search over 2^depth slots where slots past the end count as not
  // before key. Each probe only decides whether the next step adds or
  // subtracts; the probes end at an odd slot a, and the answer is a - 1 or a.
  const unsigned int size = GetSize();
  unsigned int a = kPow2[mDepth - 1];
  bool inside = a < size;
  for (unsigned int i = mDepth - 1; i-- > 0;) {
    const bool before = inside && Less(KeyAt(a), key);
    a = before ? a + kPow2[i] : a - kPow2[i];
    inside = a < size;
  }
  if (inside && Less(KeyAt(a), key)) a += 2;
  const unsigned int r = a - 1;
  if (r >= size) return r;
  return Less(KeyAt(r), key) ? a : r;
}

template <class K, class V, class Compare, bool Inline>
Sequence<K, V, Compare, Inline>::DfArray::DfArray(const DfArray& source, Detail::Allocator& allocator)
    : mElements(allocator) {
  if constexpr (Inline) {
    mElements = source.mElements;
  } else {
    mElements.SetSize(source.GetSize());
    for (unsigned int i = 0; i < source.GetSize(); ++i) mElements[i] = NewNode(source[i]);
  }
}

template <class K, class V, class Compare, bool Inline>
auto Sequence<K, V, Compare, Inline>::DfArray::operator=(const DfArray& source) -> DfArray& {
  if (&source == this) return *this;
  if constexpr (Inline) {
    mElements = source.mElements;
  } else {
    Clear();
    // Sized exactly when short, like any array assignment.
    mElements.SetSize(source.GetSize());
    for (unsigned int i = 0; i < source.GetSize(); ++i) mElements[i] = NewNode(source[i]);
  }
  return *this;
}

template <class K, class V, class Compare, bool Inline>
template <class KeyArg, class... ValueArg>
auto Sequence<K, V, Compare, Inline>::DfArray::Make(KeyArg&& key, ValueArg&&... value) -> Element {
  if constexpr (Inline)
    return Item{K(std::forward<KeyArg>(key)), V(std::forward<ValueArg>(value)...)};
  else
    return NewNode(std::forward<KeyArg>(key), std::forward<ValueArg>(value)...);
}

template <class K, class V, class Compare, bool Inline>
auto Sequence<K, V, Compare, Inline>::DfArray::Place(unsigned int position, Element&& element) -> Item& {
  mElements.Insert(position, std::move(element));
  return (*this)[position];
}

template <class K, class V, class Compare, bool Inline>
void Sequence<K, V, Compare, Inline>::DfArray::Remove(unsigned int position, unsigned int count) noexcept {
  DestroyNodes(position, count);
  mElements.Remove(position, count);
}

template <class K, class V, class Compare, bool Inline>
void Sequence<K, V, Compare, Inline>::DfArray::Clear() noexcept {
  DestroyNodes(0, GetSize());
  mElements.Clear();
}

template <class K, class V, class Compare, bool Inline>
template <class KeyArg, class... ValueArg>
auto Sequence<K, V, Compare, Inline>::DfArray::NewNode(KeyArg&& key, ValueArg&&... value) -> Item* {
  void* block = Detail::AllocateOrDie(GetAllocator(), sizeof(Item));
  try {
    return ::new (block) Item{K(std::forward<KeyArg>(key)), V(std::forward<ValueArg>(value)...)};
  } catch (...) {
    GetAllocator().OnFree(block);
    throw;
  }
}

template <class K, class V, class Compare, bool Inline>
void Sequence<K, V, Compare, Inline>::DfArray::DestroyNodes(unsigned int position, unsigned int count) noexcept {
  if constexpr (!Inline) {
    Detail::Allocator& allocator = GetAllocator();
    for (unsigned int i = position; i < position + count; ++i) {
      Item* node = mElements[i];
      node->~Item();
      allocator.OnFree(node);
    }
  }
}

/// Removes every element with key, one at a time; returns how many went.
template <class K, class V, class Compare, bool Inline, class Q>
unsigned int RemoveKey(Sequence<K, V, Compare, Inline>& sequence, const Q& key) {
  unsigned int removed = 0;
  for (unsigned int position; (position = sequence.Search(key)) != sequence.kNotFound; ++removed)
    sequence.Remove(position, 1);
  return removed;
}

/// The elements of a sequence with low <= key < high, in key order. Taken
/// from a constant sequence it shows constant elements. A high that sorts
/// before low gives an empty range.
template <class S>
class RangeImpl {
 public:
  template <class Low, class High>
  RangeImpl(S& sequence, const Low& low, const High& high)
      : mSequence(&sequence), mBegin(sequence.InsertionPoint(low)), mEnd(sequence.InsertionPoint(high)) {
    if (mEnd < mBegin) mEnd = mBegin;
  }

  unsigned int GetBegin() const noexcept { return mBegin; }
  unsigned int GetEnd() const noexcept { return mEnd; }
  unsigned int GetSize() const noexcept { return mEnd - mBegin; }
  bool Empty() const noexcept { return mEnd == mBegin; }

  auto begin() const noexcept { return mSequence->begin() + mBegin; }
  auto end() const noexcept { return mSequence->begin() + mEnd; }

 private:
  S* mSequence;
  unsigned int mBegin;
  unsigned int mEnd;
};

/// The keys of a sorted set, in the set's order, as a new array on the
/// standard allocator.
template <class K, class Compare, bool Inline>
Array<K> ToArray(const Sequence<K, Detail::Null, Compare, Inline>& set) {
  Array<K> keys(set.GetSize());
  for (unsigned int i = 0; i < set.GetSize(); ++i) keys[i] = set[i].key;
  return keys;
}

}  // namespace Vantor
