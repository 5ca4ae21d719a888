/*
 * Checks what creating an analysis yields: the library's null analysis when no whole frame fits,
 * otherwise an FftAnalysis whose layout, initial records and profilers are compared with worked
 * values. The first tests need no library and use a stub whose progress they write themselves,
 * once from another thread. The CreateTest cases hold the library, build a sample over planes kept
 * in the fixture and go through Analysis::Create, which also starts the background job that Cancel
 * waits for.
 */
#include "audio/timestretch/Analysis.h"
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/tests/ChronaFixture.h"

#include "framework/core/Reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

// Creating analyses: which samples get one, and how its frames are laid out.

namespace Chrona::Testing {
namespace {

// GetTransients is not overridden, which lets a test reach the base's version through this class.
class SteppedAnalysis final : public Analysis {
 public:
  const AnalysisProgress& GetProgress() const override { return progress; }
  void Cancel() override {}
  AnalysisProgress progress;
};

TEST(AnalysisTest, StartsAtNothingAnalysed) {
  Vantor::Reference<SteppedAnalysis> analysis(new (Vantor::Heap{}) SteppedAnalysis());
  EXPECT_EQ(analysis->GetProgress().fraction, 0.0f);
  EXPECT_FALSE(analysis->GetProgress().finished);
}

TEST(AnalysisTest, AWorkersProgressReachesTheReader) {
  Vantor::Reference<SteppedAnalysis> analysis(new (Vantor::Heap{}) SteppedAnalysis());
  std::thread worker([&] {
    // Steps of an eighth are exact in float and the last is 8/8, so the reader can compare with 1
    // exactly.
    for (int step = 1; step <= 8; ++step) analysis->progress.fraction.store(static_cast<float>(step) / 8.0f);
    analysis->progress.finished.store(true);
  });
  // Joining first guarantees that the worker's last stores are visible to the checks.
  worker.join();
  EXPECT_EQ(analysis->GetProgress().fraction, 1.0f);
  EXPECT_TRUE(analysis->GetProgress().finished);
  EXPECT_TRUE(analysis->IsA<Analysis>());
}

TEST(AnalysisTest, TheBaseLeavesTheTransientsAsTheyAre) {
  SteppedAnalysis analysis;
  Analysis::Transients transients;
  // An entry put in beforehand shows up a base that clears the list as well as one that adds to
  // it.
  transients.Insert(12.5, Analysis::Transient{100.0f, 200.0f});
  analysis.GetTransients(0, transients);
  analysis.GetTransients(7, transients);
  ASSERT_EQ(transients.GetSize(), 1u);
  EXPECT_EQ(transients[0].key, 12.5);
  EXPECT_EQ(transients[0].value.highFrequency, 200.0f);
}

/// A sample of frames at rate over planes the test keeps.
class CreateTest : public ChronaTest {
 protected:
  // Each call refills the same two planes, so a sample from an earlier call must no longer be
  // used. The loops below let go of one analysis before they call Make again. The right plane is
  // set for mono samples too; the stereo flag tells them apart.
  Sample Make(float rate, unsigned int frames, bool stereo = false) {
    mLeft.assign(frames, 0.25f);
    mRight.assign(frames, -0.25f);
    Sample sample;
    sample.left = mLeft.data();
    sample.right = mRight.data();
    sample.stereo = stereo;
    sample.frameCount = frames;
    sample.sampleRate = rate;
    return sample;
  }
  Vantor::Reference<Analysis> Create(const Sample& sample, const Properties& properties = Properties()) {
    return Vantor::Reference<Analysis>(Analysis::Create(sample, properties));
  }

