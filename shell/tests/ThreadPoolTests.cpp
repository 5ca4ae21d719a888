/*
 * Runs jobs on the real pool and checks when they end, when they complete and what stops them. A
 * job's body runs on a thread of its own choosing by the pool, while its completion runs inside
 * the app's OnTimer on the test's thread, so bodies report through atomics and completions may
 * write plain locals. Each test holds its bodies back with a gate or the run flag, waits for a
 * state with WaitUntil and then ticks the app by hand.
 */
#include "shell/ThreadPool.h"

#include "framework/system/tests/AppFixture.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace ORV {
namespace {

using Testing::WaitUntil;
using Vantor::Reference;
using Job = ThreadPool::Job;

class ThreadPoolTest : public Vantor::System::Linux::AppTest {
 protected:
  void TearDown() override {
    // Every job has ended and completed, so the pool leaves nothing behind.
    EXPECT_TRUE(WaitUntil([] {
      // The tick belongs in the condition: a finished job leaves the count only on a tick, so
      // waiting without one would run into the timeout.
      Vantor::System::Linux::App::GetInstance().OnTimer();
      return ThreadPool::Aquire().GetJobCount() == 0;
    }));
    AppTest::TearDown();
  }

  static ThreadPool& Pool() { return ThreadPool::Aquire(); }
};

/// A body that returns result once its gate opens.
ThreadPool::Body Gated(std::atomic<bool>& gate, bool result) {
  // The gate is captured by reference and must outlive the body; the result is copied.
  return [&gate, result](const ThreadPool::RunFlag&, float& progress) {
    progress = 0.5f;
    while (!gate.load()) std::this_thread::yield();
    return result;
  };
}

TEST_F(ThreadPoolTest, EachJobCompletesWithItsOwnResultOnTheTickAfterItEnds) {
  std::atomic<bool> first{false};
  std::atomic<bool> second{false};
  std::vector<int> done;
  // The codes name both job and result: the first job can push 1 or 0, the second 3 or 2, so {1,
  // 2} means first true, second false.
  Reference<Job> a = ThreadPool::CreateJob(Gated(first, true), [&](bool result) { done.push_back(result ? 1 : 0); });
  Reference<Job> b = ThreadPool::CreateJob(Gated(second, false), [&](bool result) { done.push_back(result ? 3 : 2); });
  EXPECT_EQ(Pool().GetJobCount(), 2u);
  mApp->OnTimer();
  EXPECT_TRUE(done.empty());

  first = true;
  // Not busy means only that the body has returned; the completion still waits for the tick below.
  ASSERT_TRUE(WaitUntil([&] { return !a->IsBusy(); }));
  EXPECT_FLOAT_EQ(a->GetProgress(), 0.5f);
  mApp->OnTimer();
  EXPECT_EQ(done, std::vector<int>{1});
  EXPECT_TRUE(Pool().IsClockRunning());

  second = true;
  ASSERT_TRUE(WaitUntil([&] { return !b->IsBusy(); }));
  mApp->OnTimer();
  EXPECT_EQ(done, (std::vector<int>{1, 2}));
  EXPECT_EQ(Pool().GetJobCount(), 0u);
  EXPECT_FALSE(Pool().IsClockRunning()) << "the tick that finds no job left stops the clock";
  mApp->OnTimer();
  EXPECT_EQ(done.size(), 2u);
}

TEST_F(ThreadPoolTest, AJobWhoseHandleWentRunsToItsEndWithoutCompletion) {
  std::atomic<bool> gate{false};
  std::atomic<bool> ended{false};
  bool completed = false;
  ThreadPool::CreateJob(
      [&](const ThreadPool::RunFlag& running, float&) {
        while (!gate.load()) std::this_thread::yield();
        // Stays false if the body never gets here or if its run flag was cleared, so one check
        // covers both.
        ended = running.IsSet();
        return true;
      },
      [&](bool) { completed = true; });
  mApp->OnTimer();
  gate = true;
  ASSERT_TRUE(WaitUntil([&] {
    mApp->OnTimer();
    return Pool().GetJobCount() == 0;
  }));
  EXPECT_TRUE(ended) << "nothing stopped the body";
  EXPECT_FALSE(completed);
}

TEST_F(ThreadPoolTest, AnAbortedJobCompletesWithWhatItsBodyReturned) {
  std::atomic<bool> started{false};
  int result = -1;
  Reference<Job> job = ThreadPool::CreateJob(
      [&](const ThreadPool::RunFlag& running, float&) {
        started = true;
        while (running.IsSet()) std::this_thread::yield();
        return true;
      },
      [&](bool value) { result = value ? 1 : 0; });
  // The abort has to meet a running body, which then leaves its loop through the run flag and
  // still returns true.
  ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
  ThreadPool::AbortJob(*job);
  ASSERT_TRUE(WaitUntil([&] { return !job->IsBusy(); }));
  mApp->OnTimer();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(job->GetResult());
}

TEST_F(ThreadPoolTest, ThePoolGoingStopsItsRunningJobsBeforeWaitingAndCompletesNone) {
  // The pool and its jobs used to wait for their bodies without asking them
  // to stop, so a body waiting for its run flag blocked the shutdown for good.
  std::atomic<int> started{0};
  std::atomic<bool> stopped[2] = {false, false};
  bool completed = false;
  const auto body = [&](std::atomic<bool>& stoppedByFlag) {
    return [&](const ThreadPool::RunFlag& running, float&) {
      ++started;
      // Ends the loop even if nobody clears the flag; stoppedByFlag then stays false and the test
      // fails instead of hanging.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (running.IsSet() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      stoppedByFlag = !running.IsSet();
      return true;
    };
  };
  Reference<Job> kept;
  {
    Reference<ThreadPool> pool(&Pool());
    kept = ThreadPool::CreateJob(body(stopped[0]), [&](bool) { completed = true; });
    ThreadPool::CreateJob(body(stopped[1]), [&](bool) { completed = true; });
    ASSERT_TRUE(WaitUntil([&] { return started.load() == 2; }));
  }
  EXPECT_TRUE(stopped[1]) << "the job nobody else held went with the pool, asked to stop first";
  // The check below relies on the job waiting for its body as it goes, so that stopped[0] is
  // written by then.
  kept = nullptr;
  EXPECT_TRUE(stopped[0]) << "the job held outside was asked to stop when the pool went";
  // A completion still pending after the pool went would run on this tick.
  mApp->OnTimer();
  EXPECT_FALSE(completed);
}

}  // namespace
}  // namespace ORV
