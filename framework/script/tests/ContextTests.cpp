/*
 * Runs hand-written instructions in a context and checks calls, returns, aborts, stack limits,
 * null objects and reference counts. Functions are declared first, SetMain sets the main code, the
 * bodies usually follow, and NewContext then makes the context that Run and DoCall use. Results
 * are read from globals or from the bytes left above them on the stack. Most tests compare a
 * Counted's retain count before and after, so a count released twice or not at all shows up.
 * Natives are plain functions without test state, so they report through globals.
 */
#include "framework/script/Error.h"
#include "framework/script/tests/Machine.h"
#include "framework/testing/AudioThreadCounter.h"

#include <atomic>
#include <thread>

namespace Vantor::VM::Testing {
namespace {

// Fixture with two script functions, Mix for arguments, locals and object slots, and Deep for
// recursion, and with readers for globals and errors. Mix has to be called before MixBody, which
// fills the function it declared.
class ContextTest : public Machine {
 protected:
  /// Mix(Int32 a, Counted o) -> Int32: keeps o in its object slot and
  /// gives a + its local 100. Frame: the slot at 0, the local at 8.
  Detail::ScriptFunction& Mix() {
    // The frame has 12 bytes: 8 for the object slot and 4 for the local. The slot is listed with
    // its type's index so that the frame knows which null object it starts with and what to
    // release.
    Detail::ScriptFunction& mix = Function("Mix", mRegistry->GetInt32(), {{mRegistry->GetInt32()}, {mCountedType}}, 12,
                                           {{0, mCountedType->index}});
    // Sets the local's lowest byte in the image that new frames start from, so the local begins as
    // 100 without any instruction.
    mLayouts.back().image[8] = 100;
    mMix = &mix;
    return mix;
  }
  void MixBody() {
    // Arguments lie below the frame, behind 24 bytes of call record: o takes -32 to -24 and a
    // takes -36 to -32. With a = 5 the sum 5 + 100 = 105 stays on the stack as the result while o
    // is pushed and stored in the slot.
    SetCode(mMix->code, {Make(O::PushLocalByValue, 4, static_cast<std::uint32_t>(-36)), Make(O::PushLocalByValue, 4, 8),
                         Make(O::intrinsicAddInt32Pair), Make(O::PushLocalObject, 0, static_cast<std::uint32_t>(-32)),
                         Make(O::AssignLocalObject, 0, 0), Naming(O::Return, mMix)});
  }
  /// Deep(): counts its depth in the global at 16 and calls itself until
  /// it reaches limit. Set its body after the link.
  void DeepBody(Detail::ScriptFunction& deep, unsigned int limit) {
    // Increments the global and compares it with limit; when it is no longer less, the jump to
    // instruction 6 skips the call. With limit 3 the global goes 1, 2, 3 and Deep is entered three
    // times. The global must start at 0.
    SetCode(deep.code, {Make(O::PushGlobalByAdr, 0, 16), Make(O::intrinsicPreIncInt32), Make(O::PushConst, 4, limit),
                        Make(O::intrinsicInt32LessThan), Make(O::JumpIfFalse32, 0, 6), Naming(O::CallFn, &deep),
                        Naming(O::optimisationReturnVoid, &deep)});
  }
  int Global(Detail::ContextImpl& context, unsigned int offset) {
    int value = 0;
    // The globals begin 8 bytes into the stack, so offset 16 is read at byte 24. The copy needs no
    // alignment.
    std::memcpy(&value, context.GetStack().GetData() + 8 + offset, 4);
    return value;
  }
  // Use it only on a context that has aborted with an Error.
  static const Error& ErrorOf(Detail::ContextImpl& context) {
    Object* error = context.GetError();
    EXPECT_TRUE(error && error->IsA<Error>());
    return static_cast<const Error&>(*error);
  }

