/*
 * Checks tables and LFOs in their stored form and as a processor reads them. Block writes the
 * stored bytes of a table by hand, so the encoder is compared with a fixed layout and the decoder
 * can be fed damaged input. The reader tests then look up positions inside, at and beyond the
 * table's length. The LFO tests cover the range of its settings, its curve, its encoding, and a
 * lookup that reads while another thread edits the shape.
 */
#include "instrument/script/Tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

using NodalVM::LFO;
using NodalVM::TableReader;
using NodalVM::TableWrapper;

Vantor::Array<unsigned char> Encoded(const DSP::Table& table) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  TableWrapper::Encode(table, encoder);
  return bytes;
}

// Appends the bytes of value as they lie in memory, in the host's byte order, so T must be
// trivially copyable.
template <class T>
void Put(std::vector<unsigned char>& bytes, T value) {
  const auto* raw = reinterpret_cast<const unsigned char*>(&value);
  bytes.insert(bytes.end(), raw, raw + sizeof value);
}

/// A stored table block: L, key, length, end level, then (position, ramp, level).
std::vector<unsigned char> Block(std::uint32_t key, int length, float endLevel,
                                 const std::vector<std::tuple<int, std::uint32_t, float>>& points) {
  std::vector<unsigned char> bytes;
  // The length counts neither itself nor the key: 12 bytes for table length, end level and point
  // count, then 12 for each point. One point gives 24, and 32 bytes for the whole block.
  Put(bytes, std::uint32_t(12 + 12 * points.size()));
  Put(bytes, key);
  Put(bytes, length);
  Put(bytes, endLevel);
  Put(bytes, std::uint32_t(points.size()));
  for (const auto& [position, ramp, level] : points) {
    Put(bytes, position);
    Put(bytes, ramp);
    Put(bytes, level);
  }
  return bytes;
}

TEST(TableEncoding, ANewTableTakes32Bytes) {
  EXPECT_EQ(TableWrapper::kKey.GetValue(), 0x772D02EFu);
  const DSP::Table table;
  const auto bytes = Encoded(table);
  const std::vector<unsigned char> expected = Block(0x772D02EF, 16, 0.0f, {{0, 0, 0.0f}});
  ASSERT_EQ(bytes.GetSize(), 32u);
  EXPECT_EQ(std::vector<unsigned char>(bytes.GetData(), bytes.GetData() + 32), expected);
}

TEST(TableEncoding, EncodeDecodeRoundTripsAfterOtherBytes) {
  DSP::Table table;
  table.SetLength(40);
  table.SetValue(8, {0, 0.75f});
  table.SetValue(20, {0, 0.125f});
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, std::uint32_t{7});
  TableWrapper::Encode(table, encoder);
  std::uint32_t length = 0;
  std::memcpy(&length, bytes.GetData() + 4, 4);
  // The 12 bytes left out are the 4 written first, the length itself and the key. An encoder that
  // took the length from the start of the array instead of the start of the block would be 4 too
  // high.
  EXPECT_EQ(length, bytes.GetSize() - 12);

  Vantor::Data::Decoder decoder(bytes.GetView());
  // Steps over the leading word, as the decoder must stand on the block's length when Decode is
  // called.
  decoder.Skip(4);
  DSP::Table copy;
  TableWrapper::Decode(copy, decoder);
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_FALSE(decoder.IsFailed());
  EXPECT_EQ(copy.GetLength(), 40);
  const auto& points = copy.GetPoints();
  ASSERT_EQ(points.GetSize(), table.GetPoints().GetSize());
  for (unsigned int i = 0; i < points.GetSize(); ++i) {
    EXPECT_EQ(points[i].key, table.GetPoints()[i].key);
    EXPECT_EQ(points[i].value, table.GetPoints()[i].value);
  }
}

