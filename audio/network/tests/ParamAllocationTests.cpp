/*
 * Exercises the handover of changed parameters to an audio side through a mask of pending pages.
 * Setting a changed value stores it and marks its page; taking the mask returns the marks and
 * clears them, after which the taker reads the values. The last test runs the two sides on
 * separate threads.
 */
#include "audio/network/tests/ParamTesting.h"

#include "framework/testing/AudioThreadCounter.h"

#include <atomic>
#include <thread>

namespace Nodal::Testing {
namespace {

using DSP::Integral32;
using Vantor::Testing::AudioThreadCounter;

TEST_F(ParamTest, AddingParametersMakesEveryPagePending) {
  // Five parameters with one page each use bits 0 to 4, which is 0x1F.
  EXPECT_EQ(allocation->GetAllPagesMask(), 0x1Fu);
  EXPECT_EQ(allocation->TakePendingMask(), 0x1Fu);
  EXPECT_EQ(allocation->TakePendingMask(), 0u) << "taking clears";
  EXPECT_EQ(&allocation->GetOwner(), &component);
}

TEST_F(ParamTest, SetValueMarksThePageOfAChangedValueOnly) {
  allocation->TakePendingMask();
  const unsigned int changes = allocation->GetChangeCounter();
  EXPECT_FALSE(allocation->SetValueMT(kTune, Integral32(0.5f))) << "the same bits";
  EXPECT_EQ(allocation->GetPendingMask(), 0u);
  EXPECT_EQ(allocation->GetChangeCounter(), changes);
  EXPECT_TRUE(allocation->SetValueMT(kTune, Integral32(0.25f)));
  EXPECT_EQ(allocation->TakePendingMask(), 1u << kTune);
  EXPECT_EQ(allocation->GetChangeCounter(), changes + 1);
  allocation->UpdateMT(kMode);
  EXPECT_EQ(allocation->TakePendingMask(), 1u << kMode);
  allocation->UpdateMT();
  EXPECT_EQ(allocation->TakePendingMask(), allocation->GetAllPagesMask());
  // One changed value, one update of a single page and one of all pages make three: the update of
  // all pages counts once, not once per page.
  EXPECT_EQ(allocation->GetChangeCounter(), changes + 3);
}

TEST_F(ParamTest, SettingAndTakingOnTheAudioThreadNeitherAllocateNorLock) {
  allocation->TakePendingMask();
  AudioThreadCounter counter;
  unsigned int taken = 0;
  for (int i = 0; i < 10000; ++i) {
    allocation->SetValueMT(static_cast<unsigned int>(i % kParamCount), Integral32(i));
    allocation->UpdateMT(kGain);
    taken |= allocation->TakePendingMask();
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(taken, allocation->GetAllPagesMask());
}

// A reader that read the mask and then cleared it in two steps lost the
// pages marked in between: the audio side never refreshed them.
TEST_F(ParamTest, NoPageMarkedWhileTheAudioSideTakesTheMaskIsLost) {
  constexpr int kRounds = 20000;
  allocation->TakePendingMask();
  std::atomic<bool> done{false};
  int seen[kParamCount] = {};
  std::thread audio([&] {
    const auto refresh = [&](std::uint8_t pages) {
      for (unsigned int page = 0; page < kParamCount; ++page)
        if (pages & (1u << page)) seen[page] = allocation->GetValue(page).GetInt();
    };
    while (!done.load(std::memory_order_acquire)) refresh(allocation->TakePendingMask());
    // Marks made after the loop's last take but before done was set are still pending here. The
    // acquire load that saw done pairs with the release store, so this take sees every mark of the
    // writer.
    refresh(allocation->TakePendingMask());
  });
  for (int round = 1; round <= kRounds; ++round)
    for (unsigned int index = 0; index < kParamCount; ++index) allocation->SetValueMT(index, Integral32(round));
  done.store(true, std::memory_order_release);
  audio.join();
  // The join orders the thread's writes to seen before these reads, so a plain array is enough.
  for (unsigned int page = 0; page < kParamCount; ++page) EXPECT_EQ(seen[page], kRounds) << page;
}

}  // namespace
}  // namespace Nodal::Testing
