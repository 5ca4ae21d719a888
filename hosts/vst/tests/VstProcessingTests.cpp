/*
 * Runs an opened instance block by block and compares what the client and the host each received.
 * Events given through SendMidi or effProcessEvents wait for the next Process, which hands them to
 * TestInstrument; its last block is then read back through LastBlock or LastEvents. Parameter
 * changes reach the client at once from the main thread, but as events of the next block from
 * another thread. In the other direction, VstHost records output events as batches and gestures as
 * calls, so a test resets batchCount before counting the lists of one block.
 */
#include "framework/testing/AudioThreadCounter.h"
#include "hosts/vst/tests/VstHostFixture.h"
#include "shell/tests/TestInstance.h"

#include <thread>

namespace Vantor::System::Common::Testing {
namespace {

using EventBuffer = AudioPlugin::EventBuffer;

// Packs the status into the low byte and the data bytes above it: 0x90, 0x3C, 0x64 become
// 0x643C90. Each argument must be below 256, or its upper bits run into the next byte.
constexpr std::uint32_t Midi(unsigned int status, unsigned int first, unsigned int second) {
  return status | first << 8 | second << 16;
}

// Gives each test a freshly opened instance at 44100 Hz with blocks of 512 frames, and a host
// playing at 120 beats a minute from position 4. A failed Open is fatal in SetUp, so the test body
// does not run without an instance.
class VstProcessingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mHost.Open(), nullptr);
    mHost.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100);
    mHost.Dispatch(effSetBlockSize, 0, 512);
    mHost.time.tempo = 120;
    mHost.time.ppqPosition = 4.0;
    mHost.time.flags = kTimePlaying;
  }

  const TestInstrument::Block& LastBlock() const { return mHost.GetInstrument().GetLastBlock(); }
  std::vector<std::uint64_t> LastEvents() const { return {LastBlock().events, LastBlock().events + LastBlock().count}; }

  VstHost mHost;
};

TEST_F(VstProcessingTest, TheClientGetsTheHostsTransportAndEventsAndPlaysAsWhenDrivenDirectly) {
  // The same instrument outside any wrapper, fed the same events.
  ORV::Testing::BareHost bare;
  Reference<TestInstrument> direct(new (Heap{}) TestInstrument(bare));
  direct->OnSetSampleRate(44100);
  direct->OnSetIO(0, 2);
  // A note starts in the first block, a second one joins in the third, where the first is
  // released. The empty blocks between them check that sounding notes carry on across a block
  // without events.
  const std::vector<std::vector<std::pair<std::int32_t, std::uint32_t>>> blocks = {
      {{17, Midi(0x90, 0x3C, 0x64)}}, {}, {{100, Midi(0x90, 0x40, 0x50)}, {300, Midi(0x80, 0x3C, 0)}}, {}};
  for (std::size_t block = 0; block < blocks.size(); ++block) {
    mHost.SendMidi(blocks[block]);
    mHost.Process(512);
    std::vector<std::uint64_t> events;
    for (const auto& [offset, bytes] : blocks[block])
      events.push_back(EventBuffer::MakeMidiEvent(static_cast<unsigned int>(offset), 0, bytes));
    const auto [left, right] = direct->Play(512, events);
    // The samples are compared for exact equality, so an event applied even one frame off, or a
    // different order of arithmetic, fails here.
    EXPECT_EQ(left, std::vector<float>(mHost.left, mHost.left + 512)) << "block " << block;
    EXPECT_EQ(right, std::vector<float>(mHost.right, mHost.right + 512)) << "block " << block;
    if (block == 0) {
      const TestInstrument::Block& seen = LastBlock();
      EXPECT_EQ(seen.frames, 512u);
      EXPECT_TRUE(seen.transport.playing);
      // 120 / 60 in double; the float factor 1/60 gave 2.0000001.
      EXPECT_EQ(seen.transport.beatsPerSecond, 2.0);
      EXPECT_EQ(seen.transport.position, 4.0);
      ASSERT_EQ(seen.count, 1u);
      // The low half holds the offset shifted left by one, with bit 0 clear for MIDI: 17 << 1 =
      // 34. A parameter event has bit 0 set.
      EXPECT_EQ(static_cast<std::uint32_t>(seen.events[0]), 34u) << "offset 17, a MIDI event";
      EXPECT_EQ(EventBuffer::GetMidiBytes(seen.events[0]), 0x643C90u);
    }
  }
  // Without this check, two silent instruments would pass the comparisons above.
  EXPECT_NE(*std::max_element(mHost.left, mHost.left + 512), 0.0f) << "the notes sound";
  const VstHost::Call* time = mHost.FindLast(kHostGetTime);
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->value, 0x600) << "asks for tempo and musical position";
}

