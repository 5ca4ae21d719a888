#include "instrument/engine/SampleLoaders.h"

#include "audio/dsp/tests/SampleTesting.h"
#include "audio/network/Log.h"
#include "instrument/engine/tests/rex/REXStandInFile.h"

#include "framework/core/file/MemoryReader.h"
#include "framework/system/Library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Plexa::Engine {
namespace {

using namespace DSP::Testing;
using Plexa::Testing::StandInREXFile;

/// The shared-data folder of this process, set before the platform library
/// reads its folders; the REX library is looked for below it. Every process
/// of the binary makes one, so it goes when the process ends.
struct SharedDataFolder {
  SharedDataFolder() {
    char folder[] = "/tmp/kerf-rex-XXXXXX";
    if (mkdtemp(folder)) path = folder;
    setenv("KERF_FOLDER_SHARED_DATA", path.c_str(), 1);
  }
  ~SharedDataFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};
const SharedDataFolder gSharedData;

std::vector<std::string> gLines;
void Capture(Vantor::Key32, Vantor::Debug::LogType, Vantor::CStringView text) {
  gLines.emplace_back(text.GetData(), text.GetSize());
}

/// The stand-in's calls by their place in the library's table.
constexpr int kGetInfo = 5;
constexpr int kRenderPreviewBatch = 8;

class LoadREXTest : public SampleTest {
 protected:
  void SetUp() override {
    SampleTest::SetUp();
    setenv("REX_STAND_IN_LOG", Native("calls.txt").c_str(), 1);
    Nodal::Core::log.SetOutput(&Capture);
    gLines.clear();
    Install(REX_STAND_IN);
  }
  void TearDown() override {
    Nodal::Core::log.SetOutput(&Vantor::Debug::Namespace::Discard);
    unsetenv("REX_STAND_IN_LOG");
    std::filesystem::remove_all(gSharedData.path + "/Orvane");
    SampleTest::TearDown();
  }

  /// Puts a build of the stand-in where the loader binds the library; none for an empty name.
  static void Install(const std::string& library) {
    const std::filesystem::path folder = gSharedData.path + "/Orvane/REX/64bit";
    std::filesystem::remove_all(folder);
    if (library.empty()) return;
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(library, folder / "REX Shared Library.so");
  }

  /// The platform library gives the shared-data folder.
  const Vantor::Reference<Vantor::Object, false> mPlatform{&Vantor::System::AquireLibrary()};

  /// The stand-in's calls since the test began.
  std::vector<std::string> Calls() const {
    std::ifstream file(Native("calls.txt"));
    std::vector<std::string> calls;
    for (std::string line; std::getline(file, line);) calls.push_back(line);
    return calls;
  }

  /// Loads file; read says whether the loader reads the stream (not without a library).
  static bool Load(const std::string& file, DSP::Sample& sample, unsigned int divisor = 1, bool read = true) {
    Vantor::File::InStream stream =
        Vantor::File::ReadMemory({reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned int>(file.size())});
    const bool loaded = divisor == 1 ? LoadREX(stream, sample) : Detail::LoadREX(stream, sample, divisor);
    EXPECT_EQ(stream.remaining, read ? 0u : file.size());
    return loaded;
  }

  /// Every marker: strength 1, at its estimate or at a zero crossing at most 661 frames before it.
  static void ExpectSnappedMarkers(const DSP::Sample& sample, const std::vector<int>& estimates) {
    auto* markers = DSP::Sample::Transients::Find(const_cast<DSP::Sample&>(sample), Vantor::Key32());
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(markers->tag, Vantor::Key32("REX"));
    const Vantor::Array<Vantor::Tuple<int, float>>& list = *markers;
    ASSERT_EQ(list.GetSize(), estimates.size());
    const float* left = sample.GetPlane(0);
    for (unsigned int i = 0; i < list.GetSize(); ++i) {
      const int frame = list[i].Get<0>();
      EXPECT_EQ(list[i].Get<1>(), 1.0f) << i;
      EXPECT_LE(frame, estimates[i]) << i;
      EXPECT_GE(frame, estimates[i] - 661) << i;
      if (frame != estimates[i] && frame > 0) {
        EXPECT_NE(left[frame - 1] < 0.0f, left[frame] < 0.0f) << i;
      }
    }
  }
};

TEST_F(LoadREXTest, RendersTheLoopInBatchesWithItsBeatsAndSliceMarkers) {
  DSP::Sample sample(Vantor::WString(), 22050.0f, 1, 1);
  ASSERT_TRUE(Load(StandInREXFile(2, 120000, 61440, {0, 15360, 30720, 46080}), sample));
  EXPECT_EQ(sample.GetRate(), 44100.0f);
  ASSERT_EQ(sample.GetChannels(), 2u);
  ASSERT_EQ(sample.GetFrames(), 88200u);
  EXPECT_EQ(sample.GetPlane(1)[100], -sample.GetPlane(0)[100]);
  EXPECT_NE(sample.GetPlane(0)[88199], 0.0f) << "the last batch is rendered too";
  const auto* beats = DSP::Sample::Beats::Find(sample, DSP::Sample::kBeats);
  ASSERT_NE(beats, nullptr);
  EXPECT_EQ(beats->GetValue(), 4.0);
  ExpectSnappedMarkers(sample, {0, 22050, 44100, 66150});
  // Without the shell nothing keeps the binding: it uninitialises the library after the load.
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "REXInitializeDLL", "REXCreate", "REXSetOutputSampleRate", "REXGetInfo", "REXStartPreview",
                         "REXSetPreviewTempo", "REXRenderPreviewBatch 65535 stereo",
                         "REXRenderPreviewBatch 22665 stereo", "REXStopPreview", "REXGetSliceInfo",
                         "REXGetSliceInfo", "REXGetSliceInfo", "REXGetSliceInfo", "REXDelete", "REXUninitializeDLL"}));
}

