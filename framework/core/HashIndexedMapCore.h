#pragma once

#include "framework/core/Array.h"
#include "framework/core/Assert.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace Vantor::Detail {

/// Walks a map's entries in ascending key order, by position; valid until
/// the next change. Item is what the map's const operator[] gives.
template <class Map, class Item>
class HashIndexedMapIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Item;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = Item;

  HashIndexedMapIterator() noexcept = default;
  HashIndexedMapIterator(const Map* map, unsigned int position) noexcept : mMap(map), mPosition(position) {}

  Item operator*() const noexcept { return (*mMap)[mPosition]; }
  HashIndexedMapIterator& operator++() noexcept {
    ++mPosition;
    return *this;
  }
  HashIndexedMapIterator operator++(int) noexcept {
    HashIndexedMapIterator before = *this;
    ++mPosition;
    return before;
  }
  bool operator==(const HashIndexedMapIterator& other) const noexcept { return mPosition == other.mPosition; }

 private:
  const Map* mMap = nullptr;
  unsigned int mPosition = 0;
};

/// The part of every HashIndexedMap that does not depend on its value type,
/// and on its own a map to values of one byte size fixed at construction (a
/// script value map's), which it moves as bytes and never constructs or
/// ends: a new entry's bytes are the caller's to write at once.
///
/// The entries lie in chunks in the order they came (an erase moves the
/// last entry into the gap), so an insert moves nothing. While the keys came
/// as a run of consecutive integers (0, 1, 2... as a loop over an index
/// fills a map) a key's slot is its distance from the first and no index is
/// kept. Otherwise an open-addressed index of slots finds a key with one
/// probe on average, and a hint of the slot after the last one found makes a
/// loop that reads the entries back in the order it wrote them a single
/// comparison. Lookups allocate nothing. While every key came after the ones
/// before the slots are the ascending order; otherwise an ordered access
/// (iteration, positions, the last key) sorts a list of the slots when a
/// change came after the last sort.
///
///   chunk     2^mChunkBits values of mValueSize bytes from offset 0 (the
///             allocator's alignment), then as many keys from mKeysOffset
///   slot      entry number s: chunk s >> mChunkBits, place s & chunk mask
///   run       while mRun, slot s holds key mFirstKey + s; the index is unused
///   index     2^n buckets, at least twice the slots the chunks hold; each
///             0 (empty) or slot + 1; linear probing from the key's hash
///   order     (key, slot) in ascending key order, while mSorted; its room is
///             kept from the first change that breaks the ascending slots on
///
/// Not synchronised: lookups update the hint and ordered reads may sort, so
/// one thread at a time.
template <class K>
class HashIndexedMapCore {
 public:
  static_assert(std::is_unsigned_v<K>, "keys are hashed and ordered as unsigned integers");

  static constexpr unsigned int kNotFound = 0xFFFFFFFFu;

  /// Entries a chunk holds for values of valueSize bytes: about 4 KiB of
  /// values and keys, a power of two so that a slot splits with a shift.
  static constexpr unsigned int ChunkCapacityFor(std::size_t valueSize) noexcept {
    return static_cast<unsigned int>(std::bit_floor(std::max<std::size_t>(2, 4096 / (valueSize + sizeof(K)))));
  }

  /// One entry as iteration and positions show it.
  struct Item {
    const K& key;
    unsigned char* value;
  };
  struct ConstItem {
    const K& key;
    const unsigned char* value;
  };

  using ConstIterator = HashIndexedMapIterator<HashIndexedMapCore, ConstItem>;

  explicit HashIndexedMapCore(unsigned int valueSize, Allocator& allocator = GetGlobalAllocator())
      : mAllocator(&allocator), mChunks(allocator), mSpare(allocator), mIndex(allocator), mOrder(allocator),
        mValueSize(valueSize), mChunkBits(static_cast<unsigned int>(std::countr_zero(ChunkCapacityFor(valueSize)))),
        mKeysOffset(KeysOffsetFor(valueSize, ChunkCapacityFor(valueSize))) {}
  HashIndexedMapCore(const HashIndexedMapCore&) = delete;
  HashIndexedMapCore& operator=(const HashIndexedMapCore&) = delete;
  ~HashIndexedMapCore() {
    for (unsigned char* chunk : mChunks) mAllocator->OnFree(chunk);
    for (unsigned char* chunk : mSpare) mAllocator->OnFree(chunk);
  }

