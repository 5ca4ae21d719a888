#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

/// A map from unsigned integer keys with one entry per key, iterated in
/// ascending key order, for many entries arriving in any order.
///
/// The entries lie in chunks of kChunkCapacity, in the order they came (an
/// erase moves the last entry into the gap), so an insert moves nothing.
/// An open-addressed index of slots finds a key with one probe on average;
/// a hint of the slot after the last one found makes a loop that reads the
/// entries back in the order it wrote them a single comparison. Lookups
/// allocate nothing. While every key came after the ones before (ascending
/// inserts, Push) the slots are the ascending order; otherwise an ordered
/// access (iteration, positions, the last key) sorts a list of the slots
/// when a change came after the last sort.
///
///   slot      entry number s: chunk s / kChunkCapacity, place s % kChunkCapacity
///   index     2^n buckets, at least twice the slots the chunks hold; each
///             0 (empty) or slot + 1; linear probing from the key's hash
///   order     (key, slot) in ascending key order, while mSorted
///
/// Entries move as bytes: K and V must be bitwise movable. Not synchronised:
/// lookups update the hint and ordered reads may sort, so one thread at a
/// time.
template <class K, class V>
class ChunkedSequence {
 public:
  static_assert(std::is_unsigned_v<K>, "keys are hashed and ordered as unsigned integers");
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

