#include "framework/script/Error.h"
#include "framework/script/tests/Machine.h"

// What an abort gives back beside the frames' slots and arguments: the
// references each running frame holds on the stack above it, found in its
// code's stack map at the instruction the frame stands at, and the result a
// native pushed after it aborted. Each used to stay counted for ever.

namespace Vantor::VM::Testing {
namespace {

/// The function a native calls back into, and the counted object it makes.
const Detail::ScriptFunction* gCallee = nullptr;

void AbortNative(const Detail::ExternalFunction&, Context& context) { context.Abort("bad tempo"); }

void CallBack(const Detail::ExternalFunction&, Context& context) { EXPECT_FALSE(context.DoCall(*gCallee)); }

/// Aborts, then pushes a new Counted as its result all the same.
void AbortAndAnswer(const Detail::ExternalFunction&, Context& context) {
  context.Abort("late");
  Object* made = new (Heap{}) Counted();
  made->Retain();
  Push(context.GetStack(), made);
}

/// Aborts, pushes 16 bytes of its own where its caller's references lay,
/// and aborts again: the second abort must take them for nothing.
void AbortTwice(const Detail::ExternalFunction&, Context& context) {
  context.Abort("first");
  Push(context.GetStack(), std::uint64_t{0});
  Push(context.GetStack(), std::uint64_t{0});
  context.Abort("second");
}

class AbortMachine : public Machine {
 protected:
  Detail::ExternalFunction& Native(void (*binder)(const Detail::ExternalFunction&, Context&),
                                   const Detail::Type* result = nullptr) {
    Detail::ExternalFunction& native = mNatives.emplace_back();
    native.kind = Detail::Function::kExternalFunction;
    native.binder = reinterpret_cast<Detail::BinderEntry>(binder);
    native.result = {result ? result : mRegistry->GetVoid()};
    return native;
  }

  std::string Message(Detail::ContextImpl& context) {
    const Object* error = context.GetError();
    if (!error || !error->IsA<Error>()) return "";
    return static_cast<const Error*>(error)->GetMessage().GetData();
  }

  Instruction New() const { return Naming(O::intrinsicNewObject, mCountedType); }

  std::deque<Detail::ExternalFunction> mNatives;
};

TEST_F(AbortMachine, ACallBackFromNativeCodeGivesBackWhatTheFramesBelowTheNativeHold) {
  // Main: a Counted pending, then Outer(); Outer: another pending, then the
  // native that calls back into Inner, whose native aborts.
  Detail::ScriptFunction& outer = Function("Outer", mRegistry->GetVoid(), {});
  Detail::ScriptFunction& inner = Function("Inner", mRegistry->GetVoid(), {});
  const Detail::ExternalFunction& callBack = Native(&CallBack);
  const Detail::ExternalFunction& aborting = Native(&AbortNative);
  gCallee = &inner;
  SetMain({New(), Naming(O::CallFn, &outer), Make(O::DiscardObject)});
  SetCode(outer.code, {New(), Naming(O::CallExternal, &callBack), Make(O::DiscardObject),
                       Naming(O::optimisationReturnVoid, &outer)});
  SetCode(inner.code, {New(), Naming(O::CallExternal, &aborting), Make(O::DiscardObject),
                       Naming(O::optimisationReturnVoid, &inner)});
  mExecutable->MapStacks();
  Detail::ContextImpl& context = NewContext();
  const int alive = Counted::alive;
  context.Run();
  EXPECT_EQ(Message(context), "bad tempo");
  EXPECT_EQ(Counted::alive, alive) << "all three, each once";
  EXPECT_EQ(Above(context), "");
}

TEST_F(AbortMachine, AResultANativePushesAfterItsAbortIsGivenBack) {
  const Detail::ExternalFunction& late = Native(&AbortAndAnswer, mCountedType);
  SetMain({New(), Naming(O::CallExternal, &late), Make(O::DiscardObject), Make(O::DiscardObject)});
  mExecutable->MapStacks();
  Detail::ContextImpl& context = NewContext();
  const int alive = Counted::alive;
  context.Run();
  EXPECT_EQ(Message(context), "late");
  EXPECT_EQ(Counted::alive, alive) << "the pending one and the late result";
  EXPECT_EQ(Above(context), "");
}

TEST_F(AbortMachine, ASecondAbortGivesBackNothingMore) {
  const Reference<Counted> held(new (Heap{}) Counted());
  const Detail::ExternalFunction& twice = Native(&AbortTwice);
  SetMain({Naming(O::PushExternalObject, held.Get()), Naming(O::PushExternalObject, held.Get()),
           Naming(O::CallExternal, &twice), Make(O::DiscardObject), Make(O::DiscardObject)});
  mExecutable->MapStacks();
  Detail::ContextImpl& context = NewContext();
  context.Run();
  EXPECT_EQ(Message(context), "second");
  EXPECT_EQ(held->GetRetainCount(), 1u) << "both pushes given back, each once";
}

// A host's call of a function declared but never defined aborted with its
// arguments left counted on the stack.
TEST_F(AbortMachine, ACallOfAnUndefinedFunctionGivesBackItsArguments) {
  Detail::ScriptFunction& declared = Function("Declared", mCountedType, {{mCountedType}});
  SetMain({});
  Detail::ContextImpl& context = NewContext();
  context.Run();
  ASSERT_TRUE(context.IsValid());
  const Reference<Counted> argument(new (Heap{}) Counted());
  argument->Retain();
  Push(context.GetStack(), static_cast<Object*>(argument.Get()));
  EXPECT_FALSE(context.DoCall(declared));
  EXPECT_EQ(Message(context), "function not defined");
  Pop<Object*>(context.GetStack())->Release();
  EXPECT_EQ(argument->GetRetainCount(), 1u);
  EXPECT_EQ(Above(context), "");
}

}  // namespace
}  // namespace Vantor::VM::Testing
