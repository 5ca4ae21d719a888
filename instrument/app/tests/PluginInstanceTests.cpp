#include "framework/system/AudioPlugin.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/app/InstancePrivate.h"
#include "instrument/app/tests/AppTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Plexa {
namespace {

using Vantor::System::AudioPlugin;
using HostEvents = AudioPlugin::EventBuffer;

class PluginInstanceTest : public Testing::AppTest {
 protected:
  void TearDown() override {
    Testing::Answers() = {{5, {128, 0, 0, 0}}};
    AppTest::TearDown();
  }

  /// One host block of frames through instance, zero input; the left output.
  std::vector<float> Block(Testing::TestInstance& instance, unsigned int frames,
                           const std::vector<std::uint64_t>& events = {}) {
    std::vector<float> silence(frames), left(frames, -1.0f), right(frames, -1.0f);
    const float* inputs[2] = {silence.data(), silence.data()};
    float* outputs[2] = {left.data(), right.data()};
    HostEvents in;
    in.events = events.data();
    in.count = static_cast<unsigned int>(events.size());
    HostEvents out;
    instance.OnProcess(frames, in, out, inputs, outputs);
    return left;
  }
};

struct ConfigureCase {
  const char* name;
  std::map<std::uint32_t, std::vector<unsigned char>> answers;
  std::uint32_t pluginID;
  bool isInstrument;
  std::uint16_t parameterCount;
};

TEST_F(PluginInstanceTest, TheConfigurationComesFromTheProductsAnswers) {
  const ConfigureCase cases[] = {
      {"no answers", {}, 0, false, 0},
      {"Kerf", {{3, {'K', 'e', 'r', 'f'}}, {4, {1}}, {5, {128, 0, 0, 0}}}, 0x6672654B, true, 128},
      {"count above 255 keeps its low byte", {{5, {0x2C, 0x01, 0, 0}}}, 0, false, 44},
      {"not an instrument", {{4, {0, 1}}}, 0, false, 0},
  };
  for (const ConfigureCase& test : cases) {
    SCOPED_TRACE(test.name);
    Testing::Answers() = test.answers;
    Testing::Requests().clear();
    AudioPlugin::Configuration configuration;
    AudioPlugin::OnConfigure(configuration);
    ASSERT_FALSE(Testing::Requests().empty());
    EXPECT_EQ(Testing::Requests().front(), 2u) << "the product hears id 2 first";
    EXPECT_EQ(configuration.pluginID, test.pluginID);
    EXPECT_EQ(configuration.isInstrument, test.isInstrument);
    EXPECT_EQ(configuration.parameterCount, test.parameterCount);
    EXPECT_EQ(std::string(configuration.vendorName.GetData(), configuration.vendorName.GetSize()), "Orvane");
    EXPECT_EQ(std::string(configuration.productName.GetData(), configuration.productName.GetSize()), "Kerf");
    ASSERT_EQ(configuration.menu.GetSize(), 1u);
    EXPECT_EQ(Testing::Narrow(configuration.menu[0].Get<0>().GetView()), "Preferences");
    EXPECT_EQ(configuration.menu[0].Get<2>(), L',');
    EXPECT_TRUE(configuration.hasEditor);
  }
}

TEST_F(PluginInstanceTest, TheClassRecordIsTheOneTheRegisteredTableAnswers) {
  // Read at first use: the table was registered after static start-up began.
  EXPECT_EQ(static_cast<const Engine::Class*>(kClass), &Testing::kTestClass);
  EXPECT_FALSE(kIsPlexa);
}

TEST_F(PluginInstanceTest, CreateSetsTheChannelCountsFromTheEnginesStereoPins) {
  mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(2, 2));
  AudioPlugin::Configuration configuration;
  configuration.inputs = 9;
  configuration.outputs = 9;
  Vantor::Reference<AudioPlugin::Client> client(AudioPlugin::OnCreate(mHosts.back()->Get(), configuration));
  EXPECT_TRUE(client->IsA<Instance>());
  EXPECT_EQ(configuration.inputs, 2u);
  EXPECT_EQ(configuration.outputs, 2u);
}

TEST_F(PluginInstanceTest, HostParametersGoThroughTheAssignmentSlots) {
  Testing::TestInstance& instance = OpenInstance();
  instance.GetAssignmentManager().Reset(Engine::AssignmentManager::kHostAutomation);
  Tick();
  Vantor::CString name;
  instance.OnGetParameterInfo(7, name);
  EXPECT_EQ(std::string(name.GetData(), name.GetSize()), "{P007}");
  name.Clear();
  instance.OnGetParameterInfo(0, name);
  EXPECT_EQ(std::string(name.GetData(), name.GetSize()), "P0");
  instance.OnSetParameterValue(0, 0.25f);
  EXPECT_FLOAT_EQ(instance.OnGetParameterValue(0), 0.25f);
  EXPECT_FLOAT_EQ(Nodal::Param::Component::View(*Testing::LastEngine().parameters).GetValues()[0].GetFloat(), -12.0f);
}

