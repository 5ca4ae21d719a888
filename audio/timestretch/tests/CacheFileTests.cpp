/*
 * Runs whole analyses over short tones with clicks and compares the cache file each one writes
 * with the rows and records in memory, with a separate recomputation in Python, and with what
 * ReadCacheImage gives back. Analyse waits for the job to finish before a test looks at the
 * folder, as the file is written by the job and not by the caller. Further tests assemble images
 * by hand to show which ones the reader refuses, and count the steps that the settings put in the
 * job's list.
 */
#include "audio/timestretch/Analyser.h"
#include "audio/timestretch/CacheFile.h"
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/tests/ChronaFixture.h"
#include "audio/timestretch/tests/NumpyReference.h"
#include "framework/core/Compression.h"
#include "framework/system/primitives/Atomic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The analysis job's step lists and the cache file it writes.

namespace Chrona::Testing {
namespace {

constexpr std::uint32_t kIdentity = 0x12345678;

/// A second of a low tone with two clicks, at 44.1 kHz unless told.
std::vector<float> Tone(float frequency, unsigned int frames = 44100) {
  std::vector<float> plane(frames);
  for (unsigned int i = 0; i < frames; ++i) plane[i] = 0.1f * std::sin(2.0f * 3.14159265f * frequency * i / 44100.0f);
  // At the default length the clicks fall on samples 13230 and 26460, of opposite sign. They give
  // the analysis something to mark; the tests that expect gain rows depend on them.
  plane[frames * 3 / 10] += 0.8f;
  plane[frames * 6 / 10] -= 0.8f;
  return plane;
}

class CacheFileTest : public ChronaTest {
 protected:
  void SetUp() override {
    ChronaTest::SetUp();
    Hold();
    // Saving does not create this folder, so it has to exist before an analysis can leave a file
    // in it.
    mFolder = mCaches + "Chrona/";
  }
  void TearDown() override {
    // The analysis goes before the base's TearDown, which lets go of the library.
    mAnalysis = nullptr;
    ChronaTest::TearDown();
  }

  const FftAnalysis& Analyse(bool stereo, Vantor::Key32 identity = Vantor::Key32(kIdentity),
                             const Properties& properties = Properties()) {
    // Lets go of the previous analysis, so a reference returned by an earlier call is invalid from
    // here on. Tests that compare two runs keep copies of the file's bytes instead.
    mAnalysis = nullptr;
    Sample sample;
    sample.left = mLeft.data();
    sample.right = mRight.data();
    sample.stereo = stereo;
    // One length is passed for both planes, so mRight must be at least as long as mLeft, also
    // after a test replaces either.
    sample.frameCount = static_cast<std::uint32_t>(mLeft.size());
    sample.identity = identity;
    mAnalysis = Analysis::Create(sample, properties);
    EXPECT_TRUE(WaitFinished(*mAnalysis));
    return static_cast<const FftAnalysis&>(*mAnalysis);
  }
  // The name spells the identity's bytes from the lowest up: 0x12345678 becomes 78, 56, 34, 12.
  std::string FilePath() const { return mFolder + "78563412"; }
  std::vector<unsigned char> File() const { return ReadValues<unsigned char>(FilePath()); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    // Iterating over a missing folder would throw, and a test removes it on purpose; a missing
    // folder counts as holding no files.
    if (std::filesystem::exists(mFolder))
      for (const auto& entry : std::filesystem::directory_iterator(mFolder)) names.push_back(entry.path().filename());
    return names;
  }
  /// What numpy's recomputation of plane's checksum gives.
  std::uint32_t Checksum(const std::vector<float>& plane) {
    // The plane goes to Python as raw floats in a file outside the caches folder, so it does not
    // turn up in Files.
    const std::string path = mRoot + "/plane.f32";
    WriteValues(path, plane.data(), plane.size());
    return static_cast<std::uint32_t>(std::stoul(RunReference("checksum '" + path + "'")));
  }
  // Copies the bytes because the offset need not be aligned for a 32-bit read. Nothing is checked
  // against the size, so the caller makes sure that four bytes follow the offset.
  static std::uint32_t Word(const std::vector<unsigned char>& bytes, unsigned int at) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
  }

