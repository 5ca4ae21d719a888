/*
 * Pins down how a breakpoint table edits, stores, evaluates and slices its points. The tests
 * change a Table through its public calls and mostly compare the whole list of breakpoints,
 * flattened by PointsOf. Byte tests run both ways: EncodedOf takes the bytes out of a table, while
 * Encoded builds bytes by hand and Decode feeds them in, so that damaged or out-of-range data can
 * be tried as well. Several tests read the change count before and after a call, because it shows
 * whether and how often the call counted as an edit.
 */
#include "audio/dsp/Table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace DSP {
namespace {

using Point = std::pair<int, Table::Value>;

// Flattens the table into plain pairs in the order GetPoints yields them, so one comparison checks
// positions, values, order and the absence of extra points together.
std::vector<Point> PointsOf(const Table& table) {
  std::vector<Point> points;
  for (const Table::Points::Item& item : table.GetPoints()) points.emplace_back(item.key, item.value);
  return points;
}

// The encoder writes into the array it was built over, so the array is complete once Encode
// returns. A failed encoder is reported as a test failure, but the bytes are still handed back.
Vantor::Array<unsigned char> EncodedOf(const Table& table) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  table.Encode(encoder);
  EXPECT_FALSE(encoder.IsFailed());
  return bytes;
}

/// Appends the bytes of a plain value.
template <class T>
void Put(std::vector<unsigned char>& bytes, T value) {
  // Copies the object representation, so the bytes come out in the byte order of the machine that
  // runs the test.
  const auto* at = reinterpret_cast<const unsigned char*>(&value);
  bytes.insert(bytes.end(), at, at + sizeof value);
}

// Lays out 12 bytes of header (length, end level, count) and then 12 bytes a point: position,
// ramp, two filler bytes, level. The count is written as given and not taken from the list, so a
// caller can announce more points than follow.
std::vector<unsigned char> Encoded(int length, float endLevel, unsigned int count, const std::vector<Point>& points) {
  std::vector<unsigned char> bytes;
  Put(bytes, length);
  Put(bytes, endLevel);
  Put(bytes, count);
  for (const auto& [position, value] : points) {
    Put(bytes, position);
    Put(bytes, value.ramp);
    // Stands between the two-byte ramp and the level. The encoding test leaves these two bytes out
    // of its comparison, and decoding tests pass with this non-zero filler in place.
    Put<unsigned short>(bytes, 0xBEEF);
    Put(bytes, value.level);
  }
  return bytes;
}

// Success is read from the decoder's state after the call, so the result says whether the bytes
// sufficed, not what the table now holds.
bool Decode(Table& table, const std::vector<unsigned char>& bytes) {
  Vantor::Data::Decoder decoder({bytes.data(), static_cast<unsigned int>(bytes.size())});
  table.Decode(decoder);
  return !decoder.IsFailed();
}

TEST(Table, ANewTableHoldsLevelZeroFromZeroToSixteenAndEncodesIn24Bytes) {
  const Table table;
  EXPECT_EQ(table.GetLength(), 16);
  EXPECT_EQ(PointsOf(table), (std::vector<Point>{{0, {}}, {16, {}}}));
  const Vantor::Array<unsigned char> bytes = EncodedOf(table);
  // Only the breakpoint at 0 is in the list. The one at 16 travels in the header as length and end
  // level, which gives 12 + 1 * 12 = 24 bytes for two breakpoints.
  const std::vector<unsigned char> expected = Encoded(16, 0.0f, 1, {{0, {}}});
  ASSERT_EQ(bytes.GetSize(), 24u);
  EXPECT_EQ(std::memcmp(bytes.GetData(), expected.data(), 12), 0);
  // Compares position and ramp, bytes 12 to 17, and then skips the filler at 18 and 19; the level
  // follows at 20.
  EXPECT_EQ(std::memcmp(bytes.GetData() + 12, expected.data() + 12, 6), 0);
  EXPECT_EQ(std::memcmp(bytes.GetData() + 20, expected.data() + 20, 4), 0);
}

