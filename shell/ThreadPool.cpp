#include "shell/ThreadPool.h"

#include "framework/core/Allocator.h"
#include "framework/system/primitives/Atomic.h"

namespace ORV {

using Vantor::Reference;
namespace System = Vantor::System;

ThreadPool::~ThreadPool() {
  // No completion is delivered any more, and a body still running is asked
  // to stop before the list's release waits for it.
  mClock.Stop();
  for (Job* job = mJobs.GetFirst(); job; job = job->GetNext()) job->mTask->Terminate();
}

Reference<ThreadPool::Job> ThreadPool::CreateJob(const Body& body, const Done& done) {
  ThreadPool& pool = Aquire();
  pool.mClock.Start_(&pool, &OnClock);
  Reference<Job> job(new (Vantor::Heap{}) Job(done));
  Job* running = job.Get();
  // The job outlives its task: its destructor waits for the body.
  job->mTask = System::Task::Create(
      [running, body](const RunFlag& flag) {
        running->mResult = body(flag, running->mProgress);
        System::SynchroniseThread();
      },
      System::kPriorityNormal, Vantor::Detail::GetGlobalAllocator());
  pool.mJobs.Add(*job);
  return job;
}

void ThreadPool::AbortJob(Job& job) { job.mTask->Terminate(); }

void ThreadPool::OnClock(void* pool) { static_cast<ThreadPool*>(pool)->Complete(); }

void ThreadPool::Complete() {
  for (Job* job = mJobs.GetFirst(); job;) {
    Job* next = job->GetNext();
    if (!job->IsBusy()) {
      // Only a job somebody still holds wants to hear how it ended.
      if (job->GetRetainCount() > 1) job->mDone(job->mResult);
      job->mDone = Done(&Vantor::FnInfo<void(bool)>::Null);
      mJobs.Remove(*job);
    }
    job = next;
  }
  if (mJobs.IsEmpty()) mClock.Stop();
}

ThreadPool::Job::~Job() {
  // A body that polls its run flag ends soon instead of being waited for in full.
  mTask->Terminate();
  mTask->Wait();
  mTask = nullptr;
}

}  // namespace ORV
