#pragma once

#include "framework/core/ArrayCore.h"
#include "framework/core/Assert.h"
#include "framework/core/HashIndexedMapCore.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace Vantor {

/// A map from unsigned integer keys with one entry per key, iterated in
/// ascending key order, for many entries arriving in any order: entries in
/// chunks in arrival order, found through a hash index (HashIndexedMapCore.h
/// has the layout). Lookups allocate nothing.
///
/// Values are released in ascending key order (Clear, the destructor), as
/// iteration shows them: releasing one may be seen. Entries move as bytes,
/// so V must be trivially relocatable (ArrayCore.h). Not synchronised.
template <class K, class V>
class HashIndexedMap {
  using Core = Detail::HashIndexedMapCore<K>;

 public:
  static_assert(Detail::kIsTriviallyRelocatable<V>, "entries move as bytes");
  static_assert(alignof(V) <= alignof(std::max_align_t), "chunks come from allocators with malloc's alignment");

  static constexpr unsigned int kChunkCapacity = Core::ChunkCapacityFor(sizeof(V));
  static constexpr unsigned int kNotFound = Core::kNotFound;

  /// One entry as iteration and positions show it.
  struct Item {
    const K& key;
    V& value;
  };
  struct ConstItem {
    const K& key;
    const V& value;
  };

  using ConstIterator = Detail::HashIndexedMapIterator<HashIndexedMap, ConstItem>;

  HashIndexedMap() : HashIndexedMap(Detail::GetGlobalAllocator()) {}
  explicit HashIndexedMap(Detail::Allocator& allocator) : mCore(sizeof(V), allocator) {}
  HashIndexedMap(const HashIndexedMap&) = delete;
  HashIndexedMap& operator=(const HashIndexedMap&) = delete;
  ~HashIndexedMap() { EndValues(); }

  void Swap(HashIndexedMap& other) noexcept { mCore.Swap(other.mCore); }

  unsigned int GetSize() const noexcept { return mCore.GetSize(); }
  bool Empty() const noexcept { return mCore.Empty(); }
  /// Entries the chunks held now and kept spare hold without allocating.
  unsigned int GetCapacity() const noexcept { return mCore.GetCapacity(); }

  ConstIterator begin() const noexcept { return ConstIterator(this, 0); }
  ConstIterator end() const noexcept { return ConstIterator(this, GetSize()); }

  /// The entry at position (below the size) in ascending key order.
  Item operator[](unsigned int position) noexcept {
    const unsigned int slot = mCore.SlotAt(position);
    return {mCore.KeyAt(slot), ValueAt(slot)};
  }
  ConstItem operator[](unsigned int position) const noexcept {
    const unsigned int slot = mCore.SlotAt(position);
    return {mCore.KeyAt(slot), ValueAt(slot)};
  }
  /// The entry with the largest key; the map is not empty.
  ConstItem GetLast() const noexcept {
    VANTOR_ASSERT(!Empty());
    return (*this)[GetSize() - 1];
  }

  /// The value of key, or fallback.
  V* SearchValue(K key, V* fallback) noexcept {
    const unsigned int slot = mCore.Find(key);
    return slot == kNotFound ? fallback : &ValueAt(slot);
  }
  const V* SearchValue(K key, const V* fallback) const noexcept {
    const unsigned int slot = mCore.Find(key);
    return slot == kNotFound ? fallback : &ValueAt(slot);
  }

  /// The position of key in ascending key order, or kNotFound.
  unsigned int Search(K key) const noexcept { return mCore.Search(key); }

  /// The value of key; without an entry for it, a new one holding initial
  /// (or a default value) is added and its value returned.
  template <class... Initial>
  requires(sizeof...(Initial) <= 1) V& Retrieve(K key, Initial&&... initial) {
    const unsigned int slot = mCore.FindBeforeAdding(key);
    if (slot != kNotFound) return ValueAt(slot);
    return Make(mCore.Add(key), std::forward<Initial>(initial)...);
  }

  /// Adds an entry of a key not held, without searching: for rebuilding
  /// from data already in order, whose keys keep the slots ascending.
  template <class KeyArg, class... ValueArg>
  requires(sizeof...(ValueArg) <= 1) V* Push(KeyArg&& key, ValueArg&&... value) {
    return &Make(mCore.Add(K(std::forward<KeyArg>(key))), std::forward<ValueArg>(value)...);
  }

  /// Ends the entry of key, if there is one; true when one went. The first
  /// erase that breaks the ascending slots takes the room of their order.
  bool Erase(K key) noexcept {
    const unsigned int slot = mCore.Find(key);
    if (slot == kNotFound) return false;
    RemoveSlot(slot);
    return true;
  }

  /// Ends the entry at position, if there is one.
  void Remove(unsigned int position) noexcept {
    if (position < GetSize()) RemoveSlot(mCore.SlotAt(position));
  }

  /// Ends every entry in ascending key order; the chunks, the index and the
  /// order's room are kept for the entries to come.
  void Clear() noexcept {
    EndValues();
    mCore.Clear();
  }

 private:
  V& ValueAt(unsigned int slot) noexcept { return *std::launder(reinterpret_cast<V*>(mCore.ValueAt(slot))); }
  const V& ValueAt(unsigned int slot) const noexcept {
    return *std::launder(reinterpret_cast<const V*>(mCore.ValueAt(slot)));
  }

  template <class... ValueArg>
  V& Make(unsigned int slot, ValueArg&&... value) {
    return *::new (static_cast<void*>(mCore.ValueAt(slot))) V(std::forward<ValueArg>(value)...);
  }

  void RemoveSlot(unsigned int slot) noexcept {
    ValueAt(slot).~V();
    mCore.RemoveSlot(slot);
  }

  /// Ends every value in ascending key order; the entries stay for the core.
  void EndValues() noexcept {
    if constexpr (!std::is_trivially_destructible_v<V>)
      for (unsigned int position = 0; position < GetSize(); ++position) ValueAt(mCore.SlotAt(position)).~V();
  }

  Core mCore;
};

}  // namespace Vantor
