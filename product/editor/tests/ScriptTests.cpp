#include "audio/dsp/Sample.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/widgets/Window.h"
#include "framework/ide/client/Client.h"
#include "framework/script/Error.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/compiler/TextFile.h"
#include "framework/system/Library.h"
#include "framework/system/Platform.h"
#include "framework/system/Window.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/RunTool.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/Callback.h"
#include "instrument/script/LfoDisplayForVM.h"
#include "instrument/script/NodalVM.h"
#include "instrument/script/ParameterVM.h"
#include "instrument/script/Tables.h"
#include "instrument/script/VantorVM.h"
#include "instrument/script/VantorVMImpl.h"
#include "instrument/script/VantorVMState.h"
#include "product/editor/Callback.h"
#include "product/editor/Script.h"
#include "product/editor/ScriptBundle.h"
#include "product/editor/ScriptView.h"
#include "product/engine/Engine.h"
#include "product/engine/tests/HeldKeyRender.h"
#include "shell/Vendor.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kerf::Editor {
namespace {

using Plexa::Engine::VantorVM;

class ScriptedInstance final : public Plexa::Instance {
 public:
  explicit ScriptedInstance(Vantor::System::Instance& host) : Instance(host, Engine::kClass, ORV::kOrvane) {}
};

/// Programs in a folder of the test's own; instances of the product made
/// through the editor's answer table, with KERF_SCRIPT as the test sets it.
class ScriptTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    setenv("KERF_FOLDER_SHARED_DATA", (mHome + "/shared").c_str(), 1);
    mFolder = mHome + "/script";
    std::filesystem::create_directories(mFolder);
    mPrevious = Plexa::RegisterCallback(&Callback);
  }
  void TearDown() override {
    mHosts.clear();
    Plexa::RegisterCallback(mPrevious);
    unsetenv(kScriptVariable);
    unsetenv("KERF_FOLDER_SHARED_DATA");
    ShellTest::TearDown();
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = mFolder + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  /// A new instance; with started, after the tick that enables its engine's script.
  Plexa::Instance& Open(bool started = true) {
    mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
    auto& instance = *new (Vantor::Heap{}) ScriptedInstance(mHosts.back()->Get());
    mHosts.back()->Attach(instance);
    if (started) Vantor::System::TickMainTimer();
    return instance;
  }
  static Engine& EngineOf(Plexa::Instance& instance) { return static_cast<Engine&>(instance.GetEngine()); }
  /// A mono 2 s sine of 441 Hz at half scale, one slice.
  static void Tone(Engine& engine) {
    constexpr unsigned int kRate = 44100;
    Vantor::Reference<DSP::Sample> tone(new (Vantor::Heap{})
                                            DSP::Sample(Vantor::WString(L"tone"), kRate, 1, 2 * kRate));
    for (unsigned int i = 0; i < tone->GetFrames(); ++i)
      tone->GetPlane(0)[i] = 0.5f * std::sin(2.0f * 3.14159265f * 441.0f * static_cast<float>(i) / kRate);
    engine.SetSample(*tone, false);
  }
  /// The first slice's key held for frames frames: the left channel.
  std::vector<float> Play(Plexa::Instance& instance, unsigned int frames = 22016) {
    Tone(EngineOf(instance));
    return Testing::RenderHeldKey(instance, 36, frames);
  }
  /// The files of the example name copied into a folder of the test's
  /// folder named after it (the shared compiler keeps what it built from a
  /// path): the program's path.
  std::string CopyExample(const std::string& name) { return CopyExample(name, mFolder + "/" + name); }
  std::string CopyExample(const std::string& name, const std::string& folder) {
    std::filesystem::create_directories(folder);
    for (const auto& file : std::filesystem::directory_iterator(std::string(KERF_SCRIPT_EXAMPLES) + "/" + name))
      std::filesystem::copy_file(file.path(), folder + "/" + file.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
    return folder + "/program.txt";
  }
  /// The tremolo's files in the test's folder itself.
  std::string CopyTremolo() { return CopyExample("tremolo", mFolder); }
  static VantorVM* ScriptOf(Engine& engine) {
    for (const auto& entry : engine.GetDynamicComponents())
      if (entry.value.component->IsA<VantorVM>()) return static_cast<VantorVM*>(entry.value.component.Get());
    return nullptr;
  }
  /// The program's LFO, its property "lfo".
  static NodalVM::LFO& LfoOf(VantorVM& vm) {
    Vantor::Object* kept = nullptr;
    vm.GetProperties().OnQueryObject(Vantor::Address(Vantor::Object::kObjectType.GetTypeIndex(), Vantor::Key32("lfo")),
                                     kept);
    EXPECT_TRUE(kept && kept->IsA<NodalVM::LFO>());
    return kept && kept->IsA<NodalVM::LFO>() ? static_cast<NodalVM::LFO&>(*kept) : NodalVM::LFO::GetNull();
  }
  /// The slices' gains, in the order a program finds them.
  static std::vector<Plexa::Engine::ParamRef> Gains(Engine& engine) {
    std::vector<Plexa::Engine::ParamRef> gains;
    for (const Nodal::Component& component : engine.GetComponents()) {
      if (!component.IsA<Nodal::Param::Component>()) continue;
      const auto& set = static_cast<const Nodal::Param::Component&>(component);
      for (int i = 0; i < NodalVM::ParametersWrapper::GetSize(set); ++i)
        if (NodalVM::ParametersWrapper::GetProperties(set, i).GetName() == Vantor::WStringView(L"Gain"))
          gains.emplace_back(set, static_cast<unsigned int>(i));
    }
    return gains;
  }
  /// gain's normalised value after each of blocks blocks of 64 frames, the first slice's key held.
  static std::vector<float> GainAfterBlocks(Plexa::Instance& instance, const Plexa::Engine::ParamRef& gain,
                                            unsigned int blocks) {
    std::vector<float> values;
    for (unsigned int i = 0; i < blocks; ++i) {
      Testing::RenderHeldKey(instance, 36, 64, 0);
      values.push_back(gain.GetNormal());
    }
    return values;
  }
  /// A 2 s sine of 441 Hz at half scale in the test's folder, a file a session names: its path.
  std::string ToneFile() {
    const std::string path = mHome + "/tone.wav";
    if (!std::filesystem::exists(path))
      Vantor::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 '" + path + "' synth 2 sine 441 vol 0.5 2>&1");
    return path;
  }
  static void LoadFile(Engine& engine, const std::string& path) {
    Vantor::WString wide;
    Vantor::DecodeUTF8(Vantor::CStringView(path.data(), static_cast<unsigned int>(path.size())), wide);
    engine.SetSample(*DSP::Sample::Retrieve(wide.GetView()), false);
  }

  std::string mFolder;
  Plexa::CallbackTable mPrevious = nullptr;
  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mHosts;
};

double Rms(const std::vector<float>& frames, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += double(frames[i]) * frames[i];
  return std::sqrt(sum / double(to - from));
}

/// A program whose processor holds every slice's gain at level (normalised).
std::string GainProgram(const std::string& processor) {
  return "void OnInitalise() { SetProcessor(self, \"" + processor +
         "\", \"Prepare\", \"Block\"); }\n"
         "Object OnUpdate() {\n"
         "  Array@Nodal::Parameter gains;\n"
         "  foreach (s : Nodal::QueryComponents@Nodal::ParameterSet(module)) {\n"
         "    Int32 i = 0;\n"
         "    while (i < s.GetSize()) {\n"
         "      Nodal::Parameter p(s, i);\n"
         "      if (p.properties.GetLabel() == \"Gain\") gains.Push(p);\n"
         "      i = i + 1;\n"
         "    }\n"
         "  }\n"
         "  return gains;\n"
         "}\n";
}

std::string GainProcessor(const std::string& level) {
  return "Array@Nodal::Parameter gGains;\n"
         "void Prepare(Nodal::Access a, Nodal::ProcessData d, Object state) { gGains = "
         "cast@Array@Nodal::Parameter(state); }\n"
         "void Block(Nodal::Access a, Int32 frames) { foreach (g : gGains) g.SetNormalised(" +
         level + "); }\n";
}

TEST_F(ScriptTest, WithoutTheVariableTheEngineHoldsNoScript) {
  Plexa::Instance& kerf = Open();
  EXPECT_EQ(ScriptOf(EngineOf(kerf)), nullptr);
  EXPECT_TRUE(GetScriptProgram().Empty());
}

TEST_F(ScriptTest, AVariableNamingNoFileIsTheOnlyProblemSaid) {
  const std::string missing = mFolder + "/missing.txt";
  const std::string program = CopyTremolo();
  const struct {
    const char* value;
    std::string said;
  } cases[] = {{nullptr, ""}, {"", ""}, {missing.c_str(), "script not found: " + missing}, {program.c_str(), ""}};
  for (const auto& c : cases) {
    if (c.value)
      setenv(kScriptVariable, c.value, 1);
    else
      unsetenv(kScriptVariable);
    const Vantor::CString problem = GetScriptProblem();
    EXPECT_EQ(std::string(problem.GetData(), problem.GetSize()), c.said) << (c.value ? c.value : "unset");
  }
}

TEST_F(ScriptTest, TheProgramsProcessorChangesTheEnginesOutput) {
  const std::vector<float> plain = Play(Open());
  ASSERT_GT(Rms(plain, 4410, 22016), 0.05) << "the slice sounds without a script";

  Write("silence.txt", GainProcessor("0f"));
  setenv(kScriptVariable, Write("main.txt", GainProgram("silence.txt")).c_str(), 1);
  Plexa::Instance& kerf = Open();
  Engine& engine = EngineOf(kerf);
  VantorVM* script = ScriptOf(engine);
  ASSERT_NE(script, nullptr) << "the engine is made with its script component";
  EXPECT_TRUE(script->Enabled());
  EXPECT_TRUE(script->GetContext().IsValid()) << "the default program is the variable's";
  EXPECT_FALSE(engine.GetNetwork().CanUndo()) << "the component is no undoable edit";
  const std::vector<float> scripted = Play(kerf);
  EXPECT_LT(Rms(scripted, 4410, 22016), 0.1 * Rms(plain, 4410, 22016)) << "the processor turned every gain down";
}

TEST_F(ScriptTest, TheHostAllowsTheProgramsFolderOnly) {
  setenv(kScriptVariable, Write("main.txt", "void OnInitalise() {}\n").c_str(), 1);
  const Vantor::WString program = GetScriptProgram();
  ASSERT_FALSE(program.Empty());
  const Vantor::WString folder = FolderOf(program.GetView());
  EXPECT_EQ(std::string(folder.GetData(), folder.GetData() + folder.GetSize()),
            std::filesystem::canonical(mFolder).string() + "/");
  setenv(kScriptVariable, (mFolder + "/missing.txt").c_str(), 1);
  EXPECT_TRUE(GetScriptProgram().Empty()) << "a program that is no file is none";
}

TEST_F(ScriptTest, AProgramWithoutItsInitialiseHandlerLeavesKerfsOwnSound) {
  const std::vector<float> plain = Play(Open());
  Write("silence.txt", GainProcessor("0f"));
  const std::string program = GainProgram("silence.txt");
  setenv(kScriptVariable, Write("main.txt", program.substr(program.find('\n') + 1)).c_str(), 1);
  Plexa::Instance& kerf = Open();
  ASSERT_NE(ScriptOf(EngineOf(kerf)), nullptr);
  const std::vector<float> scripted = Play(kerf);
  EXPECT_GT(Testing::Correlation(plain.data(), scripted.data(), plain.size()), 0.999);
}

/// The stage and message last published for the source at path; empty when none.
std::string Published(const std::string& path) {
  Vantor::WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(path.data(), static_cast<unsigned int>(path.size())), wide);
  Vantor::File::ResourcePool& pool = Plexa::Engine::VantorVMImpl::Bindings::Aquire().GetPool();
  const Vantor::File::FileSystem::Lock lock(pool.GetFileSystem());
  Vantor::File::ResourcePool::Token* token = pool.Query(lock, Vantor::VM::Detail::SourceFileType(), wide.GetView());
  if (!token) return {};
  Vantor::Object& record = (*token->object)(Vantor::VM::Detail::TextFile::kGetError, Vantor::Detail::gNullObject);
  if (!record.IsA<Vantor::IDE::ErrorRecord>()) return {};
  const auto& value = static_cast<Vantor::IDE::ErrorRecord&>(record).GetValue();
  return std::to_string(value.Get<1>()) + " " + value.Get<2>().GetData() + " " + value.Get<3>().GetData();
}