TEST_F(VstProcessingTest, AHostWithoutTimeInformationGivesAStoppedTransport) {
  // The time record used to be read through the host's null answer.
  mHost.giveTime = false;
  mHost.Process(64);
  EXPECT_FALSE(LastBlock().transport.playing);
  // No time was ever given to this instance, so 2.0 is its own default, equal to 120 beats a
  // minute. The position of 0 rather than the 4.0 set in SetUp shows that the host's record was
  // not read.
  EXPECT_EQ(LastBlock().transport.beatsPerSecond, 2.0);
  EXPECT_EQ(LastBlock().transport.position, 0.0);
}

TEST_F(VstProcessingTest, AFullBankDropsEventsButKeepsRoomForNoteOffs) {
  // The write count used to wrap at 128, so a block of 200 events delivered only the last 72.
  std::vector<std::pair<std::int32_t, std::uint32_t>> events;
  // The offset equals the index, which lets the checks below tell which events were kept; the key
  // wraps at 128 to stay a valid data byte.
  for (unsigned int i = 0; i < 200; ++i) events.emplace_back(i, Midi(0x90, i % 128, 100));
  for (unsigned int i = 0; i < 20; ++i) events.emplace_back(300, Midi(0x80, i, 0));
  mHost.SendMidi(events);
  mHost.Process(512);
  const std::vector<std::uint64_t> seen = LastEvents();
  ASSERT_EQ(seen.size(), 128u);
  for (unsigned int i = 0; i < 112; ++i) EXPECT_EQ(EventBuffer::GetOffset(seen[i]), i) << "the first notes stay";
  // The last 16 of the 128 places take note-offs only. The mask removes the channel from the
  // status byte.
  for (unsigned int i = 112; i < 128; ++i) EXPECT_EQ(EventBuffer::GetMidiBytes(seen[i]) & 0xF0, 0x80u);
  // 88 of the 200 note-ons and 4 of the 20 note-offs find no place, 92 in all.
  EXPECT_EQ(mHost.GetInstance().GetDroppedEventCount(), 200u - 112u + 4u);
  mHost.Process(512);
  EXPECT_EQ(LastBlock().count, 0u) << "nothing spills into the next block";
}

TEST_F(VstProcessingTest, OnlyMidiEventsOfTheHostsListAreTaken) {
  VstMidiEvent note{};
  note.type = kMidiEventType;
  note.byteSize = sizeof note;
  note.deltaFrames = 5;
  note.midiData[0] = 0x90;
  note.midiData[1] = 60;
  note.midiData[2] = 1;
  VstMidiEvent other = note;
  other.type = 6;  // a system-exclusive event
  // The list is laid out as a count, a reserved word and then the event pointers, so the first
  // slot carries the number 2 cast to a pointer.
  VstEvent* list[4] = {reinterpret_cast<VstEvent*>(std::intptr_t{2}), nullptr, reinterpret_cast<VstEvent*>(&other),
                       reinterpret_cast<VstEvent*>(&note)};
  EXPECT_EQ(mHost.Dispatch(effProcessEvents, 0, 0, list), 1);
  mHost.Process(64);
  ASSERT_EQ(LastBlock().count, 1u);
  EXPECT_EQ(LastBlock().events[0], EventBuffer::MakeMidiEvent(5, 0, 0x90, 60, 1));
}

