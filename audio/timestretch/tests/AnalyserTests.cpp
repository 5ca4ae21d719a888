/*
 * Checks the analyser's storage, the sizes an analysis records and the life of the steps. The
 * fixture finishes a real analysis of a short constant mono plane first, so the tests can build
 * further analysers over it on their own thread. The step test puts the progress flags back by
 * hand and reads the order of events from a journal.
 */
#include "audio/timestretch/Analyser.h"
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/tests/ChronaFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The job's working state: its layout, the order it runs and ends its steps in.

namespace Chrona::Testing {
namespace {

class AnalyserTest : public ChronaTest {
 protected:
  void SetUp() override {
    ChronaTest::SetUp();
    Hold();
    // The plane is a member because the analysis goes on reading the caller's samples after SetUp
    // returns.
    mPlane.assign(10000, 0.5f);
    Sample sample;
    sample.left = mPlane.data();
    sample.frameCount = static_cast<unsigned int>(mPlane.size());
    mAnalysis = Analysis::Create(sample, Properties());
    ASSERT_TRUE(WaitFinished(*mAnalysis));
  }
  void TearDown() override {
    // The analysis goes before the base fixture is torn down, and before mPlane, which it may
    // still read.
    mAnalysis = nullptr;
    ChronaTest::TearDown();
  }
  FftAnalysis& Analysed() { return static_cast<FftAnalysis&>(*mAnalysis); }

  std::vector<float> mPlane;
  Vantor::Reference<Analysis, false> mAnalysis;
};

TEST_F(AnalyserTest, ItHoldsOneRowOfMarksAndOneSyncRecordPerFrameRecord) {
  FftAnalysis::Analyser analyser(Analysed());
  const unsigned int records = Analysed().frames.GetSize();
  EXPECT_EQ(analyser.binCount, 1024u);
  EXPECT_EQ(&analyser.plan, &Analysed().fft->transform);
  ASSERT_EQ(analyser.markStorage.GetSize(), records * 1024);
  for (auto mark : analyser.markStorage) ASSERT_EQ(mark, 0u);
  ASSERT_EQ(analyser.syncInfos.GetSize(), records);
  for (unsigned int i = 0; i < records; ++i) {
    const FftAnalysis::Analyser::SyncInfo& info = analyser.syncInfos[i];
    // The rows lie back to back in one block: record 2 starts its marks at element 2048.
    ASSERT_EQ(info.marks, analyser.markStorage.GetData() + i * 1024);
    // Every record starts on the one shared row of unity gains, which is why gainStorage can still
    // be empty below.
    ASSERT_EQ(info.gains, Analysed().unityGains.GetData());
    ASSERT_EQ(info.markCount, 0u);
    ASSERT_EQ(info.fullSync, 0u);
  }
  EXPECT_TRUE(analyser.gainStorage.Empty());
  EXPECT_EQ(analyser.markedFrameCount, 0u);
  EXPECT_GE(analyser.steps.GetCapacity(), 8u);
}

TEST_F(AnalyserTest, TheJobRecordsThePackedSizeAndTheSizeOfTheSpectraItStandsFor) {
  const FftAnalysis& analysis = Analysed();
  // Held as double so that the size sums below are not done in integers.
  const double records = analysis.frames.GetSize();
  ASSERT_EQ(analysis.memoryProfiler.GetCount(), 1u);
  ASSERT_FALSE(analysis.resetRows.Empty()) << "the full marks at both ends";
  ASSERT_FALSE(analysis.gainRows.Empty()) << "the gains of the end's full mark";
  EXPECT_DOUBLE_EQ(
      analysis.memoryProfiler.GetLast(),
      (records * sizeof(AnalysisFrame) + analysis.resetRows.GetSize() * 2.0 + analysis.gainRows.GetSize() * 4.0) /
          1048576.0)
      << "the records and their rows";
  ASSERT_EQ(analysis.cachedSizeProfiler.GetCount(), 1u);
  // One channel of 2048 values of 8 bytes is 16384 bytes a record, so 64 records would make
  // exactly 1 MiB.
  EXPECT_DOUBLE_EQ(analysis.cachedSizeProfiler.GetLast(), records * 1 * 2048 * 8 / 1048576.0);
}

/// Notes in a shared journal when a step runs and when it is destroyed.
struct Step {
  struct Witness {
    Witness(std::vector<std::string>& journal, std::string name, const FftAnalysis& analysis)
        : journal(journal), name(std::move(name)), analysis(analysis) {}
    // Reads the flag at the moment of destruction, which shows whether the analysis was already
    // marked finished when its steps were released.
    ~Witness() { journal.push_back("end " + name + (analysis.progress.finished ? " finished" : " unfinished")); }
    std::vector<std::string>& journal;
    std::string name;
    const FftAnalysis& analysis;
  };
  void operator()() const { witness->journal.push_back("run " + witness->name); }
  // Shared, so that copies of a step made while it is stored add no "end" entries; only the last
  // owner's release writes one.
  std::shared_ptr<Witness> witness;
};

TEST_F(AnalyserTest, StepsRunInOrderWhileRunningAndEndFromTheLastOnceFinished) {
  struct Case {
    bool running;
    std::vector<std::string> journal;
  };
  // Without running no step is called, yet each is still destroyed, in the same reverse order.
  const Case cases[] = {
      {true, {"run a", "run b", "run c", "end c finished", "end b finished", "end a finished"}},
      {false, {"end c finished", "end b finished", "end a finished"}},
  };
  for (const Case& c : cases) {
    FftAnalysis& analysis = Analysed();
    // SetUp left the analysis finished, so each case clears that state; a fraction of 0.25 makes
    // the final check for 1 meaningful.
    analysis.progress.finished = false;
    analysis.progress.fraction = 0.25f;
    analysis.running = c.running;
    // Declared outside the inner block because the witnesses write to it while the analyser is
    // being destroyed.
    std::vector<std::string> journal;
    {
      FftAnalysis::Analyser analyser(analysis);
      for (const char* name : {"a", "b", "c"})
        analyser.steps.Append(Step{std::make_shared<Step::Witness>(journal, name, analysis)});
      // Run leaves the analysis unfinished; the end of the block, where the analyser is destroyed,
      // sets finished and the fraction before the steps go.
      analyser.Run();
      EXPECT_FALSE(analysis.progress.finished) << "not before the analyser ends";
    }
    EXPECT_EQ(journal, c.journal) << "running " << c.running;
    EXPECT_TRUE(analysis.progress.finished);
    EXPECT_EQ(analysis.progress.fraction, 1.0f);
  }
}

}  // namespace
}  // namespace Chrona::Testing