    unsigned int count = 0;
    alignas(V) unsigned char values[kChunkCapacity * sizeof(V)];
    alignas(K) unsigned char keys[kChunkCapacity * sizeof(K)];
  };

 public:
  /// Walks the ascending order; valid until the next change.
  class ConstIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ConstItem;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ConstItem;

    ConstIterator() noexcept = default;
    ConstIterator(const ChunkedSequence* sequence, unsigned int position) noexcept
        : mSequence(sequence), mPosition(position) {}

    ConstItem operator*() const noexcept { return mSequence->ConstItemAt(mSequence->SlotOf(mPosition)); }
    ConstIterator& operator++() noexcept {
      ++mPosition;
      return *this;
    }
    ConstIterator operator++(int) noexcept {
      ConstIterator before = *this;
      ++mPosition;
      return before;
    }
    bool operator==(const ConstIterator& other) const noexcept { return mPosition == other.mPosition; }

   private:
    const ChunkedSequence* mSequence = nullptr;
    unsigned int mPosition = 0;
  };

  ChunkedSequence() : ChunkedSequence(Detail::GetGlobalAllocator()) {}
  explicit ChunkedSequence(Detail::Allocator& allocator)
      : mAllocator(&allocator), mChunks(allocator), mSpare(allocator), mIndex(allocator), mOrder(allocator) {}
  ChunkedSequence(const ChunkedSequence&) = delete;
  ChunkedSequence& operator=(const ChunkedSequence&) = delete;
  ~ChunkedSequence() {
    for (Chunk* chunk : mChunks) {
      Destroy(*chunk, 0, chunk->count);
      Free(chunk);
    }
    for (Chunk* chunk : mSpare) Free(chunk);
  }

  void Swap(ChunkedSequence& other) noexcept {
    std::swap(mAllocator, other.mAllocator);
    mChunks.Swap(other.mChunks);
    mSpare.Swap(other.mSpare);
    mIndex.Swap(other.mIndex);
    mOrder.Swap(other.mOrder);
    std::swap(mShift, other.mShift);
    std::swap(mSize, other.mSize);
    std::swap(mHint, other.mHint);
    std::swap(mLastKey, other.mLastKey);
    std::swap(mAscending, other.mAscending);
    std::swap(mSorted, other.mSorted);
  }

  unsigned int GetSize() const noexcept { return mSize; }
  bool Empty() const noexcept { return mSize == 0; }
  /// Entries the chunks held now and kept spare hold without allocating.
  unsigned int GetCapacity() const noexcept { return (mChunks.GetSize() + mSpare.GetSize()) * kChunkCapacity; }

  ConstIterator begin() const noexcept {
    Order();
    return ConstIterator(this, 0);
  }
  ConstIterator end() const noexcept { return ConstIterator(this, mSize); }

  /// The entry at position (below the size) in ascending key order.
  Item operator[](unsigned int position) noexcept {
    Order();
    return ItemAt(SlotOf(position));
  }
  ConstItem operator[](unsigned int position) const noexcept {
    Order();
    return ConstItemAt(SlotOf(position));
  }
  /// The entry with the largest key; the sequence is not empty.
  ConstItem GetLast() const noexcept {
    Order();
    return ConstItemAt(SlotOf(mSize - 1));
  }

  /// The value of key, or fallback.
  V* SearchValue(K key, V* fallback) noexcept {
    const unsigned int slot = Find(key);
    return slot == kNotFound ? fallback : &ValueAt(slot);
  }
  const V* SearchValue(K key, const V* fallback) const noexcept {
    return const_cast<ChunkedSequence*>(this)->SearchValue(key, const_cast<V*>(fallback));
  }

  /// The position of key in ascending key order, or kNotFound.
  unsigned int Search(K key) const noexcept {
    const unsigned int slot = const_cast<ChunkedSequence*>(this)->Find(key);
    if (slot == kNotFound || mAscending) return slot;
    Order();
    const Ordered* found =
        std::lower_bound(mOrder.begin(), mOrder.end(), key, [](const Ordered& at, K k) { return at.key < k; });
    return static_cast<unsigned int>(found - mOrder.begin());
  }

  /// The value of key; without an entry for it, a new one holding initial
  /// (or a default value) is added and its value returned.
  template <class... Initial>
  requires(sizeof...(Initial) <= 1) V& Retrieve(K key, Initial&&... initial) {
    // A key past the largest, as ascending inserts bring, is new.
    if (!(mAscending && mSize && mLastKey < key)) {
      const unsigned int slot = Find(key);
      if (slot != kNotFound) return ValueAt(slot);
    }
    return Add(key, std::forward<Initial>(initial)...);
  }

  /// Adds an entry whose key follows every key held, without searching:
  /// for rebuilding from data already in order. A key held already breaks
  /// every later search.
  template <class KeyArg, class... ValueArg>
  requires(sizeof...(ValueArg) <= 1) V* Push(KeyArg&& key, ValueArg&&... value) {
    return &Add(K(std::forward<KeyArg>(key)), std::forward<ValueArg>(value)...);
  }

  /// Ends the entry of key, if there is one; true when one went.
  bool Erase(K key) noexcept {
    const unsigned int slot = Find(key);
    if (slot == kNotFound) return false;
    RemoveSlot(slot);
    return true;
  }

  /// Ends the entry at position, if there is one.
  void Remove(unsigned int position) noexcept {
    if (position >= mSize) return;
    Order();
    RemoveSlot(SlotOf(position));
  }

  /// Ends every entry; the chunks, the index and the order's room are kept
  /// for the entries to come.
  void Clear() noexcept {
    for (Chunk* chunk : mChunks) {
      Destroy(*chunk, 0, chunk->count);
      chunk->count = 0;
      mSpare.Append(chunk);
    }
    mChunks.Clear();
    if (!mIndex.Empty()) std::memset(mIndex.GetData(), 0, sizeof(unsigned int) * mIndex.GetSize());
    mOrder.Clear();
    mAscending = true;
    mSorted = false;
    mSize = 0;
    mHint = 0;
  }

 private:
  static constexpr unsigned int kEmpty = 0;
  /// 16 buckets of 4 bytes: a cache line.
  static constexpr unsigned int kRunBits = 4;
  static constexpr unsigned int kRunMask = (1u << kRunBits) - 1;

  Chunk& ChunkOf(unsigned int slot) const noexcept { return *mChunks[slot / kChunkCapacity]; }
  const K& KeyAt(unsigned int slot) const noexcept { return ChunkOf(slot).Keys()[slot % kChunkCapacity]; }
  V& ValueAt(unsigned int slot) const noexcept { return ChunkOf(slot).Values()[slot % kChunkCapacity]; }
  Item ItemAt(unsigned int slot) const noexcept { return {KeyAt(slot), ValueAt(slot)}; }
  ConstItem ConstItemAt(unsigned int slot) const noexcept { return {KeyAt(slot), ValueAt(slot)}; }
  /// The slot at position of the ascending order, which is in place.
  unsigned int SlotOf(unsigned int position) const noexcept { return mAscending ? position : mOrder[position].slot; }

  /// The bucket a key's probe starts at. Keys that differ in their low
  /// kRunBits bits alone share a run of 2^kRunBits buckets (a cache line),
  /// so consecutive keys are found and added in one line; the run is placed
  /// by the top bits of a multiplicative hash of the rest, which every bit
  /// of the key reaches (the bits of an 8-byte float key lie high).
  unsigned int Home(K key) const noexcept {
    std::uint64_t mixed = key >> kRunBits;
    mixed ^= mixed >> 32;
    const auto run = static_cast<unsigned int>((mixed * 0x9E3779B97F4A7C15ull) >> (mShift + kRunBits));
    return run << kRunBits | static_cast<unsigned int>(key & kRunMask);
  }
  unsigned int Mask() const noexcept { return mIndex.GetSize() - 1; }

  /// The slot of key, or kNotFound.
  unsigned int Find(K key) noexcept {
    if (mHint < mSize && KeyAt(mHint) == key) return mHint++;
    if (mIndex.Empty()) return kNotFound;
    const unsigned int* buckets = mIndex.GetData();
    for (unsigned int bucket = Home(key);; bucket = (bucket + 1) & Mask()) {
      const unsigned int held = buckets[bucket];
      if (held == kEmpty) return kNotFound;
      if (KeyAt(held - 1) == key) {
        mHint = held;
        return held - 1;
      }
    }
  }

  /// The bucket that holds slot, whose key is key.
  unsigned int BucketOf(K key, unsigned int slot) const noexcept {
    unsigned int bucket = Home(key);
    while (mIndex[bucket] != slot + 1) bucket = (bucket + 1) & Mask();
    return bucket;
  }

  void Index(K key, unsigned int slot) noexcept {
    unsigned int bucket = Home(key);
    while (mIndex[bucket] != kEmpty) bucket = (bucket + 1) & Mask();
    mIndex[bucket] = slot + 1;
  }

  /// Empties bucket and moves later entries of its run back into the gap,
  /// so every probe still reaches its key before an empty bucket.
  void Unindex(unsigned int bucket) noexcept {
    const unsigned int mask = Mask();
    for (unsigned int next = (bucket + 1) & mask;; next = (next + 1) & mask) {
      const unsigned int held = mIndex[next];
      if (held == kEmpty) break;
      const unsigned int home = Home(KeyAt(held - 1));
      // Stays when its home lies cyclically in (bucket, next].
      if (((next - home) & mask) < ((next - bucket) & mask)) continue;
      mIndex[bucket] = held;
      bucket = next;
    }
    mIndex[bucket] = kEmpty;
  }

  /// A new entry in the next slot; the order stays sorted when the key
  /// follows the largest.
  template <class... ValueArg>
  V& Add(K key, ValueArg&&... value) {
    if (mSize && !(mLastKey < key)) mAscending = false;
    mLastKey = key;
    mSorted = false;
    if (mSize == mChunks.GetSize() * kChunkCapacity) AddChunk();
    const unsigned int slot = mSize;
    Chunk& at = *mChunks.GetLast();
    // Read once: the stores below could alias it for the compiler.
    const unsigned int place = at.count;
    ::new (static_cast<void*>(at.Keys() + place)) K(key);
    V& made = *::new (static_cast<void*>(at.Values() + place)) V(std::forward<ValueArg>(value)...);
    at.count = place + 1;
    Index(key, slot);
    ++mSize;
    mHint = mSize;
    return made;
  }

  /// Takes a chunk for the slots to come, with room for them in the order
  /// and in an index kept at most half full.
  void AddChunk() {
    const unsigned int slots = (mChunks.GetSize() + 1) * kChunkCapacity;
    if (slots > mOrder.GetCapacity()) mOrder.Reserve(std::max(slots, mOrder.GetCapacity() * 2));
    if (2 * slots > mIndex.GetSize()) Rehash(2 * slots);
    mChunks.Append(NewChunk());
  }

  /// A new index (empty buckets) of the smallest power of two from buckets;
  /// never fewer than a run's.
  void Rehash(unsigned int buckets) {
    unsigned int bits = kRunBits;
    while ((1u << bits) < buckets) ++bits;
    Array<unsigned int> index(1u << bits, *mAllocator);
    mIndex.Swap(index);
    mShift = 64 - bits;
    for (unsigned int slot = 0; slot < mSize; ++slot) Index(KeyAt(slot), slot);
  }

  /// The entry of slot goes; the last entry moves into its place.
  void RemoveSlot(unsigned int slot) noexcept {
    Unindex(BucketOf(KeyAt(slot), slot));
    Chunk& at = ChunkOf(slot);
    const unsigned int place = slot % kChunkCapacity;
    Destroy(at, place, 1);
    const unsigned int last = mSize - 1;
    if (slot != last) {
      Chunk& from = ChunkOf(last);
      const unsigned int lastPlace = last % kChunkCapacity;
      std::memcpy(static_cast<void*>(at.Keys() + place), static_cast<const void*>(from.Keys() + lastPlace), sizeof(K));
      std::memcpy(static_cast<void*>(at.Values() + place), static_cast<const void*>(from.Values() + lastPlace),
                  sizeof(V));
      mIndex[BucketOf(KeyAt(slot), last)] = slot + 1;
    }
    Chunk& tail = *mChunks.GetLast();
    if (--tail.count == 0) {
      mSpare.Append(&tail);
      mChunks.Pop();
    }
    mSize = last;
    if (mSize) mLastKey = KeyAt(mSize - 1);
    mHint = 0;
    mSorted = false;
    // The last slot moved into a gap before it breaks the slots' order.
    mAscending = mSize == 0 || (mAscending && slot == last);
  }

  /// Sorts the order when a change broke it; allocates nothing, the room
  /// being reserved with the chunks.
  void Order() const noexcept {
    if (mAscending || mSorted) return;
    mOrder.SetSizeForOverwrite(mSize);
    Ordered* order = mOrder.GetData();
    for (unsigned int slot = 0; slot < mSize; ++slot) order[slot] = {KeyAt(slot), slot};
    std::sort(order, order + mSize, [](const Ordered& a, const Ordered& b) { return a.key < b.key; });
    mSorted = true;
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

  static void Destroy(Chunk& chunk, unsigned int at, unsigned int count) noexcept {
    for (unsigned int i = at; i < at + count; ++i) {
      chunk.Keys()[i].~K();
      chunk.Values()[i].~V();
    }
  }

  Detail::Allocator* mAllocator;
  /// The chunks of the slots, all full but the last, none empty.
  Array<Chunk*> mChunks;
  /// Empty chunks kept for reuse.
  Array<Chunk*> mSpare;
  Array<unsigned int> mIndex;
  /// Sorted lazily by ordered reads, which are const; each entry keeps
  /// its key so the sort reads no chunk.
  struct Ordered {
    K key;
    unsigned int slot;
  };
  mutable Array<Ordered> mOrder;
  unsigned int mShift = 64;
  unsigned int mSize = 0;
  /// The slot after the last one found or added.
  unsigned int mHint = 0;
  /// The key of the last slot, while there is one: what an ascending
  /// insert compares with, kept apart from the chunks it would wait for.
  K mLastKey = 0;
  /// The slots hold their keys in ascending order: the order is theirs.
  bool mAscending = true;
  mutable bool mSorted = false;
};

}  // namespace Vantor
