#include "framework/core/HashIndexedMap.h"

#include "framework/core/tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace Vantor {
namespace {

using Testing::CountingAllocator;

/// Values that own a block, so a lost, doubled or stale entry shows as a
/// leak, a double free or a wrong number.
using Values = HashIndexedMap<unsigned int, Array<int>>;
constexpr unsigned int kChunk = Values::kChunkCapacity;

Array<int> Value(int number, Detail::Allocator& allocator) {
  Array<int> value(1u, allocator);
  value[0] = number;
  return value;
}

void ExpectSame(const Values& map, const std::map<unsigned int, int>& model, const char* step) {
  ASSERT_EQ(map.GetSize(), model.size()) << step;
  auto expected = model.begin();
  for (const auto& entry : map) {
    ASSERT_EQ(entry.key, expected->first) << step;
    ASSERT_EQ(entry.value[0], expected->second) << step;
    ++expected;
  }
  if (model.empty()) return;
  EXPECT_EQ(map.GetLast().key, model.rbegin()->first) << step;
}

// Every operation at random against std::map, over a narrow key range (many
// overwrites and misses), a wide one (many chunks), and keys spaced 2^20
// apart (whose low bits agree, so their index probes start alike), with
// erases moving entries and index buckets about.
TEST(HashIndexedMap, RandomOperationsMatchAStandardMap) {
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
      std::mt19937 random(0x5EED + test.keys);
      Values map(allocator);
      std::map<unsigned int, int> model;
      for (unsigned int step = 0; step < test.operations; ++step) {
        const unsigned int key = (static_cast<unsigned int>(random()) % test.keys) << test.spacing;
        const int number = static_cast<int>(random() % 1000);
        switch (random() % 16) {
          case 0: {
            const bool erased = map.Erase(key);
            EXPECT_EQ(erased, model.erase(key) == 1) << test.name;
            break;
          }
          case 1:
            if (!model.empty()) {
              const unsigned int position = static_cast<unsigned int>(random() % model.size());
              EXPECT_EQ(map[position].key, std::next(model.begin(), position)->first) << test.name;
              map.Remove(position);
              model.erase(std::next(model.begin(), position));
            }
            break;
          case 2: {
            const unsigned int position = map.Search(key);
            const auto found = model.find(key);
            if (found == model.end()) {
              EXPECT_EQ(position, Values::kNotFound) << test.name;
            } else {
              EXPECT_EQ(position, static_cast<unsigned int>(std::distance(model.begin(), found))) << test.name;
            }
            break;
          }
          case 3: {
            const unsigned int after = model.empty() ? key : model.rbegin()->first + 1 + key % 3;
            map.Push(after, Value(number, allocator));
            model[after] = number;
            break;
          }
          case 4:
            if (step % 997 == 0) {
              map.Clear();
              model.clear();
            }
            break;
          default: {
            const Array<int>* held = map.SearchValue(key, nullptr);
            const auto found = model.find(key);
            EXPECT_EQ(held != nullptr, found != model.end()) << test.name;
            if (held) {
              EXPECT_EQ((*held)[0], found->second) << test.name;
            }
            Array<int>& value = map.Retrieve(key, Value(-1, allocator));
            if (found == model.end()) {
              EXPECT_EQ(value[0], -1) << test.name;
            }
            value[0] = number;
            model[key] = number;
          }
        }
        if (step % 500 == 0) ExpectSame(map, model, test.name);
      }
      ExpectSame(map, model, test.name);
    }
    EXPECT_EQ(allocator.GetAllocationCount(), 0u) << test.name << ": every chunk and value given back";
  }
}

/// The orders a test fills the keys 0 to count - 1 in: key(i, count) is the i-th.
struct Order {
  const char* name;
  unsigned int (*key)(unsigned int i, unsigned int count);
};
constexpr Order kOrders[] = {
    {"ascending", [](unsigned int i, unsigned int) { return i; }},
    {"descending", [](unsigned int i, unsigned int count) { return count - 1 - i; }},
    {"scrambled", [](unsigned int i, unsigned int count) { return static_cast<unsigned int>(i * 7919ull % count); }}};

