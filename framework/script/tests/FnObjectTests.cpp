/*
 * Runs small hand-assembled instruction lists that bind script or native functions into function
 * objects, then calls those objects from script code and from native code. A typical test sets the
 * main code, fills in the function bodies, creates a context and runs it, then inspects globals,
 * stack, retain counts and the tracking list. Arguments and results travel over the context's
 * value stack, with the bound values placed after the caller's. The last tests follow tracked
 * objects, some of them in cycles, which are collected when their context goes.
 */
#include "framework/script/Error.h"
#include "framework/script/String.h"
#include "framework/script/tests/Machine.h"
#include "framework/testing/AudioThreadCounter.h"

namespace Vantor::VM::Testing {
namespace {

using Detail::FnObjectImpl;
using Detail::Type;

/// A tracked object that holds one other object and drops it when its
/// context collects it.
class Twin : public Object, public Detail::Circular {
  VANTOR_OBJECT_CLASS(Twin, Object, "Twin")
 public:
  // Circular enters the object in the context's tracking list. The static count lets a test see
  // the destruction of a Twin it no longer has a pointer to.
  explicit Twin(Context& context) : Circular(context, *this) { ++alive; }
  ~Twin() override {
    --alive;
    if (other) other->Release();
  }

  /// Takes a count on object.
  void Hold(Object& object) {
    // Retain comes before Release so that holding the same object again cannot drop its last count
    // in between.
    object.Retain();
    if (other) other->Release();
    other = &object;
  }

  bool OnReleaseData(void*) override {
    ++visits;
    // The field is cleared before the count is given up, because Release can lead through a cycle
    // back to this Twin's destructor, which would otherwise release the same object a second time.
    Object* held = other;
    other = nullptr;
    if (held) held->Release();
    return true;
  }

  static inline int alive = 0;
  Object* other = nullptr;
  int visits = 0;
};

// Builds binding code and reads results straight out of a context's stack. The globals start 8
// bytes into it, so the global at 16 is read from byte 24.
class FnObjects : public Machine {
 protected:
  /// "BindFnObject" and its records; bound lists the value types in
  /// parameter order.
  static std::vector<Instruction> Bind(const void* function, unsigned int kind, const Type* type,
                                       std::vector<const Type*> bound) {
    // Bound types {Int32, String} give five instructions: BindFnObject, the record of the type,
    // the record with the count 2, then String and Int32, the last parameter first.
    std::vector<Instruction> code = {Naming(O::BindFnObject, function, kind), Naming(O::Data, type, 3),
                                     Make(O::Data, 3, bound.size())};
    for (auto it = bound.rbegin(); it != bound.rend(); ++it) code.push_back(Naming(O::Data, *it));
    return code;
  }

  static std::vector<Instruction> Join(std::vector<std::vector<Instruction>> parts) {
    std::vector<Instruction> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }

  /// The function object a run left on top, with the count the stack held.
  static Reference<FnObjectImpl> TakeFnObject(Detail::ContextImpl& context) {
    auto* object = Pop<FnObjectImpl*>(context.GetStack());
    // The Reference takes its count before the one inherited from the stack is released; the other
    // way round the object could die in between.
    Reference<FnObjectImpl> taken(object);
    object->Release();
    return taken;
  }

