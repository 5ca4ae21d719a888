#include "audio/dsp/Sample.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/PropertySet.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/Instance.h"
#include "product/engine/Engine.h"
#include "shell/GlobalSettings.h"
#include "shell/Vendor.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Kerf {
namespace {

/// A framework instance of the product itself: its construction asks the
/// product's callback for its engine (key 7).
class KerfInstance final : public Plexa::Instance {
 public:
  explicit KerfInstance(Vantor::System::Instance& host) : Instance(host, Engine::kClass, ORV::kOrvane) {}
};

class ProductInstance : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    setenv("KERF_FOLDER_SHARED_DATA", (mHome + "/shared").c_str(), 1);
  }
  void TearDown() override {
    mHosts.clear();
    unsetenv("KERF_FOLDER_SHARED_DATA");
    ShellTest::TearDown();
  }
  KerfInstance& OpenKerf() {
    mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
    KerfInstance& instance = *new (Vantor::Heap{}) KerfInstance(mHosts.back()->Get());
    mHosts.back()->Attach(instance);
    return instance;
  }

  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mHosts;
};

using ORV::Testing::AsString;

/// Where the instance keeps its engine's encoding in its state.
constexpr Vantor::Key32 kEngineChunkKey{0x0CF6719Eu};
/// The shell's header in front of the state's settings.
constexpr unsigned int kChunkHeader = 12;

std::string TakeState(Plexa::Instance& instance) {
  Vantor::Array<unsigned char> chunk;
  instance.OnGetPluginChunk(chunk);
  return AsString(chunk);
}

void SetState(Plexa::Instance& instance, const std::string& chunk) { instance.OnSetPluginChunk(ORV::Testing::View(chunk)); }

/// Empty when the states are the same bytes, else where they first differ.
std::string Difference(const std::string& state, const std::string& expected) {
  if (state == expected) return {};
  std::size_t at = 0;
  while (at < state.size() && at < expected.size() && state[at] == expected[at]) ++at;
  return "at byte " + std::to_string(at) + " of " + std::to_string(state.size()) + " (expected " +
         std::to_string(expected.size()) + ")";
}

