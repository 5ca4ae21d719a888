/*
 * Feeds single blocks of host MIDI to an ExtIn module in a small document network and compares
 * what arrives on its event pins, in its audio streams and at an attached MIDI listener. Run
 * places the events in the module's host buffer, refreshes the network and processes one block, so
 * an edit made before Run takes effect in that block. The fixture builds a new network for each
 * test. Listeners are called from the application's timer and not from the block, so the monitor
 * tests call OnTimer themselves.
 */
#include "audio/network/tests/HostTesting.h"
#include "framework/system/linux/App.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace Nodal::Testing {
namespace {

// Building the network sets the packet counter to 0, and an id is the next count with bit 15 set,
// so the first note on of a test gets 1 | 0x8000 = 0x8001.
constexpr unsigned int kId1 = 0x8001;
constexpr unsigned int kId2 = 0x8002;
constexpr unsigned int kId3 = 0x8003;

struct MidiCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
  // digits and underscores.
  std::string name;
  std::vector<std::uint64_t> in;
  std::vector<Seen> out;
};

class MidiToEventTest : public HostInputTest, public ::testing::WithParamInterface<MidiCase> {};

TEST_P(MidiToEventTest, OneBlockOfHostMidiGivesTheseEvents) {
  Run(GetParam().in);
  // Play is not called, so the expected lists hold no clock ticks. The comparison covers order as
  // well as content.
  EXPECT_EQ(Out(), GetParam().out);
}

// Events at one offset have a fixed order too: all-notes-off at 4 releases note 64 before the
// older note 60. The note off at 7 then finds no held key and gives nothing. A bend is (first +
// 128 × second − 8192) / 8192: bytes 0x7F, 0x3F make 8191, one step below the centre, and the top,
// 16383, reaches only 8191/8192.
INSTANTIATE_TEST_SUITE_P(
    Messages, MidiToEventTest,
    ::testing::Values(
        MidiCase{"NoteOnAndOff", {Midi(3, 0x90, 60, 100), Midi(9, 0x80, 60, 64)}, {Trigger(3, kId1, 60, 100), Release(9, kId1, 60)}},
        MidiCase{"VelocityZeroIsANoteOff", {Midi(0, 0x90, 60, 100), Midi(1, 0x90, 60, 0)}, {Trigger(0, kId1, 60, 100), Release(1, kId1, 60)}},
        MidiCase{"ARepeatedNoteOnKeepsTheFirstId",
                 {Midi(0, 0x90, 60, 100), Midi(1, 0x90, 60, 50), Midi(2, 0x80, 60, 0), Midi(3, 0x80, 60, 0)},
                 {Trigger(0, kId1, 60, 100), Release(2, kId1, 60)}},
        MidiCase{"PressureForAnUnknownKey", {Midi(0, 0xA0, 61, 30)}, {}},
        MidiCase{"PressureForAHeldKey", {Midi(0, 0x90, 61, 1), Midi(5, 0xA0, 61, 30)}, {Trigger(0, kId1, 61, 1), AfterTouch(5, kId1, 61, 30)}},
        MidiCase{"ControllerZeroIsDroppedSevenPasses", {Midi(0, 0xB0, 0, 5), Midi(1, 0xB0, 7, 64)}, {Controller(1, 7, Scaled(64))}},
        MidiCase{"AllNotesOffReleasesOnlyItsChannel",
                 {Midi(0, 0x92, 60, 1), Midi(0, 0x92, 64, 1), Midi(0, 0x93, 60, 1), Midi(4, 0xB2, 123, 0),
                  Midi(6, 0x83, 60, 0), Midi(7, 0x82, 60, 0)},
                 {Trigger(0, kId1, 60, 1), Trigger(0, kId2, 64, 1), Trigger(0, kId3, 60, 1), Release(4, kId2, 64),
                  Release(4, kId1, 60), Release(6, kId3, 60)}},
        MidiCase{"NotesOfTwoPortsAreTwoKeys",
                 {Midi(0, 0x90, 60, 1, 0), Midi(0, 0x90, 60, 1, 1), Midi(1, 0x80, 60, 0, 1)},
                 {Trigger(0, kId1, 60, 1), Trigger(0, kId2, 60, 1), Release(1, kId2, 60)}},
        // The bend used to be read as first + 256 × second byte over 16383:
        // the centre came out as 0.00006 and the top as 0.99225.
        MidiCase{"PitchBendIsCentredFourteenBits",
                 {Midi(0, 0xE0, 0x00, 0x40), Midi(1, 0xE0, 0x00, 0x00), Midi(2, 0xE0, 0x7F, 0x7F), Midi(3, 0xE0, 0x7F, 0x3F)},
                 {Controller(0, 0, 0.0f), Controller(1, 0, -1.0f), Controller(2, 0, 8191.0f / 8192.0f),
                  Controller(3, 0, -1.0f / 8192.0f)}},
        MidiCase{"ChannelPressureIsController128", {Midi(0, 0xD0, 64)}, {Controller(0, 128, Scaled(64))}},
        MidiCase{"ProgramChange", {Midi(0, 0xC0, 5)}, {Program(0, 5)}},
        MidiCase{"ParameterEventsAreNotMidi", {HostEvents::MakeParameterEvent(0, 0x90, 0.5f)}, {}},
        MidiCase{"SystemMessagesGiveNothing", {Midi(0, 0xF8, 0), Midi(1, 0xF0, 0x90, 60)}, {}}),
    [](const ::testing::TestParamInfo<MidiCase>& info) { return info.param.name; });

