/*
 * Checks that Tuple behaves like a plain struct in construction order, layout and copying, while
 * its ordering starts from the last member. Tracer records lifetimes in a static log, OffsetOf
 * measures positions, and StandardCompare and Sequence exercise the ordering.
 */
#include "framework/core/Tuple.h"

#include "framework/core/Key.h"
#include "framework/core/Sequence.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace Vantor {
namespace {

/// Logs its construction (+id) and destruction (-id); ids count up from 1.
struct Tracer {
  static inline std::vector<int> log;
  static inline int next = 0;

  Tracer() : id(++next) { log.push_back(id); }
  // A copied Tracer would share its source's id and log no construction, so it would show up as an
  // extra negative entry.
  ~Tracer() { log.push_back(-id); }

  int id;
};

template <class T>
std::ptrdiff_t OffsetOf(const T& whole, const void* part) {
  return static_cast<const char*>(part) - reinterpret_cast<const char*>(&whole);
}

TEST(Tuple, DefaultConstructionDefaultConstructsEveryMember) {
  Tuple<WString, WString> strings;
  EXPECT_EQ(strings.Get<0>().GetSize(), 0u);
  EXPECT_EQ(strings.Get<0>().GetCapacity(), 16u);
  EXPECT_EQ(strings.Get<1>().GetCapacity(), 16u);
  // Distinct addresses show that two empty strings don't share one buffer.
  EXPECT_NE(strings.Get<0>().GetData(), strings.Get<1>().GetData());

  Tuple<int, double, Key32> plain;
  EXPECT_EQ(plain.Get<0>(), 0);
  EXPECT_EQ(plain.Get<1>(), 0.0);
  EXPECT_TRUE(plain.Get<2>().IsEmpty());
}

TEST(Tuple, MembersAreBuiltInOrderAndEndedInReverse) {
  // The log and counter are static, so both are reset for ids to start at 1.
  Tracer::log.clear();
  Tracer::next = 0;
  { Tuple<Tracer, Tracer, Tracer> tracers; }
  EXPECT_EQ(Tracer::log, (std::vector<int>{1, 2, 3, -3, -2, -1}));
}

TEST(Tuple, MembersSitAsInAPlainStruct) {
  struct Plain {
    char a;
    int b;
    char c;
  };
  Tuple<char, int, char> tuple('x', 7, 'y');
  Plain plain{};
  EXPECT_EQ(sizeof(tuple), sizeof(plain));
  EXPECT_EQ(OffsetOf(tuple, &tuple.Get<1>()), OffsetOf(plain, &plain.b));
  // The last offset fixes the direction: a reversed layout would keep the size and the offset of
  // the int but put this char at 0.
  EXPECT_EQ(OffsetOf(tuple, &tuple.Get<2>()), OffsetOf(plain, &plain.c));

  Tuple<float, float> complex(1.0f, -2.0f);
  static_assert(sizeof(complex) == 2 * sizeof(float));
  EXPECT_EQ(reinterpret_cast<const float*>(&complex)[1], -2.0f);
}

TEST(Tuple, CopiesMovesAndAssignsMemberByMember) {
  Tuple<WString, int> source(L"name", 3);
  Tuple<WString, int> copy(source);
  EXPECT_EQ(copy, source);
  EXPECT_NE(copy.Get<0>().GetData(), source.Get<0>().GetData());

  Tuple<WString, int> moved(std::move(copy));
  EXPECT_EQ(moved, source);
  // The moved-from string is read on purpose: it must be left empty.
  EXPECT_EQ(copy.Get<0>().GetSize(), 0u);

  Tuple<WString, int> assigned;
  assigned = source;
  EXPECT_EQ(assigned, source);
  assigned.Get<1>() = 4;
  EXPECT_FALSE(assigned == source);
}

TEST(Tuple, OrdersByTheLastMemberFirst) {
  struct Case {
    Tuple<int, int> a;
    Tuple<int, int> b;
    bool less;
  };
  const Case cases[] = {
      {{9, 1}, {1, 2}, true},  {{1, 2}, {9, 1}, false}, {{1, 5}, {2, 5}, true},  // tie on the last goes to the first
      {{2, 5}, {1, 5}, false}, {{3, 3}, {3, 3}, false},
  };
  // For example, (9, 1) sorts before (1, 2) because 1 < 2 decides before 9 and 1 are looked at.
  // Equal tuples give false.
  for (const Case& c : cases) EXPECT_EQ(StandardCompare()(c.a, c.b), c.less) << c.a.Get<0>() << "," << c.a.Get<1>();

  // The ints tie, then key 1 against 2 decides, so "b" against "a" is never reached.
  EXPECT_TRUE(
      StandardCompare()(Tuple<CString, Key32, int>("b", Key32(1u), 1), Tuple<CString, Key32, int>("a", Key32(2u), 1)));
  // Bytes compare as signed: E9 is -23, below 'e' at 101. Unsigned, it would be 233 and sort
  // behind.
  EXPECT_TRUE(StandardCompare()(Tuple<CString, int>("\xE9", 1), Tuple<CString, int>("e", 1)));
}

TEST(Tuple, KeysASequenceByTheLastMemberFirst) {
  Sequence<Tuple<int, int>, int> table;
  table.Insert(Tuple(1, 2), 12);
  table.Insert(Tuple(9, 1), 91);
  table.Insert(Tuple(5, 1), 51);
  std::vector<int> values;
  for (const auto& item : table) values.push_back(item.value);
  EXPECT_EQ(values, (std::vector<int>{51, 91, 12}));
  EXPECT_EQ(table.Search(Tuple(9, 1)), 1u);
  // Both members must match: 1 occurs in first and in last place, but no key is (1, 1).
  EXPECT_EQ(table.Search(Tuple(1, 1)), table.kNotFound);
}

}  // namespace
}  // namespace Vantor
