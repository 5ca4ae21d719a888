/*
 * Runs the work of a note-transposing script block directly from C++ and checks its result and its
 * cost in the audio path. The same 128 input events go through TransposeBlock into an output
 * stream whose room is reserved beforehand. One test compares the events of a single block; the
 * other repeats the block 10000 times under a counter of heap calls, framework calls and mutex
 * locks. The KeyboardState is passed by address, so it must outlive the AccessData that points to
 * it.
 */
#include "audio/network/PacketId.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/script/Events.h"
#include "instrument/script/Tables.h"

#include <gtest/gtest.h>

namespace {

using NodalVM::AccessData;
using NodalVM::Event;
using NodalVM::EventStreamWrapper;
using Vantor::Testing::AudioThreadCounter;

/// A processor's block as a script writes it: every input event read back,
/// transposed by +12 and written out, then a table reader and an LFO lookup
/// read once. Answers the sum of what was read, so nothing is optimised away.
float TransposeBlock(const Nodal::EventStream& input, Nodal::EventStream& output, AccessData& access,
                     NodalVM::TableReader& reader, NodalVM::LFO::Lookup& lookup, int block) {
  output.OnClear();
  EventStreamWrapper::Iterator it(input);
  Event* event = nullptr;
  while (it.Next(event)) {
    event->ivalue += 12;
    EventStreamWrapper::Insert(output, &access, *event);
  }
  if (event) event->Release();
  float table = 0.0f;
  float lfo = 0.0f;
  reader.Read(block, table);
  lookup.Read(static_cast<float>(block) / 64.0f, lfo);
  return table + lfo;
}

/// 64 notes triggered and released in one block of 128 frames.
void FillInput(Nodal::EventStream& input) {
  for (std::uint16_t i = 0; i < 64; ++i) {
    input.Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, i, 0x8000u | i, i, 1.0f));
    // A release comes 64 frames after its trigger with the same id and number: note 5 starts at
    // frame 5 and ends at frame 69. The last release, at frame 127, still fits a block of 128.
    input.Insert(Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, 64 + i, 0x8000u | i, i, 0.0f));
  }
}

TEST(ScriptBlock, TransposesEveryNoteByTwelveWithFreshIds) {
  Nodal::EventStream input;
  Nodal::EventStream output;
  EventStreamWrapper::ReserveOutput(output);
  FillInput(input);
  Nodal::KeyboardState keys;
  AccessData access{&keys, 128};
  NodalVM::TableReader reader(DSP::Table(), true);
  NodalVM::LFO lfo;
  NodalVM::LFO::Lookup lookup(lfo);
  // The id counter is global, so it is set back here for the triggers to get the ids 1 to 64
  // whatever ran before.
  Nodal::Detail::g_packetid = 0;
  TransposeBlock(input, output, access, reader, lookup, 0);

  ASSERT_EQ(output.GetCount(), 128u);
  for (unsigned int i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    const auto& on = static_cast<const Nodal::ControlEvent&>(output.GetEvent(i));
    const auto& off = static_cast<const Nodal::ControlEvent&>(output.GetEvent(64 + i));
    EXPECT_EQ(on.type, Nodal::kEventTypeControlTrigger);
    EXPECT_EQ(on.number, i + 12);
    EXPECT_EQ(on.id, i + 1);
    EXPECT_EQ(off.type, Nodal::kEventTypeControlRelease);
    EXPECT_EQ(off.number, i + 12);
    // The release must carry the new id of its own trigger, or the note could not be matched to
    // its end.
    EXPECT_EQ(off.id, on.id);
    EXPECT_EQ(off.offset, 64 + i);
  }
  EXPECT_EQ(keys.held[0] | keys.held[1], 0u);
  EXPECT_EQ(access.dropped, 0u);
}

TEST(ScriptBlock, TenThousandBlocksNeitherAllocateNorLock) {
  Nodal::EventStream input;
  Nodal::EventStream output;
  EventStreamWrapper::ReserveOutput(output);
  FillInput(input);
  Nodal::KeyboardState keys;
  AccessData access{&keys, 128};
  DSP::Table table;
  table.SetValue(32, {0, 0.5f});
  NodalVM::TableReader reader(table, true);
  NodalVM::LFO lfo;
  NodalVM::LFO::Lookup lookup(lfo);
  lookup.SetRange(0.5f, 0.5f);

  float sum = 0.0f;
  // Made after all the set-up and stopped before the expectations, so that allocations by either
  // are not counted.
  AudioThreadCounter counter;
  for (int block = 0; block < 10000; ++block) sum += TransposeBlock(input, output, access, reader, lookup, block);
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(output.GetCount(), 128u);
  EXPECT_EQ(access.dropped, 0u);
  EXPECT_GT(sum, 0.0f);
}

}  // namespace
