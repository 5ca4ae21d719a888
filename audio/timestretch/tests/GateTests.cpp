/*
 * Exercises the gate that limits how many analysis jobs run at once, counted in the static
 * st_nactive. A job logs its start, waits for a free slot, counts itself in, works and counts
 * itself out. The held tests set two processors, which leaves one slot, and either take that slot
 * themselves or let a first job take it, to see who has to wait.
 */
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/tests/ChronaFixture.h"
#include "framework/system/primitives/Atomic.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// The start gate that keeps analysis jobs from taking every processor.

namespace Chrona::Testing {
namespace {

using Vantor::System::AtomicDecrement;
using Vantor::System::AtomicIncrement;
using Vantor::System::AtomicLoad;
using Vantor::System::SuspendThread;

TEST(GateTest, OneProcessorIsLeftToTheProgramButOneJobAlwaysRuns) {
  struct Case {
    unsigned int processors, limit;
  };
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{8, 7}, Case{16, 15}})
    EXPECT_EQ(FftAnalysis::GateLimit(c.processors), c.limit) << c.processors;
}

/// Two processors, so one job at a time; the test may hold the one slot as
/// a job of some other analysis would.
class GateHeldTest : public ChronaTest {
 protected:
  void SetUp() override {
    ChronaTest::SetUp();
    Hold();
    FftAnalysis::SetProcessorCount(2);
  }
  void TearDown() override {
    FftAnalysis::SetProcessorCount(0);
    ChronaTest::TearDown();
  }
  Vantor::Reference<Analysis> Create(unsigned int frames, float rate) {
    // Growing mPlanes moves the inner vectors but not their buffers, so pointers given to earlier
    // samples stay valid.
    mPlanes.emplace_back(frames, 0.125f);
    Sample sample;
    sample.left = sample.right = mPlanes.back().data();
    sample.stereo = true;
    sample.frameCount = frames;
    sample.sampleRate = rate;
    return Vantor::Reference<Analysis>(Analysis::Create(sample, Properties()));
  }
  std::vector<std::vector<float>> mPlanes;
};

TEST_F(GateHeldTest, AJobWaitsWhileTheSlotIsTakenAndCancellingItWaitsToo) {
  EnableLog();
  // Counted up before Create, or the job could pass the gate at once.
  AtomicIncrement(FftAnalysis::st_nactive);
  Vantor::Reference<Analysis> analysis = Create(20000, 44100.0f);
  ASSERT_TRUE(Eventually([&] { return !LoggedLines().empty(); })) << "the job started";
  SuspendThread(600);
  EXPECT_FALSE(analysis->GetProgress().finished) << "it waits at the gate";

  std::atomic<bool> cancelled{false};
  // Cancel blocks until the job ends, so it runs on its own thread while this one still holds the
  // slot.
  std::thread canceller([&] {
    analysis->Cancel();
    cancelled = true;
  });
  SuspendThread(600);
  EXPECT_FALSE(cancelled) << "Cancel returns only once the job has ended, which waits for the slot";
  AtomicDecrement(FftAnalysis::st_nactive);
  canceller.join();

  EXPECT_TRUE(analysis->GetProgress().finished) << "a cancelled job ends finished";
  EXPECT_EQ(analysis->GetProgress().fraction, 1.0f);
  EXPECT_EQ(AtomicLoad(FftAnalysis::st_nactive), 0u) << "it counted itself and let go";
  const std::vector<std::string> lines = LoggedLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ProcessBG");
  ASSERT_EQ(lines[1].rfind("ProcessBG ", 0), 0u) << lines[1];
  // Skips the nine letters and the space. For 1200.123 the part from the point on is four
  // characters, the point and three digits.
  const std::string elapsed = lines[1].substr(10);
  EXPECT_EQ(elapsed.size() - elapsed.find('.'), 4u) << "milliseconds with three decimals: " << elapsed;
  // Both sleeps of 600 ms fall within the job's time, so a bound of 1000 leaves slack.
  EXPECT_GE(std::stod(elapsed), 1000.0) << "it waited at the gate";
}

TEST_F(GateHeldTest, DestroyingAWaitingAnalysisWaitsForItsJob) {
  AtomicIncrement(FftAnalysis::st_nactive);
  Vantor::Reference<Analysis> analysis = Create(20000, 44100.0f);
  std::atomic<bool> destroyed{false};
  std::thread releaser([&] {
    // Assigning an empty reference drops the last one, so the destructor runs on this thread and
    // has to wait for the job.
    analysis = Vantor::Reference<Analysis>();
    destroyed = true;
  });
  SuspendThread(600);
  EXPECT_FALSE(destroyed) << "the job still waits at the gate";
  AtomicDecrement(FftAnalysis::st_nactive);
  releaser.join();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(AtomicLoad(FftAnalysis::st_nactive), 0u);
}

TEST_F(GateHeldTest, ASecondJobEndsOnlyAfterTheFirstHasLetGoOfTheSlot) {
  // A minute of 48 kHz stereo keep the first job busy resampling while the second arrives.
  Vantor::Reference<Analysis> first = Create(48000 * 60, 48000.0f);
  bool passed = false;
  // Polls for at most 20000 rounds of 1 ms and gives up early if the first job finishes unseen.
  for (int i = 0; i < 20000 && !passed && !first->GetProgress().finished; ++i) {
    passed = AtomicLoad(FftAnalysis::st_nactive) == 1;
    if (!passed) SuspendThread(1);
  }
  ASSERT_TRUE(passed) << "the first job was seen holding the slot";
  Vantor::Reference<Analysis> second = Create(20000, 44100.0f);
  ASSERT_TRUE(Eventually([&] {
    // The second is read before the first: if it is done, the first must have finished already, so
    // the gap between the two reads cannot cause a false failure.
    const bool secondDone = second->GetProgress().finished;
    EXPECT_TRUE(!secondDone || first->GetProgress().finished) << "the second passed the gate before the first ended";
    return secondDone;
  }));
  EXPECT_TRUE(WaitFinished(*first));
}

}  // namespace
}  // namespace Chrona::Testing