  std::vector<float> mLeft, mRight;
};

TEST_F(CreateTest, ShortSamplesGetTheNullAnalysis) {
  Library& library = Hold();
  struct Case {
    float rate;
    unsigned int frames;
  };
  // A working length of at most 2048 frames has no whole frame inside the
  // sample: at 48 kHz 2100 frames are 1929 at 44100 Hz, and 2230 are 2048.8.
  const Case cases[] = {{44100.0f, 0},  {44100.0f, 2048},    {48000.0f, 2100}, {48000.0f, 2230},
                        {0.0f, 100000}, {-44100.0f, 100000}, {NAN, 100000},    {1.0f, 100000}};
  // The length is rounded down before it is compared, so 2048.8 counts as 2048 and is still too
  // short. The last four cases have plenty of frames and fail by their rate: 100000 frames at 1 Hz
  // would be 4410000000 at 44100 Hz, more than 32 bits can count.
  for (const Case& c : cases) {
    Vantor::Reference<Analysis> analysis = Create(Make(c.rate, c.frames));
    EXPECT_EQ(analysis.Get(), &library.nullAnalysis) << c.rate << " Hz, " << c.frames;
    EXPECT_TRUE(analysis->GetProgress().finished);
    EXPECT_EQ(analysis->GetProgress().fraction, 1.0f);
  }
}

// Expected values follow from the working length, with divisions rounded down: hops is length /
// hop, overlap is 2048 / hop, frameEnd is hops + overlap + 1 and records is hops + 2 * overlap +
// 1. For 88200 frames and a hop of 128 that gives 689, 16, 706 and 722.
struct LayoutCase {
  float rate;
  unsigned int frames;
  int hopSize;
  double rateRatio;
  unsigned int length, hops, overlap, frameEnd, records;
};

TEST_F(CreateTest, FramesAreLaidOutOverTheWorkingLength) {
  Hold();
  // A hop setting of 0 is laid out with a hop of 64: 44100 / 64 gives 689 hops and 2048 / 64 an
  // overlap of 32.
  const LayoutCase cases[] = {
      {44100.0f, 2049, 128, 1.0, 2049, 16, 16, 33, 49},      {48000.0f, 96000, 128, 0.91875, 88200, 689, 16, 706, 722},
      {48000.0f, 2231, 128, 0.91875, 2049, 16, 16, 33, 49},  {22050.0f, 3000, 128, 2.0, 6000, 46, 16, 63, 79},
      {44100.0f, 44100, 0, 1.0, 44100, 689, 32, 722, 754},   {44100.0f, 44100, 512, 1.0, 44100, 86, 4, 91, 95},
      {44100.0f, 44100, 100, 1.0, 44100, 441, 20, 462, 482},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.frames) + " frames, hop " +
                 std::to_string(c.hopSize));
    Properties properties;
    properties.Insert(Detail::kHopSize.key, DSP::Integral32(c.hopSize));
    const Sample sample = Make(c.rate, c.frames);
    Vantor::Reference<Analysis> created = Create(sample, properties);
    // Checked before the cast below, because a sample that is too short would yield the null
    // analysis, which is another type.
    ASSERT_TRUE(created->IsA<FftAnalysis>());
    const auto& analysis = static_cast<const FftAnalysis&>(*created);
    EXPECT_DOUBLE_EQ(analysis.rateRatio, c.rateRatio);
    EXPECT_EQ(analysis.sample.frameCount, c.length);
    EXPECT_EQ(analysis.sample.sampleRate, 44100.0f);
    // The source keeps the caller's own length and rate, while sample above describes the same
    // audio at 44100 Hz.
    EXPECT_EQ(analysis.source.frameCount, c.frames);
    EXPECT_EQ(analysis.source.sampleRate, c.rate);
    // A hop that does not divide 2048 covers less than that: 100 * 20 is 2000, which is 2048 less
    // the remainder 48.
    EXPECT_EQ(analysis.hopSize * analysis.overlap, 2048u - 2048u % analysis.hopSize);
    EXPECT_EQ(analysis.hopCount, c.hops);
    EXPECT_EQ(analysis.overlap, c.overlap);
    EXPECT_EQ(analysis.frameEnd, c.frameEnd);
    EXPECT_EQ(analysis.frames.GetSize(), c.records);
  }
}

TEST_F(CreateTest, EveryRecordStartsSilentWithUnityGains) {
  Hold();
  for (const bool stereo : {false, true}) {
    Vantor::Reference<Analysis> created = Create(Make(44100.0f, 10000, stereo));
    const auto& analysis = static_cast<const FftAnalysis&>(*created);
    EXPECT_EQ(analysis.channelCount, stereo ? 2u : 1u);
    ASSERT_EQ(analysis.unityGains.GetSize(), analysis.channelCount * 2048);
    for (float gain : analysis.unityGains) ASSERT_EQ(gain, 1.0f);
    ASSERT_EQ(analysis.silentResetRow.GetSize(), 1024u);
    for (auto entry : analysis.silentResetRow) ASSERT_EQ(entry, 0u);
    // Rows are compared by address, not content: the records share one silent row and one unity
    // row instead of holding copies, so neither shared row may be written to on behalf of a single
    // record.
    for (const AnalysisFrame& frame : analysis.frames) {
      ASSERT_EQ(frame.resetRow, analysis.silentResetRow.GetData());
      ASSERT_EQ(frame.lastFullReset, 0u);
      ASSERT_EQ(frame.gains, analysis.unityGains.GetData());
    }
    EXPECT_TRUE(analysis.resetRows.Empty());
    EXPECT_TRUE(analysis.gainRows.Empty());
  }
}

TEST_F(CreateTest, TheJobEndsFinishedAndCancelReturnsOnceItHasEnded) {
  Hold();
  Vantor::Reference<Analysis> analysis = Create(Make(44100.0f, 10000, true));
  // No wait comes before this, so the job may be at any stage; finished and a fraction of 1 must
  // hold as soon as Cancel returns. The second call below meets a job that has already ended and
  // must return too.
  analysis->Cancel();
  EXPECT_TRUE(analysis->GetProgress().finished);
  EXPECT_EQ(analysis->GetProgress().fraction, 1.0f);
  EXPECT_FALSE(static_cast<const FftAnalysis&>(*analysis).running);
  analysis->Cancel();
}

TEST_F(CreateTest, EachAnalysisHasItsTwoProfilersInTheLibrarysNamespace) {
  Hold();
  Vantor::Reference<Analysis> created = Create(Make(44100.0f, 10000));
  const auto& analysis = static_cast<const FftAnalysis&>(*created);
  const Vantor::Debug::Profiler* profilers[] = {&analysis.memoryProfiler, &analysis.cachedSizeProfiler};
  const char* const names[] = {"Analysis/Memory", "Analysis/CachedSize"};
  // Profilers and names are paired by index, so both arrays have to keep the same order.
  for (int i = 0; i < 2; ++i) {
    const Vantor::CStringView name = profilers[i]->GetName();
    EXPECT_EQ(std::string(name.GetData(), name.GetSize()), names[i]);
    EXPECT_EQ(profilers[i]->GetDecimals(), 2u);
    const Vantor::CStringView space = profilers[i]->GetNamespace().GetName();
    EXPECT_EQ(std::string(space.GetData(), space.GetSize()), "Chrona");
  }
  EXPECT_EQ(analysis.memoryProfiler.GetNamespace().GetMask(), 255);
}

}  // namespace
}  // namespace Chrona::Testing
