#pragma once

#include "framework/core/Array.h"
#include "framework/core/Compare.h"
#include "framework/core/Reference.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

namespace Vantor {

namespace Detail {

/// Types whose objects may move to another address as their bytes: nothing
/// points into them and a bitwise copy is the object (a counted pointer, an
/// array's buffer pointer), so moving one takes no count and frees nothing.
template <class T>
struct IsBitwiseMovable : std::is_trivially_copyable<T> {};
template <class T, bool kNeverNull>
struct IsBitwiseMovable<Reference<T, kNeverNull>> : std::true_type {};
template <class T>
struct IsBitwiseMovable<Array<T>> : std::true_type {};

}  // namespace Detail

/// A sorted map with one entry per key, for many entries arriving in any
/// order. The entries lie in chunks of up to kChunkCapacity consecutive
/// ones, each chunk sorted and every key in it after the keys of the chunk
/// before; a chunk keeps its keys together and its values after them, so a
/// search reads keys only. A lookup is a binary search over the chunks'
/// first keys and one over a chunk's keys, and allocates nothing; a hint of
/// the last entry found makes a lookup of it or of the next entry, as a
/// loop in key order makes them, a few comparisons. An insert moves at most
/// one chunk's entries and splits a full chunk in two, so n inserts in any
/// order cost about what n in ascending order do. Iteration runs in
/// ascending key order and shows each entry as an Item of references.
///
/// Entries move as bytes: K and V must be bitwise movable. Positions count
/// entries from 0 in key order; reaching one walks the chunks. Not
/// synchronised: lookups update the hint, so one thread at a time.
template <class K, class V, class Compare = StandardCompare>
class ChunkedSequence {
 public:
  static_assert(Detail::IsBitwiseMovable<K>::value && Detail::IsBitwiseMovable<V>::value, "entries move as bytes");
  static_assert(alignof(V) <= alignof(std::max_align_t), "chunks come from allocators with malloc's alignment");

  /// One entry as iteration and positions show it.
  struct Item {
    const K& key;
    V& value;
  };
  struct ConstItem {
    const K& key;
    const V& value;
  };

  /// Entries a chunk holds: about 4 KiB of keys and values.
  static constexpr unsigned int kChunkCapacity =
      sizeof(K) + sizeof(V) >= 2048 ? 2 : 4096 / (sizeof(K) + sizeof(V)) & ~1u;
  static constexpr unsigned int kNotFound = 0xFFFFFFFFu;

 private:
  struct Chunk {
    K* Keys() noexcept { return std::launder(reinterpret_cast<K*>(keys)); }
    const K* Keys() const noexcept { return std::launder(reinterpret_cast<const K*>(keys)); }
    V* Values() noexcept { return std::launder(reinterpret_cast<V*>(values)); }
    const V* Values() const noexcept { return std::launder(reinterpret_cast<const V*>(values)); }
    Item At(unsigned int i) noexcept { return {Keys()[i], Values()[i]}; }
    ConstItem At(unsigned int i) const noexcept { return {Keys()[i], Values()[i]}; }

    unsigned int count = 0;
    alignas(V) unsigned char values[kChunkCapacity * sizeof(V)];
    alignas(K) unsigned char keys[kChunkCapacity * sizeof(K)];
  };

  template <class Entry, class Chunks>
  class IteratorOf {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Entry;

    IteratorOf() noexcept = default;
    IteratorOf(Chunks* chunks, unsigned int chunk) noexcept : mChunks(chunks), mChunk(chunk) {}

    Entry operator*() const noexcept { return static_cast<const Chunk&>(*(*mChunks)[mChunk]).At(mAt); }
    IteratorOf& operator++() noexcept {
      if (++mAt == (*mChunks)[mChunk]->count) {
        ++mChunk;
        mAt = 0;
      }
      return *this;
    }
    IteratorOf operator++(int) noexcept {
      IteratorOf before = *this;
      ++*this;
      return before;
    }
    bool operator==(const IteratorOf& other) const noexcept { return mChunk == other.mChunk && mAt == other.mAt; }

