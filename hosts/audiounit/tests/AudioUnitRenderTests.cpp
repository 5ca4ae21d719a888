/*
 * Drives the unit as a host's audio and main threads would, and checks the samples and events that
 * come through. Notes, and parameters set off the main thread, wait in the unit until the next
 * Render, which hands them to the client as one block's events; LastBlock then shows what the
 * client got. Render also depends on its time stamp: a repeated stamp serves the block already
 * made, so a test that wants a new block has to move the stamp on or call Reset. Buffers are
 * filled with kMark beforehand, which shows where the unit wrote.
 */
#include "framework/system/primitives/Thread.h"
#include "framework/testing/AudioThreadCounter.h"
#include "hosts/audiounit/tests/AuHostFixture.h"
#include "shell/tests/TestInstance.h"

#include <algorithm>
#include <thread>

namespace Vantor::System::Testing {
namespace {

using EventBuffer = AudioPlugin::EventBuffer;

/// A host whose transport plays at 120 beats per minute from beat 4.
OSStatus PlayingTransport(void*, std::uint8_t* playing, std::uint8_t* changed, double*, std::uint8_t*, double*,
                          double*) {
  *playing = 1;
  *changed = 0;
  // The remaining outs stay unwritten; beat and tempo come from BeatFour.
  return kNoError;
}

OSStatus BeatFour(void*, double* beat, double* tempo) {
  *beat = 4.0;
  *tempo = 120.0;
  return kNoError;
}

class AudioUnitRenderTest : public ::testing::TestWithParam<EntryPoint> {
 protected:
  void SetUp() override { Open(); }
  void Open() { ASSERT_EQ(mHost.Open(), kNoError); }
  // The layout is changed between closing and opening, so the new unit starts with it. The
  // instrument and unit fetched before this call belong to the closed host, so references to them
  // must be taken anew.
  void Reopen(unsigned int inputs, unsigned int outputs) {
    mHost.Close();
    TestProduct::SetLayout(inputs, outputs);
    Open();
  }
  // Refers to the instrument's own record of its latest block, so it has to be read before the
  // next Render that runs the client.
  const TestInstrument::Block& LastBlock() const { return mHost.GetInstrument().GetLastBlock(); }