  void Swap(HashIndexedMapCore& other) noexcept {
    std::swap(mAllocator, other.mAllocator);
    mChunks.Swap(other.mChunks);
    mSpare.Swap(other.mSpare);
    mIndex.Swap(other.mIndex);
    mOrder.Swap(other.mOrder);
    std::swap(mValueSize, other.mValueSize);
    std::swap(mChunkBits, other.mChunkBits);
    std::swap(mKeysOffset, other.mKeysOffset);
    std::swap(mShift, other.mShift);
    std::swap(mSize, other.mSize);
    std::swap(mHint, other.mHint);
    std::swap(mFirstKey, other.mFirstKey);
    std::swap(mLastKey, other.mLastKey);
    std::swap(mRun, other.mRun);
    std::swap(mAscending, other.mAscending);
    std::swap(mSorted, other.mSorted);
  }

  unsigned int GetSize() const noexcept { return mSize; }
  bool Empty() const noexcept { return mSize == 0; }
  unsigned int GetValueSize() const noexcept { return mValueSize; }
  /// Entries the chunks held now and kept spare hold without allocating.
  unsigned int GetCapacity() const noexcept { return (mChunks.GetSize() + mSpare.GetSize()) << mChunkBits; }

  ConstIterator begin() const noexcept { return ConstIterator(this, 0); }
  ConstIterator end() const noexcept { return ConstIterator(this, mSize); }

  /// The entry at position (below the size) in ascending key order.
  Item operator[](unsigned int position) noexcept {
    const unsigned int slot = SlotAt(position);
    return {KeyAt(slot), ValueAt(slot)};
  }
  ConstItem operator[](unsigned int position) const noexcept {
    const unsigned int slot = SlotAt(position);
    return {KeyAt(slot), ValueAt(slot)};
  }
  /// The entry with the largest key; the map is not empty.
  ConstItem GetLast() const noexcept {
    VANTOR_ASSERT(mSize != 0);
    return (*this)[mSize - 1];
  }

  /// The value of key, or fallback.
  unsigned char* SearchValue(K key, unsigned char* fallback) noexcept {
    const unsigned int slot = Find(key);
    return slot == kNotFound ? fallback : ValueAt(slot);
  }
  const unsigned char* SearchValue(K key, const unsigned char* fallback) const noexcept {
    const unsigned int slot = Find(key);
    return slot == kNotFound ? fallback : ValueAt(slot);
  }

  /// The position of key in ascending key order, or kNotFound.
  unsigned int Search(K key) const noexcept {
    const unsigned int slot = Find(key);
    if (slot == kNotFound || mAscending) return slot;
    Order();
    const Ordered* found =
        std::lower_bound(mOrder.begin(), mOrder.end(), key, [](const Ordered& at, K k) { return at.key < k; });
    return static_cast<unsigned int>(found - mOrder.begin());
  }

  /// The value of key; without an entry for it, a new one whose bytes the
  /// caller writes at once.
  unsigned char* Retrieve(K key) {
    const unsigned int slot = FindBeforeAdding(key);
    return ValueAt(slot != kNotFound ? slot : Add(key));
  }
  /// A new entry of a key not held, added without searching: for data
  /// already in order, whose keys keep the slots ascending. Its bytes are
  /// the caller's to write.
  unsigned char* Push(K key) { return ValueAt(Add(key)); }

  /// Ends the entry of key, if there is one; true when one went.
  bool Erase(K key) noexcept {
    const unsigned int slot = Find(key);
    if (slot == kNotFound) return false;
    RemoveSlot(slot);
    return true;
  }
  /// Ends the entry at position, if there is one.
  void Remove(unsigned int position) noexcept {
    if (position < mSize) RemoveSlot(SlotAt(position));
  }

  /// Ends every entry; the chunks, the index and the order's room are kept
  /// for the entries to come.
  void Clear() noexcept {
    for (unsigned char* chunk : mChunks) mSpare.Append(chunk);
    mChunks.Clear();
    mOrder.Clear();
    mSize = 0;
    mHint = 0;
    mRun = true;
    mAscending = true;
    mSorted = false;
  }

