/*
 * Checks that profilers register with a namespace, gather statistics over recorded durations and
 * unlink when destroyed. The tests share one namespace, whose change count keeps growing, so they
 * compare it with a value read beforehand. Its list of profilers can be checked exactly, because
 * each test's profilers are locals that leave the list when the test ends.
 */
#include "framework/system/Profiler.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::Debug {
namespace {

Namespace gProfiled("ProfilerTest", kAllOutputs);

TEST(Profiler, StartsWithEmptyStatisticsAtTheFrontOfItsNamespace) {
  const unsigned int changes = gProfiled.GetChangeCount();
  Profiler older(gProfiled, CStringView("Older"), 2);
  Profiler newer(gProfiled, CStringView("Newer"), 4);

  EXPECT_EQ(gProfiled.GetProfilers().GetFirst(), &newer);
  EXPECT_EQ(gProfiled.GetProfilers().GetCount(), 2u);
  EXPECT_EQ(gProfiled.GetChangeCount(), changes + 2);
  EXPECT_EQ(std::string(newer.GetName().GetData(), newer.GetName().GetSize()), "Newer");
  EXPECT_EQ(newer.GetDecimals(), 4u);
  EXPECT_EQ(newer.GetCount(), 0u);
  // The extremes start at plus and minus 2^32 - 1, so the first ordinary duration replaces both.
  EXPECT_EQ(newer.GetShortest(), 4294967295.0);
  EXPECT_EQ(newer.GetLongest(), -4294967295.0);
  EXPECT_EQ(newer.GetLast(), 0.0);
  EXPECT_EQ(newer.GetTotal(), 0.0);
  EXPECT_EQ(newer.GetStateIndex(), 0u);
}

TEST(Profiler, DestructionUnlinksAndCountsAChange) {
  Profiler kept(gProfiled, CStringView("Kept"), 2);
  unsigned int changes = 0;
  {
    Profiler gone(gProfiled, CStringView("Gone"), 2);
    changes = gProfiled.GetChangeCount();
  }
  EXPECT_EQ(gProfiled.GetChangeCount(), changes + 1);
  EXPECT_EQ(gProfiled.GetProfilers().GetFirst(), &kept);
  EXPECT_EQ(gProfiled.GetProfilers().GetCount(), 1u);
}

TEST(Profiler, NameIsCutTo128Bytes) {
  const std::string name(200, 'n');
  Profiler profiler(gProfiled, CStringView(name.c_str()), 2);
  EXPECT_EQ(profiler.GetName().GetSize(), 128u);
}

TEST(Profiler, RecordKeepsCountExtremesLastAndTotal) {
  Profiler profiler(gProfiled, CStringView("Refresh"), 2);
  const unsigned int changes = gProfiled.GetChangeCount();
  for (double duration : {3.0, 1.0, 2.0}) profiler.Record(duration);

  // Recording 3, 1 and 2 gives a total of 6 and an average of 6 / 3 = 2; the last value is 2,
  // though it is neither extreme.
  EXPECT_EQ(profiler.GetCount(), 3u);
  EXPECT_EQ(profiler.GetShortest(), 1.0);
  EXPECT_EQ(profiler.GetLongest(), 3.0);
  EXPECT_EQ(profiler.GetLast(), 2.0);
  EXPECT_EQ(profiler.GetTotal(), 6.0);
  EXPECT_EQ(profiler.GetAverage(), 2.0);
  EXPECT_EQ(profiler.GetChangeCount(), 3u);
  EXPECT_EQ(gProfiled.GetChangeCount(), changes + 3);
}

TEST(Profiler, ResetStartsTheStatisticsOver) {
  Profiler profiler(gProfiled, CStringView("Refresh"), 2);
  profiler.Record(5.0);
  profiler.SetStateIndex(3);
  profiler.Reset();
  profiler.Record(1.0);
  // Resetting only the count used to leave the old total in the average.
  EXPECT_EQ(profiler.GetAverage(), 1.0);
  // The 5.0 from before the reset must not survive as the longest.
  EXPECT_EQ(profiler.GetLongest(), 1.0);
  EXPECT_EQ(profiler.GetStateIndex(), 0u);
}

// Kept at namespace scope because the clock is a plain function pointer, which cannot carry
// captured state.
double gFakeNow = 0.0;
double FakeClock() noexcept { return gFakeNow; }

TEST(Profiler, ScopeRecordsTheTimeOfTheProfilingClock) {
  Profiler profiler(gProfiled, CStringView("Scoped"), 4);
  double (*previous)() noexcept = Detail::GetHighResTime;
  Detail::GetHighResTime = &FakeClock;
  gFakeNow = 10.0;
  {
    Profiler::Scope scope(profiler);
    gFakeNow = 17.5;
  }
  // Put back only after the scope has ended, since its end reads the clock too: 17.5 - 10 = 7.5.
  // The pointer is global, and the next test needs the real clock.
  Detail::GetHighResTime = previous;
  EXPECT_EQ(profiler.GetCount(), 1u);
  EXPECT_EQ(profiler.GetLast(), 7.5);
}

TEST(Profiler, ClockReadsZeroWhileTheLibraryDoesNotLive) {
  Profiler profiler(gProfiled, CStringView("Idle"), 4);
  { Profiler::Scope scope(profiler); }
  // A duration of zero still counts as a recording.
  EXPECT_EQ(profiler.GetCount(), 1u);
  EXPECT_EQ(profiler.GetLast(), 0.0);
}

}  // namespace
}  // namespace Vantor::Debug