  int Global(Detail::ContextImpl& context, unsigned int offset) {
    int value = 0;
    std::memcpy(&value, context.GetStack().GetData() + 8 + offset, 4);
    return value;
  }
  Object* Slot(Detail::ContextImpl& context) {
    Object* object = nullptr;
    std::memcpy(&object, context.GetStack().GetData() + 8 + kCountedSlot, 8);
    return object;
  }
};

TEST_F(FnObjects, OperandAChoosesTheKindAndOnlyKind4IsTracked) {
  const Type* type = FnType("Fn@void", {mRegistry->GetVoid()});
  Detail::ScriptFunction& nothing = Function("Nothing", mRegistry->GetVoid(), {});
  struct Case {
    unsigned int a;
    unsigned int kind;
  };
  // The values 5 and 15 fall back to kind 0, while 0x104 behaves like 4, so bit 8 takes no part in
  // the choice.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {15, 0}, {0x104, 4}};
  std::vector<Instruction> code;
  for (const Case& test : cases) {
    auto bind = Bind(&nothing, test.a, type, {});
    code.insert(code.end(), bind.begin(), bind.end());
  }
  SetMain(code);
  SetCode(nothing.code, {Naming(O::optimisationReturnVoid, &nothing)});
  Detail::ContextImpl& context = NewContext();
  context.Run();
  EXPECT_EQ(context.GetTrackingList().GetCount(), 2u) << "the two of kind 4";
  // The eight objects lie on the stack in binding order with the last on top, so the cases are
  // matched from the end backwards.
  for (unsigned int i = sizeof(cases) / sizeof(cases[0]); i-- > 0;) {
    const Reference<FnObjectImpl> object = TakeFnObject(context);
    FnObjectImpl* raw = object.Get();
    // Trying all five classes shows that an object is of the expected kind and of no other.
    const bool kinds[5] = {dynamic_cast<Detail::FnObjectImplX<0>*>(raw) != nullptr,
                           dynamic_cast<Detail::FnObjectImplX<1>*>(raw) != nullptr,
                           dynamic_cast<Detail::FnObjectImplX<2>*>(raw) != nullptr,
                           dynamic_cast<Detail::FnObjectImplX<3>*>(raw) != nullptr,
                           dynamic_cast<Detail::FnObjectImplX<4>*>(raw) != nullptr};
    for (unsigned int kind = 0; kind < 5; ++kind) EXPECT_EQ(kinds[kind], kind == cases[i].kind) << cases[i].a;
    EXPECT_EQ(&object->GetClass(), type->objectClass);
    EXPECT_EQ(object->GetOwner(), context.GetId());
    EXPECT_EQ(object->GetRetainCount(), 1u);
    EXPECT_TRUE(object->Call(context)) << "a plain call";
  }
  EXPECT_EQ(Above(context), "");
  // The Reference ends with each pass of the loop, so both tracked objects have been destroyed by
  // now.
  EXPECT_EQ(context.GetTrackingList().GetCount(), 0u) << "destroyed objects leave the list";
}

// Store takes four values, of which mType leaves the first two to the caller; the Int32 and the
// String at the end get bound.
class TailBinding : public FnObjects {
 protected:
  /// Store(Int32 a, Int32 b, Int32 c, String s): a to the global at 16, b
  /// at 20, c at 0 and s into the global slot.
  void SetUp() override {
    // This Reference lasts for the whole test, so the retain counts expected of the text include 1
    // for it.
    mText = Reference<String>(new (Heap{}) String(L"swing"));
    mType = FnType("Fn@(void,Int32,Int32)", {mRegistry->GetVoid(), mRegistry->GetInt32(), mRegistry->GetInt32()});
    const Type* int32 = mRegistry->GetInt32();
    mStore = &Function("Store", mRegistry->GetVoid(), {{int32}, {int32}, {int32}, {mRegistry->GetString()}});
  }
  std::vector<Instruction> BindTail() {
    // The values to bind must be on the stack before BindFnObject runs: 30 first and the String
    // above it, in parameter order.
    return Join({{Make(O::PushConst, 4, 30), Naming(O::PushExternalObject, mText.Get())},
                 Bind(mStore, 2, mType, {mRegistry->GetInt32(), mRegistry->GetString()})});
  }
  void StoreBody() {
    auto local = [](int offset) { return static_cast<std::uint32_t>(offset); };
    // Parameters are reached at negative offsets. Their sizes 4, 4, 4 and 8 put them at -44, -40,
    // -36 and -32, so they end at -24. The cast keeps the bits of a negative offset: -44 becomes
    // 0xFFFFFFD4.
    SetCode(mStore->code, {Make(O::PushLocalByValue, 4, local(-44)), Make(O::AssignGlobal, 4, 16),
                           Make(O::PushLocalByValue, 4, local(-40)), Make(O::AssignGlobal, 4, 20),
                           Make(O::PushLocalByValue, 4, local(-36)), Make(O::AssignGlobal, 4, 0),
                           Make(O::PushLocalObject, 0, local(-32)), Make(O::AssignGlobalObject, 0, kCountedSlot),
                           Naming(O::optimisationReturnVoid, mStore)});
  }