  // By slot, for HashIndexedMap, which constructs and ends its values there.

  const K& KeyAt(unsigned int slot) const noexcept {
    return reinterpret_cast<const K*>(ChunkOf(slot) + mKeysOffset)[slot & ChunkMask()];
  }
  unsigned char* ValueAt(unsigned int slot) noexcept { return ChunkOf(slot) + (slot & ChunkMask()) * mValueSize; }
  const unsigned char* ValueAt(unsigned int slot) const noexcept {
    return ChunkOf(slot) + (slot & ChunkMask()) * mValueSize;
  }
  /// The slot at position (below the size) of the ascending order.
  unsigned int SlotAt(unsigned int position) const noexcept {
    VANTOR_ASSERT(position < mSize);
    Order();
    return mAscending ? position : mOrder[position].slot;
  }

  /// The slot of key, or kNotFound.
  unsigned int Find(K key) const noexcept {
    if (mRun) return RunSlot(key);
    if (mHint < mSize && KeyAt(mHint) == key) return mHint++;
    const unsigned int slot = Probe(key);
    if (slot != kNotFound) mHint = slot + 1;
    return slot;
  }
  /// Whether key has an entry; changes nothing, the hint included.
  bool Holds(K key) const noexcept { return (mRun ? RunSlot(key) : Probe(key)) != kNotFound; }
  /// Find, except that a key past the largest, as ascending inserts bring,
  /// is known to be new without a search.
  unsigned int FindBeforeAdding(K key) const noexcept {
    return mAscending && mSize && mLastKey < key ? kNotFound : Find(key);
  }

  /// The slot of a new entry of key, which must not be held; its value's
  /// bytes are unwritten. The run and the ascending slots last while the
  /// key follows the largest.
  unsigned int Add(K key) {
    VANTOR_ASSERT(!Holds(key));
    if (mSize == 0) {
      mFirstKey = key;
    } else if (!(mLastKey < key)) {
      if (mAscending) EndAscending();
    } else if (mRun && key - mLastKey != 1) {
      EndRun();
    }
    mLastKey = key;
    mSorted = false;
    if (mSize == (mChunks.GetSize() << mChunkBits)) AddChunk();
    const unsigned int slot = mSize;
    KeyRef(slot) = key;
    if (!mRun) Index(key, slot);
    mSize = slot + 1;
    mHint = mSize;
    return slot;
  }

  /// The entry of slot, whose value has ended, goes; the last entry moves
  /// into its place. The first removal that breaks the ascending slots takes
  /// the room of their order (and of an index, in a run).
  void RemoveSlot(unsigned int slot) noexcept {
    const unsigned int last = mSize - 1;
    if (slot != last && mAscending) EndAscending();
    if (!mRun) Unindex(BucketOf(KeyAt(slot), slot));
    if (slot != last) {
      KeyRef(slot) = KeyAt(last);
      std::memcpy(ValueAt(slot), ValueAt(last), mValueSize);
      mIndex[BucketOf(KeyAt(slot), last)] = slot + 1;
    }
    if ((last & ChunkMask()) == 0) {
      mSpare.Append(mChunks.GetLast());
      mChunks.Pop();
    }
    mSize = last;
    mHint = 0;
    mSorted = false;
    if (mSize) {
      mLastKey = KeyAt(mSize - 1);
    } else {
      mRun = true;
      mAscending = true;
    }
  }

 private:
  static constexpr unsigned int kEmpty = 0;
  /// 16 buckets of 4 bytes: a cache line.
  static constexpr unsigned int kRunBits = 4;
  static constexpr unsigned int kRunMask = (1u << kRunBits) - 1;

  static constexpr unsigned int KeysOffsetFor(unsigned int valueSize, unsigned int capacity) noexcept {
    return (valueSize * capacity + alignof(K) - 1) & ~static_cast<unsigned int>(alignof(K) - 1);
  }

  unsigned int ChunkMask() const noexcept { return (1u << mChunkBits) - 1; }
  unsigned int GetRoom() const noexcept { return mChunks.GetSize() << mChunkBits; }
  unsigned char* ChunkOf(unsigned int slot) const noexcept { return mChunks[slot >> mChunkBits]; }
  K& KeyRef(unsigned int slot) noexcept { return reinterpret_cast<K*>(ChunkOf(slot) + mKeysOffset)[slot & ChunkMask()]; }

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