   private:
    Chunks* mChunks = nullptr;
    unsigned int mChunk = 0;
    unsigned int mAt = 0;
  };

  /// Entries are found in place: the chunk's index and the position in it.
  struct Place {
    unsigned int chunk;
    unsigned int position;
  };

 public:
  using ConstIterator = IteratorOf<ConstItem, const Array<Chunk*>>;

  ChunkedSequence() : ChunkedSequence(Detail::GetGlobalAllocator()) {}
  explicit ChunkedSequence(Detail::Allocator& allocator)
      : mAllocator(&allocator), mChunks(allocator), mFirstKeys(allocator), mSpare(allocator) {}
  ChunkedSequence(const ChunkedSequence&) = delete;
  ChunkedSequence& operator=(const ChunkedSequence&) = delete;
  ~ChunkedSequence() {
    Clear();
    for (Chunk* chunk : mSpare) Free(chunk);
  }

  void Swap(ChunkedSequence& other) noexcept {
    std::swap(mAllocator, other.mAllocator);
    mChunks.Swap(other.mChunks);
    mFirstKeys.Swap(other.mFirstKeys);
    mSpare.Swap(other.mSpare);
    std::swap(mSize, other.mSize);
    std::swap(mHint, other.mHint);
  }

  unsigned int GetSize() const noexcept { return mSize; }
  bool Empty() const noexcept { return mSize == 0; }
  /// Entries the chunks held now and kept spare hold without allocating.
  unsigned int GetCapacity() const noexcept { return (mChunks.GetSize() + mSpare.GetSize()) * kChunkCapacity; }

  ConstIterator begin() const noexcept { return ConstIterator(&mChunks, 0); }
  ConstIterator end() const noexcept { return ConstIterator(&mChunks, mChunks.GetSize()); }

  /// The entry at position (below the size).
  Item operator[](unsigned int position) noexcept {
    const Place place = Locate(position);
    return mChunks[place.chunk]->At(place.position);
  }
  ConstItem operator[](unsigned int position) const noexcept {
    const Place place = Locate(position);
    return static_cast<const Chunk&>(*mChunks[place.chunk]).At(place.position);
  }
  /// The entry with the largest key; the sequence is not empty.
  ConstItem GetLast() const noexcept {
    const Chunk& last = *mChunks.GetLast();
    return last.At(last.count - 1);
  }

  /// The value of key, or fallback.
  template <class Q>
  V* SearchValue(const Q& key, V* fallback) noexcept {
    const Place place = Find(key);
    return place.chunk == kNotFound ? fallback : mChunks[place.chunk]->Values() + place.position;
  }
  template <class Q>
  const V* SearchValue(const Q& key, const V* fallback) const noexcept {
    return const_cast<ChunkedSequence*>(this)->SearchValue(key, const_cast<V*>(fallback));
  }

  /// The position of key, or kNotFound.
  template <class Q>
  unsigned int Search(const Q& key) const noexcept {
    const Place place = const_cast<ChunkedSequence*>(this)->Find(key);
    if (place.chunk == kNotFound) return kNotFound;
    unsigned int position = place.position;
    for (unsigned int chunk = 0; chunk < place.chunk; ++chunk) position += mChunks[chunk]->count;
    return position;
  }

  /// The value of key; without an entry for it, a new one holding initial
  /// (or a default value) is added and its value returned.
  template <class Q, class... Initial>
  requires(sizeof...(Initial) <= 1) V& Retrieve(const Q& key, Initial&&... initial) {
    if (mChunks.Empty()) return Add({0, 0}, key, std::forward<Initial>(initial)...);
    const Place place = Seek(key);
    Chunk& at = *mChunks[place.chunk];
    if (place.position < at.count && !Less(key, at.Keys()[place.position])) return at.Values()[place.position];
    return Add(place, key, std::forward<Initial>(initial)...);
  }