/// The RMS of each 10 ms window of frames at 44.1 kHz.
std::vector<double> Envelope(const std::vector<float>& frames) {
  std::vector<double> windows;
  for (std::size_t at = 0; at + 441 <= frames.size(); at += 441) windows.push_back(Rms(frames, at, at + 441));
  return windows;
}

TEST_F(ScriptTest, TheTremoloExampleModulatesTheSliceAtFourHertz) {
  setenv(kScriptVariable, CopyTremolo().c_str(), 1);
  Plexa::Instance& kerf = Open();
  EXPECT_EQ(Published(mFolder + "/program.txt"), "");
  EXPECT_EQ(Published(mFolder + "/processor.txt"), "");
  auto* vm = static_cast<Plexa::Engine::VantorVMImpl*>(ScriptOf(EngineOf(kerf)));
  ASSERT_NE(vm, nullptr);
  EXPECT_TRUE(vm->GetContext().IsValid()) << "the program compiled and ran";
  EXPECT_TRUE(vm->GetProcessorContext().IsValid()) << "the processor compiled";
  EXPECT_EQ(vm->GetViews().GetSize(), 1u);
  const std::vector<double> envelope = Envelope(Play(kerf, 88200));
  // Past the attack: the windows lowest within 10 windows either side.
  ASSERT_GT(envelope.size(), 50u);
  const double loudest = *std::max_element(envelope.begin() + 10, envelope.end() - 10);
  double quietest = loudest;
  std::vector<std::size_t> minima;
  for (std::size_t i = 10; i + 10 < envelope.size(); ++i) {
    bool lowest = true;
    for (std::size_t j = i - 10; j <= i + 10; ++j) lowest &= j == i || envelope[j] > envelope[i];
    if (lowest) minima.push_back(i), quietest = std::min(quietest, envelope[i]);
  }
  ASSERT_GE(minima.size(), 5u);
  for (std::size_t i = 1; i < minima.size(); ++i)
    EXPECT_NEAR(double(minima[i] - minima[i - 1]), 25.0, 1.25) << "minima 250 ms apart, within 5 %: " << i;
  EXPECT_GE(20.0 * std::log10(loudest / std::max(quietest, 1e-9)), 12.0) << "the tremolo's depth";

  unsetenv(kScriptVariable);
  const std::vector<double> plain = Envelope(Play(Open(), 88200));
  const auto [low, high] = std::minmax_element(plain.begin() + 10, plain.end() - 10);
  EXPECT_LT(20.0 * std::log10(*high / *low), 1.0) << "without the script the slice is steady";
}

