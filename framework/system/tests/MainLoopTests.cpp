#include "framework/system/tests/AppFixture.h"

#include "framework/system/Platform.h"
#include "framework/system/primitives/Thread.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace Vantor::System::Linux {
namespace {

using Clock = std::chrono::steady_clock;

/// A tick listener that counts ticks and, at the tick given, quits the loop
/// or sends the process a signal.
struct TickCounter {
  int ticks = 0;
  int at = -1;
  int signal = 0;
};

void CountTick(void* user) {
  auto& counter = *static_cast<TickCounter*>(user);
  if (++counter.ticks != counter.at) return;
  if (counter.signal)
    kill(getpid(), counter.signal);
  else
    App::GetInstance().Quit();
}

class MainLoopTest : public AppTest {
 protected:
  void SetUp() override {
    mTimerStart = Clock::now();
    AppTest::SetUp();
    mListener = CreateListener(kNotifyTick, &mCounter, CountTick);
  }

  /// Runs the loop; returns how long since the timer was last (re)started,
  /// which the ticks keep time with however late the loop begins.
  Clock::duration Run() {
    mApp->Run();
    return Clock::now() - mTimerStart;
  }

  Clock::time_point mTimerStart;
  TickCounter mCounter;
  Reference<Common::Callback, false> mListener;
};

TEST_F(MainLoopTest, RunTicksEvery25MillisecondsUntilAListenerQuits) {
  mCounter.at = 4;
  const Clock::duration ran = Run();
  EXPECT_EQ(mCounter.ticks, 4);
  EXPECT_DOUBLE_EQ(mApp->GetUpTime(), 0.1);
  // The first tick comes at once, three intervals later the fourth.
  EXPECT_GE(ran, std::chrono::milliseconds(74));
}

TEST_F(MainLoopTest, SetRefreshRateChangesTheInterval) {
  mCounter.at = 3;
  mTimerStart = Clock::now();
  kSetRefreshRate(100);
  const Clock::duration ran = Run();
  EXPECT_EQ(mCounter.ticks, 3);
  EXPECT_GE(ran, std::chrono::milliseconds(199));
  EXPECT_DOUBLE_EQ(mApp->GetUpTime(), 0.075);
}

TEST_F(MainLoopTest, RefreshRateOfZeroStillRepeats) {
  // An interval of 0 made a timer that fired once and never again.
  mCounter.at = 3;
  kSetRefreshRate(0);
  std::thread guard([this] {
    SuspendThread(300);
    mApp->Quit();
  });
  Run();
  guard.join();
  EXPECT_GE(mCounter.ticks, 3);
}

TEST_F(MainLoopTest, QuitFromAnotherThreadEndsRun) {
  std::thread other([this] {
    SuspendThread(60);
    mApp->Quit();
  });
  Run();
  other.join();
  EXPECT_GE(mCounter.ticks, 1);
}

TEST_F(MainLoopTest, QuitBeforeRunEndsTheNextRunAtOnce) {
  mApp->Quit();
  Run();
  EXPECT_EQ(mCounter.ticks, 0);
  mCounter.at = 2;
  Run();
  EXPECT_EQ(mCounter.ticks, 2);
}

TEST_F(MainLoopTest, StoppedTimerSendsNoTicks) {
  mApp->StopTimer();
  std::thread other([this] {
    SuspendThread(80);
    mApp->Quit();
  });
  Run();
  other.join();
  EXPECT_EQ(mCounter.ticks, 0);
}

TEST_F(MainLoopTest, TerminationSignalsEndRunInsteadOfTheProcess) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    mCounter = {0, 2, signal};
    Run();
    EXPECT_EQ(mCounter.ticks, 2) << signal;
  }
}

/// A watch of a test: counts its calls, reads what the descriptor holds and
/// quits the loop.
struct WatchProbe {
  int fd = -1;
  int calls = 0;
  char received = 0;
};

void OnReadable(void* user) {
  auto& probe = *static_cast<WatchProbe*>(user);
  ++probe.calls;
  if (read(probe.fd, &probe.received, 1) != 1) return;
  App::GetInstance().Quit();
}

void CountCall(void* user) { ++static_cast<WatchProbe*>(user)->calls; }

/// Writes one byte into the pipe given as user pointer.
void WriteByte(void* user) {
  const int fd = *static_cast<int*>(user);
  const char byte = 'x';
  ASSERT_EQ(write(fd, &byte, 1), 1);
}