TEST(HashIndexedMap, InsertsInEveryOrderKeepTheKeysAscending) {
  constexpr unsigned int kCount = 20 * kChunk + 7;
  for (const Order& order : kOrders) {
    CountingAllocator allocator;
    Values map(allocator);
    for (unsigned int i = 0; i < kCount; ++i) map.Retrieve(order.key(i, kCount), Value(static_cast<int>(i), allocator));
    ASSERT_EQ(map.GetSize(), kCount) << order.name;
    unsigned int expected = 0;
    for (const auto& entry : map) {
      EXPECT_EQ(entry.key, expected++) << order.name;
      EXPECT_EQ(order.key(static_cast<unsigned int>(entry.value[0]), kCount), entry.key) << order.name;
    }
    for (unsigned int i = 0; i < kCount; ++i) ASSERT_EQ(map[i].key, i) << order.name;
  }
}

TEST(HashIndexedMap, AscendingInsertsFillEveryChunk) {
  CountingAllocator allocator;
  Values map(allocator);
  for (unsigned int i = 0; i < 10 * kChunk; ++i) map.Retrieve(i);
  EXPECT_EQ(map.GetCapacity(), 10 * kChunk) << "no chunk left half full";
}

TEST(HashIndexedMap, LookupsAndOverwritesAllocateNothingAndClearKeepsTheChunks) {
  CountingAllocator allocator;
  Values map(allocator);
  for (unsigned int i = 0; i < 3 * kChunk; ++i) map.Retrieve(i * 5, Value(1, allocator));
  const unsigned int blocks = allocator.allocations;
  long long sum = 0;
  for (unsigned int i = 0; i < 20 * kChunk; ++i) {
    const Array<int>* value = map.SearchValue(i * 3, nullptr);
    sum += value ? (*value)[0] : 0;
    map.Retrieve((i % (3 * kChunk)) * 5)[0] = 2;
  }
  EXPECT_GT(sum, 0);
  EXPECT_EQ(allocator.allocations, blocks) << "hits, misses and stores over existing entries";
  const unsigned int capacity = map.GetCapacity();
  map.Clear();
  EXPECT_TRUE(map.Empty());
  EXPECT_EQ(map.GetCapacity(), capacity);
  const unsigned int live = allocator.GetAllocationCount();
  for (unsigned int i = 0; i < capacity; ++i) map.Retrieve(i);
  EXPECT_EQ(allocator.GetAllocationCount(), live) << "refilled within the chunks kept";
}

TEST(HashIndexedMap, SwapExchangesTheEntries) {
  CountingAllocator allocator;
  Values a(allocator), b(allocator);
  for (unsigned int i = 0; i < 2 * kChunk; ++i) a.Retrieve(i, Value(static_cast<int>(i), allocator));
  b.Retrieve(7, Value(70, allocator));
  a.Swap(b);
  ASSERT_EQ(a.GetSize(), 1u);
  EXPECT_EQ((*a.SearchValue(7u, nullptr))[0], 70);
  EXPECT_EQ(b.GetSize(), 2 * kChunk);
  EXPECT_EQ((*b.SearchValue(kChunk + 1, nullptr))[0], static_cast<int>(kChunk + 1));
  EXPECT_EQ(a.SearchValue(kChunk + 1, nullptr), nullptr) << "no hint left pointing into the other's chunks";
}