  std::string mFolder;
  std::vector<float> mLeft = Tone(110.0f), mRight = Tone(165.0f);
  Vantor::Reference<Analysis, false> mAnalysis;
};

TEST_F(CacheFileTest, AStereoAnalysisWritesItsPackedResultUnderItsIdentity) {
  const FftAnalysis& analysis = Analyse(true);
  ASSERT_EQ(Files(), std::vector<std::string>{"78563412"});
  const std::vector<unsigned char> bytes = File();
  ASSERT_GE(bytes.size(), 24u);
  // The magic 0x965D8EFA as it lies in the file, lowest byte first.
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
            (std::vector<unsigned char>{0xFA, 0x8E, 0x5D, 0x96}));
  EXPECT_EQ(Word(bytes, 4), analysis.frameEnd);
  EXPECT_EQ(Word(bytes, 8), Checksum(mLeft)) << "over the caller's planes, the working ones at 44.1 kHz";
  EXPECT_EQ(Word(bytes, 12), Checksum(mRight));
  // python3-lzo: header words, counts, records, leftover bytes, bit 0 and bit 1 counts, other bits.
  std::istringstream counts(RunReference("cache '" + FilePath() + "'"));
  std::uint64_t header[5], resets, gains, records, leftover, newRows, ownRows, otherBits;
  // Values are taken in the order the script prints them. Output that is too short or not a number
  // leaves the stream failed, which the assertion below catches before any value is used.
  for (auto& word : header) counts >> word;
  counts >> resets >> gains >> records >> leftover >> newRows >> ownRows >> otherBits;
  ASSERT_FALSE(counts.fail());
  // The first four words are the header proper; this fifth one already belongs to the compressed
  // block, which starts at byte 16.
  EXPECT_EQ(header[4], Word(bytes, 16));
  EXPECT_EQ(resets, analysis.resetRows.GetSize());
  EXPECT_EQ(gains, analysis.gainRows.GetSize());
  EXPECT_GT(gains, 0u) << "the clicks have gains";
  EXPECT_EQ(records, 2 * analysis.overlap + 1 + analysis.hopCount);
  EXPECT_EQ(leftover, 0u);
  // Each record with bit 0 set brings one reset row of 256 entries, and each with bit 1 one gain
  // row of 512 values for either channel. If the products match, no row lacks its flag and no flag
  // its row.
  EXPECT_EQ(newRows * 256, resets);
  EXPECT_EQ(ownRows * 2 * 512, gains);
  EXPECT_EQ(otherBits, 0u);
  // The file's size after its own payload, then the spectra's size.
  ASSERT_EQ(analysis.cachedSizeProfiler.GetCount(), 2u);
  // With two entries, the total less the last one is the first: the file's size in units of
  // 1048576 bytes.
  EXPECT_DOUBLE_EQ(analysis.cachedSizeProfiler.GetTotal() - analysis.cachedSizeProfiler.GetLast(),
                   bytes.size() / 1048576.0);
}

TEST_F(CacheFileTest, TheFileReadsBackAsTheAnalysisRowsAndRecords) {
  for (bool stereo : {false, true}) {
    const FftAnalysis& analysis = Analyse(stereo);
    const std::vector<unsigned char> bytes = File();
    CacheContents contents;
    ASSERT_TRUE(ReadCacheImage({bytes.data(), static_cast<unsigned int>(bytes.size())}, contents));
    if (!stereo) {
      EXPECT_EQ(Word(bytes, 12), 0u) << "a mono analysis has no second checksum";
    }
    EXPECT_TRUE(std::equal(contents.resetRows.begin(), contents.resetRows.end(), analysis.resetRows.begin(),
                           analysis.resetRows.end()));
    EXPECT_TRUE(std::equal(contents.gainRows.begin(), contents.gainRows.end(), analysis.gainRows.begin(),
                           analysis.gainRows.end()));
    ASSERT_EQ(contents.records.GetSize(), analysis.frames.GetSize());
    // The flags and the rows in order give back every record's rows.
    const std::uint16_t* resetRow = analysis.silentResetRow.GetData();
    // Rows are stored without an index, so both cursors advance just when a record's flag says
    // that a row belongs to it. Skipping a flag would shift the rows of the records after it.
    const std::uint16_t* nextReset = analysis.resetRows.GetData();
    const float* nextGains = analysis.gainRows.GetData();
    for (unsigned int i = 0; i < analysis.frames.GetSize(); ++i) {
      const CacheContents::Record& record = contents.records[i];
      const AnalysisFrame& frame = analysis.frames[i];
      // A record without this flag keeps the reset row of the record before it, starting from the
      // silent row. Gains do not carry over: without their flag a record has the unity row.
      if (record.flags & kNewResetRow) {
        resetRow = nextReset;
        nextReset += 256;
      }
      ASSERT_EQ(frame.resetRow, resetRow) << "record " << i;
      if (record.flags & kOwnGains) {
        ASSERT_EQ(frame.gains, nextGains) << "record " << i;
        // The step depends on the channels: 512 values for mono, 1024 for stereo.
        nextGains += analysis.channelCount * 512;
      } else {
        ASSERT_EQ(frame.gains, analysis.unityGains.GetData()) << "record " << i;
      }
      ASSERT_EQ(record.lastFullReset, frame.lastFullReset) << "record " << i;
    }
  }
}