using ExtInTest = HostInputTest;

TEST_F(ExtInTest, NoteIdsRunThroughTheFifteenBitCounterWithBitFifteenSet) {
  // The counter runs through 0x7FFE, 0x7FFF, 0 and 1, so the wrap to 0 still gives a nonzero id,
  // 0x8000.
  Detail::g_packetid = 0x7FFD;
  std::vector<unsigned int> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(Detail::NewPacketId());
  EXPECT_EQ(ids, (std::vector<unsigned int>{0xFFFE, 0xFFFF, 0x8000, 0x8001}));
}

TEST_F(ExtInTest, FiltersPassMidiByChannelAndPortAndTheClockEverywhere) {
  for (int pin = 1; pin <= 4; ++pin) sink.Listen(in.AddEventPin());
  // Pin 0 stays unfiltered as the reference. Pin 1 takes channel 3 of whatever port; pins 2 to 4
  // take whatever channel, with port filters 0, 16 and 32.
  in.SetEventPinFilter(1, false, 0, true, 3);
  in.SetEventPinFilter(2, true, 0, false, 0);
  in.SetEventPinFilter(3, true, 16, false, 0);
  in.SetEventPinFilter(4, true, 32, false, 0);
  in.Play(true);
  Run({Midi(1, 0x93, 60, 1, 0), Midi(2, 0x94, 61, 1, 0), Midi(3, 0x90, 62, 1, 1), Midi(4, 0x90, 63, 1, 16),
       Midi(5, 0x90, 64, 1, 32)});

  // A note gets its id once for the module, not once for each pin: b is 0x8002 on pins 0, 2 and 4
  // alike.
  const Seen a = Trigger(1, 0x8001, 60, 1), b = Trigger(2, 0x8002, 61, 1), c = Trigger(3, 0x8003, 62, 1);
  const Seen d = Trigger(4, 0x8004, 63, 1), e = Trigger(5, 0x8005, 64, 1);
  EXPECT_EQ(Notes(0), (std::vector<Seen>{a, b, c, d, e}));
  EXPECT_EQ(Notes(1), (std::vector<Seen>{a}));
  // Port 16 has no port bit and passes every port filter; port 32 is port 0.
  EXPECT_EQ(Notes(2), (std::vector<Seen>{a, b, d, e}));
  EXPECT_EQ(Notes(3), (std::vector<Seen>{d}));
  EXPECT_EQ(Notes(4), (std::vector<Seen>{a, b, d, e}));

  const std::vector<Seen> ticks{Clock(0, 0, 2.0f), Clock(57, 1, 2.0f), Clock(114, 2, 2.0f)};
  for (unsigned int pin = 0; pin < 5; ++pin) EXPECT_EQ(Ticks(in.GetEventPin(pin).GetStream()), ticks) << pin;
  EXPECT_EQ(Ticks(*host.network->FindStreamClass(EventStream::kObjectType)->Get<2>()), ticks);
}

TEST_F(ExtInTest, EventPinsLeadTheAudioPinsInThePinOrder) {
  in.SetIO(host.access, 5);
  in.AddEventPin();
  in.AddEventPin();
  // The fixture's pin plus two, less one, leaves two event pins. They come before the audio pins,
  // although those existed when the second was added.
  in.RemoveEventPin();
  std::vector<Core::Pin*> order;
  for (Core::Pin& pin : in.GetOutputs()) order.push_back(&pin);
  EXPECT_EQ(order, (std::vector<Core::Pin*>{&in.GetEventPin(0), &in.GetEventPin(1), &in.GetAudioPin(0), &in.GetAudioPin(1)}));
  EXPECT_EQ(in.GetNumInputChannel(), 4u);
  in.SetIO(host.access, 2);
  EXPECT_EQ(in.GetNumAudioPin(), 1u);
  EXPECT_EQ(in.GetOutputs().GetCount(), 3u);
}

