/*
 * Checks the load statistics of a network and what a block does with its compiled records. The
 * first tests drive PerformanceInfo directly, as a ring of 64 samples with a total, a mean and a
 * peak. The fixture tests build modules, publish a processor through Refresh or EnableProfiling,
 * run blocks, and then read call counts, record sizes and the profilers attached to the modules.
 */
#include "audio/network/Log.h"
#include "audio/network/NetworkPrivate.h"
#include "audio/network/tests/NetworkFixture.h"

#include <string>

namespace Nodal::Testing {
namespace {

using Profiler = Network::Private::Profiler;
using ProcessorImpl = Network::Private::ProcessorImpl;

TEST(PerformanceInfo, ConstantLoadReachesItsMeanAfterSixtyFourBlocks) {
  Core::PerformanceInfo performance;
  const double load = 6.5;  // exact sums, so the means compare exactly
  for (unsigned int block = 1; block <= 64; ++block) {
    performance.Add(load);
    // The mean divides by 64 from the start, not by the samples added so far: one block of 6.5
    // gives 0.1015625, and only the 64th brings it to 6.5.
    EXPECT_DOUBLE_EQ(performance.GetMean(), load * block / 64) << "block " << block;
  }
  // Past 64 each new sample replaces an equal one, so the total has to stay at 416.
  for (unsigned int block = 0; block < 10; ++block) performance.Add(load);
  EXPECT_DOUBLE_EQ(performance.GetMean(), load);
  EXPECT_DOUBLE_EQ(performance.GetTotal(), load * 64);
}

TEST(PerformanceInfo, PeakOnlyFallsThroughAClear) {
  Core::PerformanceInfo performance;
  const double loads[] = {3, 9, 1, 0, 4};
  const double peaks[] = {3, 9, 9, 9, 9};
  for (unsigned int i = 0; i < 5; ++i) {
    performance.Add(loads[i]);
    EXPECT_EQ(performance.GetPeak(), peaks[i]);
  }
  EXPECT_EQ(performance.GetIndex(), 5u);
  // Clear drops the peak but leaves the write position, so the next sample lands in slot 5, not
  // slot 0.
  performance.Clear();
  EXPECT_EQ(performance.GetPeak(), 0);
  performance.Add(2);
  EXPECT_EQ(performance.GetPeak(), 2);
  EXPECT_EQ(performance.GetSample(5), 2) << "the ring index survived the clear";
}

TEST(PerformanceInfo, RingWrapsAfterSixtyFourSamples) {
  Core::PerformanceInfo performance;
  for (unsigned int i = 0; i < 64; ++i) performance.Add(1);
  EXPECT_EQ(performance.GetIndex(), 0u);
  // The 65th sample overwrites the oldest, which leaves 63 ones and a 5, a total of 68.
  performance.Add(5);
  EXPECT_EQ(performance.GetSample(0), 5);
  EXPECT_DOUBLE_EQ(performance.GetTotal(), 63 + 5);
}

class BlockTest : public NetworkTest {
 protected:
  ProcessorImpl& CurrentImpl() { return static_cast<ProcessorImpl&>(Current()); }

  // Asks the module for the object under the profiler's private address; found stays null when the
  // module has none, as after profiling is switched off.
  static Profiler* FindProfiler(Module& module) {
    Vantor::Object* found = nullptr;
    module.OnQueryObject(Network::Private::GetProfilerAddress(), found);
    return static_cast<Profiler*>(found);
  }
};

TEST_F(BlockTest, BlockCallsEveryRecordWithTheBlockLength) {
  TestModule& a = Make(1);
  // Only one of the two modules is forced active; the other must get its call through the
  // connection.
  Connect(a, Make(2)).GetModule().ForceActive(true);
  network->Refresh();
  RunBlock(77);
  for (auto& module : modules) EXPECT_EQ(module->GetCalls(), 1u);
  EXPECT_EQ(a.GetCalls(), 1u);
  EXPECT_GE(network->GetPerformance().GetSample(0), 0.0);
  EXPECT_EQ(network->GetPerformance().GetIndex(), 1u);
}

TEST_F(BlockTest, EmptyProcessorOnlyWritesALoadSample) {
  // No module exists here, yet each block must still advance the sample index.
  network->Refresh();
  for (unsigned int i = 0; i < 3; ++i) RunBlock();
  EXPECT_EQ(network->GetPerformance().GetIndex(), 3u);
  // Frames times milliseconds: a sane figure even when the machine preempts a block.
  EXPECT_GT(network->GetPerformance().GetPeak(), 0.0);
  EXPECT_LT(network->GetPerformance().GetPeak(), 128.0 * 100) << "under 100 ms per block";
}

TEST_F(BlockTest, ProfilingLengthensRecordsAndCountsEveryCall) {
  TestModule& a = Make(1);
  Connect(a, Make(2)).GetModule().ForceActive(true);
  network->EnableProfiling(true);
  EXPECT_TRUE(network->ProfilingEnabled());
  ASSERT_TRUE(CurrentImpl().IsProfiling());
  // Two records of 80, so 160 in all; the next test expects 64 for a single record without
  // profiling.
  EXPECT_EQ(CurrentImpl().GetRecords().GetSize(), 2 * (8 + 8 + 56 + 8u));
  for (unsigned int i = 0; i < 5; ++i) RunBlock();
  for (auto& module : modules) {
    Profiler* profiler = FindProfiler(*module);
    ASSERT_NE(profiler, nullptr);
    EXPECT_EQ(profiler->GetCount(), 5u);
    EXPECT_EQ(std::string(profiler->GetName().GetData(), profiler->GetName().GetSize()), "Nodal::Testing::TestModule");
    EXPECT_EQ(&profiler->GetNamespace(), &Core::log);
    EXPECT_EQ(profiler->GetDecimals(), Profiler::kThreshold);
  }
  {
    // The lock is held just for this scope, so the sixth block runs locked and must leave the
    // count at 5.
    const Network::Lock lock(*network);
    RunBlock();
  }
  EXPECT_EQ(FindProfiler(a)->GetCount(), 5u) << "a locked block calls nothing";
}

TEST_F(BlockTest, ProfilersSurviveARepeatedSwitchAndStartAfreshAfterOff) {
  TestModule& module = Make(1);
  module.ForceActive(true);
  network->EnableProfiling(true);
  RunBlock();
  // Holding a reference keeps the first profiler readable after the switch-off, and keeps its
  // address from being reused, which the comparison with the fresh one relies on.
  Vantor::Reference<Profiler, false> first(FindProfiler(module));
  network->EnableProfiling(true);
  EXPECT_EQ(FindProfiler(module), first.Get()) << "on twice keeps the profiler";
  RunBlock();
  EXPECT_EQ(first->GetCount(), 2u);

  network->EnableProfiling(false);
  EXPECT_FALSE(network->ProfilingEnabled());
  EXPECT_EQ(FindProfiler(module), nullptr);
  EXPECT_FALSE(CurrentImpl().IsProfiling());
  EXPECT_EQ(CurrentImpl().GetRecords().GetSize(), 8 + 56u);
  RunBlock();
  EXPECT_EQ(first->GetCount(), 2u);

  // No Refresh is needed: the switch itself publishes a processor with profiling, and the new
  // profiler counts only the block after it.
  network->EnableProfiling(true);
  RunBlock();
  Profiler* fresh = FindProfiler(module);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, first.Get());
  EXPECT_EQ(fresh->GetCount(), 1u);
}

}  // namespace
}  // namespace Nodal::Testing
