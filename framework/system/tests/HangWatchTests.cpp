#include "framework/system/tests/HangWatch.h"
#include "framework/system/tests/WindowFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace Vantor::System::Linux {
namespace {

// Keeps its frame on the stack the watch prints.
[[gnu::noinline]] void HangForTwoSeconds() {
  std::this_thread::sleep_for(std::chrono::seconds(2));
  asm volatile("");
}

/// Whether the printed stack holds a frame of function: by its name where the stack is symbolised (the
/// sanitizers' printer), else by an offset into the program just past the function's start (glibc's
/// backtrace names no function of internal linkage, nor any where the program exports no symbols).
bool HoldsFrameOf(const std::string& printed, const char* name, const void* function) {
  if (printed.find(name) != std::string::npos) return true;
  Dl_info info{};
  if (!dladdr(function, &info)) return false;
  const std::uintptr_t start =
      reinterpret_cast<std::uintptr_t>(function) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  // A return address into the function, which is a call and a return.
  constexpr std::uintptr_t kReach = 256;
  for (std::size_t at = printed.find("(+0x"); at != std::string::npos; at = printed.find("(+0x", at + 1)) {
    const std::uintptr_t offset = std::strtoull(printed.c_str() + at + 4, nullptr, 16);
    if (offset > start && offset < start + kReach) return true;
  }
  return false;
}

TEST(HangWatch, AScopeThatOutlastsItsPatiencePrintsWhereItHangs) {
  testing::internal::CaptureStderr();
  {
    const HangWatch watch(std::chrono::seconds(1));
    HangForTwoSeconds();
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("still runs"), std::string::npos);
  EXPECT_TRUE(HoldsFrameOf(printed, "HangForTwoSeconds", reinterpret_cast<const void*>(&HangForTwoSeconds)))
      << printed;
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