// The processor runs on the audio thread: the tremolo's prepare function
// used to fill script arrays and make the LFO's lookup there, and the state
// it replaced could end there; the gate's program kept only its last two
// states, so that two updates before a block let the one its processor
// held end there.
TEST_F(ScriptTest, TheModulatingExamplesBlocksMakeNoHeapCallAndTakeNoLock) {
  using HostEvents = Vantor::System::AudioPlugin::EventBuffer;
  for (const char* example : {"tremolo", "gate"}) {
    SCOPED_TRACE(example);
    setenv(kScriptVariable, CopyExample(example).c_str(), 1);
    Plexa::Instance& kerf = Open();
    Testing::RenderHeldKey(kerf, 36, 640);
    auto* vm = static_cast<Plexa::Engine::VantorVMImpl*>(ScriptOf(EngineOf(kerf)));
    ASSERT_NE(vm, nullptr);
    std::vector<float> silence(64), left(64), right(64);
    const float* inputs[2] = {silence.data(), silence.data()};
    float* outputs[2] = {left.data(), right.data()};
    std::vector<float> gains;
    const std::vector<Plexa::Engine::ParamRef> refs = Gains(EngineOf(kerf));
    ASSERT_EQ(refs.size(), 1u);
    // Each round: new states handed over (the program's update at a refresh),
    // then blocks with the prepare function and the steady ones counted.
    for (int round = 0; round < 3; ++round) {
      for (int update = 0; update <= round; ++update) {
        vm->Enable(true);
        kerf.GetNetwork().Refresh();
      }
      Vantor::Testing::AudioThreadCounter counter;
      for (int block = 0; block < 200; ++block) {
        HostEvents in, out;
        kerf.OnProcess(64, in, out, inputs, outputs);
      }
      counter.Stop();
      EXPECT_EQ(counter.GetHeapCalls(), 0u) << "round " << round;
      EXPECT_EQ(counter.GetMutexLocks(), 0u) << "round " << round;
      gains.push_back(refs[0].GetNormal());
    }
    EXPECT_FALSE(gains[0] == gains[1] && gains[1] == gains[2]) << "the example went on moving the gain";
  }
}

// A session stored without a script, restored while KERF_SCRIPT names one.
// A first start used to run the program twice: once in a component the
// restored session, stored without a script, replaced, then in the next.
TEST_F(ScriptTest, ASessionRestoredAtTheStartRunsTheProgramOnce) {
  Plexa::Instance& plain = Open();
  Vantor::Array<unsigned char> chunk;
  plain.OnGetPluginChunk(chunk);
  const std::string counting =
      "void Count() { Array@UInt8 b = File::Open(\"runs.bin\"); b.Push(1ub); File::Save(\"runs.bin\", b); }\n"
      "Count();\n"
      "void OnInitalise() { Count(); }\n";
  setenv(kScriptVariable, Write("counting.txt", counting).c_str(), 1);
  Plexa::Instance& kerf = Open(false);
  EXPECT_EQ(ScriptOf(EngineOf(kerf)), nullptr) << "not before the instance restored its state";
  ASSERT_TRUE(kerf.OnSetPluginChunk(chunk.GetView()));
  Vantor::System::TickMainTimer();
  ASSERT_NE(ScriptOf(EngineOf(kerf)), nullptr);
  std::ifstream runs(mFolder + "/runs.bin", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(runs), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes.size(), 2u) << "the global code and OnInitalise, each once";
}

// A plug-in's host may play blocks before it ever ticks the main loop.
TEST_F(ScriptTest, InAPlugInTheScriptStartsWithItsEngine) {
  setenv(kScriptVariable, CopyTremolo().c_str(), 1);
  const unsigned char kept = std::exchange(Vantor::System::kApplicationType, Vantor::System::kApplicationVST);
  Plexa::Instance& kerf = Open(false);
  Vantor::System::kApplicationType = kept;
  EXPECT_NE(ScriptOf(EngineOf(kerf)), nullptr);
}

TEST_F(ScriptTest, ARestoredSessionKeepsTheScriptAndItsTremolo) {
  Plexa::Instance& plain = Open();
  Tone(EngineOf(plain));
  Vantor::Array<unsigned char> chunk;
  plain.OnGetPluginChunk(chunk);

  setenv(kScriptVariable, CopyTremolo().c_str(), 1);
  Plexa::Instance& kerf = Open();
  kerf.OnSetPluginChunk(chunk.GetView());
  ASSERT_NE(ScriptOf(EngineOf(kerf)), nullptr) << "the session's engine keeps its script";
  // The tone is no file the session could name: it is loaded again.
  const std::vector<double> envelope = Envelope(Play(kerf, 88200));
  const auto [low, high] = std::minmax_element(envelope.begin() + 10, envelope.end() - 10);
  EXPECT_GE(20.0 * std::log10(*high / *low), 12.0);
}

/// The max and min of values.
std::pair<float, float> Extremes(const std::vector<float>& values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return {*high, *low};
}

// A period of the tremolo is 11025 frames: 400 blocks of 64 hold two.
constexpr unsigned int kTwoPeriods = 400;

TEST_F(ScriptTest, ASessionBringsBackTheLfosShapeAndTheGainsOwnLevels) {
  setenv(kScriptVariable, CopyTremolo().c_str(), 1);
  Plexa::Instance& first = Open();
  Engine& engine = EngineOf(first);
  LoadFile(engine, ToneFile());
  std::vector<Plexa::Engine::ParamRef> gains = Gains(engine);
  ASSERT_EQ(gains.size(), 1u) << "one slice";
  const float level = gains[0].GetNormal();
  // A triangle, read once a block: its peaks within 1 %.
  EXPECT_NEAR(Extremes(GainAfterBlocks(first, gains[0], kTwoPeriods)).first, level, 0.01f * level)
      << "the tremolo moves the gain below its own level";
  // The user's edit between blocks: the level the tremolo moves around from then on.
  gains[0].SetNormalMT(0.6f);
  LfoOf(*ScriptOf(engine)).SetShape(1.0f);
  const auto [high, low] = Extremes(GainAfterBlocks(first, gains[0], kTwoPeriods));
  EXPECT_NEAR(high, 0.6f, 1e-6f);
  EXPECT_LT(low, 0.01f) << "a square at full depth";
  // Stored at a trough, where the gain itself holds nothing of its level.
  for (unsigned int i = 0; i < kTwoPeriods && gains[0].GetNormal() > 0.01f; ++i) GainAfterBlocks(first, gains[0], 1);
  ASSERT_LT(gains[0].GetNormal(), 0.01f);
  Vantor::Array<unsigned char> chunk;
  first.OnGetPluginChunk(chunk);

  Plexa::Instance& second = Open();
  second.OnSetPluginChunk(chunk.GetView());
  Engine& restored = EngineOf(second);
  VantorVM* vm = ScriptOf(restored);
  ASSERT_NE(vm, nullptr);
  EXPECT_TRUE(vm->GetContext().IsValid()) << "the session's program";
  EXPECT_EQ(LfoOf(*vm).GetShape(), 1.0f);
  gains = Gains(restored);
  ASSERT_EQ(gains.size(), 1u) << "the session's slice";
  const auto [restoredHigh, restoredLow] = Extremes(GainAfterBlocks(second, gains[0], kTwoPeriods));
  EXPECT_NEAR(restoredHigh, 0.6f, 1e-6f) << "the level before modulation";
  EXPECT_LT(restoredLow, 0.01f);
}