TEST_F(CacheFileTest, AnotherAnalysisOfTheIdentityOverwritesTheFileAndTwoRunsWriteTheSameBytes) {
  Analyse(true);
  const std::vector<unsigned char> first = File();
  // Equal bytes from a second run mean that nothing in the file depends on timing or on memory
  // left unset.
  Analyse(true);
  EXPECT_EQ(File(), first) << "the same sample, the same file";
  // Replaces just the left plane and keeps the identity, so the file name stays the same while the
  // content and the left checksum change.
  mLeft = Tone(220.0f);
  Analyse(true);
  const std::vector<unsigned char> other = File();
  EXPECT_NE(other, first);
  EXPECT_EQ(Word(other, 8), Checksum(mLeft));
  EXPECT_EQ(Files().size(), 1u);
}

TEST_F(CacheFileTest, NoIdentityOrACancelBeforeTheWriteWritesNothing) {
  Analyse(true, Vantor::Key32());
  EXPECT_TRUE(Files().empty()) << "the empty key";
  // Held at the start gate, the job is cancelled before any step.
  FftAnalysis::SetProcessorCount(2);
  // With two processors set, this extra active count keeps the new job waiting at its gate. Both
  // values are static and outlive the analysis, so the count is lowered and the processor number
  // set to 0 before the test ends.
  Vantor::System::AtomicIncrement(FftAnalysis::st_nactive);
  Sample sample;
  sample.left = mLeft.data();
  sample.right = mRight.data();
  sample.stereo = true;
  sample.frameCount = static_cast<std::uint32_t>(mLeft.size());
  sample.identity = Vantor::Key32(kIdentity);
  Vantor::Reference<Analysis> analysis(Analysis::Create(sample, Properties()));
  // Cancel returns once the job has ended, and the job cannot end while the gate is held, so
  // calling it on this thread would block for good.
  std::thread canceller([&] { analysis->Cancel(); });
  const auto& fft = static_cast<const FftAnalysis&>(*analysis);
  while (fft.running) Vantor::System::SuspendThread(1);
  // The gate opens after the cancel has cleared running, so the job wakes up already cancelled and
  // has no chance to write.
  Vantor::System::AtomicDecrement(FftAnalysis::st_nactive);
  canceller.join();
  FftAnalysis::SetProcessorCount(0);
  EXPECT_TRUE(analysis->GetProgress().finished);
  EXPECT_TRUE(Files().empty()) << "cancelled";
}

TEST_F(CacheFileTest, AFailedSaveGoesUnnoticed) {
  // The folder goes after SetUp has acquired the library, so that the job meets a missing folder
  // at the moment it saves.
  std::filesystem::remove_all(mFolder);
  const FftAnalysis& analysis = Analyse(true);
  EXPECT_FALSE(std::filesystem::exists(mFolder)) << "the save does not make the folder";
  EXPECT_EQ(analysis.memoryProfiler.GetCount(), 1u) << "the job went on to its last step";
  EXPECT_EQ(analysis.GetProgress().fraction, 1.0f);
}