TEST_F(VstProcessingTest, OutputEventsGoToTheHostInListsOfAtMost64) {
  // The count of a list used to be N mod 64: 64 events went out as an empty list.
  struct Case {
    unsigned int events;
    std::vector<std::int32_t> lists;
  };
  // The sizes lie around the limit of 64: exactly full gives one list, one more opens a second,
  // and 200 = 3 * 64 + 8 leaves a short last list.
  for (const Case& test : {Case{0, {}}, Case{1, {1}}, Case{64, {64}}, Case{65, {64, 1}}, Case{200, {64, 64, 64, 8}}}) {
    std::vector<std::uint64_t> events;
    // The velocity runs from 1 to 127 and is never 0, since a note-on with velocity 0 means a
    // note-off in MIDI.
    for (unsigned int i = 0; i < test.events; ++i)
      events.push_back(EventBuffer::MakeMidiEvent(i % 500, 0, 0x90, i % 128, 1 + i % 127));
    mHost.GetInstrument().SetOutputEvents({events.data(), static_cast<unsigned int>(events.size())});
    mHost.batchCount = 0;
    mHost.Process(512);
    // Fatal, because the loop below indexes the expected lists by the host's batch number.
    ASSERT_EQ(mHost.batchCount, test.lists.size()) << test.events;
    for (unsigned int list = 0; list < mHost.batchCount; ++list) {
      const VstHost::Batch& batch = mHost.batches[list];
      ASSERT_EQ(batch.count, test.lists[list]) << test.events;
      for (std::int32_t i = 0; i < batch.count; ++i) {
        // All lists but the last are full, so the first event of list 3 is number 192 of the
        // client's events.
        const std::uint64_t event = events[list * 64 + static_cast<unsigned int>(i)];
        EXPECT_EQ(batch.events[i].type, kMidiEventType);
        EXPECT_EQ(batch.events[i].byteSize, 32);
        EXPECT_EQ(batch.events[i].deltaFrames, static_cast<std::int32_t>(EventBuffer::GetOffset(event)));
        std::uint32_t bytes = 0;
        std::memcpy(&bytes, batch.events[i].midiData, 4);
        EXPECT_EQ(bytes, EventBuffer::GetMidiBytes(event));
      }
    }
  }
}

TEST_F(VstProcessingTest, ParametersFromAnotherThreadArriveAsEventsOfTheNextBlock) {
  TestInstrument& instrument = mHost.GetInstrument();
  const unsigned int calls = instrument.GetParameterCalls();
  // The indexes are set in the order 0, 2, 1 so that the check below tells order of arrival from
  // order of index.
  std::thread automation([this] {
    mHost.effect->setParameter(mHost.effect, 0, 0.25f);
    mHost.effect->setParameter(mHost.effect, 2, 0.5f);
    mHost.effect->setParameter(mHost.effect, 1, 0.75f);
  });
  // Joining first makes the counter safe to read here and puts all three changes before the next
  // block.
  automation.join();
  EXPECT_EQ(instrument.GetParameterCalls(), calls) << "not called from the host's thread";
  mHost.Process(64);
  EXPECT_EQ(LastEvents(), (std::vector<std::uint64_t>{EventBuffer::MakeParameterEvent(0, 0, 0.25f),
                                                      EventBuffer::MakeParameterEvent(0, 2, 0.5f),
                                                      EventBuffer::MakeParameterEvent(0, 1, 0.75f)}));
  EXPECT_EQ(static_cast<std::uint32_t>(LastBlock().events[1]), 2u << 16 | 1u) << "bit 0, offset 0, index << 16";
  EXPECT_EQ(instrument.OnGetParameterValue(1), 0.75f) << "the block applied them";

  mHost.effect->setParameter(mHost.effect, 0, 0.5f);
  // The count is still taken from before the thread ran, so the three values applied by the block
  // did not add to it.
  EXPECT_EQ(instrument.GetParameterCalls(), calls + 1) << "the main thread's change arrives at once";
  EXPECT_EQ(mHost.effect->getParameter(mHost.effect, 0), 0.5f);
  mHost.Process(64);
  EXPECT_EQ(LastBlock().count, 0u) << "and never as an event";
}

TEST_F(VstProcessingTest, ParameterIndexesOutsideTheParametersAreIgnored) {
  // They used to reach the client unchecked, as events with any index too.
  TestInstrument& instrument = mHost.GetInstrument();
  const unsigned int calls = instrument.GetParameterCalls();
  const std::int32_t count = mHost.effect->numParams;
  // Covers both sides of the valid range 0 to count - 1, and the largest index, where adding to it
  // would overflow.
  for (std::int32_t index : {-1, count, count + 1, 0x7FFFFFFF}) {
    mHost.effect->setParameter(mHost.effect, index, 1.0f);
    // The same index goes in from the main thread and from another one, since the two take
    // different ways: the call count checks the first and the empty block the second.
    std::thread other([&] { mHost.effect->setParameter(mHost.effect, index, 1.0f); });
    other.join();
    EXPECT_EQ(mHost.effect->getParameter(mHost.effect, index), 0.0f) << index;
  }
  EXPECT_EQ(instrument.GetParameterCalls(), calls);
  mHost.Process(64);
  EXPECT_EQ(LastBlock().count, 0u);
}

