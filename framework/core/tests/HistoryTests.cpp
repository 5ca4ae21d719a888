#include "framework/core/History.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Vantor::Data {
namespace {

using ByteArray = Array<unsigned char>;

ByteArray Snapshot(const std::string& text) {
  return ByteArray(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                                        static_cast<unsigned int>(text.size())));
}

ByteArray SnapshotOfSize(unsigned int size) {
  ByteArray bytes(size);
  bytes.Fill(0x5A);
  return bytes;
}

std::string TextOf(Decoder& decoder) {
  const std::size_t size = decoder.GetRemaining();
  return std::string(reinterpret_cast<const char*>(decoder.Take(size)), size);
}

/// Records the snapshots its handlers receive and the notifications sent.
class Recorder : public History {
 public:
  void OnUndo(Decoder& decoder) override { undone.push_back(TextOf(decoder)); }
  void OnRedo(Decoder& decoder) override { redone.push_back(TextOf(decoder)); }

  void Append(const std::string& text) { History::Append(Snapshot(text)); }
  using History::Append;

  /// The snapshots from the oldest on.
  std::vector<std::string> Contents() const {
    std::vector<std::string> texts;
    for (const Item* item = GetNewer(*GetOldest()); item != GetNewest(); item = GetNewer(*item)) {
      const ByteArray& bytes = item->GetBytes();
      texts.emplace_back(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
    }
    return texts;
  }

  std::vector<std::string> undone;
  std::vector<std::string> redone;
  unsigned int notes = 0;

 private:
  SignalListener<> mListener{*this, [this] { ++notes; }};
};

/// Every test here ends with the standard allocator holding what it held before.
class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { mBlocks = Vantor::Detail::GetGlobalAllocator().GetAllocationCount(); }
  void TearDown() override { EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), mBlocks); }

 private:
  unsigned int mBlocks = 0;
};

TEST_F(HistoryTest, FreshHistoryIsEmptyWithDefaultCapacity) {
  Recorder history;
  EXPECT_EQ(history.GetCapacity(), 8388608u);
  EXPECT_EQ(history.GetNumItem(), 0u);
  EXPECT_EQ(history.GetCurrent(), history.GetNewest());
  EXPECT_EQ(History::GetNewer(*history.GetOldest()), history.GetNewest());
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
}

TEST_F(HistoryTest, UndoAndRedoOnAFreshHistoryDoNothing) {
  Recorder history;
  history.Undo();
  history.Redo();
  EXPECT_TRUE(history.undone.empty());
  EXPECT_TRUE(history.redone.empty());
  EXPECT_EQ(history.notes, 0u);
  EXPECT_EQ(history.GetOffset(), 0u);
}

TEST_F(HistoryTest, AppendTakesTheSnapshotAndNotifies) {
  Recorder history;
  ByteArray snapshot = Snapshot("abc");
  const unsigned char* storage = snapshot.GetData();
  history.Append(std::move(snapshot));
  EXPECT_TRUE(snapshot.Empty());
  EXPECT_EQ(History::GetNewer(*history.GetOldest())->GetBytes().GetData(), storage);
  EXPECT_EQ(history.GetByteSize(), 3u);
  EXPECT_EQ(history.GetPosition(), 1u);
  EXPECT_EQ(history.notes, 1u);
  EXPECT_TRUE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
}

TEST_F(HistoryTest, AppendingNothingChangesNothing) {
  Recorder history;
  history.Append("a");
  history.Undo();
  history.Append(ByteArray());
  EXPECT_EQ(history.notes, 2u);
  EXPECT_EQ(history.GetOffset(), 1u);
  EXPECT_TRUE(history.CanRedo());
}

