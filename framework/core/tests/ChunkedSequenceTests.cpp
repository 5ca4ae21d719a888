/*
 * Tests the chunked sorted sequence by running it beside a std::map and by checking order,
 * capacity and allocations directly. Values are arrays that take their block from a counting
 * allocator, so the entries' ownership is tested along with their keys. The random test applies
 * each change to both containers and compares them in full from time to time. The allocator must
 * outlive the sequences and values that use it, so it is declared first.
 */
#include "framework/core/ChunkedSequence.h"

#include "framework/core/tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace Vantor {
namespace {

using Testing::CountingAllocator;

/// Values that own a block, so a lost, doubled or stale entry shows as a
/// leak, a double free or a wrong number.
using Values = ChunkedSequence<unsigned int, Array<int>>;
constexpr unsigned int kChunk = Values::kChunkCapacity;

// Takes the block from the test's allocator, so that the count of live blocks covers the values as
// well as the chunks.
Array<int> Value(int number, Detail::Allocator& allocator) {
  Array<int> value(1u, allocator);
  value[0] = number;
  return value;
}

void ExpectSame(const Values& sequence, const std::map<unsigned int, int>& model, const char* step) {
  // The sizes must agree before the walk, since the loop advances the map's iterator once per
  // entry and would otherwise run past its end. A failed ASSERT leaves only this helper, not the
  // calling test.
  ASSERT_EQ(sequence.GetSize(), model.size()) << step;
  auto expected = model.begin();
  for (const auto& entry : sequence) {
    ASSERT_EQ(entry.key, expected->first) << step;
    ASSERT_EQ(entry.value[0], expected->second) << step;
    ++expected;
  }
  if (model.empty()) return;
  EXPECT_EQ(sequence.GetLast().key, model.rbegin()->first) << step;
}

// Every operation at random against std::map, over a narrow key range (many
// overwrites and misses), a wide one (many chunks), and keys spaced 2^20
// apart (whose low bits agree, so their index probes start alike), with
// erases moving entries and index buckets about.
TEST(ChunkedSequence, RandomOperationsMatchAStandardMap) {
  // Keys are drawn below `keys` and then shifted left by `spacing`. The largest spaced key is 4095
  // << 20 = 0xFFF00000, which still fits in 32 bits.
  struct Case {
    const char* name;
    unsigned int keys;
    unsigned int operations;
    unsigned int spacing = 0;
  };
  for (const Case test :
       {Case{"narrow", 300, 20000}, Case{"wide", 1u << 30, 20000}, Case{"spaced", 4096, 20000, 20}}) {
    CountingAllocator allocator;
    {
      // A fixed seed per case makes a failure repeat with the same sequence of operations.
      std::mt19937 random(0x5EED + test.keys);
      Values sequence(allocator);
      std::map<unsigned int, int> model;
      for (unsigned int step = 0; step < test.operations; ++step) {
        const unsigned int key = (static_cast<unsigned int>(random()) % test.keys) << test.spacing;
        const int number = static_cast<int>(random() % 1000);
        // Cases 0 to 4 get one draw in sixteen each and the default gets the other eleven, so
        // stores outweigh removals and the sequence can grow.
        switch (random() % 16) {
          case 0: {
            const bool erased = sequence.Erase(key);
            EXPECT_EQ(erased, model.erase(key) == 1) << test.name;
            break;
          }
          case 1:
            if (!model.empty()) {
              const unsigned int position = static_cast<unsigned int>(random() % model.size());
              EXPECT_EQ(sequence[position].key, std::next(model.begin(), position)->first) << test.name;
              sequence.Remove(position);
              model.erase(std::next(model.begin(), position));
            }
            break;
          case 2: {
            const unsigned int position = sequence.Search(key);
            const auto found = model.find(key);
            if (found == model.end()) {
              EXPECT_EQ(position, Values::kNotFound) << test.name;
            } else {
              EXPECT_EQ(position, static_cast<unsigned int>(std::distance(model.begin(), found))) << test.name;
            }
            break;
          }
          case 3: {
            // Push is only given keys beyond the last one, by a gap of one to three: with last key
            // 10 and key 5 the new key is 10 + 1 + 5 % 3 = 13.
            const unsigned int after = model.empty() ? key : model.rbegin()->first + 1 + key % 3;
            sequence.Push(after, Value(number, allocator));
            model[after] = number;
            break;
          }
          case 4:
            // A clear needs both this draw and a step divisible by 997. More frequent clears would
            // keep the sequence too small to spread over many chunks.
            if (step % 997 == 0) {
              sequence.Clear();
              model.clear();
            }
            break;
          default: {
            const Array<int>* held = sequence.SearchValue(key, nullptr);
            const auto found = model.find(key);
            EXPECT_EQ(held != nullptr, found != model.end()) << test.name;
            if (held) {
              EXPECT_EQ((*held)[0], found->second) << test.name;
            }
            // Retrieve returns the entry's value, inserting the given one only if the key is
            // missing. Stored numbers run from 0 to 999, so -1 can only come from a fresh insert.
            // The pointer from SearchValue is read before this call, which may insert.
            Array<int>& value = sequence.Retrieve(key, Value(-1, allocator));
            if (found == model.end()) {
              EXPECT_EQ(value[0], -1) << test.name;
            }
            value[0] = number;
            model[key] = number;
          }
        }
        // The full comparison walks every entry, so it runs only each 500 steps and once at the
        // end.
        if (step % 500 == 0) ExpectSame(sequence, model, test.name);
      }
      ExpectSame(sequence, model, test.name);
    }
    // Checked after the inner scope has destroyed the sequence, when no block may be left.
    EXPECT_EQ(allocator.GetAllocationCount(), 0u) << test.name << ": every chunk and value given back";
  }
}

TEST(ChunkedSequence, InsertsInEveryOrderKeepTheKeysAscending) {
  constexpr unsigned int kCount = 20 * kChunk + 7;
  struct Order {
    const char* name;
    unsigned int (*key)(unsigned int);
  };
  // The scrambled order reaches each key once only if 7919 and kCount share no factor; otherwise
  // keys would repeat and the size check below would fail. The product is taken in 64 bits, so it
  // does not wrap before the modulo.
  const Order orders[] = {{"ascending", [](unsigned int i) { return i; }},
                          {"descending", [](unsigned int i) { return kCount - 1 - i; }},
                          {"scrambled", [](unsigned int i) { return static_cast<unsigned int>(i * 7919ull % kCount); }}};
  for (const Order& order : orders) {
    CountingAllocator allocator;
    Values sequence(allocator);
    for (unsigned int i = 0; i < kCount; ++i) sequence.Retrieve(order.key(i), Value(static_cast<int>(i), allocator));
    ASSERT_EQ(sequence.GetSize(), kCount) << order.name;
    unsigned int expected = 0;
    for (const auto& entry : sequence) {
      EXPECT_EQ(entry.key, expected++) << order.name;
      // Each value holds the step at which its key was inserted, so feeding it back into the order
      // function must give the key. This catches values that were separated from their keys while
      // entries moved.
      EXPECT_EQ(order.key(static_cast<unsigned int>(entry.value[0])), entry.key) << order.name;
    }
    for (unsigned int i = 0; i < kCount; ++i) ASSERT_EQ(sequence[i].key, i) << order.name;
  }
}

TEST(ChunkedSequence, AscendingInsertsFillEveryChunk) {
  CountingAllocator allocator;
  Values sequence(allocator);
  for (unsigned int i = 0; i < 10 * kChunk; ++i) sequence.Retrieve(i);
  EXPECT_EQ(sequence.GetCapacity(), 10 * kChunk) << "no chunk left half full";
}

TEST(ChunkedSequence, LookupsAndOverwritesAllocateNothingAndClearKeepsTheChunks) {
  CountingAllocator allocator;
  Values sequence(allocator);
  for (unsigned int i = 0; i < 3 * kChunk; ++i) sequence.Retrieve(i * 5, Value(1, allocator));
  const unsigned int blocks = allocator.allocations;
  long long sum = 0;
  // Stored keys are multiples of 5 below 15 * kChunk. Looking up i * 3 therefore hits at 15,
  // misses at 18 and later runs past the last key, while the store wraps its index and touches
  // only existing keys.
  for (unsigned int i = 0; i < 20 * kChunk; ++i) {
    const Array<int>* value = sequence.SearchValue(i * 3, nullptr);
    sum += value ? (*value)[0] : 0;
    sequence.Retrieve((i % (3 * kChunk)) * 5)[0] = 2;
  }
  EXPECT_GT(sum, 0);
  EXPECT_EQ(allocator.allocations, blocks) << "hits, misses and stores over existing entries";
  const unsigned int capacity = sequence.GetCapacity();
  sequence.Clear();
  EXPECT_TRUE(sequence.Empty());
  EXPECT_EQ(sequence.GetCapacity(), capacity);
  const unsigned int live = allocator.GetAllocationCount();
  // Fills exactly the capacity that Clear left, the most that can be added without a new chunk.
  for (unsigned int i = 0; i < capacity; ++i) sequence.Retrieve(i);
  EXPECT_EQ(allocator.GetAllocationCount(), live) << "refilled within the chunks kept";
}

TEST(ChunkedSequence, SwapExchangesTheEntries) {
  CountingAllocator allocator;
  Values a(allocator), b(allocator);
  for (unsigned int i = 0; i < 2 * kChunk; ++i) a.Retrieve(i, Value(static_cast<int>(i), allocator));
  b.Retrieve(7, Value(70, allocator));
  a.Swap(b);
  ASSERT_EQ(a.GetSize(), 1u);
  EXPECT_EQ((*a.SearchValue(7u, nullptr))[0], 70);
  EXPECT_EQ(b.GetSize(), 2 * kChunk);
  EXPECT_EQ((*b.SearchValue(kChunk + 1, nullptr))[0], static_cast<int>(kChunk + 1));
  // This key was in `a` before the swap, so a lookup position remembered from then would wrongly
  // find it.
  EXPECT_EQ(a.SearchValue(kChunk + 1, nullptr), nullptr) << "no hint left pointing into the other's chunks";
}

}  // namespace
}  // namespace Vantor