/// A mono 16-bit WAV of frames frames of a ramp, at path.
void WriteRamp(const std::string& path, std::uint32_t frames) {
  std::string data;
  for (std::uint32_t i = 0; i < frames; ++i) {
    const auto value = static_cast<std::int16_t>(i % 32768);
    data += static_cast<char>(value & 0xFF);
    data += static_cast<char>(value >> 8);
  }
  const auto word = [](std::uint32_t value, unsigned int bytes) {
    std::string out;
    for (unsigned int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
    return out;
  };
  const std::string format = word(1, 2) + word(1, 2) + word(44100, 4) + word(88200, 4) + word(2, 2) + word(16, 2);
  const std::string body = "WAVEfmt " + word(16, 4) + format + "data" + word(static_cast<std::uint32_t>(data.size()), 4) + data;
  std::ofstream(path, std::ios::binary) << "RIFF" << word(static_cast<std::uint32_t>(body.size()), 4) << body;
}

/// The instance's engine on a loop of 4 seconds, cut at each of starts.
void Slice(Plexa::Instance& instance, const std::string& path, const std::vector<std::int32_t>& starts) {
  WriteRamp(path, 4 * 44100);
  Engine& engine = static_cast<Engine&>(instance.GetEngine());
  const std::wstring wide(path.begin(), path.end());
  engine.SetSample(*DSP::Sample::Retrieve(Vantor::WStringView(wide.c_str())), false);
  for (const std::int32_t start : starts) engine.AddSlice(start, false);
}

std::size_t CountSlices(Plexa::Instance& instance) {
  return static_cast<Engine&>(instance.GetEngine()).GetSlices().slices.GetSize();
}

/// settings (a state's encoding of them, then what follows it) with the
/// engine's encoding cut by its last byte: the engine reads its whole chunk
/// before the part that is cut fails.
std::string CutEngineInSettings(const std::string& stored) {
  Vantor::File::PropertySet settings;
  Vantor::Data::Decoder decoder(ORV::Testing::View(stored));
  EXPECT_TRUE(settings.Decode(decoder));
  const std::string rest = stored.substr(stored.size() - decoder.GetRemaining());
  const ORV::Bytes* engine = ORV::FindSetting(settings, kEngineChunkKey);
  EXPECT_NE(engine, nullptr);
  if (!engine) return stored;
  Vantor::Array<unsigned char> cut(engine->GetValue());
  cut.Pop();
  ORV::StoreSetting(settings, kEngineChunkKey, std::move(cut));
  Vantor::Array<unsigned char> encoded;
  Vantor::Data::Encoder encoder(encoded);
  settings.Encode(encoder);
  return AsString(encoded) + rest;
}

/// A plug-in state chunk, cut the same way.
std::string CutEngine(const std::string& chunk) {
  return chunk.substr(0, kChunkHeader) + CutEngineInSettings(chunk.substr(kChunkHeader));
}

/// How often the sample formats list extension, in any case.
unsigned int CountFormat(const std::wstring& extension) {
  unsigned int count = 0;
  for (const Vantor::WString& format : DSP::Sample::GetFormats()) {
    std::wstring lower(format.GetData(), format.GetSize());
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    count += lower == extension;
  }
  return count;
}

TEST_F(ProductInstance, TwoInstancesGetAnEngineEachAndTheLoadersAreRegisteredOnce) {
  KerfInstance& first = OpenKerf();
  KerfInstance& second = OpenKerf();
  ASSERT_TRUE(first.GetEngine().IsA<Engine>());
  ASSERT_TRUE(second.GetEngine().IsA<Engine>());
  EXPECT_NE(&first.GetEngine(), &second.GetEngine());
  EXPECT_EQ(&first.GetEngine().GetNetwork(), &first.GetNetwork()) << "each engine lives in its own instance's network";
  EXPECT_EQ(&second.GetEngine().GetNetwork(), &second.GetNetwork());
  for (const std::wstring extension : {L"mp3", L"rex", L"rx2"})
    EXPECT_EQ(CountFormat(extension), 1u) << std::string(extension.begin(), extension.end());
}

TEST_F(ProductInstance, TheStateTakenFromThePlugInIsTakenAgainAsTheSameBytes) {
  // Each round trip used to add one assignment edit per automated
  // parameter, and a fresh instance's state lacked the default automation
  // that any state set afterwards held.
  KerfInstance& instance = OpenKerf();
  instance.OnInit();
  for (const bool sliced : {false, true}) {
    SCOPED_TRACE(sliced ? "sliced" : "fresh");
    if (sliced) Slice(instance, mHome + "/loop.wav", {44100, 88200});
    const std::string taken = TakeState(instance);
    SetState(instance, taken);
    EXPECT_EQ(Difference(TakeState(instance), taken), "");
    KerfInstance& other = OpenKerf();
    other.OnInit();
    SetState(other, taken);
    EXPECT_EQ(Difference(TakeState(other), taken), "") << "and so does another instance";
  }
}

TEST_F(ProductInstance, AStateWhoseEngineDoesNotRestoreLeavesTheInstanceAsItWas) {
  KerfInstance& source = OpenKerf();
  source.OnInit();
  Slice(source, mHome + "/three.wav", {44100, 88200});
  const std::string damaged = CutEngine(TakeState(source));

  KerfInstance& instance = OpenKerf();
  instance.OnInit();
  Slice(instance, mHome + "/one.wav", {});
  const std::string before = TakeState(instance);
  // The engine used to take the damaged state's slices and keep them.
  SetState(instance, damaged);
  EXPECT_EQ(CountSlices(instance), 1u);
  EXPECT_EQ(Difference(TakeState(instance), before), "");
}

TEST_F(ProductInstance, ALastSessionWhoseEngineDoesNotRestoreIsKeptAndNotStoredOver) {
  KerfInstance& first = OpenKerf();
  first.OnInit();
  Slice(first, mHome + "/three.wav", {44100, 88200});
  first.OnDeinit();
  Vantor::Data::Dynamic& global = first.GetLibrary().GetSettings();
  const ORV::Bytes* stored = ORV::FindSetting(global, ORV::kInstanceState);
  ASSERT_NE(stored, nullptr);
  const std::string damaged = CutEngineInSettings(AsString(stored->GetValue()));
  ORV::StoreSetting(global, ORV::kInstanceState, Vantor::Array<unsigned char>(ORV::Testing::View(damaged)));

  // The application used to start with what the engine had read of the
  // session, say nothing, and store that at the next quit over the only copy.
  KerfInstance& second = OpenKerf();
  second.OnInit();
  EXPECT_NE(CountSlices(second), 3u);
  std::ifstream kept(ProductFolder() + "InstanceState.damaged", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), damaged);
  second.OnDeinit();
  const ORV::Bytes* after = ORV::FindSetting(global, ORV::kInstanceState);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(Difference(AsString(after->GetValue()), damaged), "");
}

}  // namespace
}  // namespace Kerf
