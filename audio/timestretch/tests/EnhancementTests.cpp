/*
 * Checks what happens to the marks after detection: MonoFill completes nearly full frames, Enhance
 * turns marks into gain factors, and Fold packs marks and gains into the rows that the analysis
 * keeps. A record's gains point to one shared row of ones until WritableGains gives it a private
 * row in gainStorage, so many checks compare pointers as well as values. Marks and magnitudes have
 * to be in place before Enhance, and Fold comes last, since it reads the marks and the private
 * rows of every record.
 */
#include "audio/timestretch/tests/MarkTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// The fill of nearly full frames, the desmear gains and the packed result,
// on frames of given magnitudes.

namespace Chrona::Testing {
namespace {

constexpr float kEpsilon = 1.0f / 65535.0f;

/// The factor a transient frame gets from the excess taken from the frames before it.
float TransientGain(float excess, float magnitude) {
  // Half the excess is given back, within limits: an excess of 10 at magnitude 2 gives 2.5, an
  // excess of 0 gives the lower limit 1.5, and 39 at magnitude 1 would give 19.5 and is held to 8.
  return std::clamp((0.5f * excess + 0.5f * kEpsilon) / (magnitude + kEpsilon), 1.5f, 8.0f);
}

class EnhanceTest : public MarkTest {
 protected:
  FftAnalysis::Analyser& MakeMono() { return Make(128, 128 * 40); }
  void Mark(std::int32_t frame, unsigned int bin) { mAnalyser->SetMark(mAnalyser->Record(frame), bin); }
  // The pointer is read from the record on each call because growing gainStorage can move the
  // private rows.
  const float* Gains(std::int32_t frame) { return mAnalyser->Record(frame).gains; }
  // This compares addresses, not values: a frame with a private row full of ones is not Unity.
  bool Unity(std::int32_t frame) { return Gains(frame) == Analysed().unityGains.GetData(); }
  /// Whether every factor of frame but those at the given indices is 1.
  bool OnesBut(std::int32_t frame, std::vector<unsigned int> indices) {
    // In stereo the 2048 factors of the difference follow those of the sum, so both are covered.
    const unsigned int count = 2048 * Analysed().channelCount;
    for (unsigned int i = 0; i < count; ++i)
      if (std::find(indices.begin(), indices.end(), i) == indices.end() && Gains(frame)[i] != 1.0f) return false;
    return true;
  }
};

TEST_F(EnhanceTest, MonoFillFillsFramesFromZeroWithAtLeastNOverTheDivisorMarks) {
  struct Case {
    unsigned int divisor;
    unsigned int marks;
    bool filled;
  };
  // The limit is 2048 / divisor, so 4 needs 512 marks and 32 needs 64. Divisor 1 would need 2048,
  // more than the 1024 bins of a frame, and its first case holds only because the frame is already
  // full.
  const Case cases[] = {{1, 1024, true}, {1, 1023, false}, {2, 1024, true}, {2, 1023, false},
                        {4, 512, true},  {4, 511, false},  {32, 64, true},  {32, 63, false}};
  for (const Case& c : cases) {
    FftAnalysis::Analyser& analyser = MakeMono();
    // The last frame is included to check that the fill runs up to frameEnd - 1.
    const std::int32_t last = static_cast<std::int32_t>(Analysed().frameEnd) - 1;
    for (std::int32_t f : {-3, 0, 5, last})
      for (unsigned int k = 0; k < c.marks; ++k) Mark(f, k);
    analyser.MonoFill(c.divisor);
    const std::string name = "divisor " + std::to_string(c.divisor) + ", " + std::to_string(c.marks) + " marks";
    for (std::int32_t f : {0, 5, last}) EXPECT_EQ(Count(f), c.filled ? 1024u : c.marks) << name << ", frame " << f;
    EXPECT_EQ(Count(-3), c.marks) << name << ": frames before 0 are not looked at";
    ExpectInvariants();
  }
}

TEST_F(EnhanceTest, WritableGainsGrowTheStorageAndKeepThePrivateRowsWhereTheyMove) {
  FftAnalysis::Analyser& analyser = Make(128, 128 * 40, true);
  // A stereo row is 4096 floats. From an empty store, the first row asks for 4096 and gets a
  // capacity of 8196, which also holds the second. The third needs 12288, so the storage grows to
  // 24580 and the first two rows may move; the fifth still fits.
  constexpr unsigned int kRow = 2 * 2048;
  std::vector<const float*> rows;
  for (std::int32_t f = 0; f < 5; ++f) {
    const unsigned int before = analyser.gainStorage.GetCapacity();
    float* gains = analyser.WritableGains(analyser.Record(f));
    ASSERT_EQ(gains, analyser.gainStorage.GetData() + f * kRow) << "frame " << f << ": the next row";
    EXPECT_EQ(analyser.WritableGains(analyser.Record(f)), gains) << "a second call keeps the row";
    const unsigned int size = (f + 1) * kRow;
    EXPECT_EQ(analyser.gainStorage.GetSize(), size);
    // Growth is expected only when the old capacity is too small for the new row, and then to
    // twice the needed size with bit 2 set.
    if (before < size) {
      EXPECT_EQ(analyser.gainStorage.GetCapacity(), (2 * size) | 4) << "frame " << f;
    }
    EXPECT_TRUE(OnesBut(f, {})) << "a new row is ones";
    // Each row gets a value of its own, none of them 1, so a row that was lost, swapped or reset
    // in a move shows up below.
    gains[7] = static_cast<float>(f + 2);
  }
  EXPECT_GT(analyser.gainStorage.GetCapacity(), 4 * kRow) << "the storage moved at least once";
  // These checks run after the last growth, so they prove that records which got their rows
  // earlier now point into the current storage.
  for (std::int32_t f = 0; f < 5; ++f) {
    EXPECT_EQ(Gains(f), analyser.gainStorage.GetData() + f * kRow) << "frame " << f << " re-pointed";
    EXPECT_EQ(Gains(f)[7], static_cast<float>(f + 2)) << "frame " << f << " kept its values";
  }
  EXPECT_TRUE(Unity(5));
}

TEST_F(EnhanceTest, ATransientFrameTakesHalfOfWhatTheBlockBeforeItLost) {
  struct Case {
    std::string name;
    std::int32_t transient;
    MagnitudeTable table;
    /// The factors of bin 7 from frame max(0, transient - 16) to the transient.
    std::vector<float> factors;
  };
  const auto bin7 = [](std::function<float(std::int32_t)> magnitude) -> MagnitudeTable {
    // The other indices have a steady 2 and no marks, so a factor other than 1 outside index 7
    // would be an error.
    return [magnitude](std::int32_t frame, unsigned int index) { return index == 7 ? magnitude(frame) : 2.0f; };
  };
  // The first frame of the block is the reference. Later frames above it are scaled down to it,
  // and the sum of what they lose is the excess for the transient. In the case held to 8, frames 1
  // and 2 fall from 20 to 0.5, which makes the excess 39.
  const Case cases[] = {
      {"at frame 0: no frames before, 1.5", 0, bin7([](std::int32_t) { return 3.0f; }), {1.5f}},
      {"a zero magnitude at the transient gets 0", 0, bin7([](std::int32_t) { return 0.0f; }), {0.0f}},
      // Frames 0 .. 4 rise 1 .. 5 and are held to frame 0's 1: 0 + 1 + 2 + 3 + 4 taken away.
      {"before the overlap: frames held to frame 0",
       5,
       bin7([](std::int32_t f) { return f == 5 ? 2.0f : f + 1.0f; }),
       {1.0f, 1.0f / 2, 1.0f / 3, 1.0f / 4, 1.0f / 5, TransientGain(10.0f, 2.0f)}},
      {"much taken away: at most 8",
       3,
       bin7([](std::int32_t f) { return f == 0   ? 0.5f
                                        : f == 3 ? 1.0f
                                                 : 20.0f; }),
       {1.0f, 0.5f / 20, 0.5f / 20, 8.0f}},
      {"a zero gained magnitude before it gets 0",
       2,
       bin7([](std::int32_t f) { return f == 1 ? 0.0f : 1.0f; }),
       {1.0f, 0.0f, 1.5f}},
      // Frames 4 .. 19 at 1 against frame 4's 3: nothing taken, each stays 1.
      {"a full block before it", 20, bin7([](std::int32_t f) { return f == 4    ? 3.0f
                                                                      : f == 20 ? 0.25f
                                                                                : 1.0f; }),
       [] {
         // The block is frames 4 to 19. Frames 5 to 19 lie below the reference of 3 and are not
         // raised to it, so the excess is 0 and the transient gets 1.5.
         std::vector<float> factors(16, 1.0f);
         factors[0] = 1.0f;
         factors.push_back(1.5f);
         return factors;
       }()},
  };
  for (const Case& c : cases) {
    FftAnalysis::Analyser& analyser = MakeMono();
    Use(c.table);
    Mark(c.transient, 7);
    analyser.Enhance(1);
    // The block before a transient is 16 frames at this hop size, cut off at frame 0.
    const std::int32_t start = std::max(0, c.transient - 16);
    // A table of the wrong length has to stop the test here, as the loop below would read past its
    // end.
    ASSERT_EQ(c.factors.size(), static_cast<std::size_t>(c.transient - start + 1)) << c.name;
    for (std::int32_t f = start; f <= c.transient; ++f) {
      // Every frame of the block gets a private row, even where its factor turns out to be 1.
      ASSERT_FALSE(Unity(f)) << c.name << ": frame " << f << " has a row of its own";
      EXPECT_FLOAT_EQ(Gains(f)[7], c.factors[f - start]) << c.name << ", frame " << f;
      EXPECT_TRUE(OnesBut(f, {7})) << c.name << ", frame " << f;
    }
    for (std::int32_t f = FirstFrame(); f <= LastFrame(); ++f)
      if (f < start || f > c.transient) {
        // Frames outside the block still share the unity row, so no storage is spent on them.
        EXPECT_TRUE(Unity(f)) << c.name << ", frame " << f;
      }
  }
}

TEST_F(EnhanceTest, TheUpperHalfIsGainedOnlyInFullFramesAndFramesBeforeZeroNever) {
  FftAnalysis::Analyser& analyser = MakeMono();
  Use([](std::int32_t, unsigned int) { return 1.0f; });
  analyser.Fill(analyser.Record(-8));
  analyser.Fill(analyser.Record(20));
  // One bin short of full. Frame 40's block starts at 24, so it leaves the factors of frame 20
  // alone.
  for (unsigned int k = 0; k < 1023; ++k) Mark(40, k);
  analyser.Enhance(1);
  EXPECT_TRUE(Unity(-8)) << "frames before 0 are no transient frames";
  for (unsigned int i = 0; i < 2048; ++i) {
    ASSERT_EQ(Gains(20)[i], 1.5f) << "full frame, index " << i;
    // Bin 1023 is unmarked and stays 1. So does the whole upper half, even the indices that mirror
    // marked bins, because the frame is not full.
    ASSERT_EQ(Gains(40)[i], i < 1023 ? 1.5f : 1.0f) << "index " << i;
  }
}

TEST_F(EnhanceTest, ALaterTransientOfTheBinReplacesTheFactorsOfTheFramesItShares) {
  FftAnalysis::Analyser& analyser = MakeMono();
  // Bin 7 at 1 before frame 20 and 4 from there: transients at 20 and 25.
  Use([](std::int32_t f, unsigned int index) { return index == 7 && f >= 20 ? 4.0f : 1.0f; });
  // Transient 20 finds a steady 1 before it and gets 1.5. The block of transient 25 is frames 9 to
  // 24 and so takes in frame 20 with that factor.
  Mark(20, 7);
  Mark(25, 7);
  analyser.Enhance(1);
  // For 25, against frame 9's 1: frame 20 gives 1.5 × 4 - 1, frames 21 .. 24 give 4 - 1 each.
  EXPECT_FLOAT_EQ(Gains(20)[7], 1.0f / 6.0f) << "replaced, not multiplied into its 1.5";
  for (std::int32_t f = 21; f < 25; ++f) EXPECT_FLOAT_EQ(Gains(f)[7], 0.25f) << "frame " << f;
  // The excess is 5 from frame 20 and 3 from each of the four frames after it, 17 in all, so the
  // factor is 8.5 / 4 = 2.125.
  EXPECT_FLOAT_EQ(Gains(25)[7], TransientGain(17.0f, 4.0f));
  for (std::int32_t f = 4; f < 20; ++f) EXPECT_EQ(Gains(f)[7], 1.0f) << "frame " << f;
}

TEST_F(EnhanceTest, TheStereoFormGainsTheDifferenceWithItsOwnReferenceAndExcess) {
  FftAnalysis::Analyser& analyser = Make(128, 128 * 40, true);
  // Sum: steady 1 (nothing taken away). Difference: frame 0 at 1, frames 1 .. 2 at 3, frame 3 at 2.
  Use([](std::int32_t f, unsigned int index) {
    if (index != 2048 + 7) return 1.0f;
    return f == 0 ? 1.0f : f == 3 ? 2.0f : 3.0f;
  });
  // One mark at bin 7 serves both planes: the difference has no marks of its own but is gained at
  // index 2048 + 7.
  Mark(3, 7);
  analyser.Enhance(2);
  const std::vector<float> sum = {1.0f, 1.0f, 1.0f, 1.5f};
  // Frames 1 and 2 lose 2 each, an excess of 4. Half of that over magnitude 2 is 1, which the
  // lower limit raises to 1.5. The sum loses nothing and reaches 1.5 without any excess.
  const std::vector<float> difference = {1.0f, 1.0f / 3, 1.0f / 3, TransientGain(4.0f, 2.0f)};
  for (std::int32_t f = 0; f <= 3; ++f) {
    EXPECT_FLOAT_EQ(Gains(f)[7], sum[f]) << "frame " << f;
    EXPECT_FLOAT_EQ(Gains(f)[2048 + 7], difference[f]) << "frame " << f;
    EXPECT_TRUE(OnesBut(f, {7, 2048 + 7})) << "frame " << f;
  }
}

TEST_F(EnhanceTest, ItReservesFourRowsPerMarkedFrameAddsItsShareAndStopsOnACancel) {
  FftAnalysis::Analyser& analyser = MakeMono();
  FftAnalysis& analysis = Analysed();
  constexpr std::int32_t kCancelAt = 12;
  // The transients at 5 and 10 read no frame past 10, so frame 12 is first asked for by the
  // transient at 15.
  for (std::int32_t f : {5, 10, 15, 20}) Mark(f, 3);
  mAnalyser->generateFrame = [&analysis](std::int32_t frame, float*, DSP::FFT::Complex* pairs) {
    if (frame == kCancelAt) analysis.running = false;
    for (unsigned int i = 0; i < 2048; ++i) pairs[i] = DSP::FFT::Complex(1.0f, 0.5f);
  };
  analysis.progress.fraction = 0.0f;
  analyser.Enhance(1);
  // Four marked frames times four rows of 2048 floats, reserved ahead so that the first rows need
  // no growth.
  EXPECT_GE(analyser.gainStorage.GetCapacity(), 4u * 4 * 2048);
  EXPECT_FALSE(Unity(15)) << "frame 15's transient asked for frame 12";
  EXPECT_TRUE(Unity(16)) << "frames 16 .. 19 would get rows for frame 20's transient";
  EXPECT_TRUE(Unity(20)) << "frame 20 comes after the cancel";
  float fraction = 0.0f;
  // Each frame from 0 on adds a share, marked or not, and the frame in hand at the cancel still
  // counts. These shares of 0.4 complete the 0.6 that detection adds.
  for (std::int32_t f = 0; f <= 15; ++f) fraction += 0.4f / static_cast<float>(analysis.frameEnd);
  EXPECT_EQ(analysis.progress.fraction.load(), fraction) << "stopped after frame 15";
}

class FoldTest : public EnhanceTest {};

TEST_F(FoldTest, ThePackedRowsMatchAPlainRecomputationFromTheMarksAndGains) {
  for (bool stereo : {false, true}) {
    FftAnalysis::Analyser& analyser = Make(128, 128 * 40, stereo);
    FftAnalysis& analysis = Analysed();
    const unsigned int records = analyser.syncInfos.GetSize();
    const unsigned int channels = analysis.channelCount;
    std::mt19937 random(stereo ? 2 : 1);
    // Marks on a third of the records from record 5 on, some full; private gains on a quarter.
    for (unsigned int i = 5; i < records; ++i) {
      if (random() % 3 == 0) {
        if (random() % 4 == 0)
          analyser.Fill(analyser.syncInfos[i]);
        else
          for (int n = 0; n < 40; ++n) analyser.SetMark(analyser.syncInfos[i], random() % 1024);
      }
      if (random() % 4 == 0) {
        // The pointer is used up before the next WritableGains call, which could move the storage.
        float* gains = analyser.WritableGains(analyser.syncInfos[i]);
        for (unsigned int g = 0; g < channels * 2048; ++g) gains[g] = static_cast<float>(random() % 1000) / 100.0f;
      }
    }
    // Marks, gains and sizes are copied before Fold, so the expected rows do not depend on the
    // state it leaves behind. An empty entry in gains stands for the unity row.
    std::vector<std::vector<std::uint16_t>> marks(records);
    std::vector<std::vector<float>> gains(records);
    std::vector<bool> full(records);
    for (unsigned int i = 0; i < records; ++i) {
      const FftAnalysis::Analyser::SyncInfo& record = analyser.syncInfos[i];
      marks[i].assign(record.marks, record.marks + 1024);
      full[i] = record.fullSync != 0;
      if (record.gains != analysis.unityGains.GetData()) gains[i].assign(record.gains, record.gains + channels * 2048);
    }
    const unsigned int marked = analyser.markedFrameCount;
    const unsigned int storage = analyser.gainStorage.GetSize();
    analyser.Fold();
    // One row of 256 entries per marked frame, and a quarter of the gain storage, as each packed
    // factor replaces four.
    ASSERT_EQ(analysis.resetRows.GetSize(), marked * 256);
    ASSERT_EQ(analysis.gainRows.GetSize(), storage / 4);
    // Zero stands for no mark so far. The comparison below also covers the records before the
    // first mark, so the silent row has to be all zeros.
    std::vector<std::uint16_t> latest(256, 0);
    std::uint16_t lastFull = 0;
    bool anyMarked = false;
    const std::uint16_t* previousRow = nullptr;
    const std::uint16_t* nextResetRow = analysis.resetRows.GetData();
    const float* nextGainRow = analysis.gainRows.GetData();
    for (unsigned int i = 0; i < records; ++i) {
      const bool hasMarks = std::count(marks[i].begin(), marks[i].end(), 1) != 0;
      // Entry e covers bins 4e to 4e + 3, so bin 1023 falls in entry 255. One mark among the four
      // is enough to move the entry on to this record.
      for (unsigned int e = 0; e < 256; ++e)
        if (std::any_of(marks[i].begin() + 4 * e, marks[i].begin() + 4 * e + 4, [](auto m) { return m != 0; }))
          latest[e] = static_cast<std::uint16_t>(i);
      // A full record counts from itself on, which is why this comes before the comparison of
      // lastFullReset.
      if (full[i]) lastFull = static_cast<std::uint16_t>(i);
      anyMarked |= hasMarks;
      const AnalysisFrame& frame = analysis.frames[i];
      if (!anyMarked) {
        ASSERT_EQ(frame.resetRow, analysis.silentResetRow.GetData()) << "record " << i;
      } else if (hasMarks) {
        ASSERT_EQ(frame.resetRow, nextResetRow) << "record " << i << " takes the next row";
        // Rows are handed out in record order without gaps, and a record without marks takes none.
        nextResetRow += 256;
      } else {
        ASSERT_EQ(frame.resetRow, previousRow) << "record " << i << " shares the row before";
      }
      previousRow = frame.resetRow;
      ASSERT_TRUE(std::equal(latest.begin(), latest.end(), frame.resetRow)) << "record " << i;
      ASSERT_EQ(frame.lastFullReset, lastFull) << "record " << i;
      if (gains[i].empty()) {
        ASSERT_EQ(frame.gains, analysis.unityGains.GetData()) << "record " << i;
        continue;
      }
      ASSERT_EQ(frame.gains, nextGainRow) << "record " << i;
      // The step depends on the channel count: 512 factors in mono, 1024 in stereo with the sum
      // first.
      nextGainRow += channels * 512;
      for (unsigned int c = 0; c < channels; ++c)
        for (unsigned int e = 0; e < 512; ++e) {
          // Band 3 of the difference, for example, is the mean of the factors 2060 to 2063.
          const float* group = gains[i].data() + c * 2048 + 4 * e;
          ASSERT_FLOAT_EQ(frame.gains[c * 512 + e], (group[0] + group[1] + group[2] + group[3]) / 4)
              << "record " << i << " channel " << c << " band " << e;
        }
    }
    // Both cursors must end exactly at the end of the storage, so no packed row is left without a
    // record.
    EXPECT_EQ(nextResetRow, analysis.resetRows.GetData() + analysis.resetRows.GetSize());
    EXPECT_EQ(nextGainRow, analysis.gainRows.GetData() + analysis.gainRows.GetSize());
  }
}

TEST_F(FoldTest, WithoutGainsEveryRecordUsesTheUnityRow) {
  FftAnalysis::Analyser& analyser = MakeMono();
  analyser.InsertFirst();
  analyser.Fold();
  EXPECT_TRUE(Analysed().gainRows.Empty());
  for (const AnalysisFrame& frame : Analysed().frames) ASSERT_EQ(frame.gains, Analysed().unityGains.GetData());
  // InsertFirst leaves two marked frames, the start mark and the end mark, hence two rows.
  EXPECT_EQ(Analysed().resetRows.GetSize(), 2u * 256);
  // Records start at frame -16 here, so frame -8 is record 8, and record 7 is the last one before
  // any mark.
  EXPECT_EQ(Analysed().frames[8].lastFullReset, 8u) << "the start mark at frame -8";
  EXPECT_EQ(Analysed().frames[7].resetRow, Analysed().silentResetRow.GetData());
}

}  // namespace
}  // namespace Chrona::Testing