TEST(Table, SetValueKeepsPositionsAndLevelsInRange) {
  struct Case {
    int position;
    float level;
    int stored;
    float expected;
  };
  // Positions are held between 0 and the length, so -5 lands on 0 and 99 on 16. Levels are held
  // between 0 and 1, so 1.7 is stored as 1.0, and SetValue returns the level it stored. A
  // corrected call still counts as one change.
  for (const Case& c : {Case{-5, 0.5f, 0, 0.5f}, Case{99, 0.5f, 16, 0.5f}, Case{7, 1.7f, 7, 1.0f}, Case{7, -0.2f, 7, 0.0f}}) {
    Table table;
    const unsigned int changes = table.GetChangeCount();
    EXPECT_EQ(table.SetValue(c.position, {1, c.level}), c.expected);
    ASSERT_NE(table.Find(c.stored), nullptr) << c.position;
    EXPECT_EQ(*table.Find(c.stored), (Table::Value{1, c.expected}));
    EXPECT_EQ(table.GetChangeCount(), changes + 1);
  }
}

TEST(Table, TheEndBreakpointsCanChangeButNeverGo) {
  Table table;
  table.SetValue(0, {1, 0.25f});
  table.SetValue(16, {0, 0.75f});
  // An inner point that each of the removals below must take away, so that a call which did
  // nothing at all could not pass.
  table.SetValue(5, {0, 0.5f});
  const std::vector<Point> ends{{0, {1, 0.25f}}, {16, {0, 0.75f}}};

  Table removed = table;
  removed.RemoveValue(0);
  removed.RemoveValue(16);
  removed.RemoveValue(5);
  EXPECT_EQ(PointsOf(removed), ends);

  Table cleared = table;
  // The range runs one past the length, to 17, so it does include position 16; the end breakpoint
  // stays even so, with its value.
  cleared.ClearRange(0, cleared.GetLength() + 1);
  EXPECT_EQ(PointsOf(cleared), ends);

  // Unlike ClearRange, Clear also puts the values of both end breakpoints back to their defaults.
  table.Clear();
  EXPECT_EQ(PointsOf(table), (std::vector<Point>{{0, {}}, {16, {}}}));
}

TEST(Table, ClearRangeRemovesFromStartUpToButNotIncludingTheEnd) {
  Table table;
  for (const int position : {3, 4, 7, 8}) table.SetValue(position, {0, 0.5f});
  // The second argument is a count: 4 positions from 4 on are 4 to 7, so the points at 4 and 7 go
  // while 3 and 8 stay.
  table.ClearRange(4, 4);
  EXPECT_EQ(PointsOf(table), (std::vector<Point>{{0, {}}, {3, {0, 0.5f}}, {8, {0, 0.5f}}, {16, {}}}));
}

TEST(Table, SetLengthMovesTheEndValueAndKeepsPointsInBetween) {
  Table table;
  table.SetValue(10, {1, 0.5f});
  table.SetValue(16, {0, 0.75f});
  // The value at 16 moves to 8, and the point at 10 stays although it now lies past the end.
  table.SetLength(8);
  EXPECT_EQ(table.GetLength(), 8);
  EXPECT_EQ(PointsOf(table), (std::vector<Point>{{0, {}}, {8, {0, 0.75f}}, {10, {1, 0.5f}}}));
  // A length below 1 becomes 1. The end value moves on from 8 to 1, and this time the point at 10,
  // which lay past the old end, is gone.
  table.SetLength(-3);
  EXPECT_EQ(table.GetLength(), 1);
  EXPECT_EQ(PointsOf(table), (std::vector<Point>{{0, {}}, {1, {0, 0.75f}}}));
}

TEST(Table, GetBoundsGivesTheStepHoldingAPosition) {
  // Steps 0-4, 4-10, 10-16; after SetLength(8) the breakpoint at 10 lies
  // past the end and its step ends where it starts.
  Table table;
  table.SetValue(4, {0, 0.5f});
  table.SetValue(10, {1, 0.25f});
  struct Case {
    int x;
    Table::Range bounds;
  };
  // A range is a start and a size, so {4, 6} covers positions 4 to 9. A position before 0 gets the
  // first step, and one at or past the last breakpoint gets that breakpoint with size 0.
  for (const Case& c : {Case{0, {0, 4}}, Case{3, {0, 4}}, Case{-7, {0, 4}}, Case{4, {4, 6}}, Case{9, {4, 6}},
                       Case{10, {10, 6}}, Case{16, {16, 0}}, Case{40, {16, 0}}})
    EXPECT_EQ(table.GetBounds(c.x), c.bounds) << c.x;
  table.SetLength(8);
  EXPECT_EQ(table.GetBounds(5), (Table::Range{4, 4}));
  EXPECT_EQ(table.GetBounds(8), (Table::Range{8, 2})) << "the end breakpoint's step runs to the one left past it";
  EXPECT_EQ(table.GetBounds(10), (Table::Range{10, 0}));
  EXPECT_EQ(table.GetBounds(99), (Table::Range{10, 0}));
}

