/*
 * Checks sample loading from three sides: the decoded planes, the failures logged and the memory
 * asked for. The suite generates its files once into a temporary folder, and the tests load them
 * by path through the pool or hand their bytes to LoadBytes. Cut or forged bytes are loaded inside
 * gLargestBlock.Measure, which swaps the global allocator for the length of one load. A refused
 * load gives a failed-load sample of one frame rather than null, so the tests can go on reading
 * its fields.
 */
#include "audio/dsp/Log.h"
#include "audio/dsp/Sample.h"
#include "audio/dsp/tests/SampleTesting.h"

#include "framework/core/Allocator.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Files made by soundfile, sox and struct (tests/data/make_sample_files.py),
// loaded through the sample library's pool and compared with what soundfile
// reads from them; then damaged files, which must give the failed-load
// sample or a sound one, without reading or allocating past their bytes.

namespace DSP {
namespace {

using namespace Testing;

/// Stands in for the standard allocator while a load runs and keeps the
/// largest block asked for. Static: every block taken through it remembers
/// it as its owner.
class LargestBlock final : public Vantor::Detail::Allocator {
 public:
  void* Allocate(std::uint64_t size, Vantor::Detail::AllocInfo info) override {
    // The size is noted before the call is passed on, so a request counts even if it fails;
    // largest is one block, not a sum.
    if (size > largest) largest = size;
    return mBase->Allocate(size, info);
  }
  unsigned int GetAllocationCount() const override { return mBase->GetAllocationCount(); }
  // A loaded sample outlives Measure and its blocks are still freed here later, which is why mBase
  // stays set after the swap back.
  void OnFree(void* block) override { mBase->OnFree(block); }

  /// Runs load with this allocator standing in; returns the largest block.
  template <class Load>
  std::uint64_t Measure(Load load) {
    mBase = &Vantor::Detail::GetGlobalAllocator();
    largest = 0;
    Vantor::Detail::kStandardAllocator = this;
    load();
    Vantor::Detail::kStandardAllocator = mBase;
    return largest;
  }

  std::uint64_t largest = 0;

 private:
  Vantor::Detail::Allocator* mBase = nullptr;
};

LargestBlock gLargestBlock;

class SampleFiles : public SampleTest {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kerf-samples-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    sFolder = pattern;
    int status = 0;
    Run(std::string(kPython) + " " KERF_DSP_TEST_DATA "/make_sample_files.py " + sFolder, &status);
    ASSERT_EQ(status, 0) << "make_sample_files.py needs python3-numpy, python3-soundfile and sox";
  }
  static void TearDownTestSuite() {
    // The overload with an error code reports instead of throwing, so a folder that cannot be
    // removed fails no test.
    std::error_code ignored;
    std::filesystem::remove_all(sFolder, ignored);
  }

  static std::string File(const std::string& name) { return sFolder + "/" + name; }
  static std::string Bytes(const std::string& name) { return ReadNative(File(name)); }

  static inline std::string sFolder;
};

TEST_F(SampleFiles, EveryFileLoadsAsSoundfileReadsItOrIsRefused) {
  std::ifstream manifest(File("manifest.txt"));
  std::string line;
  unsigned int rows = 0;
  // A row holds name, rate, channels and frames; the word refused in place of the rate marks a
  // file that must give the failed-load sample, and its counts are not compared.
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name;
    std::string rate;
    unsigned int channels = 0;
    unsigned int frames = 0;
    fields >> name >> rate >> channels >> frames;
    SCOPED_TRACE(name);
    ++rows;
    const Vantor::Reference<Sample> sample = Sample::Retrieve(Wide(File(name)));
    EXPECT_FALSE(sample->IsMissing());
    EXPECT_EQ(Text(sample->GetName()), Text(Wide(File(name))));
    EXPECT_EQ(sample->IsFailedLoad(), rate == "refused");
    if (rate == "refused") {
      EXPECT_TRUE(IsFailedLoad(*sample));
      continue;
    }
    EXPECT_EQ(sample->GetRate(), std::stof(rate));
    ASSERT_EQ(sample->GetChannels(), channels);
    ASSERT_EQ(sample->GetFrames(), frames);
    const std::string expected = Bytes(name + ".f32");
    ASSERT_EQ(expected.size(), std::size_t{channels} * frames * 4);
    // The .f32 file holds the channels one after another as 4-byte floats, and the match is to the
    // bit. With 2 channels of 1000 frames it is 8000 bytes, and channel 1 starts at 4000.
    for (unsigned int c = 0; c < channels; ++c)
      EXPECT_EQ(std::memcmp(sample->GetPlane(c), expected.data() + std::size_t{c} * frames * 4, frames * 4), 0)
          << "channel " << c << " differs";
  }
  // Without this count a manifest that did not open would run the loop zero times and pass.
  EXPECT_EQ(rows, 26u);
}

