/*
 * Drives an instance through the entry points a host uses: configuration, creation, the editor,
 * parameters, audio blocks and the state chunk, with further tests for the REX library binding,
 * undo and embedded sample files. Much of what is tested belongs to the process rather than to one
 * instance: the product's answers, the registered views, the shell settings and the lists the test
 * engine writes. Tests and fixtures therefore put such state back or empty it. A test that
 * processes blocks directly calls OnSetIO, then OnSetBufferSize, then refreshes the network before
 * the first block.
 */
#include "audio/network/Log.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/system/AudioPlugin.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/app/InstancePrivate.h"
#include "instrument/app/tests/AppTesting.h"
#include "instrument/engine/SampleLoaders.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/GlobalNotification.h"
#include "framework/system/Platform.h"
#include "audio/dsp/Sample.h"
#include "instrument/app/Views.h"
#include "shell/Analytics.h"
#include "shell/Library.h"

#include "framework/core/file/MemoryReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <cstdint>
#include <vector>

namespace Plexa {
namespace {

using Vantor::System::AudioPlugin;
using HostEvents = AudioPlugin::EventBuffer;

class PluginInstanceTest : public Testing::AppTest {
 protected:
  void TearDown() override {
    // Id 5 answers the parameter count, lowest byte first, so this is 128. The configuration test
    // replaces the whole map, and later tests rely on the count.
    Testing::Answers() = {{5, {128, 0, 0, 0}}};
    Testing::Requests().clear();
    Testing::Arguments().clear();
    AppTest::TearDown();
  }

