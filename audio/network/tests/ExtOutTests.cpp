#include "audio/network/tests/HostTesting.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Nodal::Testing {
namespace {

/// A host output with one stereo pair, fed events by a producer.
class ExtOutTest : public ::testing::Test {
 protected:
  ExtOutTest() {
    out.SetIO(host.access, 2);
    producer.GetOutput().AddDestination(host.access, out.GetEventPin());
  }

  /// The host events of one block in which the producer sends events.
  std::vector<std::uint64_t> Run(std::vector<ControlEvent> events, unsigned int frames = 128) {
    producer.Events() = std::move(events);
    out.SetHostEvents(outgoing);
    host.RunBlock(frames);
    return {outgoing.events, outgoing.events + outgoing.count};
  }

  HostNetwork host;
  ExtOut& out = host.Attach(new (Vantor::Heap{}) Hosted<ExtOut>(*host.network));
  Producer& producer = host.Attach(new (Vantor::Heap{}) Producer(*host.network));
  HostEvents outgoing;
};

std::uint64_t Word(unsigned int offset, std::uint32_t bytes) { return HostEvents::MakeMidiEvent(offset, 0, bytes); }

ControlEvent Control(EventType type, std::uint16_t number, float value, std::uint16_t offset = 0) {
  return ControlEvent::Make(type, offset, 0x8001, number, value);
}

struct OutCase {
  std::string name;
  ControlEvent event;
  std::vector<std::uint64_t> words;
};

class EventToMidiTest : public ExtOutTest, public ::testing::WithParamInterface<OutCase> {};

TEST_P(EventToMidiTest, OneEventLeavesAsTheseHostEvents) { EXPECT_EQ(Run({GetParam().event}), GetParam().words); }

INSTANTIATE_TEST_SUITE_P(
    Events, EventToMidiTest,
    ::testing::Values(
        OutCase{"TriggerAtFullVelocity", Control(kEventTypeControlTrigger, 60, 1.0f, 10), {Word(10, 0x037F3C90u)}},
        // Velocities above 1 used to wrap (1.5 gave 190 & 0xFF), and 0 made a note on that is a note off.
        OutCase{"VelocityAboveOneIs127", Control(kEventTypeControlTrigger, 60, 1.5f), {Word(0, 0x037F3C90u)}},
        OutCase{"VelocityZeroIsOne", Control(kEventTypeControlTrigger, 60, 0.0f), {Word(0, 0x03013C90u)}},
        OutCase{"Release", Control(kEventTypeControlRelease, 60, 0.0f, 7), {Word(7, 0x03003C80u)}},
        OutCase{"ChokeIsARelease", Control(kEventTypeControlChoke, 60, 0.0f), {Word(0, 0x03003C80u)}},
        // Truncation used to give 63.
        OutCase{"ControllerValuesRoundToTheNearest", Control(kEventTypeControlController, 7, 0.5f), {Word(0, 0x004007B0u)}},
        OutCase{"ControllerValuesAreClamped", Control(kEventTypeControlController, 7, 2.0f), {Word(0, 0x007F07B0u)}},
        // Controller 128 used to leave as control change 0.
        OutCase{"ChannelPressure", Control(kEventTypeControlController, 128, 0.5f), {Word(0, 0x000040D0u)}},
        OutCase{"PitchBendCentre", Control(kEventTypeControlController, 0, 0.0f), {Word(0, 0x004000E0u)}},
        OutCase{"PitchBendBottom", Control(kEventTypeControlController, 0, -1.0f), {Word(0, 0x000000E0u)}},
        // The top used to give the first data byte 0xFE, which is no data byte.
        OutCase{"PitchBendTopIsClamped", Control(kEventTypeControlController, 0, 1.0f), {Word(0, 0x007F7FE0u)}},
        OutCase{"AfterTouchIsDropped", Control(kEventTypeControlAfterTouch, 60, 0.5f), {}},
        OutCase{"ProgramChangeIsDropped", Control(kEventTypeControlProgramChange, 5, 0.0f), {}},
        OutCase{"ClockIsDropped", Control(kEventTypeClock, 0, 2.0f), {}},
        OutCase{"UnknownTypesAreDropped", Control(static_cast<EventType>(9), 60, 1.0f), {}}),
    [](const ::testing::TestParamInfo<OutCase>& info) { return info.param.name; });

TEST_F(ExtOutTest, ABlockKeepsItsFirst64EventsAndCountsTheRestAsDropped) {
  std::vector<ControlEvent> events;
  for (std::uint16_t i = 0; i < 100; ++i)
    events.push_back(Control(kEventTypeControlController, static_cast<std::uint16_t>(1 + i), 0.0f, i));
  // The count used to wrap to 0 at the 64th event, so the block ended with the last 36.
  const std::vector<std::uint64_t> words = Run(events);
  ASSERT_EQ(words.size(), ExtOut::kMaxEvents);
  for (unsigned int i = 0; i < words.size(); ++i) EXPECT_EQ(words[i], Word(i, 0xB0u | (1 + i) << 8)) << i;
  EXPECT_EQ(out.GetDroppedEvents(), 36u);
}

TEST_F(ExtOutTest, AnUnconnectedEventPinStillHandsTheHostAnEmptyBlock) {
  Run({Control(kEventTypeControlTrigger, 60, 1.0f)});
  const std::uint64_t* storage = outgoing.events;
  out.GetEventPin().RemoveSource(host.access);
  outgoing = HostEvents();
  EXPECT_TRUE(Run({Control(kEventTypeControlTrigger, 60, 1.0f)}).empty());
  EXPECT_EQ(outgoing.events, storage);
}

TEST_F(ExtOutTest, FiveChannelsMakeTwoPairsPointingAtSilence) {
  out.SetIO(host.access, 5);
  EXPECT_EQ(out.GetNumAudioPin(), 2u);
  ASSERT_EQ(out.GetNumOutputChannel(), 4u);
  float** channels = out.GetOutputChannels();
  EXPECT_TRUE(std::all_of(channels, channels + 4, [channels](float* channel) { return channel == channels[0]; }));
  std::vector<Core::Pin*> inputs;
  for (Core::Pin& pin : out.GetInputs()) inputs.push_back(&pin);
  EXPECT_EQ(inputs, (std::vector<Core::Pin*>{&out.GetEventPin(), &out.GetAudioPin(0), &out.GetAudioPin(1)}));
}

TEST_F(ExtOutTest, OutputChannelsGetNoMoreThanTheStreamsFrames) {
  std::vector<float> left(256, 7.0f), right(256, 7.0f);
  // The first update points the channels at the silence of the block size.
  host.network->Refresh();
  out.GetOutputChannels()[0] = left.data();
  out.GetOutputChannels()[1] = right.data();
  // A 256-frame block used to read 256 floats from streams of 128.
  Run({}, 256);
  for (const std::vector<float>* channel : {&left, &right}) {
    EXPECT_TRUE(std::all_of(channel->begin(), channel->begin() + 128, [](float sample) { return sample == 0.0f; }));
    EXPECT_TRUE(std::all_of(channel->begin() + 128, channel->end(), [](float sample) { return sample == 7.0f; }));
  }
}

}  // namespace
}  // namespace Nodal::Testing