TEST_F(SampleFiles, AMissingFileGivesTheFailedLoadSampleMarkedMissing) {
  const Vantor::Reference<Sample> sample = Retrieve("not-there.wav");
  EXPECT_TRUE(sample->IsMissing());
  EXPECT_TRUE(sample->IsFailedLoad());
  EXPECT_TRUE(IsFailedLoad(*sample));
  EXPECT_EQ(Text(sample->GetName()), Text(Path("not-there.wav")));
}

/// The failures printed to the DSP log while a test runs.
std::vector<std::string> gFailures;
void CollectFailures(Vantor::Key32, Vantor::Debug::LogType type, Vantor::CStringView text) {
  if (type == Vantor::Debug::kLogFailure) gFailures.emplace_back(text.GetData(), text.GetSize());
}

TEST_F(SampleFiles, AFileThatDoesNotReadIsSaidWithWhyAndAMissingOneIsLeftToThePool) {
  // A file refused used to leave its one silent frame without a word.
  const Vantor::Debug::OutputRoutine saved = log.GetOutput();
  log.SetOutput(&CollectFailures);
  const struct {
    const char* what;
    std::function<void()> load;
    std::vector<std::string> said;
  } cases[] = {
      {"refused", [] { LoadBytes(Bytes("wav-ulaw.wav"), L"/loops/ulaw.wav"); },
       {"sample file not read (unsupported): /loops/ulaw.wav"}},
      {"not audio", [] { LoadBytes("abcdefgh", L"/loops/notes.wav"); },
       {"sample file not read (unknown format): /loops/notes.wav"}},
      {"missing", [this] { Retrieve("not-there-either.wav"); }, {}},
      {"sound", [] { LoadBytes(Bytes("wav-16-stereo.wav"), L"/loops/sound.wav"); }, {}},
  };
  for (const auto& c : cases) {
    gFailures.clear();
    c.load();
    // Whole lists are compared, so a message said twice fails too. EXPECT rather than ASSERT lets
    // the test go on to restore the log's output.
    EXPECT_EQ(gFailures, c.said) << c.what;
  }
  log.SetOutput(saved);
}

/// Whether a load of damaged bytes gave the failed-load sample or exactly the sample of the whole file.
::testing::AssertionResult IsFailedOrWhole(const Sample& damaged, const Sample& whole) {
  if (IsFailedLoad(damaged)) return ::testing::AssertionSuccess();
  if (damaged.GetChannels() != whole.GetChannels() || damaged.GetFrames() != whole.GetFrames() ||
      damaged.GetRate() != whole.GetRate())
    return ::testing::AssertionFailure() << damaged.GetChannels() << " channels, " << damaged.GetFrames()
                                         << " frames at " << damaged.GetRate();
  for (unsigned int c = 0; c < whole.GetChannels(); ++c)
    if (Plane(damaged, c) != Plane(whole, c)) return ::testing::AssertionFailure() << "channel " << c << " differs";
  return ::testing::AssertionSuccess();
}

