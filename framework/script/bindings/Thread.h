#pragma once

#include "framework/core/file/ResourcePool.h"
#include "framework/script/Context.h"
#include "framework/script/Executable.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/String.h"
#include "framework/system/Task.h"

#include <atomic>

// Script threads: "System::Thread" runs a function of another script file on
// a worker, in a context of its own. The argument and the result cross
// between the two contexts only through the copy of their script type, made
// to share nothing (ThreadCrossing): Strings and boxes, whose types share one
// object between contexts, cross as clones and arrays with storage of their
// own, at any depth, as both threads count what they hold.
//
//   state         context   task      busy   output
//   not started   null/set  null      set    null object (the file did not
//                                             compile, or has no such function)
//   running       set       running   set    null object
//   finished      set       ended     clear  the function's result
//
// Releasing a running thread asks its interpreter to stop (at the next
// backward jump or call), then waits for the worker.

namespace Vantor::SystemVM {

class Thread final : public System::Task {
  VANTOR_OBJECT_CLASS(Thread, System::Task, "Thread")
 public:
  /// Not started and not busy: what the type's creation function makes.
  Thread() = default;
  ~Thread() override;

  /// The busy flag; a thread that never started stays busy.
  bool IsBusy() const override { return mBusy.load(std::memory_order_acquire); }
  void Wait() override {}
  void Terminate() override {}

  /// "opCreate": compiles path (resolved against the calling script's
  /// folder) into a fresh environment, copies argument into its context and
  /// runs function there on a worker. Payload: the resource pool.
  static Thread& Create(const VM::Detail::ExternalFunction& function, VM::Context& context, VM::String& path,
                        VM::String& name, Object& argument);
  /// "GetOutput": a copy of the result in the calling context; the null
  /// object (and one "cross-context copy failed" line) before the function
  /// has returned or when the result cannot cross.
  static Reference<Object> GetOutput(const VM::Detail::ExternalFunction& function, VM::Context& context,
                                     Thread& thread);

  /// The output as the worker published it, for the calling side.
  Object& GetPublishedOutput() const noexcept { return *mOutput.load(std::memory_order_acquire); }

 private:
  /// The worker's body: the main code, then the function with the argument.
  void RunBG(const VM::Detail::ScriptFunction& function);

  Reference<VM::Context> mContext;
  Reference<Object> mArgument;
  /// Holds one count once the worker has stored a result; the framework
  /// null object (uncounted) before.
  std::atomic<Object*> mOutput{&Vantor::Detail::gNullObject};
  std::atomic<bool> mBusy{false};
  Reference<System::Task> mTask;
};

/// The script function `Object name(Object)` of the global namespace, or
/// null; a script error while looking is logged and gives null.
const VM::Detail::ScriptFunction* QueryFunction(const VM::Executable& executable, Key32 name, Key32 nameSpace);

}  // namespace Vantor::SystemVM
