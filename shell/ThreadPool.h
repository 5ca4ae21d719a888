#pragma once

#include "framework/core/Function.h"
#include "framework/core/List.h"
#include "framework/core/Reference.h"
#include "framework/core/Singleton.h"
#include "framework/system/Task.h"
#include "shell/Clock.h"

namespace ORV {

/// Runs background jobs, each on a worker thread of its own, and reports
/// each job's end on the main thread through the job's completion function,
/// on the first tick after its body returned.
///
///   Reference<ThreadPool::Job> job = ThreadPool::CreateJob(body, done);
///
/// Keep the job: a job whose last outside reference goes before it ends
/// still runs to its end, but its completion function is never called. The
/// body polls its run flag, which AbortJob clears, and may write its
/// progress (0 to 1) for the main thread to show. Everything but the body
/// runs on the main thread, with the platform library in place.
class ThreadPool final : public Vantor::Singleton<ThreadPool> {
  VANTOR_OBJECT_CLASS(ThreadPool, Vantor::Object, "ORV::ThreadPool")
 public:

  class Job;
  using RunFlag = Vantor::System::Task::RunFlagStruct;
  /// Runs on the job's thread; returns the job's result.
  using Body = Vantor::FnOfType<bool(const RunFlag& running, float& progress)>;
  /// Receives the result on the main thread.
  using Done = Vantor::FnOfType<void(bool result)>;

  ThreadPool() = default;
  /// Stops delivering completions, asks every job still running to stop
  /// and waits for it.
  ~ThreadPool() override;

  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  /// Starts body on a task of its own and returns its job.
  static Vantor::Reference<Job> CreateJob(const Body& body, const Done& done);
  /// Asks the job's body to stop (clears its run flag) and returns at once.
  static void AbortJob(Job& job);
  /// The pool clock's function: completes the jobs whose bodies returned.
  static void OnClock(void* pool);

  unsigned int GetJobCount() const noexcept { return mJobs.GetCount(); }
  bool IsClockRunning() const noexcept { return mClock.IsRunning(); }

 private:
  using JobList = Vantor::List<Job, Vantor::ListPolicy<true, true>>;

  void Complete();

  /// Newest first; the list holds one reference to each job.
  JobList mJobs;
  /// Runs while the list is not empty.
  Clock mClock;
};

/// One job of the pool: its completion function, its progress and result,
/// and the task that runs its body.
class ThreadPool::Job final : public Vantor::Item<Job, Vantor::ListPolicy<true, true>> {
  VANTOR_OBJECT_CLASS(Job, Vantor::Object, "ORV::ThreadPool::Job")
 public:

  explicit Job(const Done& done) : mDone(done) {}
  /// Asks the body to stop and waits for it to return.
  ~Job() override;

  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  /// What the body last wrote; may lag one update behind.
  float GetProgress() const noexcept { return mProgress; }
  /// The body's result; meaningful once the job has completed.
  bool GetResult() const noexcept { return mResult; }
  bool IsBusy() const { return mTask->IsBusy(); }

 private:
  friend class ThreadPool;

  Done mDone;
  float mProgress = 0;
  bool mResult = false;
  Vantor::Reference<Vantor::System::Task> mTask;
};

}  // namespace ORV