  /// Appends an entry whose key follows every key held, without searching:
  /// for rebuilding from data already in order. A key out of order breaks
  /// every later search.
  template <class KeyArg, class... ValueArg>
  requires(sizeof...(ValueArg) <= 1) V* Push(KeyArg&& key, ValueArg&&... value) {
    const unsigned int chunks = mChunks.GetSize();
    if (chunks == 0 || mChunks[chunks - 1]->count == kChunkCapacity) InsertChunk(chunks, NewChunk());
    Chunk& last = *mChunks.GetLast();
    V& made = Construct(last, last.count, std::forward<KeyArg>(key), std::forward<ValueArg>(value)...);
    if (last.count++ == 0) mFirstKeys.GetLast() = last.Keys()[0];
    ++mSize;
    return &made;
  }

  /// Ends the entry of key, if there is one; true when one went.
  template <class Q>
  bool Erase(const Q& key) noexcept {
    const Place place = Find(key);
    if (place.chunk == kNotFound) return false;
    RemoveAt(place);
    return true;
  }

  /// Ends the entry at position, if there is one.
  void Remove(unsigned int position) noexcept {
    if (position < mSize) RemoveAt(Locate(position));
  }

  /// Ends every entry; the chunks are kept for the entries to come.
  void Clear() noexcept {
    for (Chunk* chunk : mChunks) {
      Destroy(*chunk, 0, chunk->count);
      chunk->count = 0;
      mSpare.Append(chunk);
    }
    mChunks.Clear();
    mFirstKeys.Clear();
    mSize = 0;
    mHint = {0, 0};
  }

 private:
  template <class A, class B>
  static bool Less(const A& a, const B& b) {
    return Compare()(a, b);
  }