// A start without the variable stored the session back with no program, and
// every later start with it stayed without one.
TEST_F(ScriptTest, AStartWithoutTheVariableKeepsTheSessionsScriptForTheNextStartWithIt) {
  setenv(kScriptVariable, CopyTremolo().c_str(), 1);
  Plexa::Instance& first = Open();
  LoadFile(EngineOf(first), ToneFile());
  LfoOf(*ScriptOf(EngineOf(first))).SetShape(1.0f);
  Vantor::Array<unsigned char> chunk;
  first.OnGetPluginChunk(chunk);

  unsetenv(kScriptVariable);
  Plexa::Instance& without = Open();
  without.OnSetPluginChunk(chunk.GetView());
  VantorVM* idle = ScriptOf(EngineOf(without));
  ASSERT_NE(idle, nullptr) << "the session's component";
  EXPECT_FALSE(idle->GetContext().IsValid()) << "no program runs without the variable";
  Vantor::Array<unsigned char> stored;
  without.OnGetPluginChunk(stored);

  setenv(kScriptVariable, CopyTremolo().c_str(), 1);
  Plexa::Instance& again = Open();
  again.OnSetPluginChunk(stored.GetView());
  VantorVM* vm = ScriptOf(EngineOf(again));
  ASSERT_NE(vm, nullptr);
  EXPECT_TRUE(vm->GetContext().IsValid()) << "the program comes back";
  EXPECT_EQ(LfoOf(*vm).GetShape(), 1.0f) << "with its state";
}

/// The script state of a program at path whose store handler answered
/// number and filled bytes, as the component stores it.
Vantor::Array<unsigned char> ScriptState(const Vantor::WString& path, int number,
                                         const std::vector<unsigned char>& bytes) {
  Plexa::Engine::VantorVMState state;
  state.program = path;
  state.enabled = true;
  state.number = number;
  state.bytes = {bytes.data(), static_cast<unsigned int>(bytes.size())};
  Vantor::Array<unsigned char> encoded;
  Vantor::Data::Encoder encoder(encoded);
  state.Encode(encoder);
  return encoded;
}

/// The example's stored bytes: shape, count, levels.
std::vector<unsigned char> TremoloBytes(float shape, std::int32_t count, std::vector<float> levels) {
  std::vector<unsigned char> bytes(8 + 4 * levels.size());
  std::memcpy(bytes.data(), &shape, 4);
  std::memcpy(bytes.data() + 4, &count, 4);
  if (!levels.empty()) std::memcpy(bytes.data() + 8, levels.data(), 4 * levels.size());
  return bytes;
}

TEST_F(ScriptTest, TheExampleRestoresNothingFromBytesOfAnotherLayoutOrLength) {
  setenv(kScriptVariable, CopyTremolo().c_str(), 1);
  Plexa::Instance& kerf = Open();
  Engine& engine = EngineOf(kerf);
  LoadFile(engine, ToneFile());
  auto& vm = static_cast<Plexa::Engine::VantorVMImpl&>(*ScriptOf(engine));
  const std::vector<Plexa::Engine::ParamRef> gains = Gains(engine);
  ASSERT_EQ(gains.size(), 1u);
  const float level = gains[0].GetNormal();
  GainAfterBlocks(kerf, gains[0], 64);
  const std::vector<unsigned char> valid = TremoloBytes(1.0f, 1, {0.25f});
  std::vector<unsigned char> longer = valid;
  longer.push_back(0);
  const struct {
    const char* what;
    int layout;
    std::vector<unsigned char> bytes;
  } damaged[] = {
      {"short of the shape", 1, {valid.begin(), valid.begin() + 3}},
      {"the shape alone", 1, {valid.begin(), valid.begin() + 4}},
      {"the count without its level", 1, {valid.begin(), valid.begin() + 8}},
      {"a level cut short", 1, {valid.begin(), valid.end() - 1}},
      {"a byte past the levels", 1, longer},
      {"a count whose levels would wrap the length to 0", 1, TremoloBytes(1.0f, 0x40000000, {})},
      {"a count below 0", 1, TremoloBytes(1.0f, -1, {0.25f})},
      {"another layout", 2, valid},
      {"an older state's number", 0, valid},
  };
  for (const auto& test : damaged) {
    const Vantor::Array<unsigned char> state = ScriptState(vm.GetProgramPath(), test.layout, test.bytes);
    Vantor::Data::Decoder decoder(state.GetData(), state.GetData() + state.GetSize());
    vm.OnDecode(Plexa::Engine::VantorVMState::kVersion, decoder, false);
    EXPECT_EQ(LfoOf(vm).GetShape(), 0.0f) << test.what;
    EXPECT_NEAR(Extremes(GainAfterBlocks(kerf, gains[0], kTwoPeriods)).first, level, 0.01f * level) << test.what;
  }
  // A level that is no number is read from the gain, the rest comes back.
  const Vantor::Array<unsigned char> nan = ScriptState(vm.GetProgramPath(), 1, TremoloBytes(1.0f, 1, {NAN}));
  Vantor::Data::Decoder decoder(nan.GetData(), nan.GetData() + nan.GetSize());
  vm.OnDecode(Plexa::Engine::VantorVMState::kVersion, decoder, false);
  EXPECT_EQ(LfoOf(vm).GetShape(), 1.0f);
  EXPECT_NEAR(Extremes(GainAfterBlocks(kerf, gains[0], kTwoPeriods)).first, level, 1e-6f);

  const Vantor::Array<unsigned char> state = ScriptState(vm.GetProgramPath(), 1, valid);
  Vantor::Data::Decoder whole(state.GetData(), state.GetData() + state.GetSize());
  vm.OnDecode(Plexa::Engine::VantorVMState::kVersion, whole, false);
  EXPECT_NEAR(Extremes(GainAfterBlocks(kerf, gains[0], kTwoPeriods)).first, 0.25f, 1e-6f) << "the bytes unharmed";
}

