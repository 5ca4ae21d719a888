/*
 * Drives the three marking steps, Detect, InsertFirst and HorizontalSnap, on magnitudes that each
 * test supplies through Use or generateFrame, so the expected marks can be worked out by hand.
 * Make sets up the analysis and analyser, then marks are placed directly or found by Detect, and
 * the step's result is read back per frame and bin. Two tests queue the steps through
 * AppendDetection and Run instead, to check their order and what a cancel leaves undone.
 * ExpectInvariants follows most steps, because the mark counts are kept beside the marks and must
 * agree with them.
 */
#include "audio/timestretch/tests/MarkTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>

// Per-bin transient marks: the detector's test, the full marks at both ends
// and the gathering of nearby marks, on frames of given magnitudes.

namespace Chrona::Testing {
namespace {

// Added to the value and to the mean alike, so that a rise out of silence divides by this and not
// by zero.
constexpr float kEpsilon = 1.0f / 65535.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// A mark (frame, bin).
using Mark = std::pair<std::int32_t, unsigned int>;

/// Bins from .. to - 1 of frame.
std::set<Mark> Bins(std::int32_t frame, unsigned int from, unsigned int to) {
  std::set<Mark> marks;
  for (unsigned int k = from; k < to; ++k) marks.insert({frame, k});
  return marks;
}

/// The ratio the detector compares when a steady 1.0 turns into value.
float RatioAfterOnes(float value) { return (value + kEpsilon) / (1.0f + kEpsilon); }

/// Ones, but frame at of the table at step 5 holds what change gives.
MagnitudeTable OnesWith(std::function<float(unsigned int)> change, std::int32_t at = 5) {
  return [change = std::move(change), at](std::int32_t frame, unsigned int index) {
    return frame == at ? change(index) : 1.0f;
  };
}

class DetectTest : public MarkTest {
 protected:
  // Collecting the marks of every frame, those before 0 included, lets a test compare the exact
  // set, so a stray mark fails as surely as a missing one.
  std::set<Mark> AllMarks() {
    std::set<Mark> marks;
    for (std::int32_t f = FirstFrame(); f <= LastFrame(); ++f)
      for (unsigned int k = 0; k < 1024; ++k)
        if (Marked(f, k)) marks.insert({f, k});
    return marks;
  }
};

TEST_F(DetectTest, ItMarksWhereTheBandRisesAboveThresholdTimesItsRecentMean) {
  struct Case {
    std::string name;
    unsigned int average;
    unsigned int width;
    float threshold;
    MagnitudeTable table;
    std::set<Mark> marks;
  };
  const auto everywhere = [](float value) { return [value](unsigned int) { return value; }; };
  // The test is strict: a ratio equal to the threshold marks nothing, and the next smaller float
  // as threshold lets the same ratio pass. In the first cases the mean comes from the four frames
  // of ones before frame 5.
  const Case cases[] = {
      {"a ratio equal to the threshold", 4, 0, RatioAfterOnes(3.0f), OnesWith(everywhere(3.0f)), {}},
      {"a ratio just above it", 4, 0, std::nextafter(RatioAfterOnes(3.0f), 0.0f), OnesWith(everywhere(3.0f)),
       Bins(5, 0, 1024)},
      {"a NaN magnitude", 4, 0, 2.0f, OnesWith([](unsigned int i) { return i == 100 ? kNaN : 3.0f; }),
       [] {
         // A comparison with NaN is false, so bin 100 gets no mark. With width 0 the NaN stays out
         // of the averages of bins 99 and 101, which are marked as usual.
         std::set<Mark> marks = Bins(5, 0, 1024);
         marks.erase({5, 100});
         return marks;
       }()},
      {"width 0: the bin alone", 4, 0, 2.0f, OnesWith([](unsigned int i) { return i % 2 ? 1.0f : 3.0f; }),
       [] {
         std::set<Mark> marks;
         for (unsigned int k = 0; k < 1024; k += 2) marks.insert({5, k});
         return marks;
       }()},
      // Bin 0 at 15: bin k <= 8 averages 15 + (k + 8) ones over k + 9, above 2 up to bin 4.
      {"bins below the width", 4, 8, 2.0f, OnesWith([](unsigned int i) { return i == 0 ? 15.0f : 1.0f; }),
       Bins(5, 0, 5)},
      // Index 1030 of the mirrored half at 20: bins 1022 and 1023 average 20 + 16 ones over 17.
      {"bins near the top", 4, 8, 2.0f, OnesWith([](unsigned int i) { return i == 1030 ? 20.0f : 1.0f; }),
       Bins(5, 1022, 1024)},
      {"a top bin divides by the full width",
       4,
       8,
       2.0f,
       OnesWith([](unsigned int i) { return i == 1030 ? 17.5f : 1.0f; }),
       {}},
      // After silence each of frames 5, 6, 7 passes (means 0, 0.25, 0.5); only the last keeps its marks.
      {"silence, then an attack", 4, 8, 1.5f, [](std::int32_t frame, unsigned int) { return frame < 5 ? 0.0f : 1.0f; },
       Bins(7, 0, 1024)},
      {"frames before 0 are never cleared", 4, 8, 1.5f,
       [](std::int32_t frame, unsigned int) { return frame < -3 ? 0.0f : 1.0f; },
       [] {
         // The rise passes at -3, -2 and -1 (means 0, 0.25 and 0.5) and fails at 0, where 1 / 0.75
         // is 1.33, below 1.5. The three frames keep their marks, whereas the same rise at frame 5
         // leaves only its last frame marked.
         std::set<Mark> marks;
         for (std::int32_t f : {-3, -2, -1})
           for (const Mark& mark : Bins(f, 0, 1024)) marks.insert(mark);
         return marks;
       }()},
      {"a horizontal average of 1 compares with the frame before", 1, 8, 1.5f,
       [](std::int32_t frame, unsigned int) { return frame < 5 ? 0.0f : 1.0f; }, Bins(5, 0, 1024)},
  };
  for (const Case& c : cases) {
    // A new analysis per case keeps the marks of one case out of the next; the table is set
    // afterwards, on the new analyser.
    Make(128, 128 * 40);
    Use(c.table);
    mAnalyser->Detect(c.average, c.width, c.threshold);
    EXPECT_EQ(AllMarks(), c.marks) << c.name;
    ExpectInvariants();
  }
}

TEST_F(DetectTest, ItReadsFramesFromOneAfterTheFirstToTheOneBeforeTheLastAndAddsItsShare) {
  Make(128, 128 * 40);
  std::vector<std::int32_t> asked;
  mAnalyser->generateFrame = [&asked](std::int32_t frame, float*, DSP::FFT::Complex* pairs) {
    asked.push_back(frame);
    for (unsigned int i = 0; i < 2048; ++i) pairs[i] = DSP::FFT::Complex(0.0f, 0.5f);
  };
  Analysed().progress.fraction = 0.0f;
  mAnalyser->Detect(4, 8, 1.5f);
  std::vector<std::int32_t> expected;
  // The expected progress is summed share by share, as floats, because the comparison below is
  // exact and one multiplication could round differently.
  float fraction = 0.0f;
  for (std::int32_t f = FirstFrame(); f < static_cast<std::int32_t>(Analysed().frameEnd) - 1; ++f) {
    expected.push_back(f);
    // The first frame adds no share: it has no frame before it to be compared with and only
    // supplies the mean for the next one. Frame frameEnd - 1 is not asked for at all.
    if (f != FirstFrame()) fraction += 0.6f / static_cast<float>(Analysed().frameEnd);
  }
  EXPECT_EQ(asked, expected) << "each frame generated once";
  EXPECT_EQ(Analysed().progress.fraction.load(), fraction);
  EXPECT_TRUE(AllMarks().empty()) << "silence marks nothing";
}

TEST_F(DetectTest, ACancelStopsAfterTheFrameInHandAndTheJobRunsNoLaterStep) {
  Make(128, 128 * 40);
  FftAnalysis& analysis = Analysed();
  constexpr std::int32_t kCancelAt = 10;
  mAnalyser->generateFrame = [&analysis](std::int32_t frame, float*, DSP::FFT::Complex* pairs) {
    // The flag drops while frame 10 is being generated, so that frame is still tested, marked and
    // counted in the progress before the loop ends.
    if (frame == kCancelAt) analysis.running = false;
    // Every frame is an onset against the one before.
    for (unsigned int i = 0; i < 2048; ++i) pairs[i] = DSP::FFT::Complex(std::ldexp(1.0f, frame + 20), 0.5f);
  };
  analysis.progress.fraction = 0.0f;
  AnalysisProperties properties;
  // Magnitudes double from frame to frame, so against the single frame before the ratio is about 2
  // each time. With an average of 1 a new mark does not clear the frames before it either, which
  // is why frames up to 10 can each be expected to hold 1024 marks.
  properties.horizontalAverage = 1;
  FftAnalysis::AppendDetection(*mAnalyser, properties);
  mAnalyser->Run();
  for (std::int32_t f = FirstFrame() + 1; f <= kCancelAt; ++f) EXPECT_EQ(Count(f), 1024u) << "frame " << f;
  // ASSERT stops at the first marked frame after the cancel, where EXPECT would report each one.
  for (std::int32_t f = kCancelAt + 1; f <= LastFrame(); ++f) ASSERT_EQ(Count(f), 0u) << "frame " << f;
  const float step = 0.6f / static_cast<float>(analysis.frameEnd);
  float fraction = 0.0f;
  for (std::int32_t f = FirstFrame() + 1; f <= kCancelAt; ++f) fraction += step;
  EXPECT_EQ(analysis.progress.fraction.load(), fraction);
  EXPECT_EQ(Count(-7), 1024u) << "InsertFirst did not empty the frames after the start mark";
  ExpectInvariants();
}

TEST_F(DetectTest, TheJobGathersTheMarksOnlyWhenSnapIsNotZero) {
  struct Case {
    std::uint32_t snap;
    unsigned int steps;
    std::uint16_t at10;
    std::uint16_t at13;
  };
  // Bins 0 .. 99 start at frame 10, bins 100 .. 299 at frame 13.
  const MagnitudeTable onsets = [](std::int32_t frame, unsigned int index) {
    // The upper half mirrors the lower one, as in the spectrum of a real signal: index 1948
    // belongs to bin 100.
    const unsigned int bin = index < 1024 ? index : 2048 - index;
    return (bin < 100 && frame >= 10) || (bin >= 100 && bin < 300 && frame >= 13) ? 1.0f : 0.0f;
  };
  for (const Case& c : {Case{0, 2, 100, 200}, Case{4, 3, 0, 300}}) {
    Make(128, 128 * 40);
    Use(onsets);
    AnalysisProperties properties;
    // An average of 1 makes each onset last one frame, since the next frame already has a mean of
    // 1. Width 0 keeps the bins on either side of the border at 100 from mixing, so the counts are
    // exactly 100 and 200.
    properties.horizontalAverage = 1;
    properties.verticalAverageWidth = 0;
    properties.snap = c.snap;
    FftAnalysis::AppendDetection(*mAnalyser, properties);
    // Detection and the full marks are two steps; a snap other than 0 adds the gathering as a
    // third. Frame 13 has more marks than frame 10, so it takes over the 100 and ends with 300.
    EXPECT_EQ(mAnalyser->steps.GetSize(), c.steps) << "snap " << c.snap;
    mAnalyser->Run();
    EXPECT_EQ(Count(10), c.at10) << "snap " << c.snap;
    EXPECT_EQ(Count(13), c.at13) << "snap " << c.snap;
    EXPECT_EQ(Count(-8), 1024u) << "the start mark";
  }
}

class InsertFirstTest : public MarkTest {};

TEST_F(InsertFirstTest, FullMarksSitAtTheFramesCentredOnTheStartAndTheEndWithTheirBlocksCleared) {
  struct Case {
    std::uint32_t hop;
    std::uint32_t length;
  };
  const Case cases[] = {{128, 128 * 40}, {128, 1000}, {64, 64 * 100}, {512, 512 * 9 + 17}};
  for (const Case& c : cases) {
    FftAnalysis::Analyser& analyser = Make(c.hop, c.length);
    const auto block = static_cast<std::int32_t>(Analysed().overlap);
    const auto hops = static_cast<std::int32_t>(Analysed().hopCount);
    // A fixed seed per hop size gives the same pattern on every run.
    std::mt19937 random(c.hop);
    std::vector<std::set<unsigned int>> before(analyser.syncInfos.GetSize());
    for (std::int32_t f = FirstFrame(); f <= LastFrame(); ++f)
      for (unsigned int k = 0; k < 1024; ++k)
        if (random() % 3 == 0) analyser.SetMark(analyser.Record(f), k);
    // The pattern is read back from the records instead of noted while setting, so before holds
    // what InsertFirst really starts from.
    for (std::int32_t f = FirstFrame(); f <= LastFrame(); ++f)
      for (unsigned int k = 0; k < 1024; ++k)
        if (Marked(f, k)) before[f - FirstFrame()].insert(k);
    analyser.InsertFirst();
    const std::int32_t start = -(block / 2);
    const std::int32_t end = hops - block / 2;
    for (std::int32_t f = FirstFrame(); f <= LastFrame(); ++f) {
      std::set<unsigned int> now;
      for (unsigned int k = 0; k < 1024; ++k)
        if (Marked(f, k)) now.insert(k);
      // The full marks are tested before the cleared ranges because the two can meet. With 1000
      // samples at hop 128, hopCount is 1 and the end mark sits at -7, inside the range that the
      // start mark clears.
      const unsigned int expected = f == start || f == end                                             ? 1024
                                    : (f > start && f < start + block) || (f > end && f < end + block) ? 0
                                                                                                       : ~0u;
      // The value ~0u stands for a frame outside both blocks and cannot be a real count, as a
      // frame has 1024 bins. Such a frame must keep the very same bins, not just as many.
      if (expected == ~0u)
        EXPECT_EQ(now, before[f - FirstFrame()]) << "hop " << c.hop << " frame " << f << " untouched";
      else
        EXPECT_EQ(now.size(), expected) << "hop " << c.hop << " frame " << f;
    }
    EXPECT_EQ(Count(start), 1024u) << "hop " << c.hop << ": the start mark stays";
    ExpectInvariants();
  }
}

TEST_F(InsertFirstTest, HopSize128PutsThemAtMinus8AndHopCountMinus8) {
  FftAnalysis::Analyser& analyser = Make(128, 128 * 40);
  // One mark in every frame makes the three outcomes tell apart by count: 1 is untouched, 0 is
  // cleared and 1024 is full.
  for (std::int32_t f = FirstFrame(); f <= LastFrame(); ++f) analyser.SetMark(analyser.Record(f), 7);
  analyser.InsertFirst();
  for (std::int32_t f = FirstFrame(); f <= LastFrame(); ++f) {
    const bool full = f == -8 || f == 40 - 8;
    // A block is 16 frames here: the mark itself and the 15 frames after it, so -7 to 7 after the
    // start mark and 33 to 47 after the end mark at 32.
    const bool cleared = (f > -8 && f <= 7) || (f > 32 && f <= 47);
    EXPECT_EQ(Count(f), full ? 1024u : cleared ? 0u : 1u) << "frame " << f;
  }
}

TEST_F(InsertFirstTest, AHopCountBelowTheOverlapKeepsTheStartMark) {
  Make(128, 1000);
  ASSERT_EQ(Analysed().hopCount, 1u);
  mAnalyser->InsertFirst();
  EXPECT_EQ(Count(-8), 1024u);
  // The start mark clears -7 to 7, so the end mark survives at -7 only because it is set after
  // that. It then clears -6 to 8 and leaves -8 alone.
  EXPECT_EQ(Count(-7), 1024u) << "the end mark at hopCount - 8";
  for (std::int32_t f = -6; f <= 8; ++f) EXPECT_EQ(Count(f), 0u) << "frame " << f;
  ExpectInvariants();
}

class SnapTest : public MarkTest {};

TEST_F(SnapTest, MarksWithinSnapFramesGatherInTheFrameWithTheMostMarks) {
  struct Case {
    unsigned int snap;
    unsigned int at10;
    unsigned int at13;
    std::int32_t gathered;  // 0: left apart
  };
  // The marks lie 3 frames apart, so snap 3 still gathers them and snap 2 does not. With 7 marks
  // each the earlier frame, 10, wins.
  const Case cases[] = {{4, 5, 9, 13}, {4, 9, 5, 10}, {4, 7, 7, 10}, {2, 5, 9, 0}, {3, 5, 9, 13}};
  for (const Case& c : cases) {
    FftAnalysis::Analyser& analyser = Make(128, 128 * 40);
    // Bins 0 .. at10 - 1 at frame 10 and 3 .. 3 + at13 - 1 at frame 13: an overlap of bins.
    for (unsigned int k = 0; k < c.at10; ++k) analyser.SetMark(analyser.Record(10), k);
    for (unsigned int k = 3; k < 3 + c.at13; ++k) analyser.SetMark(analyser.Record(13), k);
    analyser.HorizontalSnap(c.snap);
    const std::string name =
        "snap " + std::to_string(c.snap) + ", " + std::to_string(c.at10) + " and " + std::to_string(c.at13);
    if (c.gathered == 0) {
      EXPECT_EQ(Count(10), c.at10) << name;
      EXPECT_EQ(Count(13), c.at13) << name;
    } else {
      // A bin marked in both frames counts once: 5 marks at frame 10 are bins 0 to 4 and 9 at
      // frame 13 are bins 3 to 11, which makes 12 and not 14. Since at10 is at least 3 in every
      // case, the union has no gap and starts at bin 0.
      const unsigned int union_ = std::max(c.at10, 3 + c.at13);
      EXPECT_EQ(Count(c.gathered), union_) << name;
      for (unsigned int k = 0; k < union_; ++k) EXPECT_TRUE(Marked(c.gathered, k)) << name << " bin " << k;
      EXPECT_EQ(Count(c.gathered == 10 ? 13 : 10), 0u) << name;
      EXPECT_EQ(analyser.markedFrameCount, 1u) << name;
    }
    ExpectInvariants();
  }
}

TEST_F(SnapTest, WindowsStartFromSnapUpToFrameEndMinusSnapAndNeverTouchFramesBeforeZero) {
  FftAnalysis::Analyser& analyser = Make(128, 128 * 40);
  const auto frameEnd = static_cast<std::int32_t>(Analysed().frameEnd);
  // Frame 3 alone cannot start a window (c starts at 4), but the window of frame 4 reaches it.
  for (std::int32_t f : {-2, 0, 3, 4, frameEnd - 4, frameEnd - 1}) analyser.SetMark(analyser.Record(f), 1);
  // The second mark gives frame 4 the most marks in its window. With one mark each the earliest
  // frame would win the tie. Bin 1 of frames 0 and 3 is already marked in frame 4, so its count
  // stays at 2.
  analyser.SetMark(analyser.Record(4), 2);
  analyser.HorizontalSnap(4);
  EXPECT_EQ(Count(-2), 1u) << "before 0";
  EXPECT_EQ(Count(0), 0u);
  EXPECT_EQ(Count(3), 0u);
  EXPECT_EQ(Count(4), 2u) << "the window of 4 gathered 0 and 3 into it";
  EXPECT_EQ(Count(frameEnd - 4), 1u) << "at frameEnd - snap: starts no window";
  EXPECT_EQ(Count(frameEnd - 1), 1u);
  ExpectInvariants();
}

class InvariantTest : public MarkTest {};

TEST_F(InvariantTest, TheCountsFollowTheMarksAfterEveryStepOnRandomPatterns) {
  for (unsigned int seed = 1; seed <= 3; ++seed) {
    FftAnalysis::Analyser& analyser = Make(128, 128 * 30);
    std::mt19937 random(seed);
    // Random set, clear, fill and empty calls, repeats included.
    for (int i = 0; i < 20000; ++i) {
      FftAnalysis::Analyser::SyncInfo& record = analyser.syncInfos[random() % analyser.syncInfos.GetSize()];
      const unsigned int bin = random() % 1024;
      // One call in 40 fills a record and one empties it; the others set or clear a single bin.
      // More frequent fills would leave few partly marked records to test the counts on.
      switch (random() % 40) {
        case 0:
          analyser.Fill(record);
          break;
        case 1:
          analyser.Empty(record);
          break;
        default:
          if (random() % 2)
            analyser.SetMark(record, bin);
          else
            analyser.ClearMark(record, bin);
      }
    }
    ExpectInvariants();
    // Magnitudes that jump about, so the detector marks and clears throughout.
    Use([seed](std::int32_t frame, unsigned int index) {
      // Adding 100 keeps the frames before 0 positive ahead of the unsigned multiplication, which
      // may wrap. Magnitudes run from 0 to 999, and about one in seven is ten times larger, which
      // gives the detector its jumps.
      const std::uint32_t hash = (static_cast<std::uint32_t>(frame + 100) * 2654435761u) ^ (index * 40503u) ^ seed;
      return static_cast<float>((hash >> 8) % 1000) * (hash % 7 == 0 ? 10.0f : 1.0f);
    });
    // Detect starts on the marks the random calls left, and the later steps on what it leaves, so
    // the counts are checked on records that are already in use.
    analyser.Detect(2, 1, 1.35f);
    ExpectInvariants();
    // Without this check a detector that marked nothing would pass the invariants too.
    EXPECT_GT(analyser.markedFrameCount, 20u) << "seed " << seed << ": the detector marked throughout";
    analyser.InsertFirst();
    ExpectInvariants();
    analyser.HorizontalSnap(3);
    ExpectInvariants();
  }
}

}  // namespace
}  // namespace Chrona::Testing
