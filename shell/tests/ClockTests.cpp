/*
 * Drives a clock by calling the application's OnTimer by hand and lets the callbacks append
 * letters to a global string, which then shows which function ran and how often. The tests clear
 * that string first because they share it.
 */
#include "shell/Clock.h"

#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV {
namespace {

using ClockTest = Vantor::System::Linux::AppTest;

std::string gCalls;
void CallA(void* context) { gCalls += *static_cast<const char*>(context); }
// Appends the letter after the context's, so one context 'a' gives "a" from CallA and "b" from
// here.
void CallB(void* context) { gCalls += static_cast<char>(*static_cast<const char*>(context) + 1); }

TEST_F(ClockTest, StartingARunningClockSwitchesItsFunctionFromTheNextTickOn) {
  gCalls.clear();
  const char letter = 'a';
  Clock clock;
  clock.Start_(const_cast<char*>(&letter), &CallA);
  mApp->OnTimer();
  mApp->OnTimer();
  // Two ticks have given "aa" and the next adds "b". A listener left over from the first start
  // would add another "a".
  clock.Start_(const_cast<char*>(&letter), &CallB);
  mApp->OnTimer();
  EXPECT_EQ(gCalls, "aab");
  EXPECT_EQ(mApp->GetSignal(Vantor::System::kNotifyTick).GetCount(), 1u) << "the old listener is gone";
}

TEST_F(ClockTest, StopStaysStoppedUntilTheNextStart) {
  gCalls.clear();
  const char letter = 'x';
  Clock clock;
  clock.Stop();
  EXPECT_FALSE(clock.IsRunning());
  clock.Start_(const_cast<char*>(&letter), &CallA);
  EXPECT_TRUE(clock.IsRunning());
  clock.Stop();
  // A repeated stop has to be harmless, like the stop of a never started clock above.
  clock.Stop();
  mApp->OnTimer();
  EXPECT_EQ(gCalls, "");
  clock.Start_(const_cast<char*>(&letter), &CallA);
  mApp->OnTimer();
  EXPECT_EQ(gCalls, "x");
}

// The clock's destructor must take its listener off the tick signal, or the second tick would call
// through a dead clock.
TEST_F(ClockTest, AClockThatEndsIsNeverCalledAgain) {
  gCalls.clear();
  const char letter = 'y';
  {
    Clock clock;
    clock.Start_(const_cast<char*>(&letter), &CallA);
    mApp->OnTimer();
  }
  mApp->OnTimer();
  EXPECT_EQ(gCalls, "y");
  EXPECT_TRUE(mApp->GetSignal(Vantor::System::kNotifyTick).IsEmpty());
}

}  // namespace
}  // namespace ORV