// The named program used to go with the session's refused one: no program ran.
TEST_F(ScriptTest, ASessionNamingAProgramOutsideTheProgramsFolderRunsTheNamedOneAndKeepsItsSlices) {
  setenv(kScriptVariable, CopyTremolo().c_str(), 1);
  Plexa::Instance& first = Open();
  LoadFile(EngineOf(first), ToneFile());
  const Vantor::WString program =
      static_cast<Plexa::Engine::VantorVMImpl*>(ScriptOf(EngineOf(first)))->GetProgramPath();
  Vantor::Array<unsigned char> chunk;
  first.OnGetPluginChunk(chunk);
  // The session edited to name a copy of the example in a folder beside the program's, a path as long.
  const std::wstring named(program.GetData(), program.GetSize());
  const std::size_t slash = named.rfind(L'/');
  ASSERT_NE(slash, std::wstring::npos);
  std::wstring elsewhere = named;
  elsewhere[slash - 1] = elsewhere[slash - 1] == L'x' ? L'y' : L'x';
  const std::string folder(elsewhere.begin(), elsewhere.begin() + static_cast<std::ptrdiff_t>(slash));
  std::filesystem::create_directories(folder);
  for (const auto& file : std::filesystem::directory_iterator(mFolder))
    std::filesystem::copy_file(file.path(), folder + "/" + file.path().filename().string());
  std::vector<unsigned char> from, to;
  for (std::size_t i = 0; i < named.size(); ++i) {
    from.insert(from.end(), {static_cast<unsigned char>(named[i]), static_cast<unsigned char>(named[i] >> 8)});
    to.insert(to.end(), {static_cast<unsigned char>(elsewhere[i]), static_cast<unsigned char>(elsewhere[i] >> 8)});
  }
  std::vector<unsigned char> edited(chunk.GetData(), chunk.GetData() + chunk.GetSize());
  const auto at = std::search(edited.begin(), edited.end(), from.begin(), from.end());
  ASSERT_NE(at, edited.end()) << "the session holds the program's path";
  std::copy(to.begin(), to.end(), at);

  Plexa::Instance& second = Open();
  ASSERT_TRUE(second.OnSetPluginChunk({edited.data(), static_cast<unsigned int>(edited.size())}));
  Engine& restored = EngineOf(second);
  auto* vm = static_cast<Plexa::Engine::VantorVMImpl*>(ScriptOf(restored));
  ASSERT_NE(vm, nullptr);
  EXPECT_TRUE(vm->GetProgramPath() == program) << "the one KERF_SCRIPT names";
  EXPECT_TRUE(vm->GetContext().IsValid());
  EXPECT_EQ(restored.GetSlices().slices.GetSize(), 1u) << "the loop's slice";
  const std::vector<Plexa::Engine::ParamRef> gains = Gains(restored);
  ASSERT_EQ(gains.size(), 1u);
  const auto [high, low] = Extremes(GainAfterBlocks(second, gains[0], kTwoPeriods));
  EXPECT_GT(high - low, 0.1f) << "its tremolo moves the gain";
}

/// The first LFO editor at or below object, or null.
Plexa::LfoDisplayForVM* FindLfoEditor(Vantor::GLX::Object& object) {
  if (auto* editor = dynamic_cast<Plexa::LfoDisplayForVM*>(&object)) return editor;
  for (auto* child = object.GetFirst(); child; child = child->GetNext())
    if (auto* found = FindLfoEditor(static_cast<Vantor::GLX::Object&>(*child))) return found;
  return nullptr;
}

/// A 2 s sample cut into (2^grid)/4 equal slices on the keys from 36 up,
/// slice k a tone of 441 x 2^(k/12) Hz for its first 0.1 s, silent after it.
void Scale(Engine& engine, Engine::SliceGrid grid) {
  constexpr unsigned int kRate = 44100;
  const unsigned int count = (1u << grid) / 4;
  Vantor::Reference<DSP::Sample> scale(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"scale"), kRate, 1, 2 * kRate));
  const unsigned int slice = scale->GetFrames() / count;
  for (unsigned int i = 0; i < scale->GetFrames(); ++i) {
    const unsigned int k = i / slice, at = i % slice;
    const float frequency = 441.0f * std::exp2(static_cast<float>(k) / 12.0f);
    scale->GetPlane(0)[i] = at < kRate / 10 ? 0.5f * std::sin(2.0f * 3.14159265f * frequency * at / kRate) : 0.0f;
  }
  engine.SetSample(*scale, false);
  engine.Split(grid, true);
}

/// The left channel of frames frames rendered in blocks of 64, key down at
/// the first frame at velocity 127 and up after held frames.
std::vector<float> PlayNote(Plexa::Instance& instance, unsigned char key, unsigned int held, unsigned int frames) {
  return Testing::RenderNote(instance, key, held, frames, 0);
}

/// The first frame at or after from louder than -40 dB; frames.size() when none.
std::size_t Onset(const std::vector<float>& frames, std::size_t from) {
  while (from < frames.size() && std::abs(frames[from]) < 0.01f) ++from;
  return from;
}

/// The frequency of the tone in frames [from, to), from its rising zero
/// crossings, each placed between its two samples.
double Frequency(const std::vector<float>& frames, std::size_t from, std::size_t to) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (frames[i - 1] >= 0.0f || frames[i] < 0.0f) continue;
    const double at = double(i - 1) + frames[i - 1] / double(frames[i - 1] - frames[i]);
    if (first < 0.0) first = at;
    last = at;
    ++crossings;
  }
  return crossings > 1 ? 44100.0 * (crossings - 1) / (last - first) : 0.0;
}

/// The declaration of one event input and one event output, as a program's OnInitalise makes it.
constexpr const char* kDeclareEventOutput =
    "  Array@UInt8 io; io.Push(1ub); io.Push(1ub); io.Push(0ub); io.Push(0ub);\n"
    "  Dynamic store = module; store['io'] = io;\n";

/// A program whose processor is p.txt; its OnInitalise runs declare first.
std::string NoteProgram(const std::string& declare) {
  return "void OnInitalise() {\n" + declare +
         "  SetProcessor(self, \"p.txt\", \"Prepare\", \"Block\");\n}\n"
         "Object OnUpdate() { Kerf::Bundle b; return b; }\n";
}

/// A processor that sends every event of its input to its first event output, the note one key up.
constexpr const char* kOneKeyUp =
    "Nodal::EventStream gIn = null; Nodal::EventStream gOut = null;\n"
    "void Prepare(Nodal::Access a, Nodal::ProcessData d, Object state) {\n"
    "  gIn = cast@Nodal::EventStream(d.inputs[0]);\n"
    "  Int32 i = d.outputs.GetSize();\n"
    "  while (i > 0) { i = i - 1; Nodal::EventStream s = cast@Nodal::EventStream(d.outputs[i]); if (s) gOut = s; }\n"
    "}\n"
    "void Block(Nodal::Access a, Int32 frames) { foreach (e : gIn) { e.ivalue = e.ivalue + 1; gOut.Insert(a, e); } }\n";