class WatchTest : public MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    ASSERT_EQ(pipe(mPipe), 0);
  }
  void TearDown() override {
    for (int fd : mPipe)
      if (fd >= 0) close(fd);
    MainLoopTest::TearDown();
  }

  int mPipe[2] = {-1, -1};
};

TEST_F(WatchTest, ReadableDescriptorCallsItsWatch) {
  WatchProbe probe{mPipe[0]};
  ASSERT_TRUE(mApp->AddWatch(mPipe[0], &probe, OnReadable));
  Reference<Common::Callback, false> writer = CreateListener(kNotifyTick, &mPipe[1], WriteByte);
  Run();
  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ(probe.received, 'x');
}

TEST_F(WatchTest, RemovedWatchIsNotCalled) {
  WatchProbe probe{mPipe[0]};
  ASSERT_TRUE(mApp->AddWatch(mPipe[0], &probe, CountCall));
  mApp->RemoveWatch(mPipe[0]);
  const char byte = 'x';
  ASSERT_EQ(write(mPipe[1], &byte, 1), 1);
  mCounter.at = 3;
  Run();
  EXPECT_EQ(probe.calls, 0);
}

TEST_F(WatchTest, ClosedDescriptorIsReportedOnceAndDropped) {
  // poll reports a closed descriptor on every round; kept, it would call its
  // watch in a tight loop between ticks.
  WatchProbe probe{mPipe[0]};
  ASSERT_TRUE(mApp->AddWatch(mPipe[0], &probe, CountCall));
  close(mPipe[0]);
  mPipe[0] = -1;
  mCounter.at = 3;
  Run();
  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ(mCounter.ticks, 3);
}

TEST_F(WatchTest, WatchSlotsAreLimited) {
  WatchProbe probe;
  for (unsigned int i = 0; i < App::kMaxWatches; ++i) EXPECT_TRUE(mApp->AddWatch(100 + i, &probe, CountCall));
  EXPECT_FALSE(mApp->AddWatch(200, &probe, CountCall));
  EXPECT_TRUE(mApp->AddWatch(100, &probe, CountCall)) << "an fd already watched takes its new callback";
  mApp->RemoveWatch(101);
  EXPECT_TRUE(mApp->AddWatch(200, &probe, CountCall));
  EXPECT_FALSE(mApp->AddWatch(-1, &probe, CountCall));
}

TEST_F(WatchTest, PollRunsADueTickAndReadyWatchesWithoutWaiting) {
  WatchProbe probe{mPipe[0]};
  ASSERT_TRUE(mApp->AddWatch(mPipe[0], &probe, OnReadable));
  const char byte = 'x';
  ASSERT_EQ(write(mPipe[1], &byte, 1), 1);
  mApp->Poll();
  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ(mCounter.ticks, 1) << "the first tick is due at once";
  const Clock::time_point start = Clock::now();
  mApp->Poll();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(20)) << "nothing due: Poll returns at once";
  EXPECT_EQ(mCounter.ticks, 1);
  SuspendThread(30);
  PollMainLoop();
  EXPECT_EQ(mCounter.ticks, 2);
  EXPECT_EQ(probe.calls, 1);
}

/// Whether the calling thread blocks any of the quit signals.
bool QuitSignalsBlocked() {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, SIGINT) || sigismember(&mask, SIGTERM) || sigismember(&mask, SIGHUP);
}

TEST(AppInAPlugin, LeavesTheHostsSignalMaskAlone) {
  const unsigned char type = kApplicationType;
  Reference<Library, false> core(&Vantor::AquireLibrary());
  for (unsigned char plugin : {kApplicationVST, kApplicationAudioUnit}) {
    kApplicationType = plugin;
    App& app = App::Aquire();
    app.Retain();
    EXPECT_FALSE(QuitSignalsBlocked()) << "plug-in type " << int{plugin};
    app.Release();
  }
  kApplicationType = kApplicationStandalone;
  App& app = App::Aquire();
  app.Retain();
  EXPECT_TRUE(QuitSignalsBlocked()) << "the standalone blocks them for Run";
  app.Release();
  EXPECT_FALSE(QuitSignalsBlocked()) << "and unblocks them at its end";
  kApplicationType = type;
}

}  // namespace
}  // namespace Vantor::System::Linux
