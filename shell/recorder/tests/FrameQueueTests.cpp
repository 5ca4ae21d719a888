/*
 * Checks the ring that hands captured frames from a producer to a consumer, and the helpers that
 * size a frame and pack the pointer's state. Put and Take exchange buffers with a slot instead of
 * copying pixels, so the tests follow data pointers as well as values. The read and write counts
 * run on and wrap at 32 bits; equal counts mean an empty ring. A separate event count lets a
 * consumer sleep without missing a frame: it notes the count, looks at the ring, then waits for
 * the count to move.
 */
#include "shell/recorder/FrameQueue.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace ORV {
namespace {

QueuedFrame Frame(double time, unsigned int bytes, unsigned char fill) {
  QueuedFrame frame;
  frame.time = time;
  // Format 4 takes one byte per pixel, so one row of that many pixels describes the buffer
  // exactly.
  frame.info = {static_cast<int>(bytes), 1, 4, 1};
  frame.pixels.SetSizeForOverwrite(bytes);
  for (unsigned char& byte : frame.pixels) byte = fill;
  frame.mouse = {1, static_cast<std::int16_t>(fill), -1};
  return frame;
}

TEST(FrameQueue, InitLeavesTheRingEmptyWithOneBufferPerSlot) {
  FrameQueue queue;
  queue.SetCountsForTesting(1000);
  queue.Init(Frame(0.5, 12, 7));
  // Init moves both counts on by one per slot: 1000 + 256 = 1256.
  EXPECT_EQ(queue.GetWriteCount(), 1256u);
  EXPECT_EQ(queue.GetReadCount(), 1256u);
  std::set<const unsigned char*> storage;
  for (unsigned int slot = 0; slot < FrameQueue::kSlots; ++slot) {
    const QueuedFrame& frame = queue.GetSlot(slot);
    ASSERT_EQ(frame.pixels.GetSize(), 12u);
    EXPECT_EQ(frame.pixels.GetCapacity(), 12u);
    EXPECT_EQ(frame.pixels[11], 7);
    storage.insert(frame.pixels.GetData());
  }
  EXPECT_EQ(storage.size(), FrameQueue::kSlots) << "no two slots share storage";
}

TEST(FrameQueue, AStalledConsumerLets256FramesInAndRefusesThe257th) {
  FrameQueue queue;
  queue.Init(Frame(0, 4, 0));
  for (unsigned int i = 0; i < FrameQueue::kSlots; ++i) {
    QueuedFrame frame = Frame(i, 4, static_cast<unsigned char>(i));
    ASSERT_TRUE(queue.Put(frame)) << i;
  }
  QueuedFrame late = Frame(999, 4, 99);
  // A refused Put must not exchange buffers: late is offered again below, once Take has freed a
  // slot.
  EXPECT_FALSE(queue.Put(late));
  EXPECT_EQ(late.pixels[0], 99) << "a refused frame keeps its pixels";
  QueuedFrame taken;
  ASSERT_TRUE(queue.Take(taken));
  EXPECT_EQ(taken.time, 0.0) << "the oldest comes first";
  EXPECT_TRUE(queue.Put(late));
}

TEST(FrameQueue, FramesPassInOrderByExchangeAcrossTheCounterWrap) {
  FrameQueue queue;
  // The counts start at 4294966995 and Init adds 256, so the 45th put wraps the write count to 0
  // and 600 puts end at 600 - 45 = 555.
  queue.SetCountsForTesting(0xFFFFFFFFu - 300u);
  queue.Init(Frame(0, 8, 0));
  QueuedFrame staging = Frame(0, 8, 0);
  QueuedFrame reader;
  for (unsigned int i = 0; i < 600; ++i) {
    for (unsigned char& byte : staging.pixels) byte = static_cast<unsigned char>(i);
    staging.time = i;
    staging.info.width = static_cast<int>(i);
    // Noted before Put, which swaps this buffer for the slot's; the same address must turn up in
    // reader after Take.
    const unsigned char* given = staging.pixels.GetData();
    ASSERT_TRUE(queue.Put(staging));
    EXPECT_NE(staging.pixels.GetData(), given) << "the slot's buffer comes back";
    ASSERT_EQ(queue.GetUnread(), 1u);
    ASSERT_TRUE(queue.Take(reader));
    EXPECT_EQ(reader.time, i);
    EXPECT_EQ(reader.info.width, static_cast<int>(i)) << "each frame keeps its own description";
    EXPECT_EQ(reader.pixels.GetData(), given) << "pixels pass without a copy";
    EXPECT_EQ(queue.GetUnread(), 0u);
  }
  EXPECT_EQ(queue.GetWriteCount(), 555u) << "the counters wrapped past 4294967295";
  EXPECT_FALSE(queue.Take(reader));
}

// The recording task used to sleep 2 ms between looks at an empty ring:
// 500 wake-ups a second with nothing to take.
TEST(FrameQueue, AWaitingConsumerWakesForEachPutAndForAWake) {
  FrameQueue queue;
  queue.Init(Frame(0, 4, 0));
  QueuedFrame staging = Frame(1, 4, 1);
  QueuedFrame reader;
  for (const bool put : {true, false, true}) {
    // Read before the thread starts: if the put or wake comes before the consumer waits, the count
    // already differs from seen and the wait returns at once.
    const std::uint32_t seen = queue.GetEvents();
    std::thread consumer([&] {
      queue.WaitForEvent(seen);
      EXPECT_EQ(queue.Take(reader), put) << "a wake brings no frame";
    });
    if (put)
      ASSERT_TRUE(queue.Put(staging));
    else
      queue.Wake();
    consumer.join();
    EXPECT_EQ(queue.GetEvents(), seen + 1);
  }
  // A put between the look and the wait is not slept through.
  const std::uint32_t seen = queue.GetEvents();
  ASSERT_TRUE(queue.Put(staging));
  // No other thread is left to end this wait, so the test would hang if the earlier put went
  // unnoticed.
  queue.WaitForEvent(seen);
  EXPECT_TRUE(queue.Take(reader));
}

TEST(FrameQueue, ByteCountFollowsTheFormatAndDensity) {
  struct Case {
    Vantor::System::BitmapInfo info;
    unsigned int bytes;
  };
  // Density scales both sides: 320 × 240 × 3 = 230400 at density 1 and 640 × 480 × 3 = 921600 at
  // density 2. Format 2 takes four bytes per pixel, and the unknown format 9 counts as 0 bytes.
  const Case cases[] = {
      {{320, 240, 0, 1}, 230400u}, {{320, 240, 0, 2}, 921600u}, {{10, 10, 2, 1}, 400u},
      {{10, 10, 4, 1}, 100u},      {{0, 10, 0, 1}, 0u},         {{10, 10, 9, 1}, 0u},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameByteCount(c.info), c.bytes) << c.info.width << " " << c.info.format;
}

}  // namespace
}  // namespace ORV

namespace ORV {
namespace {

TEST(MouseStateTest, CoordinatesAreTruncatedTowardZeroToTheirLow16Bits) {
  struct Case {
    float x, y;
    std::int16_t storedX, storedY;
  };
  // 40000 does not fit 16 signed bits and becomes 40000 - 65536 = -25536; 65536 has only zeros in
  // its low 16 bits. 1e30 is beyond even a 64-bit integer and must come out as 0.
  const Case cases[] = {
      {-3.7f, 12.9f, -3, 12},  {40000.0f, 0.5f, -25536, 0},
      {-0.9f, 65536.0f, 0, 0}, {32767.9f, -32768.5f, 32767, -32768},
      {1e30f, -1e30f, 0, 0},
  };
  for (const Case& c : cases) {
    const MouseState state = MakeMouseState(12, c.x, c.y);
    EXPECT_EQ(state.cursor, 12u);
    EXPECT_EQ(state.x, c.storedX) << c.x;
    EXPECT_EQ(state.y, c.storedY) << c.y;
  }
}

}  // namespace
}  // namespace ORV
