/*
 * Runs one function of another script file on a worker task and hands its result back. Create
 * compiles the file, copies the argument into the new context and starts the task; RunBG runs the
 * main code, calls the function and publishes the result through an atomic pointer; GetOutput
 * copies that result into the caller's context. Failures on the worker are logged and leave the
 * output as the null object. The busy flag is set before anything can fail and cleared only at the
 * end of RunBG.
 */
#include "framework/script/bindings/Thread.h"

#include "framework/core/Conversions.h"
#include "framework/ide/client/Client.h"
#include "framework/script/Error.h"
#include "framework/script/Log.h"
#include "framework/script/ThreadCrossing.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/FileVM.h"
#include "framework/script/bindings/ScriptPath.h"
#include "framework/script/compiler/Build.h"
#include "framework/script/compiler/Compiler.h"
#include "framework/system/DebugPrint.h"

#include <cstring>
#include <exception>

namespace Vantor::SystemVM {

using VM::Context;
using VM::Detail::ExternalFunction;
using VM::Detail::ScriptFunction;

namespace {

void Log(CStringView text) { Debug::Detail::Print(VM::log, Debug::kLogFailure, text); }

/// The copy of object for target, a context run by another thread: it
/// shares nothing with object (ThreadCrossing), as both threads count what
/// they hold.
Reference<Object> CopyAcrossThreads(Context& target, Object& object) {
  // The local must live through the copy: it marks this thread's copying as a crossing until the
  // function returns.
  const VM::ThreadCrossing crossing;
  return DataVM::CopyToContext(target, object);
}

/// Logs why the context's run ended early: where its error happened and
/// its text.
void LogRunError(Context& context) {
  CString text("thread: ");
  Object* stored = context.GetError();
  // The stored error may be absent or of another type, so the cast below needs this check.
  if (!stored || !stored->IsA<VM::Error>()) {
    text.Append(CStringView("the run ended early"));
    Log(text.GetView());
    return;
  }
  const VM::Error& error = static_cast<VM::Error&>(*stored);
  const Array<WString>& paths = context.GetExecutable().GetSourcePaths();
  // An error can carry a file index with no source path; then the message is logged without a
  // position.
  if (error.GetSource().file < paths.GetSize()) {
    text.Append(VM::Detail::DescribePosition(paths[error.GetSource().file].GetView(), error.GetSource()).GetView());
    text.Append(CStringView(": "));
  }
  text.Append(error.GetMessage().GetView());
  Log(text.GetView());
}

}  // namespace

Thread::~Thread() {
  // The worker may be in a loop that never ends: ask its interpreter to
  // stop at the next backward jump or call, then wait for it.
  if (mTask->IsBusy()) mContext->RequestStop();
  // Goes first because the worker reads mContext and mArgument and writes mOutput; those are let
  // go only once it has ended.
  mTask = Reference<System::Task>();
  Object* output = mOutput.load(std::memory_order_acquire);
  // The initial null object carries no count, so only a stored result is released.
  if (output != &Vantor::Detail::gNullObject) output->Release();
  mArgument = Reference<Object>();
  mContext = Reference<Context>();
}

const ScriptFunction* QueryFunction(const VM::Executable& executable, Key32 name, Key32 nameSpace) {
  try {
    const VM::Detail::Type* object = executable.GetBindings().GetObject();
    // Overloads share a name, so each is checked; the first that takes and returns exactly the
    // bindings' object type wins.
    for (const auto& entry : executable.GetScriptFunctions({nameSpace, name})) {
      const ScriptFunction& function = entry.value;
      if (function.result.type != object || function.parameters.GetSize() != 1) continue;
      if (function.parameters[0].type == object) return &function;
    }
  } catch (const VM::Error& error) {
    Log(error.GetMessage().GetView());
  }
  return nullptr;
}

void Thread::RunBG(const ScriptFunction& function) {
  Context& context = *mContext;
  // Both handlers fall through to the store of mBusy, so a run that throws still ends as finished.
  try {
    context.Run();
    if (!context.IsValid()) {
      LogRunError(context);
    } else {
      VM::Detail::ValueStack& stack = context.GetStack();
      const unsigned int before = stack.GetSize();
      // The stack entry gets a count of its own, since mArgument keeps its count until the thread
      // is destroyed.
      mArgument->Retain();
      VM::Detail::Push(stack, mArgument.Get());
      // A result counts only if a whole pointer lies above the old top: with 8-byte pointers and
      // before at 16, the size must be at least 24.
      if (context.DoCall(function) && stack.GetSize() >= before + sizeof(Object*)) {
        // The stack's count on the result becomes the output's.
        Object* result = VM::Detail::Pop<Object*>(stack);
        mOutput.store(result, std::memory_order_release);
      } else {
        LogRunError(context);
        // Drops whatever the failed call left above the old top.
        stack.SetSizeForOverwrite(before);
      }
    }
  } catch (const VM::Error& error) {
    Log(error.GetMessage().GetView());
  } catch (const std::exception& error) {
    Log(CStringView(error.what()));
  }
  // After the output: whoever sees busy clear sees the output too.
  mBusy.store(false, std::memory_order_release);
}

Thread& Thread::Create(const ExternalFunction& function, Context& context, VM::String& path, VM::String& name,
                       Object& argument) {
  auto* thread = new (Heap{}) Thread();
  thread->SetOwner(context.GetId());
  // Relaxed is enough, as no worker exists yet to see the flag.
  thread->mBusy.store(true, std::memory_order_relaxed);
  thread->mArgument = Reference<Object>(argument);

  File::ResourcePool* pool;
  // The payload holds the bytes of the pool pointer, copied out so that no alignment is assumed.
  std::memcpy(&pool, function.payload.GetData(), sizeof(pool));
  const Reference<VM::Compiler> compiler = VM::Compiler::Create(*pool);
  const Reference<VM::TBindings> environment = VM::TBindings::Create();
  VM::BindCore(*environment);
  const VM::Detail::Type* store = DataVM::Bind(*environment);
  FileVM::Bind(*pool, *environment, store);

  const Array<WString>& sources = context.GetExecutable().GetSourcePaths();
  const WStringView caller = sources.Empty() ? WStringView() : sources[0].GetView();
  const WString resolved = FileVM::ReachFrom(caller, path.GetText().GetView());
  VM::Executable& executable =
      compiler->Compile(resolved.GetView(), *environment, *Vantor::Detail::NullInstance<IDE::Client>::instance);
  thread->mContext = executable.CreateContext();
  // Returning here or below leaves busy set and the output null, which is the "not started" state.
  if (thread->mContext.Get() == Vantor::Detail::NullInstance<Context>::instance) return *thread;

  const ScriptFunction* found = QueryFunction(executable, name.GetKey(), VM::Detail::kGlobalNamespace);
  if (!found) return *thread;

  // Replaces the caller's own object before the worker starts, so the two threads never count the
  // same argument.
  thread->mArgument = CopyAcrossThreads(*thread->mContext, argument);
  // Comes last, since the worker uses mContext and mArgument without a lock. The captured pointer
  // adds no count, so a running task does not keep the thread alive.
  thread->mTask = System::Task::Create([thread, found](const System::Task::RunFlagStruct&) { thread->RunBG(*found); },
                                       System::kPriorityNormal);
  return *thread;
}

Reference<Object> Thread::GetOutput(const ExternalFunction&, Context& context, Thread& thread) {
  return CopyAcrossThreads(context, thread.GetPublishedOutput());
}

}  // namespace Vantor::SystemVM