TEST_F(VstProcessingTest, AutomationReachesTheHostOnlyInsideAGesture) {
  VstInstance& instance = mHost.GetInstance();
  instance.Automate(1, 0.3f);
  EXPECT_EQ(mHost.CountCalls(kHostAutomate), 0u);
  instance.BeginAutomation(1);
  instance.Automate(1, 0.3f);
  instance.EndAutomation(1);
  // The gesture is closed again, so 0.4 must not arrive and the last value the host saw stays 0.3.
  instance.Automate(1, 0.4f);
  EXPECT_EQ(mHost.CountCalls(kHostBeginEdit), 1u);
  EXPECT_EQ(mHost.CountCalls(kHostEndEdit), 1u);
  ASSERT_EQ(mHost.CountCalls(kHostAutomate), 1u);
  EXPECT_EQ(mHost.FindLast(kHostAutomate)->index, 1);
  EXPECT_EQ(mHost.FindLast(kHostAutomate)->option, 0.3f);
}

TEST_F(VstProcessingTest, AnEndWithoutItsBeginLeavesNoGestureOpen) {
  // The 16-bit nesting used to wrap to 65535: Automate then reached the host
  // outside any gesture and display updates were held back for good.
  VstInstance& instance = mHost.GetInstance();
  instance.EndAutomation(2);
  EXPECT_EQ(instance.GetAutomationNesting(), 0u);
  instance.Automate(2, 0.5f);
  EXPECT_EQ(mHost.CountCalls(kHostAutomate), 0u);
  instance.BeginAutomation(2);
  // The nesting counts open gestures over all parameters together, so gestures on 2 and 3 make it
  // 2.
  instance.BeginAutomation(3);
  EXPECT_EQ(instance.GetAutomationNesting(), 2u);
  instance.EndAutomation(3);
  instance.EndAutomation(2);
  EXPECT_EQ(instance.GetAutomationNesting(), 0u);
}

TEST_F(VstProcessingTest, TheAudioPathAllocatesNothingAndTakesNoLock) {
  std::vector<std::pair<std::int32_t, std::uint32_t>> events;
  // 64 note-ons and 64 note-offs make 128 events, exactly what one block can hold, so nothing is
  // dropped.
  for (unsigned int i = 0; i < 64; ++i) events.emplace_back(i, Midi(0x90, 30 + i % 60, 100));
  for (unsigned int i = 0; i < 64; ++i) events.emplace_back(64 + i, Midi(0x80, 30 + i % 60, 0));
  // 65 output events make the instance send two lists per block, 64 and 1, so that path is
  // measured as well.
  std::vector<std::uint64_t> outputs(65, EventBuffer::MakeMidiEvent(3, 0, 0x90, 60, 100));
  mHost.GetInstrument().SetOutputEvents({outputs.data(), 65});
  // The host's list is made before counting: the host allocates it, not the plug-in.
  std::vector<VstMidiEvent> midi(events.size());
  std::vector<VstEvent*> list(2 + events.size());
  list[0] = reinterpret_cast<VstEvent*>(static_cast<std::intptr_t>(events.size()));
  for (std::size_t i = 0; i < events.size(); ++i) {
    midi[i] = {kMidiEventType, sizeof(VstMidiEvent), events[i].first, 0, 0, 0, {}, 0, 0, {}};
    std::memcpy(midi[i].midiData, &events[i].second, 4);
    list[2 + i] = reinterpret_cast<VstEvent*>(&midi[i]);
  }
  // 1024 is above the block size of 512 announced in SetUp, so a longer block than announced is
  // measured too.
  for (std::int32_t frames : {64, 256, 1024}) {
    for (bool withEvents : {false, true}) {
      ::Vantor::Testing::AudioThreadCounter counter;
      for (int block = 0; block < 20; ++block) {
        mHost.batchCount = 0;
        if (withEvents) mHost.Dispatch(effProcessEvents, 0, 0, list.data());
        mHost.effect->setParameter(mHost.effect, 0, 0.5f);
        mHost.Process(frames);
      }
      // Stopped before the checks, so that what the test framework allocates for them is not
      // counted.
      counter.Stop();
      EXPECT_EQ(counter.GetHeapCalls(), 0u) << frames << " frames, events " << withEvents;
      EXPECT_EQ(counter.GetFrameworkCalls(), 0u) << frames << " frames, events " << withEvents;
      EXPECT_EQ(counter.GetMutexLocks(), 0u) << frames << " frames, events " << withEvents;
    }
  }
  // The last round had events. The parameter set in each block came from the main thread and is no
  // event, so the count is 128 and not 129.
  EXPECT_EQ(LastBlock().count, 128u);
}

}  // namespace
}  // namespace Vantor::System::Common::Testing