TEST(TableDecoding, DamagedAndForeignBlocksLeaveTheTable) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    std::size_t consumed;
    bool decodes;
  };
  auto foreign = Block(0x12345678, 8, 1.0f, {{0, 1, 0.5f}});
  // One byte after the block shows that the skip follows the stored length: 32 of the 33 bytes are
  // consumed and this one stays.
  foreign.push_back(0xAB);
  auto overlong = Block(0x772D02EF, 8, 1.0f, {{0, 1, 0.5f}});
  // On a little-endian host byte 0 is the low byte of the length, so 24 becomes 200 while only 24
  // bytes follow the key. The decoder then goes to the end of the input.
  overlong[0] = 200;
  auto shortBody = Block(0x772D02EF, 8, 1.0f, {{0, 1, 0.5f}});
  shortBody[0] = 4;  // L shorter than the body: the body may not read past it
  const Case cases[] = {
      {"under 9 bytes", {1, 2, 3, 4, 5, 6, 7, 8}, 0, false},
      {"another key is skipped whole", foreign, foreign.size() - 1, false},
      {"L beyond what remains", overlong, overlong.size(), false},
      {"body kept inside L", shortBody, 12, false},
      {"good block", Block(0x772D02EF, 8, 1.0f, {{0, 1, 0.5f}}), 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DSP::Table table;
    Vantor::Data::Decoder decoder(c.bytes.data(), c.bytes.data() + c.bytes.size());
    TableWrapper::Decode(table, decoder);
    EXPECT_EQ(static_cast<std::size_t>(decoder.GetCursor() - c.bytes.data()), c.consumed);
    // A new table has length 16 and the stored one 8, so the length alone tells whether anything
    // was taken over.
    EXPECT_EQ(table.GetLength(), c.decodes ? 8 : 16);
  }
}

TEST(TableReader, HoldsStepAndLoopingWraps) {
  DSP::Table table;
  table.SetValue(0, {0, 0.25f});
  table.SetValue(8, {0, 0.75f});
  TableReader once(table, false);
  TableReader looping(table, true);
  // The period of a reader that does not loop is the largest 32-bit int, so none of the positions
  // below wraps.
  EXPECT_EQ(once.GetPeriod(), 2147483647);
  EXPECT_EQ(looping.GetPeriod(), 16);
  struct Case {
    int position;
    float once, looping;
  };
  // The looping reader takes the position modulo 16: 100 becomes 4 and reads 0.25, 24 becomes 8
  // and reads 0.75. Without looping, 100 holds the last level. Position -3 reads the first level
  // in both; wrapping it to 13 would give 0.75.
  for (const Case& c : {Case{0, 0.25f, 0.25f}, Case{7, 0.25f, 0.25f}, Case{8, 0.75f, 0.75f}, Case{100, 0.75f, 0.25f},
                        Case{16, 0.75f, 0.25f}, Case{23, 0.75f, 0.25f}, Case{24, 0.75f, 0.75f}, Case{-3, 0.25f, 0.25f}}) {
    SCOPED_TRACE(c.position);
    float value = -9.0f;
    once.Read(c.position, value);
    EXPECT_EQ(value, c.once);
    looping.Read(c.position, value);
    EXPECT_EQ(value, c.looping);
  }
}

TEST(TableReader, ARampContinuesPastTheEnd) {
  // The point at 0 has its ramp set and rises from 0 towards the end level 1 over 16 positions.
  // Position 4 gives 4 / 16 = 0.25, and position 32 follows the same line to 2, as the end level
  // is no limit.
  const auto bytes = Block(0x772D02EF, 16, 1.0f, {{0, 1, 0.0f}});
  Vantor::Data::Decoder decoder(bytes.data(), bytes.data() + bytes.size());
  DSP::Table table;
  TableWrapper::Decode(table, decoder);
  TableReader reader(table, false);
  float value = 0.0f;
  reader.Read(4, value);
  EXPECT_EQ(value, 0.25f);
  reader.Read(32, value);
  EXPECT_EQ(value, 2.0f);
}

TEST(TableReader, ReportsChangesOnly) {
  TableReader reader(DSP::Table(), false);
  // The last value starts at -1, so a first read of 0 counts as a change. The next reads find 0
  // again and answer false, even at another position.
  EXPECT_EQ(reader.GetLast(), -1.0f);
  float value = 1.0f;
  EXPECT_TRUE(reader.Read(0, value));
  EXPECT_EQ(value, 0.0f);
  EXPECT_FALSE(reader.Read(0, value));
  EXPECT_FALSE(reader.Read(5, value));
}

