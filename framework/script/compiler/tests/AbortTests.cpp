/*
 * Generates script programs whose innermost call fails while outer calls still have values
 * waiting, runs them, and checks by counting that nothing stays referenced. Each cause of failure
 * is paired with each arrangement of pending values, and every pair runs in normal and in
 * real-time mode. Three measures serve as witnesses: the live count of a native class, the size of
 * the value stack, and the allocator's number of live allocations. A baseline has to be read after
 * the build, or after the context is made, so that what those steps allocate is not taken for a
 * leak. Further tests cover calls from the host, Strings with other holders, repeated calls on a
 * closed context, and the stack maps of compiled code.
 */
#include "framework/script/ContextImpl.h"
#include "framework/script/Ctr.h"
#include "framework/script/Error.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/RequestLimit.h"
#include "framework/script/Stack.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <string>

// An aborted run gives back every reference it holds on the value stack:
// the arguments of calls not yet made and the results not yet used, in
// every frame the abort ends. They used to stay counted for ever, after the
// context had gone: "Print(Join(ToString(1), ToString(q(0))))" with q
// recursing past the stack left both Strings behind.

namespace Vantor::VM::Testing {
namespace {

/// A native object whose instances are counted.
class Counted : public Object {
  VANTOR_OBJECT_CLASS(Counted, Object, "AbortCounted")
 public:
  Counted() noexcept { ++alive; }
  ~Counted() override { --alive; }

