/*
 * Checks debug output with and without a handler, using gSeen to record what Capture receives.
 */
#include "framework/system/primitives/DebugHooks.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::System {
namespace {

std::string gSeen;

void Capture(const char* text) { gSeen += text; }

TEST(DebugHooks, DiscardTextWithoutAHandler) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  DebugLog("anything");
  DebugBreak("stop here");
  DebugPause();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DebugHooks, InstalledHandlerSeesTheText) {
  gSeen.clear();
  DebugHandler previous = SetDebugHandler(Capture);
  DebugLog("one ");
  DebugBreak("two");
  // The exchange returns Capture, which shows it was installed, and puts the earlier handler back,
  // so "three" must not reach gSeen.
  EXPECT_EQ(SetDebugHandler(previous), &Capture);
  DebugLog("three");
  EXPECT_EQ(gSeen, "one two");
}

}  // namespace
}  // namespace Vantor::System