  /// The slot of key in a run, or kNotFound.
  unsigned int RunSlot(K key) const noexcept {
    // A key below the first wraps to a distance past every slot: the run
    // ends inside the key range.
    const K distance = key - mFirstKey;
    return distance < mSize ? static_cast<unsigned int>(distance) : kNotFound;
  }

  /// The slot of key through the index, or kNotFound; not in a run.
  unsigned int Probe(K key) const noexcept {
    const unsigned int* buckets = mIndex.GetData();
    for (unsigned int bucket = Home(key);; bucket = (bucket + 1) & Mask()) {
      const unsigned int held = buckets[bucket];
      if (held == kEmpty) return kNotFound;
      if (KeyAt(held - 1) == key) return held - 1;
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

  /// The keys stop being a run: every slot goes into the index.
  [[gnu::noinline]] void EndRun() {
    mRun = false;
    Reindex(2 * std::max(GetRoom(), 1u << mChunkBits));
  }

  /// The slots stop being the ascending order (and the keys a run), which
  /// from now on keeps room for every slot the chunks hold.
  [[gnu::noinline]] void EndAscending() {
    if (mRun) EndRun();
    mAscending = false;
    mOrder.Reserve(std::max(GetRoom(), 1u << mChunkBits));
  }

  /// Takes a chunk for the slots to come, with room for them in the order
  /// and in an index kept at most half full, where those are kept.
  [[gnu::noinline]] void AddChunk() {
    const unsigned int slots = GetRoom() + (1u << mChunkBits);
    if (!mAscending && slots > mOrder.GetCapacity()) mOrder.Reserve(std::max(slots, mOrder.GetCapacity() * 2));
    if (!mRun && 2 * slots > mIndex.GetSize()) Reindex(2 * slots);
    mChunks.Append(NewChunk());
  }

  /// An index of every slot in at least buckets buckets (a power of two,
  /// never fewer than two runs', which keeps Home's shift below 64); one
  /// large enough already is emptied and reused.
  void Reindex(unsigned int buckets) {
    if (mIndex.GetSize() >= buckets) {
      std::memset(mIndex.GetData(), 0, sizeof(unsigned int) * mIndex.GetSize());
    } else {
      unsigned int bits = kRunBits + 1;
      while ((1u << bits) < buckets) ++bits;
      Array<unsigned int> index(1u << bits, *mAllocator);
      mIndex.Swap(index);
      mShift = 64 - bits;
    }
    for (unsigned int slot = 0; slot < mSize; ++slot) Index(KeyAt(slot), slot);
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
  unsigned char* NewChunk() {
    if (mSpare.GetSize()) {
      unsigned char* chunk = mSpare.GetLast();
      mSpare.Pop();
      return chunk;
    }
    const std::uint64_t bytes = mKeysOffset + (sizeof(K) << mChunkBits);
    return static_cast<unsigned char*>(AllocateOrDie(*mAllocator, bytes));
  }

  Allocator* mAllocator;
  /// The chunks of the slots, all full but the last, none empty.
  Array<unsigned char*> mChunks;
  /// Empty chunks kept for reuse.
  Array<unsigned char*> mSpare;
  Array<unsigned int> mIndex;
  /// Sorted lazily by ordered reads, which are const; each entry keeps
  /// its key so the sort reads no chunk.
  struct Ordered {
    K key;
    unsigned int slot;
  };
  mutable Array<Ordered> mOrder;
  unsigned int mValueSize;
  unsigned int mChunkBits;
  unsigned int mKeysOffset;
  unsigned int mShift = 64;
  unsigned int mSize = 0;
  /// The slot after the last one found or added.
  mutable unsigned int mHint = 0;
  /// The key of slot 0 while mRun.
  K mFirstKey = 0;
  /// The key of the last slot, while there is one: what an ascending
  /// insert compares with, kept apart from the chunks it would wait for.
  K mLastKey = 0;
  /// The slots hold consecutive keys from mFirstKey; no index is kept.
  bool mRun = true;
  /// The slots hold their keys in ascending order: the order is theirs.
  bool mAscending = true;
  mutable bool mSorted = false;
};

}  // namespace Vantor::Detail