  // Shared by the whole process, and a context makes a null instance of its own, so tests compare
  // this with a value they read earlier, not with zero.
  static inline int alive = 0;
};

/// MakeCounted() -> Counted: a new one.
void MakeCounted(const Detail::ExternalFunction&, Context& context) {
  Object* made = new (Heap{}) Counted();
  // This reference belongs to the stack slot: the push below passes a bare pointer, and whoever
  // pops it must release it once. Without it the first Release would have no reference to give
  // back.
  made->Retain();
  Detail::Push(context.GetStack(), made);
}

/// TakeCounted(Counted c, Int32 n) -> n.
void TakeCounted(const Detail::ExternalFunction&, Context& context) {
  Detail::ValueStack& stack = context.GetStack();
  // Arguments come off in reverse: n was pushed last and lies on top, the object under it.
  // Releasing the object here balances the Retain in MakeCounted, so a call that completes leaves
  // the count unchanged and only calls cut short can upset it.
  const int n = Detail::Pop<int>(stack);
  Detail::Pop<Object*>(stack)->Release();
  Detail::Push(stack, n);
}

/// AskStop(): a watchdog's stop request, made where the script calls it.
void AskStop(const Detail::ExternalFunction&, Context& context) { context.RequestStop(); }

/// How each program's innermost call fails: {F} in a program stands for it.
struct Cause {
  const char* name;
  // Must define a function fail taking one Int32, since Program puts the call fail(0) where {F}
  // stands.
  const char* function;
  // Compared as a prefix of the message, which lets the budget's entry leave out the text that
  // follows "stopped after ".
  const char* error;
  /// The run's budget in milliseconds, 0 for none.
  double budget;
};

// The two looping bodies add 1 to n and take it off again, so n stays 0, the condition holds for
// ever and no overflow occurs: only the budget or the stop request can end them. An entry's index
// becomes part of class names in Program.
const Cause kCauses[] = {
    {"a stack overflow", "Int32 fail(Int32 n) { return fail(n + 1); }", "stack overflow", 0},
    {"a native's run-time error", "Int32 fail(Int32 n) { Array@Int32 a; a.SetSize(-1); return n; }",
     "size out of range", 0},
    {"the budget stopping a loop", "Int32 fail(Int32 n) { while (n >= 0) { n = n + 1; n = n - 1; } return n; }",
     "stopped after ", 20},
    {"a stop request ending a loop",
     "Int32 fail(Int32 n) { AskStop(); while (n >= 0) { n = n + 1; n = n - 1; } return n; }", "stopped", 0},
};

// A template for the part of a program that follows the failing function. Program expects {F} in
// it; {N} may occur any number of times or not at all.
struct Pending {
  const char* name;
  /// Declarations, then the statement whose temporaries are pending; {N}
  /// makes a class's name one of its own, as classes stay registered.
  const char* text;
};

// In each entry the values to be given back are pushed before {F} is evaluated, as arguments are
// evaluated from left to right. The entry with deep(6) holds seven objects when fail starts: one
// from the global code and one from each of deep(6) to deep(1), while deep(0) makes the failing
// call. A new entry that declares a class needs a letter other than O and R, because the suffix
// differs between causes only.
const Pending kPending[] = {
    {"Strings in one frame", "Print(Join(ToString(1), ToString({F})));"},
    {"an array, a script object and a counted native object in one frame",
     "object O{N} { String s = null; }; Int32 use(Array@String a, O{N} o, Counted c, Int32 n) { return n; } "
     "Print(use([ToString(1), ToString(2)], new O{N}, MakeCounted(), {F}));"},
    {"Strings in two frames",
     "String mid(String s, Int32 n) { return s; } String g() { return Join(ToString(2), mid(ToString(3), {F})); } "
     "Print(Join(ToString(1), g()));"},
    {"a counted object in every one of several frames",
     "Int32 deep(Int32 k) { if (k == 0) { return {F}; } return TakeCounted(MakeCounted(), deep(k - 1)); } "
     "Print(TakeCounted(MakeCounted(), deep(6)));"},
    {"a function object's String result", "auto g = []() { return ToString(7); }; Print(Join(g(), ToString({F})));"},
    {"a function object and its argument at its call",
     "auto h = [](String s, Int32 n) { return n; }; Print(h(ToString(8), {F}));"},
    {"a method's receiver",
     "object R{N} { Int32 Take(String s, Int32 n) { return n; } }; R{N} r = new R{N}; "
     "Print(r.Take(ToString(9), {F}));"},
};

// The cause must be a reference into kCauses itself, not to a copy, because its index is found by
// subtracting addresses. For the third cause the index is 2, so O{N} becomes O2 wherever it
// occurs. A template without {F} would make replace throw std::out_of_range.
std::string Program(const Cause& cause, const Pending& pending) {
  std::string text = std::string(cause.function) + " " + pending.text;
  text.replace(text.find("{F}"), 3, "fail(0)");
  const std::string suffix = std::to_string(&cause - kCauses);
  for (std::size_t at = text.find("{N}"); at != std::string::npos; at = text.find("{N}")) text.replace(at, 3, suffix);
  return text;
}

// Gives an empty text when there is no error or it is of another class, so a comparison with an
// expected message fails readably instead of dereferencing null.
std::string MessageOf(Context& context) {
  const Object* error = context.GetError();
  if (!error || !error->IsA<Error>()) return "";
  const CString& message = static_cast<const Error*>(error)->GetMessage();
  return std::string(message.GetData(), message.GetSize());
}

class AbortTest : public ScriptTest {
 protected:
  AbortTest() {
    Detail::Bindings& registry = *harness.GetEnvironment();
    // The type is registered first because the signatures of MakeCounted and TakeCounted below
    // refer to it.
    const Detail::Type* counted = registry.RegisterObjectType(Counted::kObjectType, Detail::kGlobalNamespace, "Counted",
                                                              false, false, Detail::Ctr<Counted, true>::Create, {}, {});
    const Detail::Argument takes[] = {Detail::Argument(counted), Detail::Argument(registry.GetInt32())};
    Native(&MakeCounted, "MakeCounted", counted, {});
    Native(&TakeCounted, "TakeCounted", registry.GetInt32(), Detail::ViewOf(takes));
    Native(&AskStop, "AskStop", registry.GetVoid(), {});
  }

  /// Registers binder as the global native name.
  void Native(void (*binder)(const Detail::ExternalFunction&, Context&), CStringView name, const Detail::Type* result,
              ArrayViewOfType<const Detail::Argument> parameters) {
    // The cast drops nothing the compiler could check: binder moves its own arguments and result
    // on the stack, so the signature given here must match its pops and pushes. TakeCounted, for
    // one, pops an Int32 and an object and pushes an Int32.
    harness.GetEnvironment()->RegisterFunction(false, reinterpret_cast<Detail::BinderEntry>(binder),
                                               Detail::kGlobalNamespace, name, Detail::ExternalFunction::Standard,
                                               Detail::Argument(result), parameters, {}, {});
  }