TEST_F(SampleFiles, EveryTruncationOfASmallFileFailsCleanlyOrLoadsWhole) {
  for (const char* name : {"wav-16-stereo.wav", "wav-odd-order.wav", "aiff-24-stereo.aiff", "aifc-fl32-stereo.aifc"}) {
    SCOPED_TRACE(name);
    const std::string bytes = Bytes(name);
    const Vantor::Reference<Sample> whole = LoadBytes(bytes, Wide(name).GetData());
    // The failed-load sample has one frame, so more than one proves that the reference load
    // worked.
    ASSERT_GT(whole->GetFrames(), 1u);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      const std::string prefix = bytes.substr(0, size);
      Vantor::Reference<Sample> sample;
      const std::uint64_t largest = gLargestBlock.Measure([&] { sample = LoadBytes(prefix, Wide(name).GetData()); });
      EXPECT_TRUE(IsFailedOrWhole(*sample, *whole)) << size << " bytes";
      // A byte of sound may grow to a 4-byte float, hence 4 * size; the 2048 leaves room for
      // blocks whose size does not depend on the file. At 100 bytes the limit is 2448.
      EXPECT_LE(largest, 4 * size + 2048) << size << " bytes";
    }
  }
}

TEST_F(SampleFiles, HostileHeadersNeitherReadNorAllocatePastTheirBytes) {
  struct Case {
    const char* what;
    std::string file;
    bool fails;
    unsigned int frames;
  };
  const std::string format = WaveFormat(1, 2, 44100, 16);
  const std::string frames(96, '\x11');
  // SSND data starts with an offset and a block size of 4 bytes each, then come 64 bytes of sound:
  // 16 stereo frames at 16 bits.
  auto sound = [](unsigned int offset) { return Big32(offset) + Big32(0) + std::string(64, '\x22'); };
  // A chunk's third value is the size it claims in place of its real one. 2^31 frames of 4 bytes
  // come to 2^33, which is 0 in 32 bits, and an SSND offset of 0xFFFFFFF8 plus the 8 header bytes
  // wraps to 0 as well. The false frame count alone is no failure: it is cut to the 16 frames
  // present.
  const Case cases[] = {
      {"data claiming 4 GiB", ChunkFile(false, "WAVE", {{"fmt ", format}, {"data", frames, 0xFFFFFFF0}}), true, 1},
      {"fmt claiming 4 GiB", ChunkFile(false, "WAVE", {{"fmt ", format, 0xFFFFFFF0}, {"data", frames}}), true, 1},
      {"no channels", ChunkFile(false, "WAVE", {{"fmt ", WaveFormat(1, 0, 44100, 16)}, {"data", frames}}), true, 1},
      {"nine channels", ChunkFile(false, "WAVE", {{"fmt ", WaveFormat(1, 9, 44100, 16)}, {"data", frames}}), true, 1},
      {"COMM claiming 2^31 frames",
       ChunkFile(true, "AIFF", {{"COMM", AiffCommon(2, 0x80000000u, 16)}, {"SSND", sound(0)}}), false, 16},
      {"SSND offset of 4 GiB",
       ChunkFile(true, "AIFF", {{"COMM", AiffCommon(2, 0x80000000u, 16)}, {"SSND", sound(0xFFFFFFF8u)}}), true, 1},
      {"COMM of no channels", ChunkFile(true, "AIFF", {{"COMM", AiffCommon(0, 4, 16)}, {"SSND", sound(0)}}), true, 1},
      {"COMM of nine channels", ChunkFile(true, "AIFF", {{"COMM", AiffCommon(9, 4, 16)}, {"SSND", sound(0)}}), true, 1},
  };
  for (const Case& c : cases) {
    Vantor::Reference<Sample> sample;
    const std::uint64_t largest = gLargestBlock.Measure([&] { sample = LoadBytes(c.file); });
    EXPECT_EQ(IsFailedLoad(*sample), c.fails) << c.what;
    EXPECT_EQ(sample->GetFrames(), c.frames) << c.what;
    // The files are far below 1 KiB, so the limit is a few KiB, and a block sized from a claimed 4
    // GiB would break it.
    EXPECT_LE(largest, 4 * c.file.size() + 2048) << c.what;
  }
}

}  // namespace
}  // namespace DSP