TEST_F(CacheFileTest, WithoutSnapFillAndDesmearTheJobStillFoldsWritesAndFinishes) {
  struct Case {
    bool plain;
    std::vector<std::string> lines;
  };
  const Case cases[] = {{false, {"ProcessBG", "ngen", "Enhance", "Fold", "ProcessBG"}},
                        {true, {"ProcessBG", "Fold", "ProcessBG"}}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(mFolder);
    // Emptied and made again for each pass: saving needs the folder, and a file left by the first
    // pass would hide a missing one in the second.
    std::filesystem::create_directories(mFolder);
    Properties properties;
    if (c.plain) {
      properties.Insert(Detail::kSnap.key, DSP::Integral32(0));
      properties.Insert(Detail::kMonoFill.key, DSP::Integral32(0));
      properties.Insert(Detail::kEnhance.key, DSP::Integral32(0));
    }
    // Marks the current end of the log ring, so a pass reads just its own lines. The first pass
    // has seen its closing line by then, unless its wait ran out.
    EnableLog();
    const FftAnalysis& analysis = Analyse(true, Vantor::Key32(kIdentity), properties);
    // The job's closing line comes after it is marked finished.
    std::vector<std::string> words;
    // The job logs ProcessBG at its start and at its end, so the second one shows that the list is
    // complete. The bound is about twenty seconds.
    for (int i = 0; i < 2000 && std::count(words.begin(), words.end(), "ProcessBG") < 2; ++i) {
      Vantor::System::SuspendThread(10);
      words.clear();
      for (const std::string& line : LoggedLines()) words.push_back(line.substr(0, line.find(' ')));
    }
    EXPECT_EQ(words, c.lines) << "plain " << c.plain;
    EXPECT_EQ(analysis.gainRows.Empty(), c.plain);
    EXPECT_FALSE(analysis.resetRows.Empty()) << "folded";
    if (c.plain) {
      for (const AnalysisFrame& frame : analysis.frames) ASSERT_EQ(frame.gains, analysis.unityGains.GetData());
    }
    EXPECT_EQ(Files().size(), 1u) << "plain " << c.plain;
    EXPECT_EQ(analysis.memoryProfiler.GetCount(), 1u) << "finished by its last step";
  }
}

/// A cache image of payload.
std::vector<unsigned char> ImageOf(const std::vector<unsigned char>& payload, std::uint32_t magic = 0x965D8EFA) {
  const Vantor::Array<unsigned char> block =
      Vantor::Data::Compress(Vantor::Data::kLZO, {payload.data(), static_cast<unsigned int>(payload.size())});
  std::vector<unsigned char> image(16);
  // The reader accepts images with 5 in the second word beside two or three records and with zero
  // checksums, so these words need not agree with the payload.
  const std::uint32_t header[4] = {magic, 5, 0, 0};
  std::memcpy(image.data(), header, 16);
  image.insert(image.end(), block.begin(), block.end());
  return image;
}

/// A cache image of the given payload parts.
std::vector<unsigned char> Image(std::vector<std::uint16_t> resets, std::vector<float> gains,
                                 std::vector<unsigned char> records, std::uint32_t magic = 0x965D8EFA) {
  std::vector<unsigned char> payload;
  const auto append = [&payload](const void* bytes, std::size_t size) {
    payload.insert(payload.end(), static_cast<const unsigned char*>(bytes),
                   static_cast<const unsigned char*>(bytes) + size);
  };
  const auto resetCount = static_cast<std::uint32_t>(resets.size());
  const auto gainCount = static_cast<std::uint32_t>(gains.size());
  // Counts are in elements, not in bytes or rows: one reset row is written as 256 and followed by
  // 512 bytes.
  append(&resetCount, 4);
  append(resets.data(), 2 * resets.size());
  append(&gainCount, 4);
  append(gains.data(), 4 * gains.size());
  append(records.data(), records.size());
  return ImageOf(payload, magic);
}