  /// Builds text; null when it does not build.
  Executable* Built(const std::string& text) {
    harness.Source(L"main.txt", CStringView(text.c_str()));
    Executable& executable = harness.Build(L"main.txt");
    // A failed expectation does not leave the function, so callers have to test for null: the
    // loops go on to the next program, the tests with a single program stop.
    EXPECT_TRUE(executable) << text << ": " << harness.Error(L"main.txt").message;
    return executable ? &executable : nullptr;
  }
};

TEST_F(AbortTest, EveryAbortGivesBackWhatItsFramesHeldOnTheStack) {
  for (const Cause& cause : kCauses) {
    for (const Pending& pending : kPending) {
      const std::string text = Program(cause, pending);
      Executable* executable = Built(text);
      if (!executable) continue;
      // A real-time run keeps them above its globals until its context goes.
      for (const bool realTime : {false, true}) {
        SCOPED_TRACE(std::string(cause.name) + ", " + pending.name + (realTime ? ", real time: " : ": ") + text);
        // Read after the build and before the context exists, so the executable's own memory is
        // part of the baseline and the context's is not.
        const unsigned int live = Vantor::Detail::GetGlobalAllocator().GetAllocationCount();
        {
          // The inner scope ends the context before the allocations are counted again; the count
          // would otherwise include its globals, stack and error.
          Reference<Context> context = executable->CreateContext();
          // The context's null Counted is made with it.
          const int alive = Counted::alive;
          // The globals have their slots as soon as the context is made, before any code runs, so
          // this is the size the stack must return to.
          const unsigned int globals = context->GetStack().GetSize();
          context->SetBudget(cause.budget);
          context->SetRealTime(realTime);
          context->Run();
          EXPECT_FALSE(context->IsValid());
          EXPECT_EQ(MessageOf(*context).rfind(cause.error, 0), 0u) << MessageOf(*context);
          if (!realTime) {
            EXPECT_EQ(context->GetStack().GetSize(), globals) << "the stack holds the globals alone";
            EXPECT_EQ(Counted::alive, alive) << "released with the aborted call, not with the context";
          }
        }
        EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), live) << "nothing is left";
      }
    }
  }
}

TEST_F(AbortTest, AnAbortedCallFromTheHostGivesBackItsFramesAndLeavesTheContextClosed) {
  Executable* executable = Built(
      "Int32 fail(Int32 n) { return fail(n + 1); } "
      "Int32 handler(Int32 n) { return TakeCounted(MakeCounted(), TakeCounted(MakeCounted(), fail(n))); } "
      "Counted held = MakeCounted();");
  ASSERT_TRUE(executable);
  const auto handler = executable->GetScriptFunctions({Detail::kGlobalNamespace, Key32("handler")});
  ASSERT_EQ(handler.GetSize(), 1u);
  Reference<Context> context = executable->CreateContext();
  // Read before the run: the context's null instance is already in it, and the object the script
  // stores in held is not.
  const int alive = Counted::alive;
  context->Run();
  ASSERT_TRUE(context->IsValid());
  EXPECT_EQ(Counted::alive, alive + 1) << "the global's";
  Detail::ValueStack& stack = context->GetStack();
  const unsigned int globals = stack.GetSize();
  // The host passes the argument by pushing it. DoCall takes it off and leaves a result even when
  // it fails, so one pop afterwards restores the stack.
  Detail::Push(stack, 1);
  EXPECT_FALSE(context->DoCall(handler[0]));
  EXPECT_EQ(Detail::Pop<int>(stack), 0) << "the caller pops a null result";
  EXPECT_EQ(stack.GetSize(), globals);
  EXPECT_EQ(MessageOf(*context), "stack overflow");
  // The abort also releases what the global held, though its slot stays on the stack, as the
  // unchanged size shows.
  EXPECT_EQ(Counted::alive, alive) << "the pending ones and the global's";
  // The same protocol holds on a closed context: the argument is consumed and a zero result pushed
  // although no script runs.
  Detail::Push(stack, 1);
  EXPECT_FALSE(context->DoCall(handler[0])) << "an aborted context runs nothing";
  EXPECT_EQ(Detail::Pop<int>(stack), 0);
  EXPECT_EQ(stack.GetSize(), globals);
}