TEST(TableReader, ACreatorMadeReaderHasAWrapPeriod) {
  TableReader reader;
  EXPECT_EQ(reader.GetPeriod(), 2147483647);
  float value = 1.0f;
  EXPECT_TRUE(reader.Read(123456, value));
  EXPECT_EQ(value, 0.0f);
}

TEST(TableCopy, ACopiedTableIsIndependent) {
  DSP::Table table;
  table.SetValue(4, {0, 0.5f});
  const auto bytes = Encoded(table);
  Vantor::Data::Decoder decoder(bytes.GetView());
  DSP::Table copy;
  TableWrapper::Decode(copy, decoder);
  // Both edits go to the original after the copy was decoded, so a copy sharing its points or
  // length would show 0.9 or 3.
  table.SetValue(4, {0, 0.9f});
  table.SetLength(3);
  ASSERT_NE(copy.Find(4), nullptr);
  EXPECT_EQ(copy.Find(4)->level, 0.5f);
  EXPECT_EQ(copy.GetLength(), 16);
}

TEST(LFO, ANewLFOHasShapeHalfWithItsCurve) {
  LFO lfo;
  EXPECT_EQ(lfo.GetShape(), 0.5f);
  EXPECT_EQ(lfo.GetPhase(), 0.0f);
  EXPECT_EQ(lfo.GetThird(), 0.5f);
  LFO set;
  set.SetShape(0.5f);
  EXPECT_EQ(lfo.GetK(), set.GetK());
  EXPECT_EQ(lfo.GetA(), set.GetA());
  EXPECT_EQ(lfo.GetB(), set.GetB());
  // A parabola through 0, 1, 0 at 0, 0.25, 0.5 is 16x(0.5 - x), which gives 0.75 here. A triangle
  // would give 0.5 and a true sine about 0.707.
  EXPECT_NEAR(lfo.Evaluate(0.125f), 0.75f, 1e-6f);
}

TEST(LFO, ShapeAndPhaseAreClampedAndCounted) {
  LFO lfo;
  const unsigned int before = lfo.GetChangeCount();
  lfo.SetShape(2.0f);
  EXPECT_EQ(lfo.GetShape(), 1.0f);
  lfo.SetPhase(-3.0f);
  EXPECT_EQ(lfo.GetPhase(), -1.0f);
  EXPECT_EQ(lfo.GetChangeCount(), before + 2);
  // At the upper end of the shape k is small but not zero, about 1 / 101, so its reciprocal stays
  // finite.
  EXPECT_NEAR(1.0f / lfo.GetK(), 101.0f, 1.0f);
}

TEST(LFOLookup, TriangleAndSineShapes) {
  LFO lfo;
  lfo.SetShape(0.0f);
  LFO::Lookup lookup(lfo);
  float value = 5.0f;
  EXPECT_FALSE(lookup.Read(0.25f, value));  // scale 0 until SetRange
  EXPECT_EQ(value, 0.0f);
  lookup.SetRange(0.0f, 1.0f);
  struct Case {
    float x, expected;
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{0.25f, 1.0f}, Case{0.5f, 0.0f}, Case{0.75f, -1.0f}, Case{1.0f, 0.0f}}) {
    SCOPED_TRACE(c.x);
    lookup.Read(c.x, value);
    EXPECT_NEAR(value, c.expected, 1e-6f);
  }
  lfo.SetShape(0.5f);
  // The lookup made before this edit sees the new shape at its next read; no new lookup or
  // SetRange is needed.
  EXPECT_TRUE(lookup.Read(0.125f, value));
  EXPECT_NEAR(value, 0.75f, 1e-6f);
  EXPECT_FALSE(lookup.Read(0.125f, value));
}