TEST(Table, EnumerateRangeVisitsTheRangeInOrderAndChangesValuesWithoutCounting) {
  Table table;
  for (const int position : {2, 5, 9}) table.SetValue(position, {0, 0.5f});
  const unsigned int changes = table.GetChangeCount();
  std::vector<int> visited;
  // Start 2 and count 7 end at 9, so the breakpoint there is left out. The callback gets a
  // reference into the table: the ramps it sets are stored, yet the change count stays put, so
  // code that watches the count will not notice such edits.
  table.EnumerateRange(2, 7, [&](int position, Table::Value& value) {
    visited.push_back(position);
    value.ramp = 1;
  });
  EXPECT_EQ(visited, (std::vector<int>{2, 5})) << "the end of the range is not in it";
  EXPECT_EQ(table.GetChangeCount(), changes);
  EXPECT_EQ(PointsOf(table), (std::vector<Point>{{0, {}}, {2, {1, 0.5f}}, {5, {1, 0.5f}}, {9, {0, 0.5f}}, {16, {}}}));
  visited.clear();
  table.EnumerateRange(0, 0x7FFFFFFF, [&](int position, Table::Value&) { visited.push_back(position); });
  EXPECT_EQ(visited, (std::vector<int>{0, 2, 5, 9, 16})) << "a range whose end overflows int still ends";
  visited.clear();
  table.EnumerateRange(10, -3, [&](int position, Table::Value&) { visited.push_back(position); });
  EXPECT_TRUE(visited.empty());
}

TEST(Table, EncodingAndDecodingGivesTheSameTable) {
  Table table;
  table.SetValue(3, {1, 0.25f});
  table.SetValue(12, {0, 1.0f});
  table.SetLength(40);
  table.SetValue(40, {0, 0.5f});
  const Vantor::Array<unsigned char> bytes = EncodedOf(table);
  Table decoded;
  const unsigned int changes = decoded.GetChangeCount();
  ASSERT_TRUE(Decode(decoded, std::vector<unsigned char>(bytes.begin(), bytes.end())));
  EXPECT_EQ(decoded.GetLength(), 40);
  EXPECT_EQ(PointsOf(decoded), PointsOf(table));
  // A decode counts as one change, however many breakpoints it brings in.
  EXPECT_EQ(decoded.GetChangeCount(), changes + 1);
}

TEST(Table, DecodingKeepsLengthAndEndLevelInRangeAndTakesTheRestAsStored) {
  struct Case {
    int length;
    float endLevel;
    int expectedLength;
    float expectedLevel;
  };
  for (const Case& c : {Case{0, 1.5f, 1, 1.0f}, Case{200000, -1.0f, 98304, 0.0f}, Case{20, 0.5f, 20, 0.5f}}) {
    Table table;
    // The list holds no point at 0 and two points outside the table. The result has both of them
    // with level 2.0 and ramp 3 untouched, plus a default breakpoint at 0. Only the header is
    // limited: length to 1 to 98304, end level to 0 to 1.
    ASSERT_TRUE(Decode(table, Encoded(c.length, c.endLevel, 2, {{-4, {1, 2.0f}}, {500000, {3, 0.5f}}})));
    EXPECT_EQ(PointsOf(table), (std::vector<Point>{{-4, {1, 2.0f}},
                                                   {0, {}},
                                                   {c.expectedLength, {0, c.expectedLevel}},
                                                   {500000, {3, 0.5f}}}))
        << c.length;
  }
}

TEST(Table, DataThatEndsEarlyLeavesTheTableAsItWas) {
  Table table;
  table.SetValue(5, {1, 0.5f});
  const std::vector<Point> before = PointsOf(table);
  const unsigned int changes = table.GetChangeCount();
  // Three ways to run out of bytes: three points announced and two present, a count far beyond the
  // data, and a single point that lacks its last byte. The header is whole in each case, so the
  // length staying 16 shows that it is not applied before the points have been read.
  std::vector<unsigned char> shortOfPoints = Encoded(32, 0.5f, 3, {{0, {}}, {8, {1, 1.0f}}});
  std::vector<unsigned char> huge = Encoded(32, 0.5f, 0xFFFFFFFF, {{0, {}}});
  std::vector<unsigned char> cut = Encoded(32, 0.5f, 1, {{0, {}}});
  cut.pop_back();
  for (const std::vector<unsigned char>* bytes : {&shortOfPoints, &huge, &cut}) {
    EXPECT_FALSE(Decode(table, *bytes));
    EXPECT_EQ(table.GetLength(), 16);
    EXPECT_EQ(PointsOf(table), before);
    EXPECT_EQ(table.GetChangeCount(), changes);
  }
}