TEST_F(AbortTest, WhatOthersHoldKeepsTheirCountAndAFreshContextRunsTheProgramAgain) {
  // When fail overflows, the String in kept has the global's reference and one for each of the two
  // pending calls. The abort must drop each push exactly once.
  Executable* executable = Built(
      "Int32 fail(Int32 n) { return fail(n + 1); } Int32 use(String s, Int32 n) { return n; } "
      "String kept = ToString(5); Print(use(kept, use(kept, fail(0))));");
  ASSERT_TRUE(executable);
  Reference<Context> first = executable->CreateContext();
  first->Run();
  EXPECT_EQ(MessageOf(*first), "stack overflow");
  first = Reference<Context>();
  // The second run fails the same way: had the first released the global's
  // String with its two pushes, ASan would report the second's use of it.
  Reference<Context> second = executable->CreateContext();
  // Leaves only the second run's output to be examined. Print is the outermost call and its
  // argument never completes, so no line may appear.
  ScriptHarness::ClearLines();
  second->Run();
  EXPECT_EQ(MessageOf(*second), "stack overflow");
  EXPECT_TRUE(ScriptHarness::ScriptLines().empty());
}

TEST_F(AbortTest, AContextCalledAThousandTimesAfterItsAbortDoesNotGrow) {
  Executable* executable = Built(
      "Int32 fail(Int32 n) { return fail(n + 1); } "
      "Int32 OnUpdate(String s) { return TakeCounted(MakeCounted(), ToInt32(Join(s, ToString(fail(0))))); }");
  ASSERT_TRUE(executable);
  const auto handler = executable->GetScriptFunctions({Detail::kGlobalNamespace, Key32("OnUpdate")});
  ASSERT_EQ(handler.GetSize(), 1u);
  Reference<Context> context = executable->CreateContext();
  context->Run();
  ASSERT_TRUE(context->IsValid());
  Detail::ValueStack& stack = context->GetStack();
  const unsigned int globals = stack.GetSize();
  const int alive = Counted::alive;
  const Reference<String> argument = new (Heap{}) String(WStringView(L"7"));
  unsigned int live = 0;
  for (int call = 0; call < 1000; ++call) {
    // The call consumes one reference, so one is added for it and the host's own is kept; a count
    // of 1 afterwards shows the balance. Only the first call runs the handler, the other 999 meet
    // a closed context and must still give the argument back.
    argument->Retain();
    Detail::Push(stack, static_cast<Object*>(argument.Get()));
    EXPECT_FALSE(context->DoCall(handler[0]));
    Detail::Pop<int>(stack);
    ASSERT_EQ(stack.GetSize(), globals) << "call " << call;
    ASSERT_EQ(Counted::alive, alive) << "call " << call;
    ASSERT_EQ(argument->GetRetainCount(), 1u) << "call " << call << ": its argument given back";
    // The baseline is taken after the first call, since that one closes the context and leaves an
    // error behind. From the second call on, any additional allocation fails the test.
    if (call == 0) live = Vantor::Detail::GetGlobalAllocator().GetAllocationCount();
    ASSERT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), live) << "call " << call;
  }
  EXPECT_EQ(MessageOf(*context), "stack overflow");
}