  // Set by Mix, read by MixBody and by the tests that call the function.
  Detail::ScriptFunction* mMix = nullptr;
};

void AbortNative(const Detail::ExternalFunction&, Context& context) { context.Abort("bad tempo"); }

// The instructions keep only the address of the record, so the caller's copy has to live until the
// run is over.
Detail::ExternalFunction MakeNative(Detail::BinderEntry binder, bool fast) {
  Detail::ExternalFunction native;
  native.kind = Detail::Function::kExternalFunction;
  native.binder = binder;
  native.fast = fast;
  return native;
}

TEST_F(ContextTest, ACallPassesArgumentsKeepsSlotsAndReleasesEveryCountOnReturn) {
  const Reference<Counted> counted(new (Heap{}) Counted());
  Mix();
  // Calls Mix(5, counted), keeps bytes 0 to 4 of the result and stores them in the global at 16.
  // The push adds the count that the call has to give back.
  SetMain({Make(O::PushConst, 4, 5), Naming(O::PushExternalObject, counted.Get()),
           Naming(O::CallFn, mMix, Select(0, 4)), Make(O::AssignGlobal, 4, 16)});
  MixBody();
  Detail::ContextImpl& context = NewContext();
  // Taken after the context is made, because making it already creates a null Counted.
  const int countedBefore = Counted::alive;
  context.Run();
  EXPECT_TRUE(context.IsValid());
  EXPECT_EQ(Global(context, 16), 105);
  EXPECT_EQ(Above(context), "") << "arguments and result are gone";
  EXPECT_EQ(counted->GetRetainCount(), 1u) << "the parameter and the slot released it";
  EXPECT_EQ(Counted::alive, countedBefore) << "the frame's null object is shared, nothing new was made";
  EXPECT_EQ(context.GetFrameCount(), 1u);
}

TEST_F(ContextTest, ReturnsKeepTheSelectedPartOrTheWholeOptimisedResult) {
  static const unsigned char kPair[8] = {};
  const Detail::Type* pair = mRegistry->RegisterValueType(Key32("Pair").GetValue(), Detail::kGlobalNamespace, "Pair",
                                                          Detail::ViewOf(kPair), {});
  Detail::ScriptFunction& makePair = Function("MakePair", pair, {});
  Detail::ScriptFunction& four = Function("Four", mRegistry->GetInt32(), {});
  Machine::Link();
  // Stored little-endian, the constant is 10 in the first four bytes and 11 in the next four,
  // which is how the expected hex strings read.
  SetCode(makePair.code, {Make(O::PushConst, 8, 0x0000000B0000000Aull), Naming(O::Return, &makePair)});
  SetCode(four.code, {Make(O::PushConst, 4, 4), Naming(O::optimisationReturn32, &four)});
  struct Case {
    Detail::ScriptFunction* function;
    Opcode call;
    unsigned int selection;
    const char* kept;
  };
  // A selection is an offset and a size within the result. Select(2, 3) keeps bytes 2, 3 and 4,
  // which are 00 00 0b. The last case selects nothing and still keeps its 4 bytes, because
  // optimisationReturn32 leaves the whole result.
  const Case cases[] = {{&makePair, O::CallFn, Select(0, 8), "0a0000000b000000"},
                        {&makePair, O::optimisationCallFnOfValues, Select(4, 4), "0b000000"},
                        {&makePair, O::CallFn, Select(2, 3), "00000b"},
                        {&four, O::CallFn, Select(0, 0), "04000000"}};
  for (const Case& test : cases) {
    SetMain({Naming(test.call, test.function, test.selection)});
    Detail::ContextImpl& context = NewContext();
    context.Run();
    EXPECT_EQ(Above(context), test.kept) << test.selection;
  }
}

TEST_F(ContextTest, DoCallIsTrueOnlyAfterACompletedRunAndLeavesTheWholeResult) {
  const Reference<Counted> counted(new (Heap{}) Counted());
  Mix();
  SetMain({});
  MixBody();
  Detail::ContextImpl& context = NewContext();
  auto call = [&](int a) {
    Push(context.GetStack(), a);
    // The callee releases its argument on return, so the caller has to hand over a count of its
    // own.
    counted->Retain();
    Push(context.GetStack(), static_cast<Object*>(counted.Get()));
    return context.DoCall(*mMix);
  };
  EXPECT_FALSE(call(1)) << "the main code has not run";
  // 0x65 is 101, the 1 passed plus the local 100: the false result speaks of the context's state,
  // not of the function.
  EXPECT_EQ(Above(context), "65000000") << "yet the function ran";
  // Drops the 4-byte result, so that the main code starts with nothing above the globals.
  context.GetStack().Shrink(4);
  context.Run();
  EXPECT_TRUE(context.IsValid());
  EXPECT_TRUE(call(2));
  EXPECT_EQ(Top<int>(context), 102);
  EXPECT_EQ(Above(context), "66000000");
  EXPECT_EQ(counted->GetRetainCount(), 1u);
}

TEST_F(ContextTest, AnAbortFromNativeCodeEndsTheRunAtTheCallersPosition) {
  // Takes index 1, since the main file's path is at 0; the file number of the call below refers to
  // it.
  mExecutable->GetSourcePaths().Append(WString(L"scripts/lib/include.txt"));
  const Detail::ExternalFunction native = MakeNative(reinterpret_cast<Detail::BinderEntry>(&AbortNative), false);
  const Reference<Counted> counted(new (Heap{}) Counted());
  Instruction call = Naming(O::CallExternal, &native);
  call.line = 7;
  call.file = 1;
  // The counted object goes into a global slot first, to show that an abort releases globals as
  // well. The 3 is still on the stack when the native aborts, and the store of 9 must not be
  // reached.
  SetMain({Naming(O::PushExternalObject, counted.Get()), Make(O::AssignGlobalObject, 0, kCountedSlot),
           Make(O::PushConst, 4, 3), call, Make(O::PushConst, 4, 9), Make(O::AssignGlobal, 4, 16)});
  const LogCapture log;
  Detail::ContextImpl& context = NewContext();
  context.Run();
  EXPECT_FALSE(context.IsValid());
  EXPECT_EQ(Global(context, 16), 0) << "the rest of the main code did not run";
  EXPECT_EQ(Above(context), "") << "the stack is back at the globals";
  const Error& error = ErrorOf(context);
  EXPECT_STREQ(error.GetStage().GetData(), "runtime");
  EXPECT_STREQ(error.GetMessage().GetData(), "bad tempo");
  EXPECT_EQ(error.GetSource().Pack(), 7u | 1u << 16);
  EXPECT_TRUE(LogCapture::Has("2 main.txt aborted"));
  EXPECT_EQ(counted->GetRetainCount(), 1u) << "the global slot was released and now holds a null object";
}

// Registered with a null factory, so a context has no way to make a null object of this type.
class Opaque : public Object {
  VANTOR_OBJECT_CLASS(Opaque, Object, "Opaque")
};

/// Registered under another name than its class's.
class Bare : public Object {
  VANTOR_OBJECT_CLASS(Bare, Object, "Test::Bare")
};

// A copy of the text, so that it can be compared after the context is gone.
std::wstring gSource;
void RecordSource(const Detail::ExternalFunction&, Context& context) { gSource = context.GetCurrentSource().GetData(); }

TEST_F(ContextTest, TheCurrentSourceIsTheFileOfTheCallingInstruction) {
  mExecutable->GetSourcePaths().Append(WString(L"scripts/lib/include.txt"));
  const Detail::ExternalFunction native = MakeNative(reinterpret_cast<Detail::BinderEntry>(&RecordSource), false);
  Instruction inMain = Naming(O::CallExternal, &native), inInclude = inMain, pastPaths = inMain;
  inInclude.file = 1;
  // Only two paths exist, so index 9 is out of range and has to give an empty source.
  pastPaths.file = 9;
  struct Case {
    Instruction call;
    const wchar_t* source;
  };
  for (const Case& test : {Case{inMain, L"scripts/main.txt"}, Case{inInclude, L"scripts/lib/include.txt"},
                           Case{pastPaths, L""}}) {
    SetMain({test.call});
    // A marker that no case expects; without it, a native that was never called could pass for the
    // empty source.
    gSource = L"?";
    NewContext().Run();
    EXPECT_EQ(gSource, test.source);
  }
}

/// The function the re-entering native calls back into, and what it saw.
const Detail::ScriptFunction* gInner = nullptr;
// Both start with values the test does not expect, so it fails if Reenter never runs.
bool gInnerResult = true;
int gInnerValue = -1;

/// A native that calls a script function back through DoCall, as a
/// function object's caller does, and pops its result.
void Reenter(const Detail::ExternalFunction&, Context& context) {
  Push(context.GetStack(), 5);
  gInnerResult = context.DoCall(*gInner);
  // Pops in every case, because a failed DoCall also leaves a result of the declared size, filled
  // with zeros.
  gInnerValue = Pop<int>(context.GetStack());
}

TEST_F(ContextTest, AnAbortInsideANestedCallEndsTheOuterCodeAndEveryLaterCall) {
  const Reference<Counted> counted(new (Heap{}) Counted());
  const Detail::ExternalFunction aborting = MakeNative(reinterpret_cast<Detail::BinderEntry>(&AbortNative), false);
  const Detail::ExternalFunction reenter = MakeNative(reinterpret_cast<Detail::BinderEntry>(&Reenter), false);
  // Inner(Int32) -> Int32 keeps the counted object in its slot, then aborts.
  Detail::ScriptFunction& inner =
      Function("Inner", mRegistry->GetInt32(), {{mRegistry->GetInt32()}}, 8, {{0, mCountedType->index}});
  // The same object sits in a global slot here and in Inner's slot below, so the abort has two
  // counts to give back, one for each.
  SetMain({Naming(O::PushExternalObject, counted.Get()), Make(O::AssignGlobalObject, 0, kCountedSlot),
           Naming(O::CallExternal, &reenter), Make(O::PushConst, 4, 9), Make(O::AssignGlobal, 4, 16)});
  SetCode(inner.code, {Naming(O::PushExternalObject, counted.Get()), Make(O::AssignLocalObject, 0, 0),
                       Naming(O::CallExternal, &aborting), Make(O::PushConst, 4, 1), Naming(O::Return, &inner)});
  gInner = &inner;
  const LogCapture log;
  Detail::ContextImpl& context = NewContext();
  // The instructions name the object by address and hold no count of it.
  EXPECT_EQ(counted->GetRetainCount(), 1u);
  context.Run();
  EXPECT_FALSE(gInnerResult);
  EXPECT_EQ(gInnerValue, 0) << "the caller pops a null result";
  EXPECT_FALSE(context.IsValid());
  // Reenter returned normally after its failed call; the outer code must still stop there and not
  // store the 9.
  EXPECT_EQ(Global(context, 16), 0) << "the outer code stopped with the inner one";
  EXPECT_EQ(context.GetFrameCount(), 1u);
  EXPECT_EQ(counted->GetRetainCount(), 1u) << "each slot released once";
  EXPECT_EQ(LogCapture::Count("2 main.txt aborted"), 1u);

  const unsigned int depth = context.GetStack().GetSize();
  Push(context.GetStack(), 6);
  EXPECT_FALSE(context.DoCall(inner)) << "an aborted context runs nothing";
  // The 4-byte argument is replaced by a 4-byte zero result, so a caller can pop as usual even
  // when nothing ran.
  EXPECT_EQ(context.GetStack().GetSize(), depth + 4) << "the argument went, a null result came";
  EXPECT_EQ(Top<int>(context), 0);
  context.Run();
  EXPECT_FALSE(context.IsValid());
  mContext = Reference<Context>();
  EXPECT_EQ(counted->GetRetainCount(), 1u) << "destruction releases the null in the global slot, not the object";
}

TEST_F(ContextTest, RecursionPastTheFrameStackAbortsWithStackOverflow) {
  struct Case {
    unsigned int depth;
    bool valid;
  };
  // There are 256 frames and the main code uses one, so 255 nested calls fit and the 256th does
  // not.
  for (const Case test : {Case{200, true}, Case{255, true}, Case{256, false}, Case{300, false}}) {
    // Each case declares Deep again, so it starts with a new executable and without the old
    // layouts.
    mExecutable = Executable::Create(*mRegistry);
    mFunctionLayouts.clear();
    Detail::ScriptFunction& deep = Function("Deep", mRegistry->GetVoid(), {});
    SetMain({Naming(O::CallFn, &deep), Make(O::PushConst, 4, 1), Make(O::AssignGlobal, 4, 20)});
    DeepBody(deep, test.depth);
    const LogCapture log;
    Detail::ContextImpl& context = NewContext();
    context.Run();
    EXPECT_EQ(context.IsValid(), test.valid) << test.depth;
    EXPECT_EQ(Global(context, 20), test.valid ? 1 : 0) << test.depth;
    // The call that finds no frame never reaches its increment, so the global stays at 255 for
    // both failing depths.
    EXPECT_EQ(Global(context, 16), test.valid ? static_cast<int>(test.depth) : 255) << test.depth;
    if (!test.valid) {
      EXPECT_STREQ(ErrorOf(context).GetMessage().GetData(), "stack overflow");
    }
    mContext = Reference<Context>();
    // Frames count the main code too: depth 200 reports 201. From depth 255 on, when the frames
    // are used up, the line carries 4294967295 instead.
    const std::string frames = "0 max stackframes " + std::to_string(test.depth < 255 ? test.depth + 1 : 256);
    EXPECT_EQ(LogCapture::lines.back(), test.depth < 255 ? frames : "0 max stackframes 4294967295") << test.depth;
  }
}

TEST_F(ContextTest, FramesAndGlobalsTooLargeForTheStackAbort) {
  // A frame of 16200 bytes does not fit on the stack beside what is already there, although only
  // one call is made.
  Detail::ScriptFunction& huge = Function("Huge", mRegistry->GetVoid(), {}, 16200);
  SetMain({Naming(O::CallFn, &huge), Make(O::PushConst, 4, 1), Make(O::AssignGlobal, 4, 16)});
  SetCode(huge.code, {Naming(O::optimisationReturnVoid, &huge)});
  const LogCapture log;
  Detail::ContextImpl& context = NewContext();
  context.Run();
  EXPECT_FALSE(context.IsValid());
  EXPECT_EQ(Global(context, 16), 0);
  EXPECT_STREQ(ErrorOf(context).GetMessage().GetData(), "stack overflow");

  mExecutable = Executable::Create(*mRegistry);
  mFunctionLayouts.clear();
  // The same size as globals: there is no call to fail here, so the overflow is already found
  // while the context is made.
  mGlobals.image.SetSize(16200);
  SetMain({Make(O::PushConst, 4, 1), Make(O::AssignGlobal, 4, 16)});
  Detail::ContextImpl& crowded = NewContext();
  EXPECT_STREQ(ErrorOf(crowded).GetMessage().GetData(), "stack overflow") << "found when the context is made";
  crowded.Run();
  EXPECT_FALSE(crowded.IsValid());
  // Only the 8 bytes before the globals are there; none of the oversized image was placed.
  EXPECT_EQ(crowded.GetStack().GetSize(), 8u) << "frame 0 is empty";
}

TEST_F(ContextTest, PushesPastTheStackLimitAbortWithoutMovingTheStack) {
  // Each turn pushes 8 + 24 = 32 bytes and pops none, so the loop ends only at the stack's limit.
  SetMain({Make(O::Marker), Make(O::PushConst, 8, 1), Make(O::PushGlobalByValue, 24, 0), Make(O::Jump, 0, 0)});
  const LogCapture log;
  Detail::ContextImpl& context = NewContext();
  const unsigned char* stack = context.GetStack().GetData();
  context.Run();
  EXPECT_FALSE(context.IsValid());
  EXPECT_STREQ(ErrorOf(context).GetMessage().GetData(), "stack overflow");
  // The storage must not be reallocated, because pushed addresses, such as those of
  // PushGlobalByAdr, point into it.
  EXPECT_EQ(context.GetStack().GetData(), stack);
  EXPECT_EQ(context.GetStack().GetSize(), kBase) << "back at the globals";
}

std::atomic<unsigned int> gTicks{0};
void Tick(Detail::ValueStack&) { gTicks.fetch_add(1); }

TEST_F(ContextTest, AStopRequestFromAnotherThreadEndsAnEndlessLoop) {
  gTicks = 0;
  SetMain({Make(O::Marker), Naming(O::CallExternalFast, reinterpret_cast<const void*>(&Tick)), Make(O::Jump, 0, 0)});
  const LogCapture log;
  Detail::ContextImpl& context = NewContext();
  // Waits for 1000 ticks, so the request surely arrives while the loop is running and not before
  // it.
  std::thread stopper([&context] {
    while (gTicks.load() < 1000) std::this_thread::yield();
    context.RequestStop();
  });
  context.Run();
  stopper.join();
  EXPECT_FALSE(context.IsValid());
  // Read after the join. The count cannot be lower, since the stopper asks only once it has seen
  // 1000.
  EXPECT_GE(gTicks.load(), 1000u);
  EXPECT_STREQ(ErrorOf(context).GetMessage().GetData(), "stopped");
}

TEST_F(ContextTest, TheEndReportsHowDeepBothStacksWent) {
  Detail::ScriptFunction& deep = Function("Deep", mRegistry->GetVoid(), {});
  SetMain({Naming(O::CallFn, &deep)});
  DeepBody(deep, 3);
  const LogCapture log;
  NewContext().Run();
  // Destroying the context writes the report, so the context is dropped before the lines are
  // compared.
  mContext = Reference<Context>();
  // Frame 0 is 32 bytes, each call 24 more; the deepest pushes 8 bytes of
  // temporaries: 32 + 3 * 24 + 8.
  EXPECT_EQ(LogCapture::lines, (std::vector<std::string>{"0 max stack 112", "0 max stackframes 4"}));
}

TEST_F(ContextTest, ObjectTypesWithoutANullObjectOrFactoryWarnOncePerContext) {
  const Detail::Type* opaque = mRegistry->RegisterObjectType(Opaque::kObjectType, Detail::kGlobalNamespace, "Opaque",
                                                             true, false, nullptr, {}, {});
  SetMain({});
  const LogCapture log;
  Detail::ContextImpl& first = NewContext();
  // Without a null object of its own the type falls back to the framework's shared one; the lookup
  // by id passes over that and gives its default.
  EXPECT_EQ(first.GetNull(opaque), &Vantor::Detail::gNullObject);
  EXPECT_EQ(first.GetNull(opaque->id, nullptr), nullptr) << "only real null objects are found by id";
  EXPECT_EQ(LogCapture::Count("1 Opaque is non-nullable"), 1u);
  NewContext();
  // The second context warns again, so the warning belongs to making a context and not to
  // registering the type.
  EXPECT_EQ(LogCapture::Count("1 Opaque is non-nullable"), 2u);
}

TEST_F(ContextTest, TheNonNullableWarningNamesTheClass) {
  // It used to name the type as registered: "Bare is non-nullable".
  mRegistry->RegisterObjectType(Bare::kObjectType, Detail::kGlobalNamespace, "Bare", true, false, nullptr, {}, {});
  SetMain({});
  const LogCapture log;
  NewContext();
  // The class name given in VANTOR_OBJECT_CLASS, not the "Bare" it was registered as.
  EXPECT_EQ(LogCapture::Count("1 Test::Bare is non-nullable"), 1u);
  EXPECT_EQ(LogCapture::Count("1 Bare is non-nullable"), 0u);
}

TEST_F(ContextTest, NullObjectsComeFromTheRegistryOrTheFactoryStampedWithTheContext) {
  // Leaves two counted references on the stack, the new object below the null one. The test reads
  // them from the top and gives them back itself.
  SetMain({Naming(O::intrinsicNewObject, mCountedType), Make(O::intrinsicNullObject, 0, mCountedType->index)});
  Detail::ContextImpl& first = NewContext();
  // NewContext replaces the fixture's reference; without this one, the first context would be
  // destroyed before the comparisons below.
  const Reference<Context> keep(first);
  Detail::ContextImpl& second = NewContext();
  // Ids are 16 bits wide, so the cast lets the expected value wrap from 65535 to 0 as the id does.
  EXPECT_EQ(second.GetId(), static_cast<unsigned short>(first.GetId() + 1));
  Object* null = second.GetNull(mCountedType);
  EXPECT_TRUE(null->IsA<Counted>());
  EXPECT_EQ(null->GetOwner(), second.GetId());
  EXPECT_NE(null, first.GetNull(mCountedType)) << "each context makes its own";
  EXPECT_EQ(second.GetNull(mCountedType->id, nullptr), null);
  EXPECT_EQ(second.GetNull(mRegistry->GetString()), &mLibrary->GetEmptyString()) << "the registry's own";
  second.Run();
  auto* made = Top<Object*>(second);
  EXPECT_EQ(made, null) << "the null object on top";
  second.GetStack().Shrink(8);
  made = Top<Object*>(second);
  EXPECT_TRUE(made->IsA<Counted>());
  EXPECT_NE(made, null);
  EXPECT_EQ(made->GetOwner(), second.GetId());
  EXPECT_EQ(made->GetRetainCount(), 1u);
  // Shrink drops bytes without releasing anything, so the two counts the main code pushed are
  // given back by hand.
  null->Release();
  made->Release();
  second.GetStack().Shrink(8);
}

TEST_F(ContextTest, TheLibrarysNullContextRunsNothing) {
  Context& null = mLibrary->GetNullContext();
  // An empty reference points at this context instead of null, so a call through it still reaches
  // an object, one that never becomes valid.
  EXPECT_EQ(Reference<Context>().Get(), &null);
  EXPECT_EQ(&null.GetExecutable(), &mLibrary->GetNullExecutable());
  null.Run();
  EXPECT_FALSE(null.IsValid());
}

TEST_F(ContextTest, RunsAndCallsWithoutNewObjectsMakeNoHeapCallAndTakeNoLock) {
  const Reference<Counted> counted(new (Heap{}) Counted());
  Mix();
  Detail::ScriptFunction& deep = Function("Deep", mRegistry->GetVoid(), {});
  // Covers recursion, arguments, a result and object slots in one run. Deep leaves 20 in the
  // global at 16 and the store of Mix's 105 then overwrites it.
  SetMain({Naming(O::CallFn, &deep), Make(O::PushConst, 4, 5), Naming(O::PushExternalObject, counted.Get()),
           Naming(O::CallFn, mMix, Select(0, 4)), Make(O::AssignGlobal, 4, 16)});
  MixBody();
  DeepBody(deep, 20);
  Detail::ContextImpl& context = NewContext();
  // Counting starts after the context is made, since that creates null objects, and ends before
  // the expectations, which may allocate.
  Vantor::Testing::AudioThreadCounter counter;
  context.Run();
  Push(context.GetStack(), 1);
  Push(context.GetStack(), static_cast<Object*>(counted.Get()));
  counted->Retain();
  const bool called = context.DoCall(*mMix);
  counter.Stop();
  EXPECT_TRUE(context.IsValid());
  EXPECT_TRUE(called);
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace Vantor::VM::Testing