  /// One host block of frames through instance, zero input; the left output.
  std::vector<float> Block(Testing::TestInstance& instance, unsigned int frames,
                           const std::vector<std::uint64_t>& events = {}) {
    // The outputs start at -1, which the engine's rising ramp never holds, so a frame left
    // unwritten shows up in a comparison.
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
  /// Puts the REX stand-in where the loader looks, logging its calls; the
  /// result counts a call in the log.
  auto InstallREXStandIn() {
    std::filesystem::create_directories(Shared() + "Orvane/REX/64bit");
    std::filesystem::copy_file(REX_STAND_IN, Shared() + "Orvane/REX/64bit/REX Shared Library.so");
    const std::string log = Shared() + "calls.txt";
    setenv("REX_STAND_IN_LOG", log.c_str(), 1);
    // Owns a copy of the path, so it works after this function has returned. The log is read anew
    // at each call, and a log not yet written counts 0.
    return [log](const std::string& call) {
      std::ifstream file(log);
      unsigned int n = 0;
      for (std::string line; std::getline(file, line);) n += line == call;
      return n;
    };
  }
};

/// Loads a one-slice stereo loop through the REX stand-in; whether it rendered.
bool LoadREXLoop() {
  const unsigned char file[24] = {'R', 'X', 'S', 'I', 2, 0, 0, 0, 0xC0, 0xD4, 0x01, 0, 0, 0xF0, 0, 0, 1, 0, 0, 0};
  Vantor::File::InStream stream = Vantor::File::ReadMemory({file, sizeof file});
  // A new sample for each call, so a second load cannot succeed on what the first left behind.
  DSP::Sample sample(Vantor::WString(), 44100.0f, 1, 1);
  return Engine::LoadREX(stream, sample);
}

// The counts are checked around the shell's life: two loads share one initialization, the library
// is released only when the last instance closes, and a new shell initializes it a second time.
TEST_F(PluginInstanceTest, TheShellKeepsTheREXBindingAndTheNextShellBindsAgain) {
  const auto count = InstallREXStandIn();
  OpenInstance();
  EXPECT_TRUE(LoadREXLoop());
  EXPECT_TRUE(LoadREXLoop());
  EXPECT_EQ(count("REXInitializeDLL"), 1u);
  EXPECT_EQ(count("REXUninitializeDLL"), 0u);
  CloseInstances();
  EXPECT_EQ(count("REXUninitializeDLL"), 1u);
  OpenInstance();
  EXPECT_TRUE(LoadREXLoop());
  EXPECT_EQ(count("REXInitializeDLL"), 2u);
  unsetenv("REX_STAND_IN_LOG");
}

// The log takes a plain function, which cannot carry state, so the captured lines go to a global.
// A test clears it before it installs CaptureNetworkLog.
std::vector<std::string> gNetworkLog;
void CaptureNetworkLog(Vantor::Key32, Vantor::Debug::LogType, Vantor::CStringView text) {
  gNetworkLog.emplace_back(text.GetData(), text.GetSize());
}

TEST_F(PluginInstanceTest, WithoutTheREXLibraryTheFirstLoadSaysSoOnceAndEveryLoadFails) {
  Testing::TestInstance& instance = OpenInstance();
  gNetworkLog.clear();
  Nodal::Core::log.SetOutput(&CaptureNetworkLog);
  EXPECT_FALSE(LoadREXLoop());
  EXPECT_FALSE(LoadREXLoop());
  Nodal::Core::log.SetOutput(&Vantor::Debug::Namespace::Discard);
  // GetNextMessage hands out one text per call and an empty one when none is left, which is how
  // the test sees that the text came once.
  auto next = [&instance] { return Testing::Narrow(instance.GetNetwork().GetNextMessage().GetView()); };
  EXPECT_EQ(next(), "Could not load REX library");
  EXPECT_EQ(next(), "") << "the shell keeps the failed binding: it is not tried again";
  // The message is given once, but the log line comes with each failed load, hence two entries.
  EXPECT_EQ(gNetworkLog, (std::vector<std::string>{"REX error DLLNotInitialized", "REX error DLLNotInitialized"}));
}

TEST_F(PluginInstanceTest, WithoutTheREXLibraryAWorkersFirstLoadSaysSoOnceOnTheMainThread) {
  Testing::TestInstance& instance = OpenInstance();
  // Starts as true so that a worker that never wrote it would fail the check.
  bool loaded = true;
  std::thread([&loaded] {
    loaded = LoadREXLoop();
    // The second load runs only when the first has failed, so false at the end means that both
    // failed.
    loaded = loaded || LoadREXLoop();
  }).join();
  EXPECT_FALSE(loaded);
  auto next = [&instance] { return Testing::Narrow(instance.GetNetwork().GetNextMessage().GetView()); };
  EXPECT_EQ(next(), "") << "the worker leaves the text for the main thread";
  DeliverGlobalNotifications();
  EXPECT_EQ(next(), "Could not load REX library");
  EXPECT_EQ(next(), "");
}

TEST_F(PluginInstanceTest, AWorkersREXBindingReachesTheShellOnlyThroughTheMainThread) {
  // A worker's load used to store its binding in the shell library, which belongs to the main thread.
  const auto count = InstallREXStandIn();
  // True only if both loads worked. Joining before returning means the worker's writes are visible
  // and no load is still running when the counts are read.
  auto loadTwiceOnAWorker = [] {
    bool loaded = false;
    std::thread([&loaded] { loaded = LoadREXLoop() && LoadREXLoop(); }).join();
    return loaded;
  };

  OpenInstance();
  EXPECT_TRUE(loadTwiceOnAWorker());
  EXPECT_EQ(count("REXInitializeDLL"), 1u) << "the second load shares the first one's binding";
  // The shell ends while the binding is still waiting for delivery, so closing must not release
  // the library.
  CloseInstances();
  EXPECT_EQ(count("REXUninitializeDLL"), 0u) << "the shell never had it: the binding waits for the main thread";
  DeliverGlobalNotifications();
  EXPECT_EQ(count("REXUninitializeDLL"), 1u) << "without a shell nothing keeps it";

  OpenInstance();
  EXPECT_TRUE(loadTwiceOnAWorker());
  // This time delivery comes while a shell exists, so the shell takes the binding over. The next
  // load then adds no initialization, and the library is released with the shell.
  DeliverGlobalNotifications();
  EXPECT_TRUE(LoadREXLoop());
  EXPECT_EQ(count("REXInitializeDLL"), 2u) << "the main thread's load uses the binding the shell was given";
  EXPECT_EQ(count("REXUninitializeDLL"), 1u);
  CloseInstances();
  EXPECT_EQ(count("REXUninitializeDLL"), 2u) << "the shell kept it until it ended";
  unsetenv("REX_STAND_IN_LOG");
}

// Answers are keyed by request id: 3 gives the plugin ID, 4 the instrument flag and 5 the
// parameter count. Numbers are read lowest byte first, so 'K', 'e', 'r', 'f' (4B 65 72 66) becomes
// 0x6672654B. An id without an answer leaves 0 or false.
struct ConfigureCase {
  const char* name;
  std::map<std::uint32_t, std::vector<unsigned char>> answers;
  std::uint32_t pluginID;
  bool isInstrument;
  std::uint16_t parameterCount;
};

TEST_F(PluginInstanceTest, TheConfigurationComesFromTheProductsAnswers) {
  // The count bytes 2C 01 make 300, of which the low byte 44 is kept. For id 4 the first byte
  // decides: 0, 1 is not an instrument although a later byte is set.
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
  // Nine differs from the expected 2, so a 2 afterwards shows that OnCreate wrote the fields.
  configuration.inputs = 9;
  configuration.outputs = 9;
  Vantor::Reference<AudioPlugin::Client> client(AudioPlugin::OnCreate(mHosts.back()->Get(), configuration));
  EXPECT_TRUE(client->IsA<Instance>());
  EXPECT_EQ(configuration.inputs, 2u);
  EXPECT_EQ(configuration.outputs, 2u);
}

TEST_F(PluginInstanceTest, WithoutTheMainViewTheEditorIsTheNullPage) {
  mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(2, 2));
  AudioPlugin::Configuration configuration;
  Vantor::Reference<AudioPlugin::Client> client(AudioPlugin::OnCreate(mHosts.back()->Get(), configuration));
  // Views are made while the GUI library lives, as the editor's opening makes them.
  Vantor::GLX::Testing::MessageBoxCounter boxes;
  Vantor::Reference<Vantor::GLX::Library> gui(
      Vantor::GLX::AquireLibrary(ORV::global->GetResourcePool(), Vantor::System::Renderer::Configuration()));
  // A missing view is not a null pointer but the library's shared null object, so the check
  // compares addresses.
  EXPECT_EQ(static_cast<ORV::Instance&>(*client).OnCreateEditor().Get(),
            Vantor::Detail::NullInstance<Vantor::GLX::Object>::instance);
}

/// Views that write "v" and the version they are given in decimal.
class DecimalViews final : public Views {
 public:
  Vantor::CString GetVersionString(unsigned int version) const override {
    const std::string text = "v" + std::to_string(version);
    return Vantor::CString({text.data(), static_cast<unsigned int>(text.size())});
  }
  Vantor::Reference<Vantor::GLX::Object> CreateMainView(Instance&, Engine::Module&) const override {
    return Vantor::Reference<Vantor::GLX::Object>();
  }
};

/// Views whose main view is a plain object, made for the instance and module they write down.
class MainViews final : public Views {
 public:
  Vantor::CString GetVersionString(unsigned int) const override { return Vantor::CString(); }
  Vantor::Reference<Vantor::GLX::Object> CreateMainView(Instance& instance, Engine::Module& module) const override {
    madeFor = &instance;
    module_ = &module;
    return Vantor::Reference<Vantor::GLX::Object>(*new (Vantor::Heap{}) Vantor::GLX::Object());
  }
  // Both are mutable because CreateMainView is const. They only note addresses for comparison and
  // own nothing; they outlast the instance, since the views object is static.
  mutable Instance* madeFor = nullptr;
  mutable Engine::Module* module_ = nullptr;
};

TEST_F(PluginInstanceTest, TheEditorIsTheRegisteredViewsMainViewOnTheEngine) {
  // RegisterViews hands back the previous views by reference, and the registered ones must live as
  // long as they are registered; a static does in any case.
  static const MainViews views;
  const Views& before = RegisterViews(views);
  mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(2, 2));
  AudioPlugin::Configuration configuration;
  Vantor::Reference<AudioPlugin::Client> client(AudioPlugin::OnCreate(mHosts.back()->Get(), configuration));
  auto& instance = static_cast<Instance&>(*client);
  Vantor::GLX::Testing::MessageBoxCounter boxes;
  Vantor::Reference<Vantor::GLX::Library> gui(
      Vantor::GLX::AquireLibrary(ORV::global->GetResourcePool(), Vantor::System::Renderer::Configuration()));
  const Vantor::Reference<Vantor::GLX::Object> editor = instance.OnCreateEditor();
  RegisterViews(before);
  EXPECT_NE(editor.Get(), Vantor::Detail::NullInstance<Vantor::GLX::Object>::instance);
  EXPECT_EQ(views.madeFor, &instance);
  EXPECT_EQ(views.module_, &instance.GetEngine());
}

TEST_F(PluginInstanceTest, TheAnalyticsVersionIsTheClassVersionInTheRegisteredViewsText) {
  OpenInstance();
  EXPECT_EQ(ORV::global->GetAnalytics().GetProperty(Instance::kVersionProperty).GetSize(), 0u)
      << "the null views have no text";
  // The first shell has the empty text by now. It is ended so that the next instance starts a
  // fresh one with the views registered below.
  CloseInstances();
  static const DecimalViews views;
  const Views& before = RegisterViews(views);
  OpenInstance();
  const Vantor::CString version = ORV::global->GetAnalytics().GetProperty(Instance::kVersionProperty);
  EXPECT_EQ(std::string(version.GetData(), version.GetSize()), "v" + std::to_string(Testing::kTestClass.GetVersion()));
  RegisterViews(before);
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
  // The host side works with 0.25 as it was set, while the engine's parameter holds the value in
  // its own range, -12.
  EXPECT_FLOAT_EQ(Nodal::Param::Component::View(*Testing::LastEngine().parameters).GetValues()[0].GetFloat(), -12.0f);
}

TEST_F(PluginInstanceTest, IndicesAtOrAboveTheCountAreNoSlots) {
  // Index 256 used to answer, and write, for slot 0.
  Testing::TestInstance& instance = OpenInstance();
  instance.GetAssignmentManager().Reset(Engine::AssignmentManager::kHostAutomation);
  Tick();
  instance.OnSetParameterValue(0, 0.75f);
  // Cut to one byte, 256 would become 0 and this write would replace the 0.75.
  instance.OnSetParameterValue(256, 0.25f);
  EXPECT_FLOAT_EQ(instance.OnGetParameterValue(0), 0.75f);
  EXPECT_FLOAT_EQ(instance.OnGetParameterValue(256), 0.0f);
  // With 128 slots, 127 is the last index and 128 the first without one.
  EXPECT_FLOAT_EQ(instance.OnGetParameterValue(128), 0.0f);
  Vantor::CString name;
  instance.OnGetParameterInfo(256, name);
  EXPECT_EQ(name.GetSize(), 0u);
}

/// The first parameter of the last engine made.
float FirstParameter() {
  // LastEngine follows the newest instance, so after a further OpenInstance this no longer reads
  // the earlier engine.
  return Nodal::Param::Component::View(*Testing::LastEngine().parameters).GetValues()[0].GetFloat();
}

/// Sets kApplicationType for the scope.
class ApplicationType {
 public:
  explicit ApplicationType(unsigned char type) : mBefore(Vantor::System::kApplicationType) {
    Vantor::System::kApplicationType = type;
  }
  // Runs on leaving the scope in whatever way, so a test that ends early does not leave its type
  // to the next.
  ~ApplicationType() { Vantor::System::kApplicationType = mBefore; }