  Reference<String> mText;
  const Type* mType = nullptr;
  Detail::ScriptFunction* mStore = nullptr;
};

TEST_F(TailBinding, ACallFromNativeCodeRunsWithAllFourTheBoundLast) {
  SetMain(BindTail());
  StoreBody();
  Detail::ContextImpl& context = NewContext();
  context.Run();
  const Reference<FnObjectImpl> object = TakeFnObject(context);
  const Array<unsigned char>& bytes = object->GetBoundBytes();
  // Four bytes of Int32 and eight of String pointer are packed without padding, which is why the
  // pointer is read with memcpy from offset 4.
  ASSERT_EQ(bytes.GetSize(), 12u);
  int c = 0;
  Object* s = nullptr;
  std::memcpy(&c, bytes.GetData(), 4);
  std::memcpy(&s, bytes.GetData() + 4, 8);
  EXPECT_EQ(c, 30) << "the first bound value at offset 0";
  EXPECT_EQ(s, mText.Get());
  ASSERT_EQ(object->GetBoundObjects().GetSize(), 1u);
  EXPECT_FALSE(object->GetBoundObjects()[0].cyclic) << "Strings are non-circular";
  // Repeating the call shows that the object keeps its bound values. The third call passes 2 and
  // 20, and 30 again comes from the object.
  for (int call = 0; call < 3; ++call) {
    Push(context.GetStack(), call);
    Push(context.GetStack(), 10 * call);
    EXPECT_TRUE(object->Call(context));
    EXPECT_EQ(Global(context, 16), call);
    EXPECT_EQ(Global(context, 20), 10 * call);
    EXPECT_EQ(Global(context, 0), 30);
    EXPECT_EQ(Slot(context), mText.Get());
    EXPECT_EQ(mText->GetRetainCount(), 3u) << "the test, the bound value and the slot, after call " << call;
    EXPECT_EQ(Above(context), "");
  }
}

TEST_F(TailBinding, BoundValuesWithoutRoomAbortAndLeaveTheGlobalsWhole) {
  SetMain(BindTail());
  StoreBody();
  const LogCapture log;
  Detail::ContextImpl& context = NewContext();
  context.Run();
  const Reference<FnObjectImpl> object = TakeFnObject(context);
  // Room for the two arguments, not for them, the bound bytes and a native's room.
  context.GetStack().SetSizeForOverwrite(Context::kStackCapacity - Context::kNativeRoom - 16);
  // The two arguments use 8 of the 16 bytes left below the native room, so the 12 bound bytes no
  // longer fit.
  Push(context.GetStack(), 1);
  Push(context.GetStack(), 2);
  EXPECT_FALSE(object->Call(context));
  EXPECT_TRUE(context.IsAborted());
  EXPECT_EQ(context.GetStack().GetSize(), kBase) << "frame 0 is whole";
  // Store never ran, so the global slot took no count, and the failed call must leave none behind.
  EXPECT_EQ(mText->GetRetainCount(), 2u) << "the test and the bound value";
}

void AbortNative(const Detail::ExternalFunction&, Context& context) { context.Abort("no"); }

TEST_F(FnObjects, AnAbortReleasesTheArgumentsAndFunctionObjectsOfTheFramesItEnds) {
  const Reference<Counted> counted(new (Heap{}) Counted());
  Detail::ExternalFunction aborting;
  aborting.kind = Detail::Function::kExternalFunction;
  // Binders of different signatures are stored under one function pointer type. The code refers to
  // this record by its address, so the record must outlive the run.
  aborting.binder = reinterpret_cast<Detail::BinderEntry>(&AbortNative);
  const Type* type = FnType("Fn@void", {mRegistry->GetVoid()});
  struct Case {
    const char* name;
    bool fromNative;
  };
  for (const Case test : {Case{"a call from native code", true}, Case{"a bound function object", false}}) {
    // Hold is defined anew in each pass, so the executable and the function layouts have to start
    // afresh.
    mExecutable = Executable::Create(*mRegistry);
    mFunctionLayouts.clear();
    Detail::ScriptFunction& held = Function("Hold", mRegistry->GetVoid(), {{mCountedType}});
    if (test.fromNative)
      SetMain({});
    else
      SetMain(Join({{Naming(O::PushExternalObject, counted.Get())},
                    Bind(&held, 3, type, {mCountedType}),
                    {Make(O::CallFnObject, 0, 8)}}));
    // Hold calls the aborting native while its own frame, with the Counted argument, is still
    // live.
    SetCode(held.code, {Naming(O::CallExternal, &aborting), Naming(O::optimisationReturnVoid, &held)});
    const LogCapture log;
    Detail::ContextImpl& context = NewContext();
    context.Run();
    if (test.fromNative) {
      // This count belongs to the stack slot pushed next. Ending the frame must give it back,
      // which leaves the test's own count of 1.
      counted->Retain();
      Push(context.GetStack(), static_cast<Object*>(counted.Get()));
      EXPECT_FALSE(context.DoCall(held));
    }
    EXPECT_TRUE(context.IsAborted()) << test.name;
    EXPECT_EQ(counted->GetRetainCount(), 1u) << test.name;
    EXPECT_EQ(Above(context), "") << test.name;
  }
}

/// Aborts, then reads its record, which lives in its function object.
void AbortAndRead(const Detail::ExternalFunction& native, Context& context) {
  context.Abort("no");
  // The abort must leave the function object alive until its native has returned, or this would
  // read freed memory.
  EXPECT_EQ(native.kind, Detail::Function::kExternalFunction);
}

// The function object of a native has no frame: its native runs where the
// script called the object, on a record inside the object. The object's
// count and what lay below it stayed counted when the native aborted, and
// the error named no line.
TEST_F(FnObjects, ANativeFunctionObjectsAbortGivesBackTheObjectAndWhatItsCallerHeld) {
  Detail::ExternalFunction aborting;
  aborting.kind = Detail::Function::kExternalFunction;
  aborting.binder = reinterpret_cast<Detail::BinderEntry>(&AbortAndRead);
  aborting.result = {mRegistry->GetVoid()};
  const Type* type = FnType("Fn@void", {mRegistry->GetVoid()});
  // At the call the stack holds a Counted with the function object above it. The abort keeps
  // DiscardObject from running, so the Counted has to be released by the unwinding. The 7 is the
  // line expected in the error.
  SetMain(Join({{Naming(O::intrinsicNewObject, mCountedType)},
                Bind(&aborting, 0, type, {}),
                {Make(O::CallFnObject, Select(0, 0), 8, 7), Make(O::DiscardObject)}}));
  mExecutable->MapStacks();
  const LogCapture log;
  Detail::ContextImpl& context = NewContext();
  // Read before the run, so that the comparison below is not disturbed by Counted objects that
  // existed already.
  const int alive = Counted::alive;
  context.Run();
  EXPECT_TRUE(context.IsAborted());
  EXPECT_EQ(Counted::alive, alive) << "the Counted below the call";
  EXPECT_TRUE(context.GetTrackingList().IsEmpty())
      << "the function object, which its context tracks, went once its native was done";
  const Object* error = context.GetError();
  ASSERT_TRUE(error && error->IsA<Error>());
  EXPECT_EQ(static_cast<const Error*>(error)->GetSource().line, 7) << "the line of the script's call";
  EXPECT_EQ(Above(context), "");
}

TEST_F(TailBinding, CallFnObjectRunsItAndDropsItsSlot) {
  // Operand 16 covers the 8-byte slot of the function object and two Int32 arguments of 4 bytes;
  // the 12 bound bytes are not part of it.
  SetMain(Join({BindTail(), {Make(O::PushConst, 4, 5), Make(O::PushConst, 4, 6), Make(O::CallFnObject, 0, 16)}}));
  StoreBody();
  Detail::ContextImpl& context = NewContext();
  context.Run();
  EXPECT_TRUE(context.IsValid());
  EXPECT_EQ(Global(context, 16), 5);
  EXPECT_EQ(Global(context, 20), 6);
  EXPECT_EQ(Global(context, 0), 30);
  EXPECT_EQ(Above(context), "") << "arguments, bound values and the function object are gone";
  EXPECT_EQ(mText->GetRetainCount(), 2u) << "the function object died with its slot";
}

TEST_F(FnObjects, NullFunctionObjectsConsumeTheirArgumentsAndGiveTheNullResult) {
  const Type* text = FnType("Fn@(String,Int32)", {mRegistry->GetString(), mRegistry->GetInt32()});
  const Type* number = FnType("Fn@Float32", {mRegistry->GetFloat32()});
  // The first call consumes 12 bytes, function object and Int32, and yields an 8-byte String. The
  // second consumes just the 8 bytes of the function object and yields a 4-byte Float32.
  SetMain({Make(O::intrinsicNullObject, 0, text->index), Make(O::PushConst, 4, 7),
           Make(O::CallFnObject, Select(0, 8), 12), Make(O::AssignGlobalObject, 0, kCountedSlot),
           Make(O::intrinsicNullObject, 0, number->index), Make(O::CallFnObject, Select(0, 4), 8),
           Make(O::AssignGlobal, 4, 16)});
  Detail::ContextImpl& context = NewContext();
  auto* null = static_cast<FnObjectImpl*>(context.GetNull(text));
  ASSERT_TRUE(dynamic_cast<Detail::NullFnObjectImpl*>(null));
  EXPECT_EQ(null->GetOwner(), context.GetId());
  EXPECT_EQ(&null->GetClass(), text->objectClass);
  // Read before the run, because pushing the null object and dropping its slot must balance out.
  const unsigned int count = null->GetRetainCount();
  context.Run();
  EXPECT_TRUE(context.IsValid());
  EXPECT_EQ(Slot(context), &mLibrary->GetEmptyString()) << "from the interpreter";
  EXPECT_EQ(Global(context, 16), 0);
  EXPECT_EQ(Above(context), "");
  EXPECT_EQ(null->GetRetainCount(), count);

  Push(context.GetStack(), 9);
  EXPECT_TRUE(null->Call(context));
  EXPECT_EQ(Pop<Object*>(context.GetStack()), &mLibrary->GetEmptyString()) << "from native code";
  // The popped result carried a count of its own, which the test gives back here.
  mLibrary->GetEmptyString().Release();
  const auto* zero = static_cast<const FnObjectImpl*>(context.GetNull(number));
  // This function type has no parameters, so the value must stay. 1.0f is 0x3F800000, stored as
  // 0000803f, and the four zero bytes after it are the result.
  Push(context.GetStack(), 1.0f);
  EXPECT_TRUE(zero->Call(context));
  EXPECT_EQ(Above(context), "0000803f00000000") << "nothing consumed that was not its own, the result 0";
}

/// a - b, popped as a fast binder does and as a context binder does.
void Subtract(Detail::ValueStack& stack) {
  // The last value pushed comes off first, so b is popped before a: pushing 10 and then 3 gives 10
  // - 3 = 7.
  const int b = Pop<int>(stack), a = Pop<int>(stack);
  Push(stack, a - b);
}
void SubtractInContext(const Detail::ExternalFunction&, Context& context) { Subtract(context.GetStack()); }

TEST_F(FnObjects, ANativeFunctionObjectEqualsADirectCall) {
  const Type* int32 = mRegistry->GetInt32();
  const Type* type = FnType("Fn@(Int32,Int32)", {int32, int32});
  for (const bool fast : {true, false}) {
    Detail::ExternalFunction native;
    native.kind = Detail::Function::kExternalFunction;
    native.fast = fast;
    // The cast hides the real signature, so the flag and the binder must agree.
    native.binder = fast ? reinterpret_cast<Detail::BinderEntry>(&Subtract)
                         : reinterpret_cast<Detail::BinderEntry>(&SubtractInContext);
    native.result = {int32};
    native.parameters = {Detail::Argument(int32), Detail::Argument(int32)};
    const Instruction direct = fast ? Make(O::CallExternalFast, 0, reinterpret_cast<std::uintptr_t>(&Subtract))
                                    : Naming(O::CallExternal, &native);
    mExecutable = Executable::Create(*mRegistry);
    // The first 3 is bound as the second parameter, so calling with 10 stores 7 at 16, and the
    // direct call with 10 and 3 must store the same at 20. The last binding stays on the stack for
    // the call from native code.
    SetMain(Join({{Make(O::PushConst, 4, 3)},
                  Bind(&native, 0, type, {int32}),
                  {Make(O::PushConst, 4, 10), Make(O::CallFnObject, Select(0, 4), 12), Make(O::AssignGlobal, 4, 16),
                   Make(O::PushConst, 4, 10), Make(O::PushConst, 4, 3), direct, Make(O::AssignGlobal, 4, 20),
                   Make(O::PushConst, 4, 3)},
                  Bind(&native, 0, type, {int32})}));
    Detail::ContextImpl& context = NewContext();
    context.Run();
    EXPECT_TRUE(context.IsValid());
    EXPECT_EQ(Global(context, 16), 7) << fast;
    EXPECT_EQ(Global(context, 20), 7) << fast;
    const Reference<FnObjectImpl> object = TakeFnObject(context);
    EXPECT_TRUE(dynamic_cast<Detail::ExtFnObjectImpl*>(object.Get()));
    // Kind 0 is passed here, yet unlike a script function's object of that kind this one is in the
    // list.
    EXPECT_EQ(context.GetTrackingList().GetCount(), 1u) << "native function objects are always tracked";
    Push(context.GetStack(), 10);
    EXPECT_TRUE(object->Call(context));
    EXPECT_EQ(Pop<int>(context.GetStack()), 7) << fast;
    EXPECT_EQ(Above(context), "");
  }
}

TEST_F(FnObjects, CallsThatCreateNoObjectMakeNoHeapCallAndTakeNoLock) {
  const Type* type = FnType("Fn@(Int32,Int32)", {mRegistry->GetInt32(), mRegistry->GetInt32()});
  Detail::ScriptFunction& twice = Function("Twice", mRegistry->GetInt32(), {{mRegistry->GetInt32()}});
  SetMain(Bind(&twice, 0, type, {}));
  // The one Int32 parameter sits at -28, again ending at -24. Pushing it twice and adding yields
  // its double.
  SetCode(twice.code, {Make(O::PushLocalByValue, 4, static_cast<std::uint32_t>(-28)),
                       Make(O::PushLocalByValue, 4, static_cast<std::uint32_t>(-28)), Make(O::intrinsicAddInt32Pair),
                       Naming(O::optimisationReturn32, &twice)});
  Detail::ContextImpl& context = NewContext();
  context.Run();
  const Reference<FnObjectImpl> object = TakeFnObject(context);
  // Counting starts once the function object exists, so the creation of context and object stays
  // out of the measurement.
  Vantor::Testing::AudioThreadCounter counter;
  int sum = 0;
  for (int i = 0; i < 100; ++i) {
    Push(context.GetStack(), i);
    object->Call(context);
    sum += Pop<int>(context.GetStack());
  }
  // Stopped before the expectations, so that their own work is not counted.
  counter.Stop();
  // Twice the sum of 0 to 99 is 2 * 4950 = 9900.
  EXPECT_EQ(sum, 9900);
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

TEST_F(FnObjects, ATrackedPairDroppingEachOtherIsFreedAtTheEnd) {
  SetMain({});
  const LogCapture log;
  {
    Detail::ContextImpl& context = NewContext();
    const Reference<Twin> a(new (Heap{}) Twin(context)), b(new (Heap{}) Twin(context));
    a->Hold(*b);
    b->Hold(*a);
    EXPECT_EQ(context.GetTrackingList().GetFirst(), &b->GetToken()) << "new tokens go in at the front";
    EXPECT_EQ(context.GetTrackingList().GetLast(), &a->GetToken());
  }
  // The test's references ended with the block, but each Twin still has the count the other one
  // took.
  EXPECT_EQ(Twin::alive, 2) << "a cycle";
  mContext = Reference<Context>();
  EXPECT_EQ(Twin::alive, 0);
  // The visit makes one Twin release the other, whose destructor releases the first in turn, so
  // both go in a single step.
  EXPECT_TRUE(LogCapture::Has("1 Cleaned up 2 remaining objects in 1 steps"));
  EXPECT_EQ(LogCapture::lines.front(), "0 ");
}

TEST_F(FnObjects, AdoptedObjectsMoveToTheFrontInReverseOrder) {
  SetMain({});
  const LogCapture log;
  Reference<Context> giver = mExecutable->CreateContext();
  Detail::ContextImpl& taker = NewContext();
  const Reference<Twin> first(new (Heap{}) Twin(*giver)), second(new (Heap{}) Twin(*giver)),
      own(new (Heap{}) Twin(taker));
  // The giver's list reads second, first. Moving them one by one to the taker's front puts second
  // there and then first ahead of it, which ends in first, second, own.
  taker.AdoptCirculars(*giver);
  EXPECT_TRUE(giver->GetTrackingList().IsEmpty());
  std::vector<const Detail::Circular*> order;
  for (const Detail::Circular::TrackingToken* token = taker.GetTrackingList().GetFirst(); token;
       token = token->GetNext())
    order.push_back(&token->GetCircular());
  EXPECT_EQ(order, (std::vector<const Detail::Circular*>{first.Get(), second.Get(), own.Get()}));
  giver = Reference<Context>();
  EXPECT_FALSE(LogCapture::Has("1 Cleaned up 2 remaining objects in 2 steps")) << "the giver collects nothing";
  mContext = Reference<Context>();
  // None of the three holds another, so no visit can free a second object and it takes three
  // steps.
  EXPECT_TRUE(LogCapture::Has("1 Cleaned up 3 remaining objects in 3 steps"));
  // The test's Reference keeps the object alive beyond its context, so its visit count can still
  // be read.
  EXPECT_EQ(own->visits, 1);
}

TEST_F(FnObjects, ATrackedFunctionObjectPassesTheVisitToItsCyclicBoundObjects) {
  const Type* twinType =
      mRegistry->RegisterObjectType(Twin::kObjectType, Detail::kGlobalNamespace, "Twin", false, false, nullptr, {}, {});
  const Type* type = FnType("Fn@void", {mRegistry->GetVoid()});
  Detail::ScriptFunction& nothing = Function("Nothing", mRegistry->GetVoid(), {{twinType}});
  SetMain({});
  const LogCapture log;
  // The twin is tracked by another context than the one that runs, so the later adoption decides
  // its place in the list.
  Reference<Context> other = mExecutable->CreateContext();
  auto* twin = new (Heap{}) Twin(*other);
  SetMain(Join({{Naming(O::PushExternalObject, twin)}, Bind(&nothing, 4, type, {twinType})}));
  Detail::ContextImpl& context = NewContext();
  // Keeps the twin for the test after the run; the bound value holds a count of its own.
  twin->Retain();
  context.Run();
  auto* object = Pop<FnObjectImpl*>(context.GetStack());
  ASSERT_EQ(object->GetBoundObjects().GetSize(), 1u);
  EXPECT_TRUE(object->GetBoundObjects()[0].cyclic);
  // Closes the cycle: the function object holds the twin as a bound value, and the twin now holds
  // the function object. Dropping the stack's and the test's counts next leaves just the cycle.
  twin->Hold(*object);
  object->Release();
  twin->Release();
  // Adoption puts the twin at the front, so the function object stays last.
  context.AdoptCirculars(*other);
  other = Reference<Context>();
  // The function object is now the oldest: its visit reaches the twin,
  // which lets go of it, so one step frees both.
  mContext = Reference<Context>();
  EXPECT_EQ(Twin::alive, 0);
  EXPECT_TRUE(LogCapture::Has("1 Cleaned up 2 remaining objects in 1 steps"));
}

}  // namespace
}  // namespace Vantor::VM::Testing
