/*
 * Builds write-log bytes by hand and compares them with what the readers, WriteEvent and
 * CompactLogs make of them; the last test sends actions through Store::ApplyWrite and reads the
 * stored log back. A client's batch and a stored log are different formats: an add in a batch has
 * no record id, while a stored add carries the one the store gave it.
 */
#include "services/quarry/server/Store.h"
#include "services/quarry/server/WriteLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarry::Server {
namespace {

// Copies the number's bytes as they lie in memory, so the expected bytes follow the machine's byte
// order.
std::string Word(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string Byte(unsigned int value) { return std::string(1, static_cast<char>(value)); }
// A field is its key, the value's length and the value: 7 with "ab" takes 4 + 4 + 2 = 10 bytes, an
// empty value takes 8.
std::string FieldBytes(std::uint32_t key, const std::string& value) {
  return Word(key) + Word(static_cast<std::uint32_t>(value.size())) + value;
}
std::string Text(const Writer& writer) {
  return std::string(reinterpret_cast<const char*>(writer.Get().data()), writer.Get().size());
}

// Code 0 and a count of 2 come before the two fields, 2 + 10 + 8 = 20 bytes, with no record id
// between them.
const std::string kAddBytes = Byte(0) + Byte(2) + FieldBytes(7, "ab") + FieldBytes(9, "");

TEST(WriteLogTest, ABatchReadsAsItsActionsInOrder) {
  // After the repository come the add, a change of record 4 with one field, a remove of record 4,
  // and a clear, which is its code byte alone.
  const std::string payload = Word(0x0A0B0C03u) + kAddBytes + Byte(1) + Word(4) + Byte(1) + FieldBytes(7, "c") + Byte(2) +
                              Word(4) + Byte(4);
  WriteBatch batch;
  ASSERT_TRUE(ReadWriteBatch(AsBytes(payload), batch));
  EXPECT_EQ(batch.repository, 0x0A0B0C03u);
  ASSERT_EQ(batch.actions.size(), 4u);
  EXPECT_EQ(batch.actions[0].code, Code::kAdd);
  ASSERT_EQ(batch.actions[0].fields.size(), 2u);
  EXPECT_EQ(batch.actions[0].fields[0].key, 7u);
  EXPECT_EQ(batch.actions[0].fields[0].value, AsBytes("ab"));
  EXPECT_TRUE(batch.actions[0].fields[1].value.empty());
  EXPECT_EQ(batch.actions[1].code, Code::kChange);
  EXPECT_EQ(batch.actions[1].record, 4u);
  EXPECT_EQ(batch.actions[2].code, Code::kRemove);
  EXPECT_EQ(batch.actions[3].code, Code::kClear);
}

TEST(WriteLogTest, ABatchThatDoesNotHoldWhatItClaimsIsRefusedWhole) {
  const std::string repository = Word(0x0A0B0C03u);
  const std::string cases[] = {
      "",                                                     // no repository
      repository + Byte(0) + Byte(1) + Word(7) + Word(3) + "ab",  // a value past the end
      repository + Byte(0) + Byte(2) + FieldBytes(7, "ab"),   // fewer fields than counted
      repository + Byte(1) + Word(4).substr(0, 3),            // a record id cut short
      repository + kAddBytes + Byte(3) + Word(1) + Word(2),        // a code clients never write
      repository + kAddBytes + Byte(9),                            // no such code
  };
  for (const std::string& payload : cases) {
    WriteBatch batch;
    EXPECT_FALSE(ReadWriteBatch(AsBytes(payload), batch)) << payload.size();
    // The last two cases hold a complete add before the bad code, so a batch with a good beginning
    // must come out empty too.
    EXPECT_TRUE(batch.actions.empty());
  }
}

TEST(WriteLogTest, CompactionKeepsEachLiveRecordWithItsLastFieldsAfterAClear) {
  Writer first, second;
  WriteEvent(first, Action{kAdd, 1, {{7, AsBytes("old")}, {8, AsBytes("kept")}}});
  WriteEvent(first, Action{kAdd, 2, {{7, AsBytes("removed")}}});
  WriteEvent(second, Action{kChange, 1, {{7, AsBytes("new")}}});
  WriteEvent(second, Action{kRemove, 2, {}});
  WriteEvent(second, Action{kAdd, 3, {{9, AsBytes("three")}}});
  Writer compacted;
  ASSERT_TRUE(CompactLogs({Text(first), Text(second)}, compacted));
  // Record 1 takes field 7 from the change and keeps 8 from its add, and record 2 is gone. The
  // result opens with a clear, code 4, and its adds carry their record ids.
  EXPECT_EQ(Text(compacted), Byte(4) + Byte(0) + Word(1) + Byte(2) + FieldBytes(7, "new") + FieldBytes(8, "kept") +
                                 Byte(0) + Word(3) + Byte(1) + FieldBytes(9, "three"));

  Writer cleared;
  // A default Action serves as the clear here.
  WriteEvent(cleared, Action{});
  Writer empty;
  ASSERT_TRUE(CompactLogs({Text(first), Text(cleared)}, empty));
  EXPECT_EQ(Text(empty), Byte(4)) << "a clear leaves nothing before it";
}

// A record changed field by field can gather more fields than one count
// byte holds: its compacted add would have carried a wrong count.
TEST(WriteLogTest, ARecordOfMoreFieldsThanOneActionHoldsCompactsToAnAddAndChanges) {
  std::vector<std::string> logs;
  Writer add;
  WriteEvent(add, Action{kAdd, 5, {}});
  logs.push_back(Text(add));
  for (std::uint32_t key = 1; key <= 300; ++key) {
    Writer change;
    WriteEvent(change, Action{kChange, 5, {{key, AsBytes("v")}}});
    logs.push_back(Text(change));
  }
  Writer compacted;
  ASSERT_TRUE(CompactLogs(logs, compacted));
  std::vector<Action> events;
  ASSERT_TRUE(ReadEvents(compacted.Get(), events));
  // The three events are a clear, an add and one change. One byte cannot count 300 fields, it
  // would wrap to 300 - 256 = 44, so those past kMaxFields go into a change of the same record.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].code, Code::kAdd);
  EXPECT_EQ(events[1].fields.size(), kMaxFields);
  EXPECT_EQ(events[2].code, Code::kChange);
  EXPECT_EQ(events[2].record, 5u);
  EXPECT_EQ(events[2].fields.size(), 300 - kMaxFields);
  EXPECT_EQ(events[2].fields.back().key, 300u);
}

TEST(WriteLogTest, AnUnreadableLogIsNoCompaction) {
  Writer compacted;
  EXPECT_FALSE(CompactLogs({Byte(0xFF)}, compacted));
}

TEST(WriteLogTest, AWriteIsStoredWholeOrNotAtAllUnderItsAccessRules) {
  Store store(":memory:");
  ASSERT_TRUE(store.IsOpen());
  std::uint32_t revision = 0;
  const std::vector<Action> add{Action{kAdd, 0, {{7, AsBytes("a")}}}};
  ASSERT_EQ(store.ApplyWrite("Kerf", 3, 34, 1, add, revision), Store::Outcome::kStored);
  EXPECT_EQ(revision, 1u);
  struct Case {
    std::uint32_t user;
    unsigned int level;
    std::vector<Action> actions;
    Store::Outcome outcome;
  };
  // The cases share one store, so their order matters: the owner's change needs record 1, which
  // the refused writes before it must have left alone. The fourth case pairs an add its writer may
  // make with a clear he may not, and the add must not be kept either.
  const Case cases[] = {
      {56, 0, add, Store::Outcome::kRefused},                                           // a reader adds
      {56, 1, {Action{kChange, 1, {{7, AsBytes("b")}}}}, Store::Outcome::kRefused},     // not the owner's
      {34, 1, {Action{kRemove, 9, {}}}, Store::Outcome::kRefused},                      // no such record
      {34, 1, {add[0], Action{kClear, 0, {}}}, Store::Outcome::kRefused},               // a writer clears
      {34, 1, {Action{kChange, 1, {{7, AsBytes("c")}}}}, Store::Outcome::kStored},      // the owner changes
      {9, 2, {Action{kRemove, 1, {}}, Action{kClear, 0, {}}}, Store::Outcome::kStored}, // an administrator
  };
  std::uint32_t expected = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(store.ApplyWrite("Kerf", 3, c.user, c.level, c.actions, revision), c.outcome) << c.user;
    if (c.outcome == Store::Outcome::kStored) {
      EXPECT_EQ(revision, ++expected);
    }
    // A stored write is one entry however many actions it has: the administrator's remove and
    // clear together take the count from 2 to 3.
    EXPECT_EQ(store.GetEvents("Kerf", 3).size(), expected) << "a refused write stores nothing";
  }
  const auto events = store.GetEvents("Kerf", 3);
  std::vector<Action> first;
  ASSERT_TRUE(ReadEvents(AsBytes(events[0].second), first));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].record, 1u) << "an add is stored with the id it was given";
  // Record 1 is removed and the database cleared by now, yet the next add gets 2, not 1. It is not
  // higher either, so the refused adds used up no id.
  ASSERT_EQ(store.ApplyWrite("Kerf", 3, 34, 1, add, revision), Store::Outcome::kStored);
  ASSERT_TRUE(ReadEvents(AsBytes(store.GetEvents("Kerf", 3).back().second), first));
  EXPECT_EQ(first[0].record, 2u) << "ids are never given twice";
}

}  // namespace
}  // namespace Quarry::Server
