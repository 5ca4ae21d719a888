#include "framework/system/tests/HangWatch.h"
#include "framework/system/tests/WindowFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace Vantor::System::Linux {
namespace {

// Keeps its frame on the stack the watch prints.
[[gnu::noinline]] void HangForTwoSeconds() {
  std::this_thread::sleep_for(std::chrono::seconds(2));
  asm volatile("");
}

TEST(HangWatch, AScopeThatOutlastsItsPatiencePrintsWhereItHangs) {
  testing::internal::CaptureStderr();
  {
    const HangWatch watch(std::chrono::seconds(1));
    HangForTwoSeconds();
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("still runs"), std::string::npos);
  EXPECT_NE(printed.find("HangForTwoSeconds"), std::string::npos) << printed;
}

TEST(HangWatch, AScopeThatEndsInTimePrintsNothing) {
  testing::internal::CaptureStderr();
  { const HangWatch watch(std::chrono::seconds(5)); }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

/// A main loop that never ticks: only the wait's own deadline can end it.
class SilentLoopTest : public WindowTest {};

TEST_F(SilentLoopTest, RunUntilEndsOnTimeWithoutTicks) {
  mApp->StopTimer();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(RunUntil([] { return false; }, 300));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace Vantor::System::Linux