TEST_F(ExtInTest, ANewBufferSizePointsEveryInputChannelAtTheNewSilence) {
  const float host0[4] = {1, 2, 3, 4};
  in.GetInputChannels()[0] = host0;
  host.network->SetVariable(Core::kBufferSize, DSP::Integral32(256));
  // The host's pointer is replaced, so channel pointers have to be set again after a change of
  // block size.
  const float* silence = in.GetInputChannels()[0];
  EXPECT_NE(silence, host0);
  EXPECT_EQ(in.GetInputChannels()[1], silence);
  EXPECT_TRUE(std::all_of(silence, silence + 256, [](float sample) { return sample == 0.0f; }));
}

TEST_F(ExtInTest, InputChannelsReachTheStereoStreamsUpToTheirFrames) {
  std::vector<float> left(256), right(256);
  // The first update points the channels at the silence of the block size.
  host.network->Refresh();
  for (unsigned int i = 0; i < 256; ++i) {
    left[i] = static_cast<float>(i);
    right[i] = -static_cast<float>(i);
  }
  in.GetInputChannels()[0] = left.data();
  in.GetInputChannels()[1] = right.data();
  // A 256-frame block used to copy 256 floats into the 128 of each channel.
  Run({}, 256);
  const auto& stream = static_cast<const StereoStream&>(in.GetAudioPin(0).GetStream());
  ASSERT_EQ(stream.GetFrames(), 128u);
  EXPECT_TRUE(std::equal(left.begin(), left.begin() + 128, stream.GetChannel(0)));
  EXPECT_TRUE(std::equal(right.begin(), right.begin() + 128, stream.GetChannel(1)));
}

/// A MIDI listener on the host input, with the application's timer.
class MidiMonitorTest : public HostInputTest {
 protected:
  MidiMonitorTest() {
    app.Retain();
    listener.emplace(elsewhere, [this](unsigned int word) { heard.push_back(word); });
    in.AttachMidiListener(*listener);
  }
  ~MidiMonitorTest() override { app.Release(); }

  std::vector<std::uint64_t> Words(unsigned int count, unsigned int first = 0) {
    std::vector<std::uint64_t> events;
    for (unsigned int i = 0; i < count; ++i) events.push_back(Midi(0, 0xB0, 1, (first + i) & 0x7F));
    return events;
  }
  static std::vector<unsigned int> Bytes(unsigned int count, unsigned int first = 0) {
    std::vector<unsigned int> bytes;
    // The status is the low byte, followed by the two data bytes: value 8 gives 0x000801B0.
    for (unsigned int i = 0; i < count; ++i) bytes.push_back(0xB0u | 1u << 8 | ((first + i) & 0x7Fu) << 16);
    return bytes;
  }

  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  Vantor::Signal<unsigned int> elsewhere;
  std::vector<unsigned int> heard;
  // Declared last so that it is destroyed first, while heard and elsewhere, which it was built
  // with, still exist.
  std::optional<ExtIn::MidiListener> listener;
};

TEST_F(MidiMonitorTest, AListenerHearsEveryWordInOrderOnTheNextTick) {
  Run({Midi(0, 0x90, 60, 100), Midi(1, 0x80, 60, 0), Midi(2, 0xF8, 0), HostEvents::MakeParameterEvent(3, 0, 1.0f)});
  EXPECT_TRUE(heard.empty());
  app.OnTimer();
  // 0xF8 is heard although it gives no event on the pins; the parameter event is not MIDI and is
  // left out.
  EXPECT_EQ(heard, (std::vector<unsigned int>{0x00643C90u, 0x00003C80u, 0xF8u}));
  app.OnTimer();
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(MidiMonitorTest, ABusyTickHearsTheNewestWordsOfTheRingEachOnce) {
  // The reader used to read every slot it was behind by, so the 8 words
  // written over came round twice and the 8 oldest were never heard.
  Run(Words(40));
  app.OnTimer();
  // The ring holds 32 words, so of the values 0 to 39 those from 8 on are left.
  EXPECT_EQ(heard, Bytes(ExtIn::kMidiRingSize, 8));
}

TEST_F(MidiMonitorTest, WordsBeforeTheFirstBlockAfterAReconnectionAreNotReported) {
  Run(Words(3));
  // Adding a pin makes the next Run connect the module again, which drops the three words still
  // waiting for a tick.
  in.AddEventPin();
  Run(Words(2, 100));
  app.OnTimer();
  EXPECT_EQ(heard, Bytes(2, 100));
}

TEST_F(MidiMonitorTest, AModuleWhoseListenersLeftIsConnectedAgainWithoutTheRing) {
  Run({});
  listener.reset();
  app.OnTimer();
  // The Run above took the marks of the set-up, so this one comes from the listener's leaving,
  // noticed on the tick.
  EXPECT_NE(in.GetDirtyFlags(), 0);
  Run(Words(1));
  app.OnTimer();
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace Nodal::Testing