TEST_F(HistoryTest, AppendAfterUndoCutsTheRedoPart) {
  Recorder history;
  for (const char* text : {"A", "B", "C"}) history.Append(text);
  history.Undo();
  history.Undo();
  EXPECT_EQ(history.undone, (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(history.GetOffset(), 2u);
  EXPECT_EQ(history.GetPosition(), 1u);

  history.Append("D");
  EXPECT_EQ(history.Contents(), (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(history.GetOffset(), 0u);
  EXPECT_EQ(history.GetPosition(), 2u);
  EXPECT_EQ(history.GetByteSize(), 2u);
  EXPECT_FALSE(history.CanRedo());
}

TEST_F(HistoryTest, UndoAndRedoWalkBothWays) {
  Recorder history;
  for (const char* text : {"A", "B"}) history.Append(text);
  history.Undo();
  history.Undo();
  history.Undo();
  EXPECT_EQ(history.undone, (std::vector<std::string>{"B", "A"}));
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(history.GetPosition(), 0u);
  history.Redo();
  history.Redo();
  history.Redo();
  EXPECT_EQ(history.redone, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(history.GetOffset(), 0u);
  EXPECT_EQ(history.GetCurrent(), history.GetNewest());
  // Two appends, two undos, two redos; the surplus steps notified nobody.
  EXPECT_EQ(history.notes, 6u);
}

TEST_F(HistoryTest, DiscardRedoDropsTheRedoPartSilently) {
  Recorder history;
  for (const char* text : {"A", "BB", "CCC"}) history.Append(text);
  history.Undo();
  history.Undo();
  const unsigned int notes = history.notes;
  history.DiscardRedo();
  EXPECT_EQ(history.Contents(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(history.GetByteSize(), 1u);
  EXPECT_EQ(history.GetPosition(), 1u);
  EXPECT_EQ(history.GetOffset(), 0u);
  EXPECT_EQ(history.notes, notes);
}

TEST_F(HistoryTest, CapacityDropsTheOldestSnapshots) {
  const struct {
    const char* name;
    std::vector<unsigned int> sizes;
    std::vector<unsigned int> kept;
  } cases[] = {
      {"60, 30, 20 in 100", {60, 30, 20}, {30, 20}},
      {"exactly full", {50, 50}, {50, 50}},
      {"one too large", {10, 101}, {}},
      {"too large, then one that fits", {101, 40}, {40}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Recorder history;
    history.SetCapacity(100);
    for (unsigned int size : test.sizes) history.Append(SnapshotOfSize(size));
    std::vector<unsigned int> kept;
    for (const std::string& text : history.Contents()) kept.push_back(static_cast<unsigned int>(text.size()));
    EXPECT_EQ(kept, test.kept);
    unsigned int total = 0;
    for (unsigned int size : test.kept) total += size;
    EXPECT_EQ(history.GetByteSize(), total);
    // Trimming never moves the position.
    EXPECT_EQ(history.GetPosition(), test.sizes.size());
    EXPECT_EQ(history.CanUndo(), !test.kept.empty());
  }
}

TEST_F(HistoryTest, LoweredCapacityTrimsAtTheNextAppend) {
  Recorder history;
  for (const char* text : {"aaaa", "bbbb"}) history.Append(text);
  history.SetCapacity(5);
  EXPECT_EQ(history.GetByteSize(), 8u);
  history.Append("c");
  EXPECT_EQ(history.Contents(), (std::vector<std::string>{"bbbb", "c"}));
}

// The stored form counts snapshots in 16 bits: with more the count wrapped
// and the stream no longer matched the snapshots after it.
TEST_F(HistoryTest, SnapshotCountStaysWithinSixteenBits) {
  Recorder history;
  for (unsigned int i = 0; i < History::kMaxItems + 10; ++i) history.Append(SnapshotOfSize(1));
  EXPECT_EQ(history.GetNumItem(), History::kMaxItems);
  EXPECT_EQ(history.GetByteSize(), History::kMaxItems);

  ByteArray bytes;
  Encoder encoder(bytes);
  history.Encode(encoder);
  Recorder copy;
  Decoder decoder(bytes.GetView());
  EXPECT_TRUE(copy.Decode(decoder));
  EXPECT_EQ(copy.GetNumItem(), History::kMaxItems);
}

TEST_F(HistoryTest, ResetDropsEverythingAndNotifies) {
  Recorder history;
  for (const char* text : {"A", "B"}) history.Append(text);
  history.Undo();
  history.Reset();
  EXPECT_EQ(history.GetNumItem(), 0u);
  EXPECT_EQ(history.GetByteSize(), 0u);
  EXPECT_EQ(history.GetPosition(), 0u);
  EXPECT_EQ(history.GetOffset(), 0u);
  EXPECT_EQ(history.GetCurrent(), history.GetNewest());
  EXPECT_EQ(history.notes, 4u);
}

TEST_F(HistoryTest, EncodedFormIsCountsThenSnapshots) {
  Recorder history;
  for (const char* text : {"ab", "c"}) history.Append(text);
  history.Undo();
  ByteArray bytes;
  Encoder encoder(bytes);
  history.Encode(encoder);
  const ByteArray expected{2, 0, 2, 0, 1, 0, 2, 0, 0, 0, 'a', 'b', 1, 0, 0, 0, 'c'};
  EXPECT_EQ(bytes, expected);
}

TEST_F(HistoryTest, DecodeRestoresAHistoryInTheMiddle) {
  Recorder history;
  for (const char* text : {"A", "B", "C"}) history.Append(text);
  history.Undo();
  ByteArray bytes;
  Encoder encoder(bytes);
  history.Encode(encoder);

  Recorder copy;
  copy.Append("old");
  copy.notes = 0;
  Decoder decoder(bytes.GetView());
  EXPECT_TRUE(copy.Decode(decoder));
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_EQ(copy.notes, 1u);
  EXPECT_EQ(copy.Contents(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(copy.CanRedo());
  EXPECT_TRUE(copy.CanUndo());
  EXPECT_EQ(copy.GetPosition(), history.GetPosition());
  EXPECT_EQ(copy.GetOffset(), 1u);
  EXPECT_EQ(copy.GetByteSize(), 3u);
  copy.Redo();
  EXPECT_EQ(copy.redone, (std::vector<std::string>{"C"}));
}

TEST_F(HistoryTest, DecodeIgnoresTheCapacity) {
  Recorder history;
  for (const char* text : {"aaaa", "bbbb"}) history.Append(text);
  ByteArray bytes;
  Encoder encoder(bytes);
  history.Encode(encoder);
  Recorder copy;
  copy.SetCapacity(4);
  Decoder decoder(bytes.GetView());
  EXPECT_TRUE(copy.Decode(decoder));
  EXPECT_EQ(copy.GetByteSize(), 8u);
}

// A damaged stream used to leave whatever had been read so far as the history.
TEST_F(HistoryTest, DamagedStreamLoadsNothing) {
  Recorder history;
  for (const char* text : {"A", "B", "C"}) history.Append(text);
  ByteArray whole;
  Encoder encoder(whole);
  history.Encode(encoder);
  ByteArray offsetTooLarge(whole);
  offsetTooLarge[4] = 4;

  const struct {
    const char* name;
    ArrayViewOfType<const unsigned char> bytes;
  } cases[] = {
      {"cut in the last snapshot", {whole.GetData(), whole.GetSize() - 1}},
      {"cut in the counts", {whole.GetData(), 3}},
      {"offset beyond the count", offsetTooLarge.GetView()},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Recorder copy;
    copy.Append("old");
    Decoder decoder(test.bytes);
    EXPECT_FALSE(copy.Decode(decoder));
    EXPECT_TRUE(decoder.IsFailed());
    EXPECT_EQ(copy.GetNumItem(), 0u);
    EXPECT_EQ(copy.GetByteSize(), 0u);
    EXPECT_EQ(copy.GetPosition(), 0u);
    EXPECT_FALSE(copy.CanUndo());
    EXPECT_FALSE(copy.CanRedo());
  }
}

TEST_F(HistoryTest, HandlersGetExactlyTheSnapshotsBytes) {
  struct Reader : History {
    void OnUndo(Decoder& decoder) override {
      unsigned int value = 0;
      Data::Decode(decoder, value);
      read = value;
      atEnd = decoder.AtEnd();
    }
    void OnRedo(Decoder&) override {}
    unsigned int read = 0;
    bool atEnd = false;
  } history;
  for (unsigned int value : {0x11111111u, 0x22222222u}) {
    ByteArray bytes;
    Encoder encoder(bytes);
    Data::Encode(encoder, value);
    history.Append(std::move(bytes));
  }
  history.Undo();
  EXPECT_EQ(history.read, 0x22222222u);
  EXPECT_TRUE(history.atEnd);
}

}  // namespace
}  // namespace Vantor::Data