// The slices played the host's notes whatever the processor sent: a
// transposer, or one that sent nothing, left Kerf's sound as it was.
TEST_F(ScriptTest, TheSlicesPlayTheNotesOfAProcessorWhoseProgramDeclaresAnEventOutput) {
  // What each key plays without a script: the slice, from the note's frame on.
  std::vector<float> plain[2];
  {
    Plexa::Instance& kerf = Open();
    Scale(EngineOf(kerf), 3);
    ASSERT_EQ(EngineOf(kerf).GetSlices().slices.GetSize(), 2u);
    for (unsigned char key : {36, 37}) plain[key - 36] = PlayNote(kerf, key, 2048, 4096);
    ASSERT_GT(Rms(plain[1], 0, 4096), 0.05);
    EXPECT_NEAR(Frequency(plain[1], 441, 3969), 441.0 * std::exp2(1.0 / 12.0), 0.5);
  }
  const struct Case {
    const char* name;
    bool declares;
    std::string processor;
    const std::vector<float>* heard;
  } cases[] = {
      {"a transposer, declared", true, kOneKeyUp, &plain[1]},
      {"a processor that sends nothing, declared", true,
       "void Prepare(Nodal::Access a, Nodal::ProcessData d, Object s) {}\nvoid Block(Nodal::Access a, Int32 f) {}\n",
       nullptr},
      {"a transposer, undeclared", false, kOneKeyUp, &plain[0]},
      {"a transposer that does not compile, declared", true, std::string(kOneKeyUp) + "this is no script\n", &plain[0]},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string folder = "notes" + std::to_string(i);
    std::filesystem::create_directories(mFolder + "/" + folder);
    Write(folder + "/p.txt", c.processor);
    setenv(kScriptVariable, Write(folder + "/main.txt", NoteProgram(c.declares ? kDeclareEventOutput : "")).c_str(), 1);
    Plexa::Instance& kerf = Open();
    Engine& engine = EngineOf(kerf);
    EXPECT_EQ(engine.HasEventOutput(), c.declares);
    Scale(engine, 3);
    const std::vector<float> played = PlayNote(kerf, 36, 2048, 4096);
    if (!c.heard) {
      EXPECT_LT(Rms(played, 0, played.size()), 1e-4) << "no note, no sound";
      continue;
    }
    EXPECT_EQ(Onset(played, 0), Onset(*c.heard, 0)) << "at the note's own frame";
    EXPECT_GT(Testing::Correlation(played.data(), c.heard->data(), played.size()), 0.9999);
  }
}

TEST_F(ScriptTest, AProgramThatDeclaresNoEventOutputTakesTheEnginesAway) {
  Write("p.txt", kOneKeyUp);
  setenv(kScriptVariable, Write("main.txt", NoteProgram(kDeclareEventOutput)).c_str(), 1);
  Plexa::Instance& kerf = Open();
  Engine& engine = EngineOf(kerf);
  ASSERT_TRUE(engine.HasEventOutput());
  Scale(engine, 3);
  EXPECT_NEAR(Frequency(PlayNote(kerf, 36, 2048, 4096), 441, 3969), 441.0 * std::exp2(1.0 / 12.0), 0.5);
  EXPECT_NE(kerf.GetHostOutput().GetEventPin().GetSource(), nullptr) << "wired to the host's MIDI output";

  const std::string other =
      Write("other.txt", NoteProgram("  Array@UInt8 io; io.Push(1ub); io.Push(0ub);\n"
                                     "  Dynamic store = module; store['io'] = io;\n"));
  Vantor::WString path;
  Vantor::DecodeUTF8(Vantor::CStringView(other.data(), static_cast<unsigned int>(other.size())), path);
  ScriptOf(engine)->SetProgram(path);
  EXPECT_FALSE(engine.HasEventOutput());
  EXPECT_EQ(kerf.GetHostOutput().GetEventPin().GetSource(), nullptr);
  EXPECT_NEAR(Frequency(PlayNote(kerf, 36, 2048, 4096), 441, 3969), 441.0, 0.5) << "the host's notes again";
}

/// The echo example over eight slices of a scale, at a tempo in beats per second.
struct EchoCase {
  float tempo;
  unsigned int delay;
};

TEST_F(ScriptTest, TheEchoExamplePlaysEachNoteAFifthUpAndAgainAnEighthNoteLaterAtTheTransportsTempo) {
  setenv(kScriptVariable, CopyExample("echo").c_str(), 1);
  // An eighth note: 0.25 s at 120 beats a minute, 0.2 s at 150.
  for (const EchoCase c : {EchoCase{2.0f, 11025}, EchoCase{2.5f, 8820}}) {
    SCOPED_TRACE(c.tempo);
    Plexa::Instance& kerf = Open();
    EXPECT_EQ(Published(mFolder + "/echo/program.txt"), "");
    EXPECT_EQ(Published(mFolder + "/echo/processor.txt"), "");
    kerf.GetHostInput().SetBPS(c.tempo);
    Engine& engine = EngineOf(kerf);
    Scale(engine, 5);
    ASSERT_EQ(engine.GetSlices().slices.GetSize(), 8u);
    const std::vector<float> played = PlayNote(kerf, 36, 2048, 16384);
    const std::size_t note = Onset(played, 0);
    const std::size_t echo = Onset(played, note + 4410 + 441);
    EXPECT_EQ(note, 0u);
    EXPECT_NEAR(double(echo - note), double(c.delay), 2.0) << "the echo's delay";
    const double fifth = 441.0 * std::exp2(7.0 / 12.0);
    EXPECT_NEAR(Frequency(played, note + 441, note + 3969), fifth, 0.5) << "the note a fifth up";
    ASSERT_LT(echo + 4410, played.size());
    EXPECT_NEAR(Frequency(played, echo + 441, echo + 3969), fifth, 0.5) << "and its echo";
    // Half the velocity: the amplitude envelope's level 1 - s (1 - v) with the slices' sensitivity s of 50 %.
    const double level = 20.0 * std::log10(Rms(played, echo + 441, echo + 3969) / Rms(played, note + 441, note + 3969));
    EXPECT_NEAR(level, 20.0 * std::log10(1.0 - 0.5 * (1.0 - 0.5)), 0.2) << "the echo's level";
    EXPECT_LT(Rms(played, note + 4410 + 441, echo - 1), 1e-3) << "silence between them";
  }
}

// The processor runs on the audio thread: notes in, transposed notes and
// echoes out, blocks after refreshes and steady ones, all counted.
TEST_F(ScriptTest, TheEchosBlocksMakeNoHeapCallAndTakeNoLock) {
  using HostEvents = Vantor::System::AudioPlugin::EventBuffer;
  setenv(kScriptVariable, CopyExample("echo").c_str(), 1);
  Plexa::Instance& kerf = Open();
  Scale(EngineOf(kerf), 5);
  PlayNote(kerf, 36, 64, 128);
  auto* vm = static_cast<Plexa::Engine::VantorVMImpl*>(ScriptOf(EngineOf(kerf)));
  ASSERT_NE(vm, nullptr);
  ASSERT_TRUE(vm->GetProcessorContext().IsValid());
  std::vector<float> silence(64), left(64), right(64);
  const float* inputs[2] = {silence.data(), silence.data()};
  float* outputs[2] = {left.data(), right.data()};
  double heard = 0.0;
  for (int round = 0; round < 3; ++round) {
    for (int update = 0; update <= round; ++update) {
      vm->Enable(true);
      kerf.GetNetwork().Refresh();
    }
    Vantor::Testing::AudioThreadCounter counter;
    // A note on and off every 50 blocks, on key 36 + round: their echoes come within the round.
    for (int block = 0; block < 600; ++block) {
      const std::uint64_t event = HostEvents::MakeMidiEvent(0, 0, block % 50 == 0 ? 0x90 : 0x80, 36 + round, 100);
      HostEvents in, out;
      in.events = &event;
      in.count = block % 50 < 2 ? 1 : 0;
      kerf.OnProcess(64, in, out, inputs, outputs);
      for (const float sample : left) heard += double(sample) * sample;
    }
    counter.Stop();
    EXPECT_EQ(counter.GetHeapCalls(), 0u) << "round " << round;
    EXPECT_EQ(counter.GetMutexLocks(), 0u) << "round " << round;
  }
  EXPECT_GT(heard, 1.0) << "the notes sounded";
}

