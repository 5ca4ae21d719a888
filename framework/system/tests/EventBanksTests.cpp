/*
 * Checks the queue that carries 64-bit events from writers to the taker of each audio block. Write
 * and WriteBlock add to the bank being filled, and Take hands that bank out as a view while later
 * writes go to the other. Ordinary events may fill a bank only up to kReleaseReserve slots short
 * of kBankSize; the rest is kept for events that end sounds, and what finds no slot is counted as
 * dropped. Single-threaded tests fix these rules, then a threaded helper checks that the counts
 * still add up under contention.
 */
#include "framework/system/EventBanks.h"

#include "framework/system/AudioPlugin.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Vantor::System {
namespace {

using EventBuffer = AudioPlugin::EventBuffer;

// Copies the events out of the view, which gives a value that can be compared and outlives the
// bank's next use.
std::vector<std::uint64_t> ToVector(ArrayViewOfType<const std::uint64_t> events) {
  return {events.begin(), events.end()};
}

// A note-on (status 0x90) with velocity 0x64; the velocity must not be zero, or the event would
// count as a release.
std::uint64_t Note(unsigned int key) {
  return EventBuffer::MakeMidiEvent(0, 0, 0x90, static_cast<unsigned char>(key), 0x64);
}

TEST(EventBanks, ABlockTakesWhatWasWrittenSinceTheLastInOrder) {
  EventBanks banks;
  EXPECT_EQ(banks.Take().GetSize(), 0u);
  banks.Write(Note(1));
  banks.Write(Note(2));
  EXPECT_EQ(ToVector(banks.Take()), (std::vector<std::uint64_t>{Note(1), Note(2)}));
  banks.Write(Note(3));
  EXPECT_EQ(ToVector(banks.Take()), (std::vector<std::uint64_t>{Note(3)}));
  EXPECT_EQ(banks.Take().GetSize(), 0u);
}

TEST(EventBanks, ATakenBankStaysIntactWhileWritersFillTheOther) {
  EventBanks banks;
  banks.Write(Note(1));
  // The view is held across the writes below and compared only after them, so a write into the
  // taken bank would show.
  const ArrayViewOfType<const std::uint64_t> taken = banks.Take();
  for (unsigned int i = 0; i < 50; ++i) banks.Write(Note(100 + i));
  EXPECT_EQ(ToVector(taken), (std::vector<std::uint64_t>{Note(1)}));
  EXPECT_EQ(banks.Take().GetSize(), 50u);
}

TEST(EventBanks, AFullBankDropsAndCountsInsteadOfWrapping) {
  // The write count used to wrap modulo 128: 130 writes delivered only the last 2.
  EventBanks banks;
  // Notes are no releases, so they get the bank without its reserve.
  const unsigned int room = EventBanks::kBankSize - EventBanks::kReleaseReserve;
  unsigned int accepted = 0;
  // Write returns whether the event was stored, which adds one or nothing to the sum.
  for (unsigned int i = 0; i < 200; ++i) accepted += banks.Write(Note(i % 128));
  EXPECT_EQ(accepted, room);
  EXPECT_EQ(banks.GetDroppedCount(), 200 - room);
  const std::vector<std::uint64_t> events = ToVector(banks.Take());
  ASSERT_EQ(events.size(), room);
  // The events kept are the earliest ones: a full bank refuses new events and does not overwrite
  // old ones.
  for (unsigned int i = 0; i < room; ++i) EXPECT_EQ(events[i], Note(i));
  EXPECT_TRUE(banks.Write(Note(1))) << "the next block has room again";
}

TEST(EventBanks, EventsThatEndSoundsTakeTheReservedSlotsUpToTheFullBank) {
  EventBanks banks;
  // Ends at the first refused note, when only the reserve is left.
  while (banks.Write(Note(60))) {
  }
  const std::uint64_t noteOff = EventBuffer::MakeMidiEvent(0, 0, 0x80, 60, 0);
  unsigned int releases = 0;
  while (banks.Write(noteOff)) ++releases;
  EXPECT_EQ(releases, EventBanks::kReleaseReserve);
  EXPECT_EQ(banks.Take().GetSize(), EventBanks::kBankSize);
}

TEST(EventBanks, ReleasesAreNoteOffsSilentNoteOnsAndControllersThatEndSounds) {
  struct Case {
    std::uint64_t event;
    bool release;
  };
  // The low four bits of a channel status are the channel, so 0x83 and 0x95 are a note-off and a
  // note-on like 0x80 and 0x90. A note-off counts at any velocity, a note-on only at velocity 0.
  // Controller 64, the sustain pedal, releases at 0 but not at 127; 120 and 123 silence a channel,
  // while 7 is its volume. The parameter event has index 0x80, the number of the note-off status,
  // and must not be taken for one.
  const Case cases[] = {
      {EventBuffer::MakeMidiEvent(0, 0, 0x83, 60, 40), true},   {EventBuffer::MakeMidiEvent(0, 0, 0x95, 60, 0), true},
      {EventBuffer::MakeMidiEvent(0, 0, 0x95, 60, 1), false},   {EventBuffer::MakeMidiEvent(0, 0, 0xB0, 64, 0), true},
      {EventBuffer::MakeMidiEvent(0, 0, 0xB0, 64, 127), false}, {EventBuffer::MakeMidiEvent(0, 0, 0xB2, 120, 0), true},
      {EventBuffer::MakeMidiEvent(0, 0, 0xB2, 123, 0), true},   {EventBuffer::MakeMidiEvent(0, 0, 0xB0, 7, 0), false},
      {EventBuffer::MakeMidiEvent(0, 0, 0xF8, 0, 0), false},    {EventBuffer::MakeParameterEvent(0, 0x80, 0.0f), false},
  };
  for (const Case& test : cases) EXPECT_EQ(EventBanks::IsRelease(test.event), test.release) << std::hex << test.event;
}

/// Writer threads each write 20000 rising values under their own index
/// while this thread takes blocks; with takerWrites it also writes one event
/// of its own before each block (up to 20000), as a plug-in host's event
/// call does. Passes when every event came once, in its writer's order, and
/// the delivered and the dropped events add up to those written.
::testing::AssertionResult LoseAndRepeatNothing(unsigned int writerCount, bool takerWrites) {
  EventBanks banks;
  constexpr unsigned int kPerWriter = 20000;
  std::atomic<unsigned int> running{writerCount};
  std::vector<std::thread> writers;
  for (unsigned int writer = 0; writer < writerCount; ++writer) {
    // The index is captured by value, because the loop goes on changing its variable while the
    // thread runs.
    writers.emplace_back([&, writer] {
      for (unsigned int i = 0; i < kPerWriter; ++i) {
        banks.Write(EventBuffer::MakeParameterEvent(0, writer, static_cast<float>(i)));
        if (i % 64 == 0) std::this_thread::yield();
      }
      // Counted down after the thread's last write, so at zero no writer thread has anything left
      // to write.
      --running;
    });
  }
  // The taker writes under index writerCount.
  std::vector<float> last(writerCount + 1, -1);
  unsigned int delivered = 0;
  unsigned int written = 0;
  bool ordered = true;
  auto take = [&] {
    for (std::uint64_t event : banks.Take()) {
      const unsigned int writer = EventBuffer::GetIndex(event);
      const float value = EventBuffer::GetValue(event);
      // The index is tested first, since it is used to read last. Values must rise strictly: 5
      // after 5 is a repeat, 4 after 5 a swap, but 7 after 5 passes, because dropped events leave
      // gaps.
      ordered &= writer <= writerCount && value > last[writer];
      if (writer <= writerCount) last[writer] = value;
      ++delivered;
    }
  };
  while (running.load() != 0) {
    // Past 2^24 a float cannot rise by one, so the taker's values stop at a bound.
    if (takerWrites && written < kPerWriter) banks.Write(EventBuffer::MakeParameterEvent(0, writerCount, static_cast<float>(written++)));
    take();
  }
  for (std::thread& writer : writers) writer.join();
  // Fetches what was written between the last take of the loop and the end of the writers.
  take();
  if (!ordered) return ::testing::AssertionFailure() << "an event came twice or out of its writer's order";
  // With four writers and a writing taker this is 80000 plus the taker's own writes; dropped
  // events are allowed, uncounted ones are not.
  const unsigned int total = writerCount * kPerWriter + written;
  if (delivered + banks.GetDroppedCount() != total)
    return ::testing::AssertionFailure() << delivered << " delivered and " << banks.GetDroppedCount() << " dropped of "
                                         << total;
  return ::testing::AssertionSuccess();
}

TEST(EventBanks, ConcurrentWritersAndATakerLoseAndRepeatNothing) { EXPECT_TRUE(LoseAndRepeatNothing(2, false)); }

TEST(EventBanks, WritersOnManyThreadsAndTheTakerItselfShareNoSlot) {
  // Writers used to be serialised by a mutex, which a plug-in host's event
  // call on the audio thread must not take; without it two writers could
  // store into one slot and lose an event.
  EXPECT_TRUE(LoseAndRepeatNothing(4, true));
}

TEST(EventBanks, ABlockWriteStoresAndDropsWhatOneWriteAtATimeWould) {
  const std::uint64_t off = EventBuffer::MakeMidiEvent(0, 0, 0x80, 60, 0);
  struct Case {
    const char* what;
    unsigned int before;  ///< notes written one at a time first
    std::vector<std::uint64_t> block;
  };
  std::vector<std::uint64_t> notesThenOffs(130, Note(7));
  // Gives 100 notes followed by 30 note-offs; after 105 notes written before, the block runs out
  // of room for notes before the note-offs come.
  for (unsigned int i = 100; i < 130; ++i) notesThenOffs[i] = off;
  const Case cases[] = {
      {"an empty block", 3, {}},
      {"a few notes", 0, {Note(1), Note(2), Note(3)}},
      {"notes past the room for them", 100, std::vector<std::uint64_t>(40, Note(5))},
      {"note-offs taking the reserve among dropped notes", 105, notesThenOffs},
      {"a bank already full", EventBanks::kBankSize - EventBanks::kReleaseReserve, {Note(1), off, Note(2)}},
  };
  for (const Case& test : cases) {
    // Both banks get the same events beforehand; then one takes the block event by event and
    // serves as the measure for the other.
    EventBanks single, block;
    for (unsigned int i = 0; i < test.before; ++i) single.Write(Note(i % 128)), block.Write(Note(i % 128));
    unsigned int stored = 0;
    for (const std::uint64_t event : test.block) stored += single.Write(event);
    EXPECT_EQ(block.WriteBlock(test.block.data(), static_cast<unsigned int>(test.block.size())), stored) << test.what;
    EXPECT_EQ(block.GetDroppedCount(), single.GetDroppedCount()) << test.what;
    EXPECT_EQ(ToVector(block.Take()), ToVector(single.Take())) << test.what;
  }
}

TEST(EventBanks, WritingAndTakingTakeNoLockAndAllocateNothing) {
  EventBanks banks;
  const std::vector<std::uint64_t> notes(64, Note(9));
  // Made after the vector of notes, whose allocation would otherwise be counted.
  Testing::AudioThreadCounter counter;
  for (unsigned int block = 0; block < 100; ++block) {
    // More notes than a bank has room for, so that the path that drops events is measured too.
    for (unsigned int i = 0; i < 200; ++i) banks.Write(Note(i % 128));
    banks.WriteBlock(notes.data(), static_cast<unsigned int>(notes.size()));
    banks.Take();
  }
  // Stopped ahead of the expectations, so that only the work on the banks is measured.
  counter.Stop();
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
}

}  // namespace
}  // namespace Vantor::System