// Lookups, positions and the ascending order against std::map while keys
// start, keep and break a run of consecutive integers: the run's slots are
// found by their distance from the first key until a gap, a key out of
// order or an erase inside the run puts every slot into an index.
TEST(HashIndexedMap, RunsOfConsecutiveKeysAndTheirEndsMatchAStandardMap) {
  struct Step {
    enum Kind { kSet, kErase, kClear } kind;
    unsigned int key = 0;
    unsigned int count = 1;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const unsigned int kMany = 3 * kChunk + 5;
  const Case cases[] = {
      {"a run from 0", {{Step::kSet, 0, kMany}}},
      {"a run from a high key", {{Step::kSet, 1u << 30, kMany}}},
      {"a gap ends the run", {{Step::kSet, 0, kMany}, {Step::kSet, kMany + 1, kMany}}},
      {"a key below the last ends the run", {{Step::kSet, 10, kMany}, {Step::kSet, 3, 4}}},
      {"a key below the first", {{Step::kSet, 10, kMany}, {Step::kSet, 9}}},
      {"the last erased keeps the run", {{Step::kSet, 0, kMany}, {Step::kErase, kMany - 1}, {Step::kSet, kMany - 1, 9}}},
      {"the first erased ends the run", {{Step::kSet, 0, kMany}, {Step::kErase, 0}, {Step::kSet, kMany, 3}}},
      {"a middle erased ends the run", {{Step::kSet, 0, kMany}, {Step::kErase, kChunk}, {Step::kSet, kChunk, 1}}},
      {"a run again after a clear", {{Step::kSet, 5, 7}, {Step::kSet, 1}, {Step::kClear}, {Step::kSet, 100, kMany}}},
      {"scrambled after a clear reuses the index",
       {{Step::kSet, 7, 1}, {Step::kSet, 0, kMany}, {Step::kClear}, {Step::kSet, 40, 2}, {Step::kSet, 3, kMany}}},
      {"a run up to the largest key, then 0", {{Step::kSet, 0xFFFFFFFFu - 20, 21}, {Step::kSet, 0}}},
      {"everything erased restarts the run", {{Step::kSet, 4, 2}, {Step::kErase, 4}, {Step::kErase, 5}, {Step::kSet, 9, 3}}},
  };
  for (const Case& test : cases) {
    CountingAllocator allocator;
    {
      Values map(allocator);
      std::map<unsigned int, int> model;
      int number = 0;
      for (const Step& step : test.steps) {
        for (unsigned int i = 0; i < step.count; ++i) {
          const unsigned int key = step.key + i;
          if (step.kind == Step::kSet) {
            map.Retrieve(key, Value(number, allocator))[0] = number;
            model[key] = number++;
          } else if (step.kind == Step::kErase) {
            EXPECT_TRUE(map.Erase(key)) << test.name;
            model.erase(key);
          } else {
            map.Clear();
            model.clear();
          }
        }
        ExpectSame(map, model, test.name);
      }
      unsigned int position = 0;
      for (const auto& [key, value] : model) {
        for (const unsigned int probe : {key, key + 1, key - 1}) {
          const Array<int>* held = map.SearchValue(probe, nullptr);
          const auto found = model.find(probe);
          ASSERT_EQ(held != nullptr, found != model.end()) << test.name << ", key " << probe;
          if (held) {
            EXPECT_EQ((*held)[0], found->second) << test.name;
          }
        }
        EXPECT_EQ(map.Search(key), position++) << test.name;
      }
      EXPECT_EQ(map.Search(0xFFFFFFFEu), model.count(0xFFFFFFFEu) ? model.size() - 2 : Values::kNotFound) << test.name;
    }
    EXPECT_EQ(allocator.GetAllocationCount(), 0u) << test.name << ": every chunk and value given back";
  }
}

/// A value that records its number when it ends, so the order of releases
/// shows; it moves as its bytes like every map value.
struct Recorder {
  static constexpr bool kTriviallyRelocatable = true;

  Recorder(std::vector<unsigned int>& log, unsigned int number) noexcept : log(&log), number(number) {}
  Recorder(Recorder&& other) noexcept : log(std::exchange(other.log, nullptr)), number(other.number) {}
  Recorder& operator=(Recorder&&) = delete;
  ~Recorder() {
    if (log) log->push_back(number);
  }

  std::vector<unsigned int>* log;
  unsigned int number;
};

// Iteration shows the values in ascending key order, so releasing them in
// slot order (the order they came) let a descending or scrambled fill see
// its values end in another order than the one it reads them in.
TEST(HashIndexedMap, ClearAndTheEndOfAMapReleaseTheValuesInAscendingKeyOrder) {
  constexpr unsigned int kCount = 2 * HashIndexedMap<unsigned int, Recorder>::kChunkCapacity + 3;
  std::vector<unsigned int> ascending(kCount);
  std::iota(ascending.begin(), ascending.end(), 0u);
  for (const Order& order : kOrders) {
    for (const bool clear : {true, false}) {
      std::vector<unsigned int> log;
      {
        HashIndexedMap<unsigned int, Recorder> map;
        for (unsigned int i = 0; i < kCount; ++i) {
          const unsigned int key = order.key(i, kCount);
          map.Retrieve(key, Recorder(log, key));
        }
        // An erase moves the last entry into the gap: the slots lose their order.
        map.Erase(kCount / 2);
        map.Retrieve(kCount / 2, Recorder(log, kCount / 2));
        log.clear();
        if (clear) {
          map.Clear();
          EXPECT_EQ(log, ascending) << order.name << ", Clear";
          log.clear();
          map.Retrieve(3, Recorder(log, 3));
          map.Retrieve(1, Recorder(log, 1));
        }
      }
      const std::vector<unsigned int> released = clear ? std::vector<unsigned int>{1, 3} : ascending;
      EXPECT_EQ(log, released) << order.name << (clear ? ", after Clear" : ", the destructor");
    }
  }
}

// The byte-valued core of every map, as a script value map uses it: values
// of any size (none, one byte, odd sizes, structures) lie whole inside the
// chunks, however the keys came, through erases and clears.
TEST(HashIndexedMapCore, ValuesOfEveryByteSizeMatchAStandardMap) {
  for (const unsigned int size : {0u, 1u, 3u, 4u, 8u, 12u, 255u}) {
    CountingAllocator allocator;
    {
      Detail::HashIndexedMapCore<unsigned long long> map(size, allocator);
      std::map<unsigned long long, std::vector<unsigned char>> model;
      std::mt19937 random(size);
      for (unsigned int step = 0; step < 6000; ++step) {
        // Mostly a growing run, with some keys far off, high and low.
        const unsigned long long key = random() % 4 ? step / 2 : (static_cast<unsigned long long>(random()) << 33) | random() % 9;
        const unsigned int choice = random() % 12;
        if (choice == 0) {
          EXPECT_EQ(map.Erase(key), model.erase(key) == 1) << size;
        } else if (choice == 1 && step % 1000 == 0) {
          map.Clear();
          model.clear();
        } else if (choice < 5) {
          const unsigned char* held = map.SearchValue(key, nullptr);
          const auto found = model.find(key);
          ASSERT_EQ(held != nullptr, found != model.end()) << size;
          if (held) {
            EXPECT_EQ(std::vector<unsigned char>(held, held + size), found->second) << size;
          }
        } else {
          std::vector<unsigned char> bytes(size);
          for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
          if (size) std::memcpy(map.Retrieve(key), bytes.data(), size);
          else map.Retrieve(key);
          model[key] = bytes;
        }
      }
      ASSERT_EQ(map.GetSize(), model.size()) << size;
      auto expected = model.begin();
      for (const auto& entry : map) {
        ASSERT_EQ(entry.key, expected->first) << size;
        EXPECT_EQ(std::vector<unsigned char>(entry.value, entry.value + size), expected->second) << size;
        ++expected;
      }
      // The chunks held and kept spare, and at most their two lists, the index and the order.
      const unsigned int chunks = map.GetCapacity() / Detail::HashIndexedMapCore<unsigned long long>::ChunkCapacityFor(size);
      EXPECT_LE(allocator.GetAllocationCount(), chunks + 4) << size << ": the values take no block of their own";
    }
    EXPECT_EQ(allocator.GetAllocationCount(), 0u) << size;
  }
}

#if defined(VANTOR_ASSERTIONS)
TEST(HashIndexedMapDeathTest, APositionPastTheEndAnEmptyMapsLastAndAHeldKeyPushedEndTheProgram) {
  Values map;
  for (unsigned int key = 0; key < 5; ++key) map.Retrieve(key);
  EXPECT_DEATH(map[5], "assertion failed: position < mSize");
  EXPECT_DEATH(Values().GetLast(), "assertion failed: !Empty\\(\\)");
  EXPECT_DEATH(map.Push(3u), "assertion failed: !Holds\\(key\\)");
  map.Retrieve(9);
  EXPECT_DEATH(map.Push(9u), "assertion failed: !Holds\\(key\\)") << "a held key once the keys are indexed";
  Detail::HashIndexedMapCore<unsigned int> bytes(4);
  EXPECT_DEATH(bytes.GetLast(), "assertion failed: mSize != 0");
}
#endif

}  // namespace
}  // namespace Vantor
