#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/ScopeOf.h"

#include <atomic>

namespace Vantor::System {

/// A requested priority; callers pass kPriorityNormal for ordinary work. This
/// platform accepts it and does not apply it.
enum Priority : unsigned int { kPriorityLow = 0, kPriorityNormal = 1, kPriorityHigh = 2 };

/// Work running beside the caller: a worker thread or a child process. The
/// creator keeps a reference and polls IsBusy (usually from a tick listener),
/// waits, or asks the task to stop. A creation that cannot start anything
/// yields the null task, which is never busy.
///
/// A worker's body receives its run flag and reads it as often as it likes;
/// it should return soon after the flag drops. Releasing a worker's last
/// reference waits for its body, so owners that want a prompt end call
/// Terminate first. Wait and the last release must not come from the body.
class Task : public Object {
  VANTOR_OBJECT_CLASS(Task, Object, "System::Task")
 public:
  /// True while the worker may go on; only Terminate clears it.
  class RunFlagStruct {
   public:
    bool IsSet() const noexcept { return mRunning.load(std::memory_order_acquire); }
    explicit operator bool() const noexcept { return IsSet(); }
    /// Terminate's; a body holds the flag by constant reference and cannot.
    void Clear() noexcept { mRunning.store(false, std::memory_order_release); }

   private:
    std::atomic<bool> mRunning{true};
  };

  using Body = FnOfType<void(const RunFlagStruct& running)>;
  /// Keeps a worker's run flag current on its thread while its body runs.
  using RunFlagScope = Detail::ScopeOf<const RunFlagStruct*>;

  /// Copies body and runs it on a new thread at once. An empty body gives the
  /// null task. Raises std::system_error "thread constructor failed" when
  /// the system has no thread to give.
  static Reference<Task> Create(const Body& body, Priority priority = kPriorityNormal,
                                Detail::Allocator& allocator = Detail::GetGlobalAllocator());

  /// Starts program with arguments, each passed on as exactly one argument
  /// and never through a shell; an argument enclosed in one pair of double
  /// quotes loses that pair (callers quote file paths). A folder is taken as
  /// a bundle and its executable is run (ResolveBundlePath). Standard output
  /// and error go to the null device; input and environment are inherited.
  /// The null task when the program cannot be started. flag is not used.
  /// Releasing the last reference of a child that still runs returns at
  /// once; the child is reaped in the background when it exits.
  static Reference<Task> Create(WStringView program, ArrayViewOfType<const WString> arguments,
                                Priority priority = kPriorityNormal, bool flag = false);
  /// The same, with the program's standard error written to the file at
  /// errors (made or emptied first, readable by the user alone), so that a
  /// caller can say why the program failed. The null task also when that
  /// file cannot be made.
  static Reference<Task> Create(WStringView program, ArrayViewOfType<const WString> arguments, Priority priority,
                                WStringView errors);

  /// The run flag of the worker whose body runs on the calling thread, null
  /// on any other thread. Blocking calls made by a body (HTTP requests) use
  /// it to give up once their worker is terminated.
  static const RunFlagStruct* GetCurrentRunFlag() noexcept;

  /// Worker: true until the body has returned; a caller that sees false also
  /// sees everything the body wrote. Process: true while it runs.
  virtual bool IsBusy() const = 0;
  /// Blocks until the body has returned or the process has exited; at once
  /// when it already has.
  virtual void Wait() = 0;
  /// Worker: clears the run flag. Process: sends it SIGTERM. Returns at once.
  virtual void Terminate() = 0;
  /// The exit code of a child process that has ended by exiting, once
  /// IsBusy has answered false or Wait has returned; -1 before, when a
  /// signal ended it, for a worker and for the null task.
  virtual int GetExitCode() const { return -1; }
};

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
System::Task* NullInstance<System::Task>::instance;
}