TEST_F(PluginInstanceTest, IndicesAtOrAboveTheCountAreNoSlots) {
  // Index 256 used to answer, and write, for slot 0.
  Testing::TestInstance& instance = OpenInstance();
  instance.GetAssignmentManager().Reset(Engine::AssignmentManager::kHostAutomation);
  Tick();
  instance.OnSetParameterValue(0, 0.75f);
  instance.OnSetParameterValue(256, 0.25f);
  EXPECT_FLOAT_EQ(instance.OnGetParameterValue(0), 0.75f);
  EXPECT_FLOAT_EQ(instance.OnGetParameterValue(256), 0.0f);
  EXPECT_FLOAT_EQ(instance.OnGetParameterValue(128), 0.0f);
  Vantor::CString name;
  instance.OnGetParameterInfo(256, name);
  EXPECT_EQ(name.GetSize(), 0u);
}

TEST_F(PluginInstanceTest, WithoutSetIONothingIsWired) {
  Testing::TestInstance& instance = OpenInstance();
  for (const Nodal::Core::Pin& pin : instance.GetEngine().GetOutputs()) EXPECT_TRUE(pin.GetDestinations().Empty());
}

TEST_F(PluginInstanceTest, AWiredEngineReachesHostOutputThroughTheAudition) {
  Testing::TestInstance& instance = OpenInstance();
  instance.OnSetIO(2, 2);
  instance.OnSetBufferSize(64);
  instance.GetNetwork().Refresh();
  EXPECT_EQ(instance.GetAudition().GetInput().GetSource(), instance.GetEngine().GetOutputs().GetFirst());
  const std::vector<float> left = Block(instance, 64);
  for (unsigned int i = 0; i < 64; ++i) ASSERT_FLOAT_EQ(left[i], static_cast<float>(i)) << i;
}

TEST_F(PluginInstanceTest, ALongHostBlockRunsInPiecesWithItsEventsAtTheirOffsets) {
  // A block longer than the buffer size used to leave the output past the
  // buffer size unwritten.
  Testing::TestInstance& instance = OpenInstance();
  instance.OnSetIO(2, 2);
  instance.OnSetBufferSize(64);
  instance.GetNetwork().Refresh();
  const std::vector<std::uint64_t> notes{HostEvents::MakeMidiEvent(10, 0, 0x90, 60, 100),
                                         HostEvents::MakeMidiEvent(70, 0, 0x90, 62, 100),
                                         HostEvents::MakeMidiEvent(199, 0, 0x90, 64, 100)};
  const std::vector<float> left = Block(instance, 200, notes);
  for (unsigned int i = 0; i < 200; ++i) ASSERT_FLOAT_EQ(left[i], static_cast<float>(i)) << i;
  const Testing::Counter& counter = *Testing::LastEngine().counter;
  ASSERT_EQ(counter.noteCount, 3u);
  EXPECT_EQ(counter.notes[0], 10u);
  EXPECT_EQ(counter.notes[1], 70u);
  EXPECT_EQ(counter.notes[2], 199u);
}

TEST_F(PluginInstanceTest, ProcessingAllocatesNothingAndTakesNoLock) {
  Testing::TestInstance& instance = OpenInstance();
  instance.OnSetIO(2, 2);
  instance.OnSetBufferSize(64);
  instance.GetNetwork().Refresh();
  std::vector<float> silence(256), left(256), right(256);
  const float* inputs[2] = {silence.data(), silence.data()};
  float* outputs[2] = {left.data(), right.data()};
  const std::uint64_t note = HostEvents::MakeMidiEvent(100, 0, 0x90, 60, 100);
  HostEvents in;
  in.events = &note;
  in.count = 1;
  HostEvents out;
  instance.OnProcess(64, in, out, inputs, outputs);
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int i = 0; i < 100; ++i) {
    HostEvents block;
    instance.OnProcess(i % 2 ? 64 : 256, in, block, inputs, outputs);
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

TEST_F(PluginInstanceTest, TheStateChunkCarriesTheEngineAndAShortChunkChangesNothing) {
  Testing::TestInstance& instance = OpenInstance();
  Vantor::Array<unsigned char> chunk;
  instance.OnGetPluginChunk(chunk);
  ASSERT_GE(chunk.GetSize(), 12u);
  const unsigned char tag[8] = {'O', 'R', 'V', 0, 1, 0, 0, 0};
  EXPECT_TRUE(std::equal(tag, tag + 8, chunk.GetData() + 4));
  EXPECT_NE(Vantor::Data::Detail::Setter<ByteBlock>::Get(instance.GetSettings(), Instance::Private::kChunkKey),
            nullptr);
  EXPECT_EQ(Vantor::Data::Detail::Setter<ByteBlock>::Get(instance.GetSettings(), Instance::Private::kResourcesKey),
            nullptr)
      << "without the embedding setting nothing is embedded";
  for (unsigned int size = 0; size < 12; ++size)
    instance.OnSetPluginChunk(Vantor::ArrayViewOfType<const unsigned char>(chunk.GetData(), size));
  Testing::TestInstance& other = OpenInstance();
  other.OnSetPluginChunk(chunk.GetView());
  Vantor::Array<unsigned char> again;
  other.OnGetPluginChunk(again);
  EXPECT_EQ(again.GetSize(), chunk.GetSize());
}

}  // namespace
}  // namespace Plexa