/// Programs of every construct that leaves references on the stack.
const char* const kMapped[] = {
    "Int32 fib(Int32 n) { if (n < 2) { return n; } return fib(n - 1) + fib(n - 2); } Print(Join(ToString(fib(5)), "
    "ToString(1)));",
    "Int32 x = 3; if (x == 0) { x = 1; } else if (x == 1) { x = 2; } else { Print(Join(ToString(x), ToString(x))); }",
    "Int32 n = 0; for (Int32 i = 0; i < 4; i++) n += ToInt32(Join(ToString(i), ToString(n))); "
    "while (0 < n) n -= 1; Print(n);",
    "Int32 sum = 0; foreach (i : 5) { sum = sum + i; } Array@String a = [ToString(1), ToString(2)]; "
    "foreach (s : a) Print(Join(s, ToString(sum)));",
    "Int32 f(Int32 x) { switch (x) { case 1: case 2: return 10; case 3: x = 30; break; default: break; } return x; } "
    "String s = \"abc\"; switch (s) { case 'abc': Print(Join(s, ToString(f(2)))); break; }",
    "Int32 x = 10; auto g = [x](String a) { return ToInt32(a) + x; }; Print(g(ToString(5))); "
    "Int32 add(Int32 a, Int32 b) { return a + b; } auto f = bind add{1}; Print(Join(ToString(f(4)), ToString(2)));",
    "object A { Int32 x = 5; String s = null; Int32 Get(String t) { return this.x + ToInt32(t); } }; "
    "A a = new A; a.s = Join(ToString(1), ToString(2)); Print(a.Get(Join(a.s, ToString(3))));",
    "template (T) T First@T(T a, T b) { return a; } Print(First@String(ToString(1), ToString(2)));",
    "Array@String p = Split(Join(ToString(1), \",\", ToString(2)), \",\"); Print(Merge(p, \"-\")); "
    "Print(ToString(p.GetSize()));",
    "if (Join(ToString(1), ToString(2)) == \"12\") { Print(Join(ToString(3), Split(\"a,b\", \",\")[1])); }",
};

TEST_F(AbortTest, TheCompilersCodeIsMappedEverywhere) {
  // A code array the walk cannot follow gets an empty map: an abort in it
  // would give back nothing of its temporaries.
  for (const char* text : kMapped) {
    Executable* executable = Built(text);
    if (!executable) continue;
    // The programs are built and not run: the maps are read from the executable. Global code has
    // one map and each script function its own, so both have to be examined.
    auto& impl = static_cast<Detail::ExecutableImpl&>(*executable);
    EXPECT_TRUE(impl.GetMainStackMap().IsFollowed()) << "the main code of " << text;
    for (const auto& entry : impl.GetScriptFunctionTable())
      EXPECT_TRUE(entry.value.stackMap.IsFollowed()) << "a function of " << text;
  }
}

TEST_F(AbortTest, ANativeThatRaisesGivesBackWhatLayBelowItsCall) {
  // The limit applies beyond this test and must be put back at the end. Keep to EXPECT in between,
  // as a failed ASSERT would return early and leave the low limit to later tests.
  const std::uint64_t standard = GetRequestLimit();
  SetRequestLimit(1 << 20);
  // These texts have no placeholders and do not pass through Program. In the first, the separators
  // between 100000 parts come to 99999 * 3 = 299997 characters, which at four bytes each is
  // 1199988, above the limit of 1048576. ToString(1) has already left its result below the call by
  // then.
  const Pending cases[] = {
      {"called by name", "Print(Join(ToString(1), Merge(p, \"xxx\"), ToString(2)));"},
      {"called through its function object",
       "String s = \",\"; for (Int32 i = 0; i < 15; i++) s = Join(s, s); auto split = bind Split{\",\"}; "
       "Print(Join(ToString(1), Merge(split(s), \"\")));"},
  };
  for (const Pending& c : cases) {
    Executable* executable = Built(std::string("Array@String p; p.SetSize(100000); ") + c.text);
    if (!executable) continue;
    const unsigned int live = Vantor::Detail::GetGlobalAllocator().GetAllocationCount();
    {
      Reference<Context> context = executable->CreateContext();
      context->Run();
      EXPECT_EQ(MessageOf(*context), "out of memory") << c.name;
    }
    EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), live) << c.name;
  }
  SetRequestLimit(standard);
}

}  // namespace
}  // namespace Vantor::VM::Testing