TEST(Table, ProcessorRampsAndHoldsBetweenBreakpoints) {
  Table table;
  table.SetValue(0, {1, 0.0f});
  table.SetValue(8, {0, 0.5f});
  table.SetValue(16, {0, 1.0f});
  const Table::Processor processor(table);
  // Three breakpoints enclose two segments. The first ramps from 0 to 0.5 over 8 positions, so
  // position 2 gives 0.5 * 2 / 8 = 0.125. The second holds 0.5, and position 40 still gives that
  // level, not the 1.0 of the end breakpoint.
  EXPECT_EQ(processor.GetSegments().GetSize(), 2u);
  struct Case {
    int position;
    float level;
  };
  for (const Case& c : {Case{-3, 0.0f}, Case{0, 0.0f}, Case{2, 0.125f}, Case{8, 0.5f}, Case{15, 0.5f}, Case{40, 0.5f}})
    EXPECT_FLOAT_EQ(processor.Evaluate(c.position), c.level) << c.position;
}

TEST(Table, SliceWritesEveryGridPositionInsideTheRange) {
  struct Case {
    int start;
    int count;
    std::vector<int> positions;
    unsigned int writes;
  };
  // Grid positions below 0 are written at 0.
  for (const Case& c : {Case{1, 10, {0, 4, 16}, 1}, Case{0, 12, {0, 4, 8, 16}, 3}, Case{-6, 10, {0, 16}, 2}}) {
    Table table;
    table.SetValue(0, {0, 0.5f});
    const unsigned int changes = table.GetChangeCount();
    Slice(table, c.start, c.count, 4);
    std::vector<int> positions;
    for (const Point& point : PointsOf(table)) positions.push_back(point.first);
    EXPECT_EQ(positions, c.positions) << c.start << " + " << c.count;
    EXPECT_EQ(table.GetChangeCount(), changes + c.writes);
    for (const int position : c.positions) {
      // The end breakpoint is not written by these slices and keeps its default value, so it is
      // left out of the level check.
      if (position == 16) continue;
      EXPECT_EQ(*table.Find(position), (Table::Value{0, 0.5f})) << position;
    }
  }
}

TEST(Table, SliceTurnsARampIntoAStaircase) {
  Table table;
  table.SetValue(0, {1, 0.0f});
  table.SetValue(16, {0, 1.0f});
  // Levels are read off the ramp from 0 to 1 over 16 positions: position 4 gives 4 / 16 = 0.25.
  // The range stops before 16, so the end breakpoint keeps its value.
  Slice(table, 0, 16, 4);
  EXPECT_EQ(PointsOf(table), (std::vector<Point>{
                                 {0, {1, 0.0f}}, {4, {1, 0.25f}}, {8, {1, 0.5f}}, {12, {1, 0.75f}}, {16, {0, 1.0f}}}));
}

TEST(Table, SliceWithAStepBelowOneDoesNothing) {
  // A step of 0 divided by zero and a negative one never reached the stop.
  for (const int step : {0, -4}) {
    Table table;
    const unsigned int changes = table.GetChangeCount();
    Slice(table, 0, 16, step);
    EXPECT_EQ(table.GetChangeCount(), changes) << step;
    EXPECT_EQ(PointsOf(table).size(), 2u);
  }
}

TEST(Table, CopiesTakeTheBreakpointsAndAssignmentCountsAChange) {
  Table table;
  table.SetValue(6, {1, 0.5f});
  const Table copy(table);
  EXPECT_EQ(PointsOf(copy), PointsOf(table));
  Table assigned;
  const unsigned int changes = assigned.GetChangeCount();
  assigned = table;
  EXPECT_EQ(PointsOf(assigned), PointsOf(table));
  // Assigning to a table that is already in use counts as an edit of it, so that whoever compares
  // change counts can tell its contents were replaced.
  EXPECT_EQ(assigned.GetChangeCount(), changes + 1);
  Table moved(std::move(assigned));
  EXPECT_EQ(PointsOf(moved), PointsOf(table));
}

}  // namespace
}  // namespace DSP