/// Script tests with a GUI library, which outlives the instances: the
/// compiler keeps a view's bindings, whose GUI names belong to the library.
class ScriptViewTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    mGui.emplace();
  }
  void TearDown() override {
    mHosts.clear();
    mGui.reset();
    ScriptTest::TearDown();
  }

  std::optional<Vantor::GLX::Testing::HeadlessLibrary> mGui;
};

TEST_F(ScriptViewTest, TheTremolosViewOpensUnderItsTitleWithAnEditorOfTheProgramsOwnLfo) {
  setenv(kScriptVariable, CopyTremolo().c_str(), 1);
  Plexa::Instance& kerf = Open();
  VantorVM* vm = ScriptOf(EngineOf(kerf));
  ASSERT_NE(vm, nullptr);
  Vantor::System::Window& desktop = *Vantor::Detail::NullInstance<Vantor::System::Window>::instance;
  const ScriptView::Views views = ScriptView::OpenAll(*vm, desktop);
  ASSERT_EQ(views.GetSize(), 1u) << "one window for the one view declared";
  const ScriptView& view = *views[0];
  EXPECT_EQ(std::wstring(view.GetTitle().GetData(), view.GetTitle().GetSize()), L"Tremolo");
  ASSERT_NE(view.GetWindow(), nullptr);
  ASSERT_NE(view.GetContent(), nullptr);
  Plexa::LfoDisplayForVM* editor = FindLfoEditor(*view.GetContent());
  ASSERT_NE(editor, nullptr) << "the layout's LFO editor";
  Vantor::Object* shown = nullptr;
  editor->OnQueryObject(Vantor::Address::Of<NodalVM::LFO>(Plexa::LfoDisplayForVM::kData), shown);
  Vantor::Object* kept = nullptr;
  vm->GetProperties().OnQueryObject(Vantor::Address(Vantor::Object::kObjectType.GetTypeIndex(), Vantor::Key32("lfo")),
                                    kept);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(shown, kept) << "the program's LFO itself, not a copy";
  EXPECT_EQ(editor->GetWatchedCount(), 3u) << "the editor watches it";
  const Vantor::GLX::ViewPort& port = Vantor::GLX::GetContainingViewPort(*editor);
  EXPECT_EQ(&port.GetContent(), static_cast<Vantor::GLX::Object*>(editor)) << "the content of a view port";
  EXPECT_EQ(port.GetLayoutData().measured_size, (Vantor::GLX::Size{384, 128}))
      << "a unit of shape is the port's 128 pixels";
}

TEST_F(ScriptViewTest, TheCloseButtonLetsTheWindowGoAndKeepsTheView) {
  setenv(kScriptVariable, CopyTremolo().c_str(), 1);
  VantorVM* vm = ScriptOf(EngineOf(Open()));
  ASSERT_NE(vm, nullptr);
  const ScriptView::Views views =
      ScriptView::OpenAll(*vm, *Vantor::Detail::NullInstance<Vantor::System::Window>::instance);
  ASSERT_EQ(views.GetSize(), 1u);
  ScriptView& view = *views[0];
  ASSERT_NE(view.GetWindow(), nullptr);
  const Vantor::Detail::WeakReference<Vantor::GLX::Core::Window> window(*view.GetWindow());
  view.GetWindow()->OnRequestClose();
  EXPECT_EQ(view.GetWindow(), nullptr);
  EXPECT_NE(view.GetContent(), nullptr) << "the content and its context stay";
  view.Close();
  EXPECT_EQ(view.GetWindow(), nullptr) << "closing again does nothing";
  EXPECT_NE(window.Get(), Vantor::Detail::NullInstance<Vantor::GLX::Core::Window>::instance)
      << "held until the tick";
  // The window goes at the next tick, out of its own close request.
  mApp->OnTimer();
  EXPECT_EQ(window.Get(), Vantor::Detail::NullInstance<Vantor::GLX::Core::Window>::instance);
}

// The editor's window holds the editor, which holds its views: a view that kept that window kept them all, and
// the instance, past the editor's close; and the shared compiler, which outlives the GUI library, kept the
// view's last executable, whose bindings hold the library's names.
TEST_F(ScriptViewTest, AViewKeepsNeitherItsParentNorTheSharedCompilerBusyPastItsEnd) {
  setenv(kScriptVariable, CopyTremolo().c_str(), 1);
  VantorVM* vm = ScriptOf(EngineOf(Open()));
  ASSERT_NE(vm, nullptr);
  Vantor::System::Window& desktop = *Vantor::Detail::NullInstance<Vantor::System::Window>::instance;
  const unsigned int held = desktop.GetRetainCount();
  {
    const ScriptView::Views views = ScriptView::OpenAll(*vm, desktop);
    ASSERT_EQ(views.GetSize(), 1u);
    ASSERT_NE(views[0]->GetWindow(), nullptr);
    EXPECT_EQ(desktop.GetRetainCount(), held) << "the view's window does not keep its parent";
  }
  // The library goes before the instance, as at the editor's close; the instance's end must not reach its names.
  mGui.reset();
}

TEST_F(ScriptViewTest, AViewWhoseScriptFailsOrAnswersNoObjectOpensNoWindow) {
  const std::string program = CopyTremolo();
  Vantor::System::Window& desktop = *Vantor::Detail::NullInstance<Vantor::System::Window>::instance;
  for (const char* script : {"GLX::Object OnCreateView( {\n", "Int32 OnCreateView() { return 1; }\n",
                             "GLX::Object Other() { return GLX::CreateLayout(\"layout.txt\"); }\n"}) {
    Write("view.txt", script);
    setenv(kScriptVariable, program.c_str(), 1);
    VantorVM* vm = ScriptOf(EngineOf(Open()));
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->GetViews().GetSize(), 1u) << script;
    EXPECT_EQ(ScriptView::OpenAll(*vm, desktop).GetSize(), 0u) << script;
  }
}

