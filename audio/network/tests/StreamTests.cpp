/*
 * Checks the storage rules of the network's value cell and its two stream types. A stereo stream
 * keeps both channels in one buffer sized by the block-size variable. An event stream appends
 * records to a byte payload and keeps a separate index, sorted by time, that points into it. The
 * event tests insert records and compare the order of the index with that of the payload.
 * Capacities are asserted along with sizes, so a change in the growth policy shows up here.
 */
#include "audio/network/EventStream.h"
#include "audio/network/Integral32.h"
#include "audio/network/Network.h"
#include "audio/network/StereoStream.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Nodal {
namespace {

class StreamTest : public ::testing::Test {
 protected:
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
};

TEST(Integral32, HoldsAnIntegerOrAFloatAndComparesBits) {
  EXPECT_EQ(DSP::Integral32(128).GetInt(), 128);
  EXPECT_EQ(DSP::Integral32(44100.0f).GetFloat(), 44100.0f);
  // As an IEEE float, 1.0 has a zero fraction and the exponent field 127, and 127 << 23 is
  // 0x3F800000.
  EXPECT_EQ(DSP::Integral32(1.0f).GetBits(), 0x3F800000u);
  EXPECT_EQ(DSP::Integral32(-1).GetBits(), 0xFFFFFFFFu);
  EXPECT_EQ(DSP::Integral32(1.0f), DSP::Integral32::FromBits(0x3F800000u));
  // Equal values of the two readings are different cells.
  EXPECT_NE(DSP::Integral32(1), DSP::Integral32(1.0f));
}

TEST_F(StreamTest, EveryStreamDrawsTheNextUid) {
  // The counter is static and keeps its value between tests, so the expected uids are counted from
  // what it holds now, not from a fixed number.
  const unsigned int first = Core::Stream::st_uidcounter;
  StereoStream stereo;
  EventStream events;
  EXPECT_EQ(stereo.GetUid(), first);
  EXPECT_EQ(events.GetUid(), first + 1);
  EXPECT_EQ(Core::Stream::st_uidcounter, first + 2);
}

TEST_F(StreamTest, StereoStreamWithoutABlockSizeHasNoFramesAndNoChannels) {
  StereoStream stream;
  // A sample rate alone does not size the buffer; the channel pointers stay null until a block
  // size arrives.
  stream.OnSetVariable(Core::kSampleRate, DSP::Integral32(48000.0f));
  EXPECT_EQ(stream.GetFrames(), 0u);
  EXPECT_EQ(stream.GetChannel(0), nullptr);
  EXPECT_EQ(stream.GetChannel(1), nullptr);
}

// The channels lie one after the other: with 128 frames, channel 1 starts at sample 128 of 256. A
// new block size moves that start, so a pointer from GetChannel must be fetched again after the
// change.
TEST_F(StreamTest, StereoStreamTakesTwoZeroedChannelsAndOnlyGrows) {
  StereoStream stream;
  stream.OnSetVariable(Core::kBufferSize, DSP::Integral32(128));
  ASSERT_EQ(stream.GetFrames(), 128u);
  EXPECT_EQ(stream.GetSamples().GetSize(), 256u);
  EXPECT_EQ(stream.GetChannel(0), stream.GetSamples().GetData());
  EXPECT_EQ(stream.GetChannel(1), stream.GetSamples().GetData() + 128);
  for (float sample : stream.GetSamples()) EXPECT_EQ(sample, 0.0f);

  // Marks a sample that lies inside the smaller block too, so the clearing can be seen after the
  // size drops to 64.
  stream.GetChannel(0)[3] = 1.0f;
  stream.OnSetVariable(Core::kBufferSize, DSP::Integral32(64));
  EXPECT_EQ(stream.GetSamples().GetCapacity(), 256u);
  EXPECT_EQ(stream.GetSamples().GetSize(), 128u);
  EXPECT_EQ(stream.GetChannel(1), stream.GetSamples().GetData() + 64);
  EXPECT_EQ(stream.GetChannel(0)[3], 0.0f) << "a new block size clears the buffer";

  // Two channels of 200 need 400 samples, more than the 256 kept so far, whereas the 128 needed
  // for 64 frames fitted in the old room.
  stream.OnSetVariable(Core::kBufferSize, DSP::Integral32(200));
  EXPECT_EQ(stream.GetSamples().GetCapacity(), 400u) << "reallocated to exactly what is needed";
}

TEST_F(StreamTest, EventStreamReservesItsRoom) {
  EventStream stream;
  EXPECT_EQ(stream.GetCount(), 0u);
  // For control events of 12 bytes the payload fills first: 42 records take 504 of the 512 bytes,
  // well before 64 index entries are used.
  EXPECT_EQ(stream.GetIndex().GetCapacity(), 64u);
  EXPECT_EQ(stream.GetPayload().GetCapacity(), 512u);
}

/// The offsets of the index in time order, and of the payload records in
/// insertion order.
struct Orders {
  std::vector<unsigned int> index;
  std::vector<unsigned int> payload;
};

// Inserts one trigger per offset in the order given, with the offset doubling as the id, then
// reads the stream back through the index and through the raw payload.
Orders Insert(EventStream& stream, std::initializer_list<std::uint16_t> offsets) {
  for (std::uint16_t offset : offsets)
    stream.Insert(ControlEvent::Make(kEventTypeControlTrigger, offset, offset, 60, 1.0f));
  Orders orders;
  for (unsigned int i = 0; i < stream.GetCount(); ++i) orders.index.push_back(stream.GetEvent(i).offset);
  // The first byte of a record is its size, so adding it leads to the next record. A size of zero
  // would keep the loop in place.
  for (unsigned int at = 0; at < stream.GetPayload().GetSize(); at += stream.GetPayload()[at]) {
    Event header;
    // Copying the header out of the byte buffer works whatever the alignment of the record.
    std::memcpy(&header, stream.GetPayload().GetData() + at, sizeof header);
    orders.payload.push_back(header.offset);
  }
  return orders;
}

TEST_F(StreamTest, EventsSortByOffsetAndEqualOffsetsKeepTheirOrder) {
  const struct {
    std::initializer_list<std::uint16_t> offsets;
    std::vector<unsigned int> index;
    // The largest offset, not the latest insertion: for 20, 7, 15 it is 20.
    unsigned int lastTime;
  } cases[] = {
      {{10, 10, 5}, {5, 10, 10}, 10},
      {{20, 7, 15}, {7, 15, 20}, 20},
      {{0, 3, 3, 1, 3}, {0, 1, 3, 3, 3}, 3},
  };
  for (const auto& c : cases) {
    EventStream stream;
    const Orders orders = Insert(stream, c.offsets);
    EXPECT_EQ(orders.index, c.index);
    EXPECT_EQ(orders.payload, std::vector<unsigned int>(c.offsets.begin(), c.offsets.end()))
        << "records stay in insertion order";
    EXPECT_EQ(stream.GetLastTime(), c.lastTime);
  }
  // The two 10s of the first case: the earlier one comes first.
  EventStream stream;
  // Offsets alone cannot tell the two 10s apart, so the ids do. The 5 arrives last and takes
  // position 0, which moves ids 1 and 2 to positions 1 and 2.
  stream.Insert(ControlEvent::Make(kEventTypeControlTrigger, 10, 1, 60, 1.0f));
  stream.Insert(ControlEvent::Make(kEventTypeControlTrigger, 10, 2, 60, 1.0f));
  stream.Insert(ControlEvent::Make(kEventTypeControlTrigger, 5, 3, 60, 1.0f));
  EXPECT_EQ(static_cast<const ControlEvent&>(stream.GetEvent(1)).id, 1);
  EXPECT_EQ(static_cast<const ControlEvent&>(stream.GetEvent(2)).id, 2);
}

TEST_F(StreamTest, ClearedStreamAppendsAnEventAtOffsetZero) {
  EventStream stream;
  // Leaves a last time of 50, so the 2 expected at the end shows that the clear did not let the
  // old time survive.
  Insert(stream, {40, 50});
  stream.OnClear();
  EXPECT_EQ(stream.GetCount(), 0u);
  EXPECT_EQ(stream.GetPayload().GetSize(), 0u);
  EXPECT_EQ(stream.GetIndex().GetCapacity(), 64u);
  const Orders orders = Insert(stream, {0, 2});
  EXPECT_EQ(orders.index, (std::vector<unsigned int>{0, 2}));
  EXPECT_EQ(stream.GetLastTime(), 2u);
}

TEST_F(StreamTest, ClockAndControlRecordsShareAStreamByteForByte) {
  EventStream stream;
  stream.Insert(ControlEvent::Make(kEventTypeControlTrigger, 9, 0x8001, 60, 0.5f));
  stream.Insert(ClockEvent::Make(3, Vantor::Key32(), 2.0f, 77));
  stream.Insert(ControlEvent::Make(kEventTypeControlController, 3, 0, 7, 0.25f));
  ASSERT_EQ(stream.GetCount(), 3u);
  // An entry holds the payload position in its upper 32 bits and the time in the lower 32. Order
  // goes by the lower half only: the trigger at position 0 is the smallest 64-bit number, yet
  // comes last because its time is 9. The controller starts at 12 + 16 = 28.
  EXPECT_EQ(stream.GetIndex()[0], (std::uint64_t{12} << 32) | 3) << "the clock record, 12 bytes in";
  EXPECT_EQ(stream.GetIndex()[1], (std::uint64_t{28} << 32) | 3);
  EXPECT_EQ(stream.GetIndex()[2], (std::uint64_t{0} << 32) | 9);

  // The records follow in insertion order without gaps, 12 + 16 + 12 = 40 bytes, each led by its
  // own size. Multi-byte fields are little-endian, so the id 0x8001 appears as 0x01, 0x80.
  const unsigned char expected[] = {
      12, 2, 9, 0, 0x01, 0x80, 60, 0, 0x00, 0x00, 0x00, 0x3F,                        // trigger
      16, 1, 3, 0, 0x05, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 77, 0, 0, 0,   // clock, key 5381
      12, 6, 3, 0, 0, 0, 7, 0, 0x00, 0x00, 0x80, 0x3E,                              // controller 7
  };
  ASSERT_EQ(stream.GetPayload().GetSize(), sizeof expected);
  EXPECT_EQ(std::memcmp(stream.GetPayload().GetData(), expected, sizeof expected), 0);
  const auto& clock = static_cast<const ClockEvent&>(stream.GetEvent(0));
  EXPECT_EQ(clock.type, kEventTypeClock);
  EXPECT_EQ(clock.tick, 77u);
  EXPECT_EQ(clock.source, Vantor::Key32::kEmpty);
}

TEST_F(StreamTest, GrowthPastTheReservedRoomKeepsEveryEvent) {
  EventStream stream;
  // 65 entries and 65 × 12 = 780 bytes, every fifth one out of order.
  for (unsigned int i = 0; i < 65; ++i) {
    // For example, i = 4 gets offset 1 and i = 9 gets offset 6, so these events must be sorted in
    // behind an equal offset already present.
    const auto offset = static_cast<std::uint16_t>(i % 5 == 4 ? i - 3 : i);
    stream.Insert(ControlEvent::Make(kEventTypeControlTrigger, offset, static_cast<std::uint16_t>(i), 60, 1.0f));
  }
  ASSERT_EQ(stream.GetCount(), 65u);
  // The 65th entry exceeds the reserved 64, and the new capacity is 130 | 4 = 134.
  EXPECT_EQ(stream.GetIndex().GetCapacity(), (65u * 2) | 4);
  EXPECT_EQ(stream.GetPayload().GetSize(), 780u);
  EXPECT_GE(stream.GetPayload().GetCapacity(), 780u);
  // The ids run from 0 to 64 without repeats, so with a count of 65, finding every id rules out
  // both lost and doubled events.
  std::vector<bool> seen(65);
  for (unsigned int i = 0; i < stream.GetCount(); ++i) {
    if (i > 0) {
      EXPECT_LE(stream.GetTime(i - 1), stream.GetTime(i));
    }
    const auto& event = static_cast<const ControlEvent&>(stream.GetEvent(i));
    EXPECT_EQ(event.offset, stream.GetTime(i));
    seen[event.id] = true;
  }
  for (unsigned int i = 0; i < 65; ++i) EXPECT_TRUE(seen[i]) << "event " << i;
}

}  // namespace
}  // namespace Nodal