TEST_F(LoadREXTest, HalfTheTempoRendersTwiceAsLongWithMarkersToMatch) {
  DSP::Sample sample(Vantor::WString(), 22050.0f, 1, 1);
  ASSERT_TRUE(Load(StandInREXFile(2, 120000, 61440, {0, 15360, 30720, 46080}), sample, 2));
  EXPECT_EQ(sample.GetFrames(), 176400u);
  ExpectSnappedMarkers(sample, {0, 44100, 88200, 132300});
  // The library renders at the halved tempo: the second slice's sound starts at twice its frame.
  EXPECT_EQ(sample.GetPlane(0)[44100], 0.0f);
  EXPECT_GT(sample.GetPlane(0)[44101], 0.0f);
  EXPECT_LT(sample.GetPlane(0)[44099], 0.0f);
}

TEST_F(LoadREXTest, ALongLoopRendersInBatchesOfAtMost65535Frames) {
  DSP::Sample sample(Vantor::WString(), 22050.0f, 1, 1);
  // 1536 ticks at 1.323 BPM last 200000 frames.
  ASSERT_TRUE(Load(StandInREXFile(1, 1323, 1536, {0}), sample));
  EXPECT_EQ(sample.GetFrames(), 200000u);
  std::vector<std::string> batches;
  for (const std::string& call : Calls())
    if (call.rfind("REXRenderPreviewBatch", 0) == 0) batches.push_back(call);
  EXPECT_EQ(batches, (std::vector<std::string>{"REXRenderPreviewBatch 65535 mono", "REXRenderPreviewBatch 65535 mono",
                                               "REXRenderPreviewBatch 65535 mono", "REXRenderPreviewBatch 3395 mono"}));
}

TEST_F(LoadREXTest, TheVariableNamesAnotherLibraryFile) {
  Install("");
  setenv("KERF_REX_LIBRARY", REX_STAND_IN, 1);
  DSP::Sample sample(Vantor::WString(), 22050.0f, 1, 1);
  const bool loaded = Load(StandInREXFile(2, 120000, 61440, {0}), sample);
  unsetenv("KERF_REX_LIBRARY");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(sample.GetFrames(), 88200u);
}

TEST_F(LoadREXTest, AMonoLoopGivesOneChannelAndNoRightOutput) {
  DSP::Sample sample(Vantor::WString(), 22050.0f, 1, 1);
  ASSERT_TRUE(Load(StandInREXFile(1, 100000, 3000, {1000}), sample));
  EXPECT_EQ(sample.GetChannels(), 1u);
  EXPECT_EQ(sample.GetFrames(), static_cast<unsigned int>(3000 * 2.87109375 / (100000 / 60000.0)));
  EXPECT_EQ(Calls()[6], "REXRenderPreviewBatch 5167 mono");
}

TEST_F(LoadREXTest, FailuresLeaveTheSampleSilentAndLogTheLibrarysError) {
  struct Case {
    const char* what;
    std::string library;
    std::string file;
    unsigned int divisor;
    std::string line;
    bool deleted;
  };
  const std::string loop = StandInREXFile(2, 120000, 61440, {0});
  const std::vector<Case> cases{
      // The tempo divided to 0 used to divide the frame count by zero and render without end.
      {"tempo 1 halved", REX_STAND_IN, StandInREXFile(2, 1, 61440, {0}), 2, "REX error InvalidTempo", true},
      // A call the library lacks used to be called through a null address.
      {"no renderer", REX_STAND_IN_UNRENDERED, loop, 1, "REX error DLLNotInitialized", true},
      // Planes for three channels used to be written through two output pointers.
      {"three channels", REX_STAND_IN, StandInREXFile(3, 120000, 61440, {0}), 1, "REX error FileCorrupt", true},
      {"damaged file", REX_STAND_IN, "RXSI", 1, "REX error FileCorrupt", false},
      {"code 4 has no name", REX_STAND_IN, StandInREXFile(2, 120000, 61440, {0}, kGetInfo, 4), 1, "REX error ", true},
      {"render refused", REX_STAND_IN, StandInREXFile(1, 120000, 61440, {0}, kRenderPreviewBatch, 105), 1,
       "REX error OutOfMemory", true},
      {"no library", "", loop, 1, "REX error DLLNotInitialized", false},
  };
  for (const Case& c : cases) {
    Install(c.library);
    std::filesystem::remove(Native("calls.txt"));
    gLines.clear();
    DSP::Sample sample(Vantor::WString(), 22050.0f, 2, 10);
    EXPECT_FALSE(Load(c.file, sample, c.divisor, !c.library.empty())) << c.what;
    EXPECT_TRUE(IsFailedLoad(sample)) << c.what;
    EXPECT_EQ(gLines, std::vector<std::string>{c.line}) << c.what;
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "REXDelete"), c.deleted ? 1 : 0) << c.what;
  }
}

}  // namespace
}  // namespace Plexa::Engine
