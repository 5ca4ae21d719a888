#pragma once

#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/system/Task.h"

#include <atomic>
#include <utility>

namespace Plexa::Nimbus {

/// One background job of an admin panel: the job runs once on a worker of
/// its own, writing its progress (0 to 1) as it goes, and what it returns
/// becomes the result. The owner starts it, polls IsBusy from the main
/// thread (the clock hook) and reads the result once IsBusy is false.
/// Releasing the task stops the job through its run flag and waits for it.
///
///   Reference<Task<Object>> task(*new (Heap{}) Task<Object>(job));
///   task->Start();
template <class T>
class Task final : public Vantor::System::Task {
 public:
  using RunFlag = Vantor::System::Task::RunFlagStruct;
  using Job = Vantor::FnOfType<Vantor::Reference<T>(const RunFlag& running, float& progress)>;

  explicit Task(Job job) : mJob(std::move(job)) {}
  ~Task() override {
    Terminate();
    // The last reference to the worker waits for its body.
    mWorker = Vantor::Reference<Vantor::System::Task>();
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  /// Runs the job on a new worker.
  void Start() {
    mWorker = Vantor::System::Task::Create([this](const RunFlag& running) { Run(running); },
                                           Vantor::System::kPriorityNormal);
  }
  /// Worker thread: the job, whose answer replaces the result.
  void Run(const RunFlag& running) { mResult = mJob(running, mProgress); }

  bool IsBusy() const override { return mWorker->IsBusy(); }
  void Wait() override { mWorker->Wait(); }
  void Terminate() override { mWorker->Terminate(); }

  /// The job's last progress; for display only, read without a lock.
  float GetProgress() const noexcept {
    return std::atomic_ref<float>(const_cast<float&>(mProgress)).load(std::memory_order_relaxed);
  }
  /// The job's answer, the null object until it returned; read it after IsBusy was false.
  T& GetResult() const noexcept { return *mResult; }

 private:
  float mProgress = 0;
  Job mJob;
  Vantor::Reference<T> mResult;
  Vantor::Reference<Vantor::System::Task> mWorker;
};

}  // namespace Plexa::Nimbus