// A view's message handler that never ended held the window for ever; one
// over its budget is stopped, said once, and its window goes.
TEST_F(ScriptViewTest, AViewsHandlerOverItsBudgetIsStoppedSaidAndItsWindowGoes) {
  const std::string program = CopyTremolo();
  Write("view.txt",
        "Int32 gOn = 1;\n"
        "GLX::Object OnCreateView() {\n"
        "  GLX::Object root = GLX::CreateLayout(\"layout.txt\");\n"
        "  root.SetOnClock([] void (GLX::Object o, Float32 s) { while (gOn > 0) { gOn = 1; } });\n"
        "  return root;\n"
        "}\n");
  setenv(kScriptVariable, program.c_str(), 1);
  VantorVM* vm = ScriptOf(EngineOf(Open()));
  ASSERT_NE(vm, nullptr);
  Vantor::System::Window& desktop = *Vantor::Detail::NullInstance<Vantor::System::Window>::instance;
  const ScriptView::Views views = ScriptView::OpenAll(*vm, desktop);
  ASSERT_EQ(views.GetSize(), 1u);
  ASSERT_NE(views[0]->GetWindow(), nullptr);
  views[0]->GetContent()->OnClock(0.01f);
  mApp->OnTimer();
  Vantor::VM::Context& context = *views[0]->GetContext();
  EXPECT_FALSE(context.IsValid());
  Vantor::Object* error = context.GetError();
  ASSERT_TRUE(error && error->IsA<Vantor::VM::Error>());
  const std::string message = static_cast<Vantor::VM::Error&>(*error).GetMessage().GetData();
  EXPECT_EQ(message.rfind("stopped after ", 0), 0u) << message;
  EXPECT_EQ(views[0]->GetWindow(), nullptr) << "the window goes";
  mApp->OnTimer();
  EXPECT_TRUE(vm->GetContext().IsValid()) << "the program stays";
}

TEST(ScriptBundle, KeepsObjectsAndNumbersInOrderAndAnswersNothingPastTheirEnds) {
  const Vantor::Reference<Bundle> bundle(new (Vantor::Heap{}) Bundle);
  const Vantor::Reference<Bundle> first(new (Vantor::Heap{}) Bundle), second(new (Vantor::Heap{}) Bundle);
  bundle->Add(*first);
  bundle->Add(*second);
  bundle->AddNumber(4.0f);
  ASSERT_EQ(bundle->GetSize(), 2);
  EXPECT_EQ(bundle->Get(0).Get(), first.Get());
  EXPECT_EQ(bundle->Get(1).Get(), second.Get());
  EXPECT_EQ(first->GetRetainCount(), 2u) << "the bundle holds what it was given";
  for (const int outside : {-1, 2, 1000})
    EXPECT_EQ(bundle->Get(outside).Get(), Vantor::Reference<Vantor::Object>().Get())
        << "the null object at " << outside;
  EXPECT_EQ(bundle->GetNumberCount(), 1);
  EXPECT_EQ(bundle->GetNumber(0), 4.0f);
  EXPECT_EQ(bundle->GetNumber(1), 0.0f);
  EXPECT_EQ(bundle->GetNumber(-1), 0.0f);
  bundle->SetNumber(0, 5.0f);
  for (const int outside : {-1, 1, 1000}) bundle->SetNumber(outside, 6.0f);
  EXPECT_EQ(bundle->GetNumber(0), 5.0f);
  EXPECT_EQ(bundle->GetNumberCount(), 1) << "setting past the end adds nothing";
}

std::vector<std::string> gPrinted;
void CapturePrinted(Vantor::Key32, Vantor::Debug::LogType, Vantor::CStringView text) {
  gPrinted.emplace_back(text.GetData(), text.GetSize());
}

/// What the program prints while f runs.
template <class F>
std::vector<std::string> PrintedBy(F f) {
  gPrinted.clear();
  const Vantor::Debug::OutputRoutine kept = Vantor::VM::log_client.GetOutput();
  Vantor::VM::log_client.SetOutput(&CapturePrinted);
  f();
  Vantor::VM::log_client.SetOutput(kept);
  return gPrinted;
}

// The reference said one parameter set per slice "and the engine's own", where two slices gave two sets, and named
// 'BufferSize' an Int32 that no ToInt32 read.
TEST_F(ScriptTest, TheReferencesStatementsOfTheEngineAreWhatARunPrints) {
  setenv(kScriptVariable,
         Write("reference.txt",
               "void OnInitalise() {}\n"
               "Object OnInvoke(Key32 k, Object o) {\n"
               "  Int32 sets = 0;\n"
               "  foreach (s : Nodal::QueryComponents@Nodal::ParameterSet(module)) { sets = sets + 1; }\n"
               "  Print(sets);\n"
               "  Print(ToInt32(network.GetVariable('BufferSize')));\n"
               "  Print(ToInt32(network.GetVariable('Never')));\n"
               "  return o;\n"
               "}\n")
             .c_str(),
         1);
  Plexa::Instance& kerf = Open();
  Engine& engine = EngineOf(kerf);
  const std::string frames = std::to_string(
      engine.GetNetwork().GetVariable(Nodal::Core::kBufferSize, DSP::Integral32(0)).GetInt());
  ASSERT_NE(frames, "0");
  for (const Engine::SliceGrid grid : {Engine::SliceGrid(3), Engine::SliceGrid(4)}) {
    Scale(engine, grid);
    const std::string slices = std::to_string(engine.GetSlices().slices.GetSize());
    SCOPED_TRACE(slices + " slices");
    EXPECT_EQ(PrintedBy([&] { ScriptOf(engine)->opInvoke(Vantor::Key32("Go"), Vantor::Detail::gNullObject); }),
              (std::vector<std::string>{"[reference.txt] " + slices, "[reference.txt] " + frames,
                                        "[reference.txt] 0"}));
  }
}

// Kerf plays one slice at a time, and a script had no way to let slices sound together.
TEST_F(ScriptTest, AProgramLetsSlicesSoundTogetherAsThePolyButtonDoes) {
  ASSERT_FALSE(EngineOf(Open()).PolyEnabled()) << "one slice at a time at the start";
  setenv(kScriptVariable,
         Write("poly.txt",
               "void OnInitalise() { Print(Kerf::PolyEnabled(module)); Kerf::EnablePoly(module, 1ub); }\n"
               "Object OnInvoke(Key32 k, Object o) {\n"
               "  Print(Kerf::PolyEnabled(module)); Kerf::EnablePoly(module, 0ub); return o;\n"
               "}\n")
             .c_str(),
         1);
  Plexa::Instance* kerf = nullptr;
  EXPECT_EQ(PrintedBy([&] { kerf = &Open(); }), std::vector<std::string>{"[poly.txt] 0"});
  Engine& engine = EngineOf(*kerf);
  EXPECT_TRUE(engine.PolyEnabled());
  EXPECT_EQ(PrintedBy([&] { ScriptOf(engine)->opInvoke(Vantor::Key32("Go"), Vantor::Detail::gNullObject); }),
            std::vector<std::string>{"[poly.txt] 1"});
  EXPECT_FALSE(engine.PolyEnabled());
}

TEST_F(ScriptTest, TheComponentRequestMakesScriptComponentsOnly) {
  const std::uint64_t words[3] = {0, Vantor::Key32("Other").GetValue(), 1};
  unsigned char argument[sizeof words];
  std::memcpy(argument, words, sizeof words);
  EXPECT_TRUE(Callback(Plexa::kCreateComponentRequest, {argument, sizeof argument}).Empty());
  EXPECT_TRUE(Callback(Plexa::kCreateComponentRequest, {argument, 8}).Empty());
}

}  // namespace
}  // namespace Kerf::Editor