  /// Where key is or would go, in the chunk whose keys it belongs among:
  /// the last whose first key is not after it (chunk 0 for a key before
  /// them all). The chunks are not empty.
  template <class Q>
  Place Seek(const Q& key) noexcept {
    const unsigned int chunks = mChunks.GetSize();
    const K* first = mFirstKeys.GetData();
    unsigned int chunk = mHint.chunk;
    // The hint's chunk when key lies in its range, else a search.
    if (chunk >= chunks || Less(key, first[chunk]) || (chunk + 1 < chunks && !Less(key, first[chunk + 1]))) {
      unsigned int low = 0, count = chunks;
      while (count > 1) {
        const unsigned int half = count / 2;
        if (!Less(key, first[low + half])) low += half;
        count -= half;
      }
      chunk = low;
    }
    const Chunk& at = *mChunks[chunk];
    const K* keys = at.Keys();
    // The hint's entry and the one after it, then past the last, then a search.
    if (chunk == mHint.chunk) {
      const unsigned int position = mHint.position;
      if (position < at.count && !Less(keys[position], key)) {
        if (position == 0 || Less(keys[position - 1], key)) return mHint = {chunk, position};
      } else if (position + 1 < at.count && !Less(keys[position + 1], key)) {
        return mHint = {chunk, position + 1};
      }
    }
    if (Less(keys[at.count - 1], key)) return mHint = {chunk, at.count};
    unsigned int low = 0, count = at.count;
    while (count > 0) {
      const unsigned int half = count / 2;
      if (Less(keys[low + half], key)) {
        low += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    return mHint = {chunk, low};
  }

  /// Where key is, or {kNotFound, 0}.
  template <class Q>
  Place Find(const Q& key) noexcept {
    if (mChunks.Empty()) return {kNotFound, 0};
    const Place place = Seek(key);
    const Chunk& at = *mChunks[place.chunk];
    if (place.position >= at.count || Less(key, at.Keys()[place.position])) return {kNotFound, 0};
    return place;
  }

  Place Locate(unsigned int position) const noexcept {
    unsigned int chunk = 0;
    while (position >= mChunks[chunk]->count) position -= mChunks[chunk++]->count;
    return {chunk, position};
  }

  /// A new entry at place (an empty sequence gets its first chunk). A full
  /// chunk is split first; an entry past the end of the last chunk starts a
  /// new one instead, so ascending inserts fill every chunk.
  template <class KeyArg, class... ValueArg>
  V& Add(Place place, KeyArg&& key, ValueArg&&... value) {
    if (mChunks.Empty()) InsertChunk(0, NewChunk());
    if (mChunks[place.chunk]->count == kChunkCapacity) {
      if (place.chunk + 1 == mChunks.GetSize() && place.position == kChunkCapacity) {
        InsertChunk(++place.chunk, NewChunk());
        place.position = 0;
      } else {
        Split(place.chunk);
        constexpr unsigned int kHalf = kChunkCapacity / 2;
        if (place.position > kHalf) {
          ++place.chunk;
          place.position -= kHalf;
        }
      }
    }
    Chunk& at = *mChunks[place.chunk];
    Move(at, place.position + 1, at, place.position, at.count - place.position);
    V& made = Construct(at, place.position, std::forward<KeyArg>(key), std::forward<ValueArg>(value)...);
    ++at.count;
    ++mSize;
    if (place.position == 0) mFirstKeys[place.chunk] = at.Keys()[0];
    mHint = place;
    return made;
  }

  /// Moves the upper half of a full chunk into a new chunk after it.
  void Split(unsigned int chunk) {
    constexpr unsigned int kHalf = kChunkCapacity / 2;
    Chunk* upper = NewChunk();
    Chunk& lower = *mChunks[chunk];
    Move(*upper, 0, lower, kHalf, kChunkCapacity - kHalf);
    upper->count = kChunkCapacity - kHalf;
    lower.count = kHalf;
    InsertChunk(chunk + 1, upper);
  }

  void RemoveAt(Place place) noexcept {
    Chunk& at = *mChunks[place.chunk];
    Destroy(at, place.position, 1);
    Move(at, place.position, at, place.position + 1, at.count - place.position - 1);
    --mSize;
    mHint = {0, 0};
    if (--at.count == 0) {
      mSpare.Append(&at);
      mChunks.Remove(place.chunk);
      mFirstKeys.Remove(place.chunk);
    } else if (place.position == 0) {
      mFirstKeys[place.chunk] = at.Keys()[0];
    }
  }

  /// A chunk from the spare ones, or a new one.
  Chunk* NewChunk() {
    if (mSpare.GetSize()) {
      Chunk* chunk = mSpare.GetLast();
      mSpare.Pop();
      return chunk;
    }
    return ::new (Detail::AllocateOrDie(*mAllocator, sizeof(Chunk))) Chunk;
  }
  void Free(Chunk* chunk) noexcept {
    chunk->~Chunk();
    mAllocator->OnFree(chunk);
  }
  void InsertChunk(unsigned int at, Chunk* chunk) {
    mChunks.Insert(at, chunk);
    mFirstKeys.Insert(at, chunk->count ? chunk->Keys()[0] : K{});
  }

  template <class KeyArg, class... ValueArg>
  static V& Construct(Chunk& chunk, unsigned int at, KeyArg&& key, ValueArg&&... value) {
    ::new (static_cast<void*>(chunk.Keys() + at)) K(std::forward<KeyArg>(key));
    return *::new (static_cast<void*>(chunk.Values() + at)) V(std::forward<ValueArg>(value)...);
  }
  static void Destroy(Chunk& chunk, unsigned int at, unsigned int count) noexcept {
    for (unsigned int i = at; i < at + count; ++i) {
      chunk.Keys()[i].~K();
      chunk.Values()[i].~V();
    }
  }
  /// Entries moved as bytes (the ranges may overlap): the destination holds
  /// them, the source is raw.
  static void Move(Chunk& to, unsigned int at, Chunk& from, unsigned int start, unsigned int count) noexcept {
    if (count == 0) return;
    std::memmove(static_cast<void*>(to.Keys() + at), static_cast<const void*>(from.Keys() + start), sizeof(K) * count);
    std::memmove(static_cast<void*>(to.Values() + at), static_cast<const void*>(from.Values() + start),
                 sizeof(V) * count);
  }

  Detail::Allocator* mAllocator;
  /// The chunks in key order, none of them empty, and the first key of each.
  Array<Chunk*> mChunks;
  Array<K> mFirstKeys;
  /// Empty chunks kept for reuse.
  Array<Chunk*> mSpare;
  unsigned int mSize = 0;
  /// Where the last lookup or insert ended.
  Place mHint = {0, 0};
};

}  // namespace Vantor