TEST(CacheImageTest, AReadBackTakesOnlyWholeConsistentFiles) {
  struct Case {
    std::string name;
    std::vector<unsigned char> image;
    bool read;
  };
  const std::vector<std::uint16_t> oneRow(256, 3);
  // A single flagged record is accepted with either amount, so the length of a gain row follows
  // from the number of values and flags, as mono or as stereo.
  const std::vector<float> oneMonoRow(512, 1.5f), oneStereoRow(1024, 1.5f);
  // Three records of three bytes, each starting with its flags. The middle one has 3, both bits,
  // and so claims the one reset row and the one gain row; the others claim none.
  const std::vector<unsigned char> records = {0, 0, 0, 3, 3, 0, 0, 3, 0};
  // The refused images break one rule each. With a first flag of 1, two records claim a reset row
  // where one is stored. The reset count 0x7FFFFFFF has four bytes behind it, and the gain count
  // 16 would need 64 bytes where four are left, so a count has to be checked before its rows are
  // read.
  std::vector<Case> cases = {
      {"a row and its gains", Image(oneRow, oneMonoRow, records), true},
      {"stereo gains", Image(oneRow, oneStereoRow, records), true},
      {"no marks", Image({}, {}, {0, 0, 0, 0, 0, 0}), true},
      {"a wrong magic", Image(oneRow, oneMonoRow, records, 0x965D8EFB), false},
      {"a record cut short", Image(oneRow, oneMonoRow, {0, 0, 0, 3, 3, 0, 0, 3}), false},
      {"a flag naming a row more", Image(oneRow, oneMonoRow, {1, 0, 0, 3, 3, 0, 0, 3, 0}), false},
      {"gains without their flag", Image(oneRow, oneMonoRow, {0, 0, 0, 1, 3, 0, 0, 3, 0}), false},
      {"another flag bit", Image(oneRow, oneMonoRow, {4, 0, 0, 3, 3, 0, 0, 3, 0}), false},
      {"a reset count past the payload", ImageOf({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}), false},
      {"a gain count past the payload", ImageOf({0, 0, 0, 0, 0x10, 0, 0, 0, 1, 2, 3, 4}), false},
      {"only a header", std::vector<unsigned char>(16, 0), false},
  };
  std::vector<unsigned char> forged = Image(oneRow, oneMonoRow, records);
  // Takes five bytes off the compressed block and leaves the header whole, so the failure has to
  // come from unpacking.
  std::vector<unsigned char> truncated(forged.begin(), forged.end() - 5);
  cases.push_back({"a block cut short", truncated, false});
  for (const Case& c : cases) {
    CacheContents contents;
    EXPECT_EQ(ReadCacheImage({c.image.data(), static_cast<unsigned int>(c.image.size())}, contents), c.read) << c.name;
  }
}

TEST_F(CacheFileTest, TheStepListFollowsTheSettings) {
  struct Case {
    std::uint32_t snap, monoFill;
    bool desmear;
    std::uint32_t identity;
    unsigned int steps;
  };
  // The counts fit three fixed steps plus one each for snap, mono fill, desmear and an identity
  // other than 5381: all four give 7, all but the identity 6, and any single one 4.
  const Case cases[] = {{4, 4, true, kIdentity, 7},
                        {0, 0, false, kIdentity, 4},
                        {4, 4, true, 5381, 6},
                        {0, 4, false, 5381, 4},
                        {0, 0, true, 5381, 4}};
  Sample sample;
  sample.left = mLeft.data();
  sample.frameCount = static_cast<std::uint32_t>(mLeft.size());
  for (const Case& c : cases) {
    sample.identity = Vantor::Key32(c.identity);
    // Built directly instead of through Analysis::Create, so the test can give AppendSteps its own
    // settings and look at the list. The plan comes from the library acquired in SetUp.
    const Vantor::Reference<FftAnalysis, false> analysis(
        new (Vantor::Heap{}) FftAnalysis(static_cast<Library&>(*mLibrary).sharedPlan, sample, {}));
    FftAnalysis::Analyser analyser(*analysis);
    AnalysisProperties properties;
    properties.snap = c.snap;
    properties.monoFillDivisor = c.monoFill;
    properties.desmear = c.desmear;
    FftAnalysis::AppendSteps(analyser, properties);
    EXPECT_EQ(analyser.steps.GetSize(), c.steps)
        << "snap " << c.snap << ", fill " << c.monoFill << ", desmear " << c.desmear << ", identity " << c.identity;
  }
}

}  // namespace
}  // namespace Chrona::Testing