TEST(LFOLookup, AReadOnAnotherThreadSeesAnEditWholeOrNotAtAll) {
  // The editor sets the shape on the main thread while the processor reads
  // on the audio thread: the three factors of the curve used to be plain
  // stores, so a read could take k of one shape with A and B of another.
  LFO lfo;
  lfo.SetShape(0.0f);
  LFO::Lookup lookup(lfo);
  lookup.SetRange(0.0f, 1.0f);
  constexpr float kAt = 0.1f;
  const float triangle = LFO::Curve::Of(0.0f, 0.0f).Evaluate(kAt);
  const float square = LFO::Curve::Of(1.0f, 0.0f).Evaluate(kAt);
  // This must stand before the thread starts: a failed ASSERT returns from the test, and
  // destroying a thread that was not joined ends the process.
  ASSERT_GT(std::fabs(triangle - square), 0.1f);
  std::atomic<bool> done{false};
  std::thread editor([&] {
    for (int i = 0; i < 20000; ++i) lfo.SetShape(static_cast<float>(i % 2));
    done.store(true);
  });
  unsigned int reads = 0, torn = 0;
  // At least 1000 reads are made even if the editor finishes first, and reading goes on as long as
  // it still edits.
  while (!done.load() || reads < 1000) {
    float value = 0.0f;
    lookup.Read(kAt, value);
    // The comparison is exact because both expected values come from the same curve code. A mix of
    // two shapes' factors would give neither.
    torn += value != triangle && value != square;
    ++reads;
  }
  editor.join();
  EXPECT_EQ(torn, 0u) << "of " << reads << " reads";
}

TEST(LFOLookup, ACreatorMadeLookupReadsTheDefaultLFOIntoZeroToOne) {
  LFO::Lookup lookup;
  float value = 0.0f;
  EXPECT_TRUE(lookup.Read(0.25f, value));
  // The default shape gives 1 at 0.25 and -1 at 0.75; the default range maps these to 1 and 0.
  EXPECT_NEAR(value, 1.0f, 1e-6f);
  lookup.Read(0.75f, value);
  EXPECT_NEAR(value, 0.0f, 1e-6f);
}

TEST(LFOEncoding, ThreeWordsRoundTripAndShortInputChangesNothing) {
  LFO lfo;
  lfo.SetShape(0.8f);
  lfo.SetPhase(0.25f);
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  lfo.Encode(encoder);
  ASSERT_EQ(bytes.GetSize(), 12u);

  LFO copy;
  Vantor::Data::Decoder decoder(bytes.GetView());
  copy.Decode(decoder);
  EXPECT_EQ(copy.GetShape(), 0.8f);
  EXPECT_EQ(copy.GetPhase(), 0.25f);
  // The three stored words do not include k, A or B, so equal factors show that Decode worked the
  // curve out again.
  EXPECT_EQ(copy.GetK(), lfo.GetK());
  EXPECT_EQ(copy.GetB(), lfo.GetB());

  LFO untouched;
  // One byte short of the 12: Decode must check the length before it reads, as neither the shape
  // nor the cursor may move.
  Vantor::Data::Decoder shortInput(bytes.GetData(), bytes.GetData() + 11);
  untouched.Decode(shortInput);
  EXPECT_EQ(untouched.GetShape(), 0.5f);
  EXPECT_EQ(shortInput.GetRemaining(), 11u);
}

TEST(LFOEncoding, StoredNaNsAndOutOfRangeValuesAreKeptInRange) {
  std::vector<unsigned char> bytes;
  // A NaN compares false with both limits, so a clamp made of plain comparisons could let it
  // through. It has to become 0 here, while the phase 7 is cut to 1.
  Put(bytes, std::numeric_limits<float>::quiet_NaN());
  Put(bytes, 7.0f);
  Put(bytes, 0.0f);
  LFO lfo;
  Vantor::Data::Decoder decoder(bytes.data(), bytes.data() + bytes.size());
  lfo.Decode(decoder);
  EXPECT_EQ(lfo.GetShape(), 0.0f);
  EXPECT_EQ(lfo.GetPhase(), 1.0f);
  EXPECT_TRUE(std::isfinite(lfo.Evaluate(0.3f)));
}

}  // namespace