  AuHost mHost{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(BothEntries, AudioUnitRenderTest,
                         ::testing::Values(EntryPoint::kFactory, EntryPoint::kComponentManager),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

TEST_P(AudioUnitRenderTest, MoreFramesThanTheMaximumAnswer1AndTouchNothing) {
  // One frame more than the default maximum of 1024.
  HostBuffers buffers(1025);
  EXPECT_EQ(mHost.Render(0, 0, 1025, buffers.Get()), 1);
  EXPECT_EQ(mHost.GetInstrument().GetBlockCount(), 0u);
  EXPECT_EQ(buffers.left, std::vector<float>(1025, HostBuffers::kMark));
  // Still the size the test gave it, 1025 frames of 4 bytes, so the refusal did not touch the list
  // either.
  EXPECT_EQ(buffers.list.buffers[0].dataByteSize, 4100u);
}

TEST_P(AudioUnitRenderTest, OneTimeStampRunsTheClientOnceForEveryBus) {
  Reopen(0, 4);
  // A sounding note keeps the comparisons below from passing on silence.
  mHost.Midi(0x90, 69, 127, 0);
  HostBuffers first(64);
  HostBuffers second(64);
  ASSERT_EQ(mHost.Render(512, 0, 64, first.Get()), kNoError);
  ASSERT_EQ(mHost.Render(512, 1, 64, second.Get()), kNoError);
  EXPECT_EQ(mHost.GetInstrument().GetBlockCount(), 1u);
  AudioUnit& unit = mHost.GetUnit();
  // Bus b takes channels 2b and 2b+1, so bus 0 is compared with channels 0 and 1, and bus 1 with 2
  // and 3.
  EXPECT_TRUE(std::equal(first.left.begin(), first.left.end(), unit.GetChannelBuffer(0)));
  EXPECT_TRUE(std::equal(first.right.begin(), first.right.end(), unit.GetChannelBuffer(1)));
  EXPECT_TRUE(std::equal(second.left.begin(), second.left.end(), unit.GetChannelBuffer(2)));
  EXPECT_TRUE(std::equal(second.right.begin(), second.right.end(), unit.GetChannelBuffer(3)));
  EXPECT_NE(first.left[10], 0.0f);
  EXPECT_FLOAT_EQ(second.left[10], 2 * first.left[10]) << "the second pair plays twice as loud";

  // Reset makes the unit forget the last time stamp. Without that, the Render after it would be
  // served from the block already made.
  ASSERT_EQ(mHost.Reset(), kNoError);
  EXPECT_EQ(mHost.GetInstrument().GetBlockCount(), 1u) << "Reset does not call the client";
  ASSERT_EQ(mHost.Render(512, 0, 64, first.Get()), kNoError);
  EXPECT_EQ(mHost.GetInstrument().GetBlockCount(), 2u) << "the same time stamp again after Reset";
}

TEST_P(AudioUnitRenderTest, ABusPastTheLastIsRefusedAndTouchesNothing) {
  // It used to be served from channel buffers past the last.
  Reopen(0, 4);
  HostBuffers buffers(64);
  // One buffer has memory and one has none, so the test covers both ways a bus can be served:
  // copying into the first, or lending a pointer through the second.
  buffers.list.buffers[1].data = nullptr;
  // Four outputs make buses 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(mHost.Render(0, 2, 64, buffers.Get()), kInvalidElement);
  EXPECT_EQ(mHost.GetInstrument().GetBlockCount(), 0u);
  EXPECT_EQ(buffers.left, std::vector<float>(64, HostBuffers::kMark));
  EXPECT_EQ(buffers.list.buffers[1].data, nullptr);
}

TEST_P(AudioUnitRenderTest, BuffersWithoutDataComeBackPointingAtTheUnitsOwn) {
  Reopen(0, 4);
  // A null data pointer asks the unit to lend its own memory. For bus 1 those are channels 2 and
  // 3, and the size is set to the block's, 100 frames of 4 bytes.
  AudioBufferListOf<2> list{2, {{1, 0, nullptr}, {1, 0, nullptr}}};
  ASSERT_EQ(mHost.Render(0, 1, 100, reinterpret_cast<AudioBufferList&>(list)), kNoError);
  EXPECT_EQ(list.buffers[0].data, mHost.GetUnit().GetChannelBuffer(2));
  EXPECT_EQ(list.buffers[1].data, mHost.GetUnit().GetChannelBuffer(3));
  EXPECT_EQ(list.buffers[0].dataByteSize, 400u);
  EXPECT_EQ(list.buffers[1].dataByteSize, 400u);
}

TEST_P(AudioUnitRenderTest, AHostBufferGetsTheBlockWhateverSizeItClaims) {
  // A claimed size past the block used to copy bytes from past the channel buffer.
  const std::uint32_t frames = 100;
  HostBuffers buffers(frames, 2048);
  // Claims 8192 bytes, which is 2048 frames, while the block has 100. The unit must copy by the
  // frames it rendered and correct the claim to 400.
  buffers.list.buffers[0].dataByteSize = 8192;
  mHost.Midi(0x90, 60, 100, 0);
  ASSERT_EQ(mHost.Render(0, 0, frames, buffers.Get()), kNoError);
  EXPECT_EQ(buffers.list.buffers[0].dataByteSize, 4 * frames);
  // The last frame of the block is written and the one after it keeps its mark, so the copy ended
  // exactly at 100.
  EXPECT_NE(buffers.left[frames - 1], HostBuffers::kMark);
  EXPECT_EQ(buffers.left[frames], HostBuffers::kMark);
  EXPECT_EQ(buffers.right[frames], HostBuffers::kMark);
}

TEST_P(AudioUnitRenderTest, TheClientGetsTheHostsTransportAndEventsAndPlaysAsWhenDrivenDirectly) {
  const HostCallbackInfo callbacks{nullptr, &BeatFour, nullptr, &PlayingTransport};
  ASSERT_EQ(mHost.SetProperty(kPropertyHostCallbacks, kScopeGlobal, 0, callbacks), kNoError);
  // A second instrument is driven without any unit, with the same rate, channels, events and block
  // lengths; the samples must match exactly. The bare host is declared first so that it outlives
  // the instrument made with it.
  ORV::Testing::BareHost bare;
  Reference<TestInstrument> direct(new (Heap{}) TestInstrument(bare));
  direct->OnSetSampleRate(44100);
  direct->OnSetIO(0, 2);
  struct Note {
    std::uint32_t offset;
    std::uint32_t status;
    std::uint32_t key;
    std::uint32_t velocity;
  };
  // The blocks start a note in the middle, let it sound through a block without events, start
  // another and release the first within one block, and let the rest sound on. What the client
  // carries from block to block is compared as well.
  const std::vector<std::vector<Note>> blocks = {
      {{17, 0x90, 60, 100}}, {}, {{100, 0x90, 64, 80}, {300, 0x80, 60, 0}}, {}};
  for (std::size_t block = 0; block < blocks.size(); ++block) {
    std::vector<std::uint64_t> events;
    for (const Note& note : blocks[block]) {
      ASSERT_EQ(mHost.Midi(note.status, note.key, note.velocity, note.offset), kNoError);
      events.push_back(EventBuffer::MakeMidiEvent(note.offset, 0, static_cast<unsigned char>(note.status),
                                                  static_cast<unsigned char>(note.key),
                                                  static_cast<unsigned char>(note.velocity)));
    }
    HostBuffers buffers(512);
    // The stamp moves on by 512 per block, so each Render runs the client once.
    ASSERT_EQ(mHost.Render(512.0 * static_cast<double>(block), 0, 512, buffers.Get()), kNoError);
    const auto [left, right] = direct->Play(512, events);
    EXPECT_EQ(left, buffers.left) << "block " << block;
    EXPECT_EQ(right, buffers.right) << "block " << block;
    // The details are checked for the first block, whose one event is known; the host's transport
    // answers the same each time.
    if (block != 0) continue;
    const TestInstrument::Block& seen = LastBlock();
    EXPECT_EQ(seen.frames, 512u);
    EXPECT_TRUE(seen.transport.playing);
    EXPECT_EQ(seen.transport.beatsPerSecond, 2.0) << "120 / 60 in double";
    EXPECT_EQ(seen.transport.position, 4.0);
    ASSERT_EQ(seen.count, 1u);
    // The low half holds the offset above a lowest bit that is 0 for a MIDI event: 17 * 2 = 34.
    EXPECT_EQ(static_cast<std::uint32_t>(seen.events[0]), 34u) << "offset 17, a MIDI event";
    // The bytes lie with the status lowest: 0x90, then key 60 as 0x3C, then velocity 100 as 0x64.
    EXPECT_EQ(EventBuffer::GetMidiBytes(seen.events[0]), 0x643C90u);
  }
}

TEST_P(AudioUnitRenderTest, WithoutHostCallbacksTheTransportStandsAt120) {
  HostBuffers buffers(64);
  ASSERT_EQ(mHost.Render(0, 0, 64, buffers.Get()), kNoError);
  EXPECT_FALSE(LastBlock().transport.playing);
  // The tempo is kept per second, so 120 beats per minute read as 2.
  EXPECT_EQ(LastBlock().transport.beatsPerSecond, 2.0);
  EXPECT_EQ(LastBlock().transport.position, 0.0);
}

TEST_P(AudioUnitRenderTest, ParametersReachTheClientAtOnceOnTheMainThreadAndAsEventsElsewhere) {
  TestInstrument& instrument = mHost.GetInstrument();
  // Opening may already have made calls, so the test counts from here.
  const unsigned int calls = instrument.GetParameterCalls();
  ASSERT_EQ(mHost.SetParameter(TestInstrument::kLevel, 0.25f, 5), kNoError);
  EXPECT_EQ(instrument.GetParameterCalls(), calls + 1);
  EXPECT_EQ(instrument.OnGetParameterValue(TestInstrument::kLevel), 0.25f);

  OSStatus status = -1;
  // Joining before the checks makes the thread's write to status visible here and leaves no call
  // running beside them.
  std::thread([&] { status = mHost.SetParameter(TestInstrument::kDetune, 0.75f, 9); }).join();
  EXPECT_EQ(status, kNoError);
  EXPECT_EQ(instrument.GetParameterCalls(), calls + 1) << "not called off the main thread";
  float value = 0;
  ASSERT_EQ(mHost.GetParameter(TestInstrument::kDetune, value), kNoError);
  EXPECT_EQ(value, 0.75f) << "the unit's value changes at once";
  HostBuffers buffers(64);
  ASSERT_EQ(mHost.Render(0, 0, 64, buffers.Get()), kNoError);
  ASSERT_EQ(LastBlock().count, 1u) << "the main thread's set queued nothing";
  const std::uint64_t event = LastBlock().events[0];
  EXPECT_TRUE(EventBuffer::IsParameter(event));
  EXPECT_EQ(EventBuffer::GetIndex(event), static_cast<unsigned int>(TestInstrument::kDetune));
  EXPECT_EQ(EventBuffer::GetOffset(event), 9u);
  EXPECT_EQ(EventBuffer::GetValue(event), 0.75f);
  // The client's own value follows with the block that carried the event, whereas the unit's value
  // had changed before it.
  EXPECT_EQ(instrument.OnGetParameterValue(TestInstrument::kDetune), 0.75f);
}

TEST_P(AudioUnitRenderTest, ParameterIdsPastTheCountAreRefused) {
  // They used to index past the parameter records and reach the client.
  const std::uint32_t beyond = TestInstrument::kParameterCount;
  float value = 3;
  EXPECT_EQ(mHost.GetParameter(beyond, value), kInvalidParameter);
  EXPECT_EQ(value, 3.0f);
  const unsigned int calls = mHost.GetInstrument().GetParameterCalls();
  EXPECT_EQ(mHost.SetParameter(beyond, 1.0f), kInvalidParameter);
  // Off the main thread a set would become an event, so this id could slip through to the next
  // block; the empty block at the end shows that it was not queued.
  std::thread([&] { EXPECT_EQ(mHost.SetParameter(0xFFFFu, 1.0f), kInvalidParameter); }).join();
  EXPECT_EQ(mHost.GetInstrument().GetParameterCalls(), calls);
  HostBuffers buffers(64);
  ASSERT_EQ(mHost.Render(0, 0, 64, buffers.Get()), kNoError);
  EXPECT_EQ(LastBlock().count, 0u);
}

TEST_P(AudioUnitRenderTest, ScheduledImmediateEventsSetAndRampedOnesChangeNothing) {
  AudioUnitParameterEvent ramp{};
  ramp.parameter = TestInstrument::kLevel;
  ramp.eventType = kParameterEventRamped;
  ramp.eventValues.ramp = {0, 64, 0.0f, 1.0f};
  AudioUnitParameterEvent immediate{};
  immediate.parameter = TestInstrument::kDetune;
  immediate.eventType = kParameterEventImmediate;
  immediate.eventValues.immediate = {3, 0.125f};
  TestInstrument& instrument = mHost.GetInstrument();
  const float level = instrument.OnGetParameterValue(TestInstrument::kLevel);
  ASSERT_EQ(mHost.Schedule({ramp}), kNoError);
  EXPECT_EQ(instrument.OnGetParameterValue(TestInstrument::kLevel), level);
  // Starts outside the range of a parameter, so the value compared must have been written by the
  // call.
  float value = -1;
  ASSERT_EQ(mHost.GetParameter(TestInstrument::kLevel, value), kNoError);
  EXPECT_EQ(value, level);
  // The ramp comes first, to show that it is passed over without keeping the event after it from
  // being applied. No Render is needed, as a set on the main thread reaches the client directly.
  ASSERT_EQ(mHost.Schedule({ramp, immediate}), kNoError);
  EXPECT_EQ(instrument.OnGetParameterValue(TestInstrument::kDetune), 0.125f);
}

TEST_P(AudioUnitRenderTest, AFullBankDropsEventsInsteadOfWrapping) {
  // The count used to wrap at 128, so the 129th event overwrote the first.
  for (std::uint32_t i = 0; i < 200; ++i) ASSERT_EQ(mHost.Midi(0x90, 20 + i % 100, 100, i), kNoError);
  // Longer than the largest offset, 199, so no event is left out for lying past the block.
  HostBuffers buffers(256);
  ASSERT_EQ(mHost.Render(0, 0, 256, buffers.Get()), kNoError);
  // Note-ons may not use the last kReleaseReserve places of a bank, so this is where 200 of them
  // stop.
  const unsigned int kept = EventBanks::kBankSize - EventBanks::kReleaseReserve;
  ASSERT_EQ(LastBlock().count, kept);
  // Event i was sent with offset i, so this shows that the earliest ones were kept, in order, and
  // the later ones dropped.
  for (unsigned int i = 0; i < kept; ++i) ASSERT_EQ(EventBuffer::GetOffset(LastBlock().events[i]), i);
  EXPECT_EQ(mHost.GetUnit().GetDroppedEventCount(), 200 - kept);
  ASSERT_EQ(mHost.Render(256, 0, 256, buffers.Get()), kNoError);
  EXPECT_EQ(LastBlock().count, 0u) << "dropped, not carried into the next block";
}

// What the input function saw when it was called, and the memory it puts in place of the unit's.
// The unit holds the address of this record, so it must outlive the Render that pulls.
struct Pull {
  std::uint32_t frames = 0;
  std::uint32_t bus = 0;
  std::uint32_t buffers = 0;
  std::uint32_t bytes = 0;
  const void* first = nullptr;
  float redirected[1024] = {};
};

OSStatus PullInto(void* user, std::uint32_t*, const AudioTimeStamp*, std::uint32_t bus, std::uint32_t frames,
                  AudioBufferList* list) {
  Pull& pull = *static_cast<Pull*>(user);
  pull.frames = frames;
  pull.bus = bus;
  pull.buffers = list->numberBuffers;
  pull.bytes = list->buffers[0].dataByteSize;
  pull.first = list->buffers[0].data;
  // Swaps the pointer instead of filling the buffer it was given; the client then has to read from
  // here.
  list->buffers[0].data = pull.redirected;
  // A status no other part of the test uses, so it can be recognised when Render returns it.
  return 5;
}

TEST_P(AudioUnitRenderTest, InputIsPulledIntoTheUnitsBuffersAndMayBeRedirected) {
  Reopen(2, 2);
  Pull pull;
  const AURenderCallbackStruct input{&PullInto, &pull};
  ASSERT_EQ(mHost.SetProperty(kPropertySetRenderCallback, kScopeInput, 0, input), kNoError);
  HostBuffers buffers(128);
  EXPECT_EQ(mHost.Render(0, 0, 128, buffers.Get()), 5) << "the input function's answer";
  EXPECT_EQ(pull.frames, 128u);
  EXPECT_EQ(pull.buffers, 2u);
  EXPECT_EQ(pull.bytes, 512u);
  EXPECT_EQ(pull.first, mHost.GetUnit().GetChannelBuffer(0));
  // The client ran although the input function's answer was not kNoError, and it was given the
  // redirected pointer itself, without a copy into the unit's buffer.
  EXPECT_EQ(LastBlock().firstInput, pull.redirected);
  EXPECT_EQ(mHost.GetInstrument().GetInputs(), 2u);
}

TEST_P(AudioUnitRenderTest, AutomationGesturesReachTheHostsListenersWithTheNewValue) {
  AudioUnit& unit = mHost.GetUnit();
  // Three calls make three events, in this order; the value change has to lie between the begin
  // and the end for a host to record it as one gesture.
  unit.BeginAutomation(1);
  unit.Automate(1, 0.5f);
  unit.EndAutomation(1);
  ASSERT_EQ(mHost.events.size(), 3u);
  const EventType types[] = {kEventBeginGesture, kEventParameterValueChange, kEventEndGesture};
  for (unsigned int i = 0; i < 3; ++i) {
    EXPECT_EQ(mHost.events[i].eventType, types[i]);
    EXPECT_EQ(mHost.events[i].unit, reinterpret_cast<ComponentInstance>(&mHost));
    EXPECT_EQ(mHost.events[i].parameterID, 1u);
    EXPECT_EQ(mHost.events[i].scope, static_cast<std::uint32_t>(kScopeGlobal));
    EXPECT_EQ(mHost.events[i].element, 0u);
  }
  float value = 0;
  ASSERT_EQ(mHost.GetParameter(1, value), kNoError);
  EXPECT_EQ(value, 0.5f);
}

TEST_P(AudioUnitRenderTest, ReportedChangesReachTheHostOnceAtTheNextPump) {
  mHost.Listen(kPropertyParameterList);
  // Set on the instrument directly, behind the unit's back, so the unit's value is out of date
  // until the update reads it again.
  mHost.GetInstrument().OnSetParameterValue(TestInstrument::kLevel, 0.875f);
  AudioUnit& unit = mHost.GetUnit();
  for (int i = 0; i < 3; ++i) unit.ReportParametersChanged();
  EXPECT_TRUE(mHost.changes.empty()) << "deferred to the main timer's tick";
  // The host's idle calls after the timer's interval.
  const auto pump = [] {
    // The sleep lets the timer's interval pass, so that a tick is due when the idle call runs the
    // timer.
    SuspendThread(30);
    AudioUnitIdle();
  };
  pump();
  EXPECT_EQ(mHost.changes, (std::vector<AuHost::Change>{{kPropertyParameterList, kScopeGlobal, 0}}));
  float value = 0;
  ASSERT_EQ(mHost.GetParameter(TestInstrument::kLevel, value), kNoError);
  EXPECT_EQ(value, 0.875f) << "the values were read again";
  pump();
  EXPECT_EQ(mHost.changes.size(), 1u) << "three reports, one update";
}

TEST_P(AudioUnitRenderTest, RenderingAllocatesNothingAndTakesNoLock) {
  // A thread of its own plays the audio thread: its calls alone are counted, and a parameter set
  // from it becomes an event instead of a direct call into the client.
  std::thread([&] {
    ::Vantor::Testing::AudioThreadCounter::CountThisThread();
    for (std::uint32_t frames : {64u, 256u, 1024u}) {
      for (unsigned int events : {0u, 128u}) {
        // The buffers are allocated before the counter starts, so their memory is not charged to
        // rendering.
        HostBuffers buffers(frames);
        AudioBufferListOf<2> lent{2, {{1, 0, nullptr}, {1, 0, nullptr}}};
        ::Vantor::Testing::AudioThreadCounter counter(false);
        for (unsigned int block = 0; block < 20; ++block) {
          // With 128 events the first 64 are note-ons and the other 64 note-offs, on the same
          // keys: 30 + i % 64 runs from 30 to 93 in each half.
          for (unsigned int i = 0; i < events; ++i) mHost.Midi(i < events / 2 ? 0x90 : 0x80, 30 + i % 64, 100, i);
          mHost.SetParameter(0, 0.5f, 0);
          mHost.Render(static_cast<double>(block * frames), 0, frames, buffers.Get());
          // The same stamp again, with a list that started without data: this covers handing out a
          // block already made, next to running the client and copying.
          mHost.Render(static_cast<double>(block * frames), 0, frames, reinterpret_cast<AudioBufferList&>(lent));
        }
        // Stops before the checks, since building their messages may allocate.
        counter.Stop();
        EXPECT_EQ(counter.GetHeapCalls(), 0u) << frames << " frames, " << events << " events";
        EXPECT_EQ(counter.GetFrameworkCalls(), 0u) << frames << " frames, " << events << " events";
        EXPECT_EQ(counter.GetMutexLocks(), 0u) << frames << " frames, " << events << " events";
      }
    }
  }).join();
  // The final blocks had 128 MIDI events and a parameter set. Their note-offs may use the reserved
  // places, so the bank fills to its whole size, which note-ons alone cannot do.
  EXPECT_EQ(LastBlock().count, EventBanks::kBankSize) << "a full bank";
}

}  // namespace
}  // namespace Vantor::System::Testing