 private:
  unsigned char mBefore;
};

TEST_F(PluginInstanceTest, AStoredDefaultPatchStartsPluginsOnlyAndRecallingIsOffOnlyForTheStandalone) {
  // Stays open through all cases, which keeps the shell and its settings alive between them.
  Testing::TestInstance& source = OpenInstance();
  source.GetAssignmentManager().Reset(Engine::AssignmentManager::kHostAutomation);
  Tick();
  source.OnSetParameterValue(0, 0.25f);
  ASSERT_FLOAT_EQ(FirstParameter(), -12.0f);
  Vantor::Array<unsigned char> chunk;
  source.OnGetPluginChunk(chunk);
  // The engine's state with the first parameter at -12 becomes the default patch. A new engine has
  // 0, so -12 right after opening shows that the patch was used.
  Vantor::Reference<ByteBlock> patch(*new (Vantor::Heap{}) ByteBlock());
  Vantor::Data::Encoder encoder(patch->GetValue());
  source.GetEngine().Encode(encoder);
  Vantor::Data::Detail::Setter<ByteBlock>::Set(ORV::global->GetSettings(), Instance::kDefaultPatchKey, *patch);
  // created is the first parameter after opening, restored the one after the chunk was set.
  // Plugins start from the patch at -12; the standalone starts at 0 and takes the chunk's -12
  // unless the flag byte is 0.
  const struct {
    const char* name;
    unsigned char type;
    int recall;  // the flag byte; -1: absent
    float created, restored;
  } cases[] = {
      {"standalone", Vantor::System::kApplicationStandalone, -1, 0.0f, -12.0f},
      {"standalone recalling", Vantor::System::kApplicationStandalone, 1, 0.0f, -12.0f},
      {"standalone not recalling", Vantor::System::kApplicationStandalone, 0, 0.0f, 0.0f},
      {"VST not recalling", 1, 0, -12.0f, -12.0f},
      {"Audio Unit", 2, -1, -12.0f, -12.0f},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The settings outlive a case, so absent means removing the flag that an earlier case stored.
    if (test.recall < 0) {
      ORV::global->GetSettings().OnRemoveObject(
          Vantor::Data::Detail::Setter<ByteBlock>::AddressOf(Instance::kRecallLastSessionKey));
    } else {
      Vantor::Reference<ByteBlock> flag(*new (Vantor::Heap{}) ByteBlock());
      flag->GetValue().Append(static_cast<unsigned char>(test.recall));
      Vantor::Data::Detail::Setter<ByteBlock>::Set(ORV::global->GetSettings(), Instance::kRecallLastSessionKey, *flag);
    }
    Testing::TestInstance* instance = nullptr;
    {
      // The type is changed only while the instance is made. What follows runs with the former
      // type, so the instance has to remember its mode.
      const ApplicationType type(test.type);
      instance = &OpenInstance();
    }
    EXPECT_EQ(instance->IsPluginMode(), test.type != Vantor::System::kApplicationStandalone);
    EXPECT_FLOAT_EQ(FirstParameter(), test.created);
    instance->OnSetPluginChunk(chunk.GetView());
    EXPECT_FLOAT_EQ(FirstParameter(), test.restored);
  }
}

TEST_F(PluginInstanceTest, UndoAndRedoTellTheProductBeforeAndAfter) {
  Testing::TestInstance& instance = OpenInstance();
  const std::vector<unsigned char> network = [&] {
    const Vantor::Array<unsigned char> bytes = WriteAddress(&instance.GetNetwork());
    return std::vector<unsigned char>(bytes.GetData(), bytes.GetData() + bytes.GetSize());
  }();
  auto history = [&] {
    std::vector<unsigned int> steps;
    // Requests and Arguments run in parallel: the entry at i in one belongs to i in the other, so
    // they are cleared together below.
    for (size_t i = 0; i < Testing::Requests().size(); ++i) {
      if (Testing::Requests()[i] != 10) continue;
      const std::vector<unsigned char>& argument = Testing::Arguments()[i];
      EXPECT_EQ(argument.size(), 16u);
      // An ASSERT cannot be used in a lambda that returns a value, so a wrong size is reported and
      // the entry skipped before its bytes are read.
      if (argument.size() != 16) continue;
      EXPECT_TRUE(std::equal(network.begin(), network.end(), argument.begin())) << "the network first";
      std::uint64_t value = 0;
      // The number follows the eight address bytes: 1 before the step, 0 after it. memcpy avoids
      // reading a 64-bit value at an unaligned address.
      std::memcpy(&value, argument.data() + 8, sizeof value);
      steps.push_back(static_cast<unsigned int>(value));
    }
    return steps;
  };
  Testing::Requests().clear();
  Testing::Arguments().clear();
  instance.Undo();
  EXPECT_EQ(history(), (std::vector<unsigned int>{1, 0}));
  instance.Redo();
  EXPECT_EQ(history(), (std::vector<unsigned int>{1, 0, 1, 0}));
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
  // The test engine puts out its running frame number, so a lost, repeated or late frame changes a
  // value.
  for (unsigned int i = 0; i < 64; ++i) ASSERT_FLOAT_EQ(left[i], static_cast<float>(i)) << i;
}

TEST_F(PluginInstanceTest, ALongHostBlockRunsInPiecesWithItsEventsAtTheirOffsets) {
  // A block longer than the buffer size used to leave the output past the
  // buffer size unwritten.
  Testing::TestInstance& instance = OpenInstance();
  instance.OnSetIO(2, 2);
  instance.OnSetBufferSize(64);
  instance.GetNetwork().Refresh();
  // With a buffer size of 64, offset 70 lies beyond the first piece and 199 is the last frame of
  // the block. The engine notes positions over the whole run, so an event played at the wrong
  // place within its piece gives another number.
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
  // One block runs before counting, so work done only once is not counted.
  instance.OnProcess(64, in, out, inputs, outputs);
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int i = 0; i < 100; ++i) {
    HostEvents block;
    // Blocks alternate between 256 frames, which are split, and 64, which fit the buffer size, so
    // both paths are counted.
    instance.OnProcess(i % 2 ? 64 : 256, in, block, inputs, outputs);
  }
  // Stops before the expectations, whose own allocations would otherwise count.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

TEST_F(PluginInstanceTest, OnTheUnclockedVirtualDeviceEveryPeriodPlaysTheEngine) {
  const std::string played = mRoot + "/played.wav";
  // The variable is set only while the instance and its host are made, so other hosts do not
  // capture into this file.
  setenv("KERF_AUDIO_CAPTURE", played.c_str(), 1);
  Testing::TestInstance& instance = OpenInstance();
  unsetenv("KERF_AUDIO_CAPTURE");
  Vantor::Testing::StandaloneHost& host = *mHosts.back();
  instance.OnInit();
  instance.SetAudioDevice(Vantor::Testing::StandaloneHost::GetVirtualDeviceName());
  instance.SetBufferSize(64);
  host.Start();
  // The host told the instance its layout: it is wired, and each period runs the engine.
  EXPECT_EQ(instance.GetAudition().GetInput().GetSource(), instance.GetEngine().GetOutputs().GetFirst());
  for (unsigned int period = 0; period < 4; ++period) ASSERT_TRUE(host.RunPeriod()) << period;
  host.Quit();
  // Reads the WAV header by offset: at 20 the format (3, float), channels and rate, at 40 the data
  // size, from 44 the samples. Four periods of 64 make 256 frames, and both channels must hold the
  // ramp from 0.
  EXPECT_EQ(ORV::Testing::RunPython(R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
fmt, channels, rate = struct.unpack_from('<HHI', b, 20)
(size,) = struct.unpack_from('<I', b, 40)
samples = struct.unpack_from('<%df' % (size // 4), b, 44)
frames = len(samples) // channels
ramp = all(samples[i * channels + c] == i for i in range(frames) for c in range(channels))
print(fmt, channels, rate, frames, ramp, 44 + size == len(b))
)",
                                    played),
            "3 2 44100 256 True True\n");
}

TEST_F(PluginInstanceTest, TheStateChunkCarriesTheEngineAndAShortChunkChangesNothing) {
  Testing::TestInstance& instance = OpenInstance();
  Vantor::Array<unsigned char> chunk;
  instance.OnGetPluginChunk(chunk);
  // Four bytes precede the eight-byte tag, so 12 is the least size that the comparison below may
  // read.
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

namespace Plexa {
namespace {

// Gives the engine two sample files to refer to. Samples, Opened and Frames live outside the
// fixture, so TearDown empties them for the next test.
class EmbeddingTest : public Testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // b is listed before a, so the stored order a, b shows sorting by path rather than the order
    // of the list.
    for (const char* name : {"b.wav", "a.wav"}) {
      const std::string path = mRoot + "/" + name;
      // A hundredth of a second at 44100 Hz is 441 frames, the count one test expects back.
      ORV::Testing::RunTool("sox -n -r 44100 -c 1 -b 16 '" + path + "' synth 0.01 sine 440");
      Testing::Samples().push_back(Wide(path));
    }
  }
  void TearDown() override {
    Testing::Samples().clear();
    Testing::Opened().clear();
    Testing::Frames().clear();
    AppTest::TearDown();
  }
  // Widens byte by byte, which is right for ASCII paths only; the path with the clef is put
  // together by hand for that reason.
  static std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }
  // The setting is five bytes: a 1 that turns embedding on, then the limit, copied in the
  // machine's byte order.
  void EmbedUpTo(std::uint32_t limit) {
    Vantor::Reference<ByteBlock> setting(*new (Vantor::Heap{}) ByteBlock());
    setting->GetValue() = Vantor::Array<unsigned char>{1, 0, 0, 0, 0};
    std::memcpy(setting->GetValue().GetData() + 1, &limit, sizeof limit);
    Vantor::Data::Detail::Setter<ByteBlock>::Set(ORV::global->GetSettings(), Instance::kEmbedSamplesKey,
                                                 *setting);
  }
  // Null when the instance has no embedded files stored. The result belongs to the settings, so
  // tests that store again compare against a copy.
  static const ByteBlock* Resources(Instance& instance) {
    return Vantor::Data::Detail::Setter<ByteBlock>::Get(instance.GetSettings(), Instance::Private::kResourcesKey);
  }
};

TEST_F(EmbeddingTest, EmbeddedFilesTravelInTheStateAndAreServedWhenTheDiskHasNone) {
  Testing::TestInstance& instance = OpenInstance();
  EmbedUpTo(1u << 20);
  Vantor::Array<unsigned char> chunk;
  instance.OnGetPluginChunk(chunk);
  const unsigned char tag[8] = {0x4F, 0x52, 0x56, 0, 1, 0, 0, 0};
  ASSERT_GE(chunk.GetSize(), 12u);
  EXPECT_TRUE(std::equal(tag, tag + 8, chunk.GetData() + 4));
  const ByteBlock* resources = Resources(instance);
  ASSERT_NE(resources, nullptr);
  const std::string encoded = mRoot + "/resources.bin";
  Testing::WriteFile(encoded, std::string(resources->GetValue().GetData(),
                                          resources->GetValue().GetData() + resources->GetValue().GetSize()));
  // An outside reader of the layout: count, then per entry the UTF-16 path
  // with its terminator, the length and the bytes.
  const std::string reader = mRoot + "/read.py";
  // The path length counts UTF-16 units without the terminator. The final assertion makes bytes
  // left over after the last entry fail too.
  Testing::WriteFile(reader, R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
(count,) = struct.unpack_from('<I', data, 0)
at = 4
print(count)
for i in range(count):
    (k,) = struct.unpack_from('<I', data, at); at += 4
    path = data[at:at + 2 * k].decode('utf-16-le'); at += 2 * k
    assert data[at:at + 2] == b'\0\0'; at += 2
    (n,) = struct.unpack_from('<I', data, at); at += 4
    open(sys.argv[2] + str(i), 'wb').write(data[at:at + n]); at += n
    print(path)
assert at == len(data)
)");
  const std::string listing = mRoot + "/listing.txt";
  ORV::Testing::RunTool("python3 '" + reader + "' '" + encoded + "' '" + mRoot + "/entry' > '" + listing + "'");
  EXPECT_EQ(Testing::ReadFile(listing), "2\n" + mRoot + "/a.wav\n" + mRoot + "/b.wav\n") << "in path order";
  ORV::Testing::RunTool("cmp '" + mRoot + "/entry0' '" + mRoot + "/a.wav'");
  ORV::Testing::RunTool("cmp '" + mRoot + "/entry1' '" + mRoot + "/b.wav'");

  const std::string a = Testing::ReadFile(mRoot + "/a.wav");
  instance.OnSetPluginChunk(chunk.GetView());
  const std::vector<float> frames = Testing::Frames()[Wide(mRoot + "/a.wav")];
  ASSERT_EQ(frames.size(), 441u) << "loaded from the disk";
  // With the last instance the shell library and its pool go: nothing of the samples stays loaded.
  CloseInstances();
  ASSERT_FALSE(ORV::Library::Exists());
  std::filesystem::remove(mRoot + "/a.wav");
  std::filesystem::remove(mRoot + "/b.wav");
  Testing::TestInstance& other = OpenInstance();
  // Cleared after opening, so what is recorded comes from the restore alone.
  Testing::Opened().clear();
  other.OnSetPluginChunk(chunk.GetView());
  EXPECT_EQ(Testing::Opened()[Wide(mRoot + "/a.wav")], a);
  const std::vector<float>& restored = Testing::Frames()[Wide(mRoot + "/a.wav")];
  ASSERT_EQ(restored.size(), frames.size()) << "the sample library loaded the embedded file";
  EXPECT_TRUE(restored == frames) << "identical frames";
  EXPECT_EQ(Testing::ReadThrough(ORV::global->GetFileSystem(), Vantor::WStringView(L"x")), "(none)");
  EXPECT_EQ(Testing::ReadThrough(ORV::global->GetFileSystem(),
                                 Vantor::WStringView(Wide(mRoot + "/a.wav").data(),
                                                     static_cast<unsigned int>(mRoot.size() + 6))),
            "(none)")
      << "outside a restore the embedded files are not served";
}

TEST_F(EmbeddingTest, APathBeyondTheBasicPlaneIsStoredAsASurrogatePairAndServedBack) {
  const std::string clef = mRoot + "/\xF0\x9D\x84\x9E.wav";  // U+1D11E
  ORV::Testing::RunTool("sox -n -r 44100 -c 1 -b 16 '" + clef + "' synth 0.01 sine 220");
  std::wstring wide = Wide(mRoot + "/");
  wide += L'\U0001D11E';
  wide += L".wav";
  // Replaces both files of SetUp, so the clef's entry is the first and only one the reader below
  // has to find.
  Testing::Samples() = {wide};
  Testing::TestInstance& instance = OpenInstance();
  EmbedUpTo(1u << 20);
  Vantor::Array<unsigned char> chunk;
  instance.OnGetPluginChunk(chunk);
  const Vantor::Array<unsigned char>& stored = Resources(instance)->GetValue();
  const std::string encoded = mRoot + "/resources.bin";
  Testing::WriteFile(encoded, std::string(stored.GetData(), stored.GetData() + stored.GetSize()));
  // The last 12 bytes are the pair and the four units of ".wav", so the slice is the pair's four
  // bytes, low byte first in each unit. The length is the root plus 7: one for the slash, two for
  // the pair, four for the ending.
  EXPECT_EQ(ORV::Testing::RunPython(R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
(k,) = struct.unpack_from('<I', data, 4)
units = data[8:8 + 2 * k]
print(k, units[-12:-8].hex(), units.decode('utf-16-le').encode('utf-8').hex()[-16:])
)",
                                    encoded),
            std::to_string(mRoot.size() + 7) + " 34d81edd f09d849e2e776176\n")
      << "the clef as the units D834 DD1E";
  const std::string bytes = Testing::ReadFile(clef);
  std::filesystem::remove(clef);
  Testing::TestInstance& other = OpenInstance();
  other.OnSetPluginChunk(chunk.GetView());
  EXPECT_EQ(Testing::Opened()[wide], bytes);
}

TEST_F(EmbeddingTest, OverTheLimitTheEarlierEmbeddedFilesAreKept) {
  // Reaching the limit used to store an empty entry over the earlier files.
  Testing::TestInstance& instance = OpenInstance();
  EmbedUpTo(1u << 20);
  Vantor::Array<unsigned char> chunk;
  instance.OnGetPluginChunk(chunk);
  const Vantor::Array<unsigned char> before = Resources(instance)->GetValue();
  // A WAV header alone is longer than 16 bytes, so not even one file fits.
  EmbedUpTo(16);
  instance.OnGetPluginChunk(chunk);
  ASSERT_NE(Resources(instance), nullptr);
  EXPECT_TRUE(Resources(instance)->GetValue() == before);
}

TEST_F(EmbeddingTest, AFileNoSourceOpensIsLeftOut) {
  // It used to be written with length 0, hiding the real file for good.
  std::filesystem::remove(mRoot + "/b.wav");
  Testing::TestInstance& instance = OpenInstance();
  EmbedUpTo(1u << 20);
  Vantor::Array<unsigned char> chunk;
  instance.OnGetPluginChunk(chunk);
  std::uint32_t count = 0;
  // The block starts with the number of entries. b.wav is still in the sample list, so 1 means
  // that only a.wav was stored.
  std::memcpy(&count, Resources(instance)->GetValue().GetData(), sizeof count);
  EXPECT_EQ(count, 1u);
}

TEST_F(EmbeddingTest, TruncatedResourcesLeaveTheTableAsItWas) {
  Testing::TestInstance& instance = OpenInstance();
  EmbedUpTo(1u << 20);
  Vantor::Array<unsigned char> chunk;
  instance.OnGetPluginChunk(chunk);
  const Vantor::Array<unsigned char> whole = Resources(instance)->GetValue();
  const std::string a = Testing::ReadFile(mRoot + "/a.wav");
  std::filesystem::remove(mRoot + "/a.wav");
  Testing::TestInstance& other = OpenInstance();
  // Fills the table from the whole block. As a.wav is gone from the disk, only the table can serve
  // it from here on.
  other.OnSetPluginChunk(chunk.GetView());
  // Size 0 has no count, 7 ends inside the first path length, and later cuts fall in paths and
  // file data.
  for (unsigned int size = 0; size < whole.GetSize(); size += 7) {
    Vantor::Reference<ByteBlock> cut(*new (Vantor::Heap{}) ByteBlock());
    for (unsigned int i = 0; i < size; ++i) cut->GetValue().Append(whole[i]);
    Vantor::Data::Detail::Setter<ByteBlock>::Set(other.GetSettings(), Instance::Private::kResourcesKey, *cut);
    Testing::Opened().clear();
    // Sent by hand, this makes the instance decode the cut block without a whole state chunk.
    // Opened was emptied, so the match must come from this round.
    other.GetSettings().Notify(Vantor::File::PropertySet::kPropertiesDecoded);
    ASSERT_EQ(Testing::Opened()[Wide(mRoot + "/a.wav")], a) << size;
  }
}

}  // namespace
}  // namespace Plexa
