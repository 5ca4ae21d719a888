#include "framework/core/Sequence.h"

#include "framework/core/Key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace Vantor {
namespace {

/// Counts the blocks it has handed out and not yet taken back.
class CountingAllocator final : public Detail::Allocator {
 public:
  void* Allocate(std::uint64_t size, Detail::AllocInfo) override {
    ++mLive;
    return std::malloc(size ? size : 1);
  }
  unsigned int GetAllocationCount() const override { return mLive; }
  void OnFree(void* block) override {
    if (!block) return;
    --mLive;
    std::free(block);
  }

 private:
  unsigned int mLive = 0;
};

unsigned int StandardBlocks() { return Detail::GetGlobalAllocator().GetAllocationCount(); }

/// The smallest depth d >= 2 with 2^d >= size: what the search needs.
unsigned int DepthFor(unsigned int size) {
  unsigned int depth = 2;
  while ((1u << depth) < size) ++depth;
  return depth;
}

template <class S>
std::vector<typename S::Item> Contents(const S& sequence) {
  std::vector<typename S::Item> items;
  for (const auto& item : sequence) items.push_back(item);
  return items;
}

using IntMap = Sequence<int, int>;

TEST(Sequence, NewElementGoesBeforeEqualKeys) {
  IntMap map;
  int tag = 0;
  for (int key : {5, 3, 5, 1}) *map.Insert(key) = ++tag;
  std::vector<std::pair<int, int>> expected = {{1, 4}, {3, 2}, {5, 3}, {5, 1}};
  ASSERT_EQ(map.GetSize(), expected.size());
  for (unsigned int i = 0; i < map.GetSize(); ++i) {
    EXPECT_EQ(map[i].key, expected[i].first);
    EXPECT_EQ(map[i].value, expected[i].second);
  }

  *map.Insert(5) = ++tag;
  EXPECT_EQ(map.Search(5), 2u);
  EXPECT_EQ(map[2].value, tag);
  EXPECT_EQ(map[3].value, 3);
  EXPECT_EQ(map[4].value, 1);
}

TEST(Sequence, MissingKeysAreNotFound) {
  IntMap map;
  EXPECT_EQ(map.Search(7), IntMap::kNotFound);
  for (int key : {2, 4, 6}) map.Insert(key, key * 10);
  for (int key : {1, 3, 5, 7}) EXPECT_EQ(map.Search(key), IntMap::kNotFound) << key;
  int fallback = -1;
  EXPECT_EQ(map.SearchValue(5, &fallback), &fallback);
  EXPECT_EQ(*map.SearchValue(4, &fallback), 40);
  const IntMap& constant = map;
  EXPECT_EQ(*constant.SearchValue(6, &fallback), 60);
}

TEST(Sequence, RetrieveInsertsOnlyWhenTheKeyIsMissing) {
  IntMap map;
  map.Retrieve(8) = 80;
  ASSERT_EQ(map.GetSize(), 1u);
  EXPECT_EQ(map[0].key, 8);

  EXPECT_EQ(map.Retrieve(8, 1), 80);
  EXPECT_EQ(map.GetSize(), 1u);

  EXPECT_EQ(map.Retrieve(3, 30), 30);
  EXPECT_EQ(map.Retrieve(9), 0);
  EXPECT_EQ(Contents(map).size(), 3u);
  EXPECT_EQ(map[0].key, 3);
  EXPECT_EQ(map[2].key, 9);
}

TEST(Sequence, DepthGrowsWithTheSize) {
  struct Case {
    unsigned int size;
    unsigned int depth;
  };
  const Case cases[] = {{0, 2}, {1, 2}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {16, 4}, {17, 5}, {64, 6}, {65, 7}};
  IntMap map;
  unsigned int inserted = 0;
  for (const Case& c : cases) {
    while (inserted < c.size) map.Insert(static_cast<int>(inserted++ * 7 % 11));
    EXPECT_EQ(map.GetDepth(), c.depth) << c.size;
  }
}

TEST(Sequence, RemovingLowersTheDepthBackToTwo) {
  IntMap map;
  for (int i = 0; i < 64; ++i) map.Insert(i);
  ASSERT_EQ(map.GetDepth(), 6u);
  while (!map.Empty()) {
    map.Remove(map.GetSize() / 2, 1);
    EXPECT_EQ(map.GetDepth(), DepthFor(map.GetSize())) << map.GetSize();
  }
  EXPECT_EQ(map.GetDepth(), 2u);

  // One removal of many elements may drop several levels at once.
  for (int i = 0; i < 64; ++i) map.Insert(i);
  map.Remove(2, 59);
  EXPECT_EQ(map.GetSize(), 5u);
  EXPECT_EQ(map.GetDepth(), 3u);
  EXPECT_EQ(map.Search(62), 3u);
}

TEST(Sequence, RemoveClipsAtTheEnd) {
  IntMap map;
  for (int i = 0; i < 6; ++i) map.Insert(i);
  map.Remove(4, 0xFFFFFFFFu);  // position + count would wrap
  EXPECT_EQ(map.GetSize(), 4u);
  map.Remove(9, 1);
  EXPECT_EQ(map.GetSize(), 4u);
  EXPECT_EQ(map.Search(3), 3u);
}

TEST(Sequence, RemoveKeyRemovesEveryEqualKey) {
  IntMap map;
  for (int key : {5, 2, 5, 9, 5, 1}) map.Insert(key);
  EXPECT_EQ(RemoveKey(map, 5), 3u);
  std::vector<int> keys;
  for (const auto& item : map) keys.push_back(item.key);
  EXPECT_EQ(keys, (std::vector<int>{1, 2, 9}));
  EXPECT_EQ(map.GetDepth(), 2u);
  EXPECT_EQ(RemoveKey(map, 5), 0u);
}

TEST(Sequence, RangeCoversLowUpToButNotHigh) {
  IntMap map;
  for (int key : {1, 3, 3, 4, 6, 7, 7, 9}) map.Insert(key, key * 10);
  std::vector<int> keys;
  for (const auto& item : RangeImpl(map, 3, 7)) keys.push_back(item.key);
  EXPECT_EQ(keys, (std::vector<int>{3, 3, 4, 6}));

  RangeImpl all(map, 0, 100);
  EXPECT_EQ(all.GetBegin(), 0u);
  EXPECT_EQ(all.GetSize(), map.GetSize());
  EXPECT_TRUE(RangeImpl(map, 4, 4).Empty());
  EXPECT_TRUE(RangeImpl(map, 10, 20).Empty());

  // Values are reachable for writing through a range of a mutable sequence.
  for (auto& item : RangeImpl(map, 6, 8)) item.value = -item.value;
  EXPECT_EQ(map[4].value, -60);
  EXPECT_EQ(map[7].value, 90);
}

TEST(Sequence, RangeWithHighBeforeLowIsEmpty) {
  // Used to begin behind its end, so a walk ran off the sequence.
  IntMap map;
  for (int key = 0; key < 10; ++key) map.Insert(key);
  const IntMap& constant = map;
  RangeImpl reversed(constant, 8, 2);
  EXPECT_TRUE(reversed.Empty());
  EXPECT_EQ(reversed.begin(), reversed.end());
}

TEST(Sequence, PushAppendsWithoutSearching) {
  IntMap map;
  for (int key = 0; key < 20; ++key) *map.Push(key * 2) = key;
  EXPECT_EQ(map.GetDepth(), DepthFor(20));
  EXPECT_EQ(map.Search(26), 13u);
  EXPECT_EQ(map.InsertionPoint(27), 14u);
}

TEST(Sequence, BufferGrowsByTheArrayRule) {
  IntMap map;
  std::vector<unsigned int> capacities;
  for (int key = 0; key < 40; ++key) {
    map.Insert(key);
    if (capacities.empty() || capacities.back() != map.GetCapacity()) capacities.push_back(map.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<unsigned int>{6, 14, 30, 62}));
}

TEST(Sequence, AReservedInlineSequenceKeepsItsBufferUpToItsCapacity) {
  Sequence<unsigned int, unsigned short, StandardCompare, true> notes;
  notes.Reserve(2048);
  const auto* buffer = &*notes.begin();
  for (unsigned int key = 2048; key-- > 0;) notes.Insert(key * 7919u % 2048u, static_cast<unsigned short>(key));
  EXPECT_EQ(&*notes.begin(), buffer);
  EXPECT_EQ(notes.GetCapacity(), 2048u);
  EXPECT_EQ(notes.GetSize(), 2048u);
}

TEST(Sequence, ValuesStayPutWhileTheTableChanges) {
  Sequence<int, WString> map;
  WString* kept = map.Insert(500, L"kept");
  for (int key = 0; key < 1000; ++key)
    if (key != 500) map.Insert(key, L"other");
  RemoveKey(map, 499);
  EXPECT_EQ(map.SearchValue(500, nullptr), kept);
  EXPECT_EQ(*kept, WString(L"kept"));
}

TEST(Sequence, CopyOntoAnotherAllocatorPlacesEveryNodeThere) {
  Sequence<Key32, WString> source;
  for (unsigned int i = 0; i < 20; ++i) source.Insert(Key32(i * 37 % 23), L"value");
  CountingAllocator other;
  {
    Sequence<Key32, WString> copy(source, other);
    EXPECT_EQ(&copy.GetAllocator(), &other);
    EXPECT_EQ(copy.GetCapacity(), copy.GetSize());
    EXPECT_EQ(copy.GetDepth(), source.GetDepth());
    // One block per node and one for the buffer; node values stay on the
    // allocator their string was built with.
    EXPECT_EQ(other.GetAllocationCount(), source.GetSize() + 1);
    ASSERT_EQ(copy.GetSize(), source.GetSize());
    for (unsigned int i = 0; i < copy.GetSize(); ++i) {
      EXPECT_EQ(copy[i].key, source[i].key);
      EXPECT_EQ(copy[i].value, source[i].value);
      EXPECT_NE(&copy[i], &source[i]);
    }
  }
  EXPECT_EQ(other.GetAllocationCount(), 0u);
}

TEST(Sequence, AssignmentCopiesElementsAndDepthOntoItsOwnAllocator) {
  IntMap source;
  for (int key = 0; key < 17; ++key) source.Insert(key, key + 100);
  CountingAllocator own;
  IntMap target(own);
  for (int key = 0; key < 3; ++key) target.Insert(-key);

  target = source;
  EXPECT_EQ(&target.GetAllocator(), &own);
  EXPECT_EQ(target.GetCapacity(), 17u);  // was 6: too short, so sized exactly
  EXPECT_EQ(target.GetDepth(), source.GetDepth());
  EXPECT_EQ(own.GetAllocationCount(), 17u + 1u);
  EXPECT_EQ(target.Search(16), 16u);
  EXPECT_EQ(target[16].value, 116);

  IntMap smaller;
  smaller.Insert(1);
  target = smaller;
  EXPECT_EQ(target.GetCapacity(), 17u);  // long enough: kept
  EXPECT_EQ(target.GetDepth(), 2u);
  EXPECT_EQ(own.GetAllocationCount(), 1u + 1u);
}

TEST(Sequence, MoveLeavesTheSourceEmpty) {
  IntMap source;
  for (int key = 0; key < 9; ++key) source.Insert(key);
  IntMap moved(std::move(source));
  EXPECT_EQ(moved.GetSize(), 9u);
  EXPECT_EQ(moved.GetDepth(), 4u);
  EXPECT_EQ(source.GetSize(), 0u);
  EXPECT_EQ(source.GetDepth(), 2u);
  source.Insert(3);
  EXPECT_EQ(source.Search(3), 0u);
}

TEST(Sequence, ClearKeepsTheBufferAndDestructionFreesEverything) {
  CountingAllocator allocator;
  {
    Sequence<int, WString> map(allocator);
    for (int key = 0; key < 10; ++key) map.Insert(key, L"a value longer than sixteen characters");
    EXPECT_EQ(allocator.GetAllocationCount(), 11u);
    map.Remove(0, 4);
    EXPECT_EQ(allocator.GetAllocationCount(), 7u);
    const unsigned int capacity = map.GetCapacity();
    map.Clear();
    EXPECT_EQ(map.GetSize(), 0u);
    EXPECT_EQ(map.GetDepth(), 2u);
    EXPECT_EQ(map.GetCapacity(), capacity);
    EXPECT_EQ(allocator.GetAllocationCount(), 1u);
    for (int key = 0; key < 5; ++key) map.Insert(key);
  }
  EXPECT_EQ(allocator.GetAllocationCount(), 0u);
}

TEST(Sequence, StringKeysAndValuesLeakNothing) {
  const unsigned int before = StandardBlocks();
  {
    Sequence<WString, WString> map;
    for (int i = 0; i < 50; ++i) {
      WString key(L"key");
      key.Append(WStringView(i % 2 ? L"odd" : L"even"));
      map.Insert(std::move(key), L"v");
    }
    Sequence<WString, WString> copy(map);
    RemoveKey(copy, L"keyodd");
    map = copy;
    map.Retrieve(L"new", WString(L"w"));
    EXPECT_EQ(map.Search(WStringView(L"keyeven")), 0u);
    EXPECT_EQ(map.Search(L"new"), 25u);
  }
  EXPECT_EQ(StandardBlocks(), before);
}

TEST(Sequence, ToArrayListsTheKeysOfASetInOrder) {
  Sequence<WString, Detail::Null, CaseInsensitive> set;
  for (const wchar_t* name : {L"beta", L"Alpha", L"gamma", L"alpha"}) set.Insert(name);
  Array<WString> names = ToArray(set);
  ASSERT_EQ(names.GetSize(), 4u);
  EXPECT_EQ(names[0], WString(L"alpha"));
  EXPECT_EQ(names[1], WString(L"Alpha"));
  EXPECT_EQ(names[2], WString(L"beta"));
  EXPECT_EQ(names[3], WString(L"gamma"));
  EXPECT_EQ(&names[0].GetAllocator(), &Detail::GetGlobalAllocator());
}

TEST(Sequence, SetStoresKeysOnly) {
  using Set = Sequence<unsigned int, Detail::Null>;
  static_assert(sizeof(Set::Item) == sizeof(unsigned int));
  Set set;
  set.Insert(4u);
  set.Insert(2u);
  EXPECT_EQ(set.Search(4), 1u);  // an int searches unsigned keys by value
  EXPECT_EQ(set.Search(-1), Set::kNotFound);
}

TEST(SequenceDeathTest, RefusesAnElementBeyondTwoToTheTwentyFour) {
  using Set = Sequence<unsigned int, Detail::Null, StandardCompare, true>;
  EXPECT_DEATH(
      {
        Set set;
        for (unsigned int key = 0; key < Detail::SequenceCore::kMaxSize; ++key) set.Push(key);
        if (set.GetDepth() == 24 &&
            set.Search(Detail::SequenceCore::kMaxSize - 1) == Detail::SequenceCore::kMaxSize - 1)
          set.Push(Detail::SequenceCore::kMaxSize);
      },
      "sequence exceeds 16777216 elements");
}

// The search against std::lower_bound, over both storage forms.
template <class S>
class SequenceSearch : public testing::Test {};
using Forms = testing::Types<Sequence<int, unsigned int>, Sequence<int, unsigned int, StandardCompare, true>>;
TYPED_TEST_SUITE(SequenceSearch, Forms);

/// Builds the sequence by Insert in random order, alongside a model that
/// inserts at std::lower_bound, and checks contents, depth and every probe.
template <class S>
void CheckAgainstLowerBound(unsigned int size, int keyRange, std::mt19937& random) {
  S sequence;
  std::vector<std::pair<int, unsigned int>> model;
  std::uniform_int_distribution<int> keys(0, keyRange - 1);
  for (unsigned int i = 0; i < size; ++i) {
    const int key = keys(random);
    sequence.Insert(key, i);
    auto at = std::lower_bound(model.begin(), model.end(), key, [](const auto& e, int k) { return e.first < k; });
    model.insert(at, {key, i});
  }
  ASSERT_EQ(sequence.GetSize(), size);
  ASSERT_EQ(sequence.GetDepth(), DepthFor(size)) << size;
  for (unsigned int i = 0; i < size; ++i) {
    ASSERT_EQ(sequence[i].key, model[i].first) << size << " at " << i;
    ASSERT_EQ(sequence[i].value, model[i].second) << size << " at " << i;
  }
  std::vector<int> sorted;
  for (const auto& element : model) sorted.push_back(element.first);
  for (int probe = -1; probe <= keyRange; ++probe) {
    const auto expected =
        static_cast<unsigned int>(std::lower_bound(sorted.begin(), sorted.end(), probe) - sorted.begin());
    ASSERT_EQ(sequence.InsertionPoint(probe), expected) << size << " probe " << probe;
    const bool present = expected < size && sorted[expected] == probe;
    ASSERT_EQ(sequence.Search(probe), present ? expected : S::kNotFound) << size << " probe " << probe;
  }
}

TYPED_TEST(SequenceSearch, MatchesLowerBoundForEverySmallSize) {
  std::mt19937 random(1234);
  for (unsigned int size = 0; size <= 300; ++size) {
    CheckAgainstLowerBound<TypeParam>(size, static_cast<int>(size / 3 + 1), random);  // many duplicates
    CheckAgainstLowerBound<TypeParam>(size, static_cast<int>(size * 4 + 1), random);  // mostly distinct
  }
}

TYPED_TEST(SequenceSearch, MatchesLowerBoundAroundPowersOfTwo) {
  std::mt19937 random(99);
  for (unsigned int power : {9u, 10u, 12u})
    for (unsigned int size : {(1u << power) - 1, 1u << power, (1u << power) + 1})
      CheckAgainstLowerBound<TypeParam>(size, static_cast<int>(size), random);
}

TYPED_TEST(SequenceSearch, MatchesLowerBoundWhenPushedAndPartlyRemoved) {
  std::mt19937 random(7);
  TypeParam sequence;
  std::vector<int> sorted;
  for (int key = 0; key < 70000; ++key) {
    const int repeated = key / 3 * 2;  // runs of equal keys, gaps between runs
    sequence.Push(repeated, 0u);
    sorted.push_back(repeated);
  }
  auto check = [&] {
    ASSERT_EQ(sequence.GetDepth(), DepthFor(sequence.GetSize()));
    std::uniform_int_distribution<int> probes(-1, sorted.back() + 1);
    for (int i = 0; i < 5000; ++i) {
      const int probe = probes(random);
      const auto expected =
          static_cast<unsigned int>(std::lower_bound(sorted.begin(), sorted.end(), probe) - sorted.begin());
      ASSERT_EQ(sequence.InsertionPoint(probe), expected) << sequence.GetSize() << " probe " << probe;
    }
  };
  check();
  while (sorted.size() > 100) {
    const unsigned int position = static_cast<unsigned int>(random() % sorted.size());
    const unsigned int count =
        static_cast<unsigned int>(std::min<std::size_t>(sorted.size() / 3, sorted.size() - position));
    sequence.Remove(position, count);
    sorted.erase(sorted.begin() + position, sorted.begin() + position + count);
    check();
  }
}

}  // namespace
}  // namespace Vantor
