/*
 * Compiles scripts that declare, overload, bind and capture functions, and checks what they print,
 * how they fail and what the compiler records for them. Tests of the record use Built, which
 * compiles without running, and then look functions up by namespace and name key. The last tests
 * run code through a Context: they check how a run that is cut short ends, that it gives back what
 * it held, and that calls make no heap call and take no lock. Bound values and captures follow one
 * rule throughout: they fill the last parameters, and the caller supplies the first.
 */
#include "framework/script/Error.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/FnObject.h"
#include "framework/script/testing/ScriptTest.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

class FunctionsTest : public ScriptTest {
 protected:
  Detail::ExecutableImpl& Built(const std::string& text) {
    harness.Source(L"main.txt", CStringView(text.c_str()));
    Executable& executable = harness.Build(L"main.txt");
    // A build that fails is reported with the script's own error, but the function goes on, as a
    // function with a return value cannot use a fatal check.
    EXPECT_TRUE(executable) << text << ": " << harness.Error(L"main.txt").message;
    return static_cast<Detail::ExecutableImpl&>(executable);
  }

  /// The one script function of that name.
  static const Detail::ScriptFunction* Function(Detail::ExecutableImpl& executable, const char* name) {
    const auto found = executable.GetScriptFunctions({Detail::kGlobalNamespace, Key32(name)});
    // Null both for an unknown name and for one with overloads, so callers check the result before
    // using it.
    return found.GetSize() == 1 ? &found[0] : nullptr;
  }
};

struct Program {
  const char* text;
  std::vector<std::string> printed;
};

TEST_F(FunctionsTest, ProgramsWithFunctionsPrintWhatTheyCompute) {
  // bind add{1} fixes b, not a, so f(4) is add(4, 1) = 5; with nothing bound both arguments come
  // from the call, and with both bound none do. pick mixes parameters of four, one and four bytes,
  // so a wrong offset for any of them would print something other than 3. A block inside a
  // function may hide a parameter: f prints 2 from the block and then returns the 9 it was given.
  const Program cases[] = {
      {"Int32 fib(Int32 n) { if (n < 2) { return n; } return fib(n - 1) + fib(n - 2); } Print(fib(20));",
       {"[main.txt] 6765"}},
      {"Int32 twice(Int32 n); Print(twice(4)); Int32 twice(Int32 n) { return n * 2; }", {"[main.txt] 8"}},
      {"auto k() { return 5; } Print(k() + 1);", {"[main.txt] 6"}},
      {"auto quiet() { } quiet(); Print(1);", {"[main.txt] 1"}},
      {"void say(String s) { Print(s); return; } say(\"hi\"); say(\"ho\");", {"[main.txt] hi", "[main.txt] ho"}},
      {"Float32 half(Float32 x) { return x / 2f; } Print(half(3f));", {"[main.txt] 1.50"}},
      {"Int32 g = 3; Int32 add(Int32 a) { Int32 b = a + g; return b; } Print(add(4));", {"[main.txt] 7"}},
      {"Int32 f(Int32 a) { { Int32 a = 2; Print(a); } return a; } Print(f(9));", {"[main.txt] 2", "[main.txt] 9"}},
      {"Int32 pick(Int32 a, UInt8 b, Int32 c) { return c; } Print(pick(1, 2ub, 3));", {"[main.txt] 3"}},
      {"Int32 over(Int32 a) { return 1; } Int32 over(Float32 a) { return 2; } Print(over(1)); Print(over(1f));",
       {"[main.txt] 1", "[main.txt] 2"}},
      {"Int32 x = 10; auto g = [x](Int32 a) { return a + x; }; Print(g(5));", {"[main.txt] 15"}},
      {"Int32 add(Int32 a, Int32 b) { return a + b; } auto f = bind add{1}; Print(f(4));", {"[main.txt] 5"}},
      {"Int32 add(Int32 a, Int32 b) { return a + b; } auto f = bind add; Print(f(4, 2));", {"[main.txt] 6"}},
      {"Int32 add(Int32 a, Int32 b) { return a + b; } auto f = bind add{1, 2}; Print(f());", {"[main.txt] 3"}},
      {"String s = \"cap\"; auto g = [s] void () { Print(s); }; g();", {"[main.txt] cap"}},
      {"auto g = [] Int32 () { return 7; }; Print(g());", {"[main.txt] 7"}},
      {"Int32 down(Int32 n) { if (n == 0) { return 0; } return down(n - 1); } Print(down(100));", {"[main.txt] 0"}},
  };
  for (const Program& test : cases) EXPECT_EQ(Output(test.text), test.printed) << test.text;
}

struct Failing {
  const char* text;
  const char* message;
};

// A call is resolved once and its choice remembered for the calls alike; a
// function defined in between, or another namespace searched, must still
// change what a later call chooses.
TEST_F(FunctionsTest, ACallAlikeChoosesAnewOnceABetterFunctionIsDefinedOrAnotherNamespaceIsSearched) {
  // In the first program f(s) takes the Object version by conversion and prints 1 twice; once the
  // String version exists it is the exact match and the same call gives 2, while f(o) still gives
  // 1. In the second the choice made inside N, 5, must not stay for the call after the namespace
  // closes, which gives 4 again.
  const Program cases[] = {
      {"Int32 f(Object o) { return 1; } String s = \"x\"; Print(f(s)); Print(f(s));\n"
       "Int32 f(String t) { return 2; } Print(f(s)); Object o = s; Print(f(o));",
       {"[main.txt] 1", "[main.txt] 1", "[main.txt] 2", "[main.txt] 1"}},
      {"namespace N { Int32 g(Int32 x) { return 5; } } Int32 g(Int32 x) { return 4; }\n"
       "Print(g(1)); namespace N { Print(g(1)); } Print(g(1));",
       {"[main.txt] 4", "[main.txt] 5", "[main.txt] 4"}},
      {"Int32 h(Int32 x) { return 1; } Print(h(1)); Int32 h(UInt8 x) { return 2; } Print(h(1ub)); Print(h(1));",
       {"[main.txt] 1", "[main.txt] 2", "[main.txt] 1"}},
  };
  for (const Program& test : cases) EXPECT_EQ(Output(test.text), test.printed) << test.text;
}

TEST_F(FunctionsTest, MalformedFunctionsFailWithTheirMessage) {
  // A function with a result must end in a return of its own: an if and an else that both return
  // are not enough. Parameters share the scope of the body's outermost block, so a local of the
  // same name there is a duplicate. An anonymous function sees no local of the function around it
  // unless the name is in its brackets, hence the unknown y.
  const Failing cases[] = {
      {"Int32 f() { }", "expected return"},
      {"Int32 f(Int32 a) { if (a) { return 1; } else { return 2; } }", "expected return"},
      {"Int32 f(Int32 a) { Int32 a = 1; return a; }", "duplicate symbol"},
      {"Int32 f(Int32 a, Int32 a) { return a; }", "duplicate symbol"},
      {"Int32 f() { return 1; } Int32 f() { return 2; }", "duplicate symbol"},
      {"Int32 f() { return 1f; }", "type mismatch"},
      {"Int32 f() { return; }", "type mismatch"},
      {"Int32 f() { return 1 }", "expected semicolon"},
      {"Int32 f() 5", "expected semicolon"},
      {"Int32 f(Nowhere a);", "expected type"},
      {"Int32 f(Int32 a b);", "syntax error"},
      {"Int32 f(Int32 5);", "expected name"},
      {"Int32 N::f() { return 1; }", "namespaced function must be pre-declared"},
      {"auto f = bind invert;", "cannot bind to reference param"},
      {"auto f = bind nowhere;", "unknown symbol 'nowhere'"},
      {"Int32 add(Int32 a) { return a; } auto f = bind add{1, 2};", "syntax error"},
      {"Int32 add(Int32 a, Int32 b) { return a; } auto f = bind add{1f, 2};", "type mismatch"},
      {"Int32 add(Int32 a, Float32 b) { return a; } auto f = bind add{5};", "type mismatch"},
      {"Int32 add(Int32 a) { return a; } auto f = bind add{Print(1)};", "expected type"},
      {"Int32 add(Int32 a, Int32 b) { return a; } auto f = bind add{1 2};", "syntax error"},
      {"auto g = [nowhere] (Int32 a) { return a; };", "expected variable"},
      {"Int32 x; auto g = [x] Nowhere (Int32 a) { return a; };", "expected anonymous function definition"},
      {"Int32 x; auto g = [x] Int32 { return 1; };", "expected anonymous function definition"},
      {"Int32 x; auto g = [x] (Int32 a);", "expected anonymous function definition"},
      {"Int32 f() { Int32 y = 1; auto g = [] () { return y; }; return 1; }", "unknown symbol 'y'"},
      {"return 1;", "keyword invalid here"},
  };
  for (const Failing& test : cases) EXPECT_EQ(Failure(test.text).message, test.message) << test.text;
}

TEST_F(FunctionsTest, BindOfAFunctionOfMoreThanSixOpenParametersFailsToCompile) {
  // Fn has no instance past six parameters; the bind used to give a null type.
  const std::string seven = "Int32 seven(Int32 a, Int32 b, Int32 c, Int32 d, Int32 e, Int32 f, Int32 g) { return a; } ";
  // Left open are all seven parameters, one more than a function object can take.
  EXPECT_EQ(Failure(seven + "auto s = bind seven;").message, "arguments mismatch");
  // Binding one value leaves six open, which is the most allowed. The 7 goes to the last parameter
  // g, so a is the first argument of the call and 1 is printed.
  EXPECT_EQ(Output(seven + "auto s = bind seven{7}; Print(s(1, 2, 3, 4, 5, 6));"),
            std::vector<std::string>{"[main.txt] 1"});
}

TEST_F(FunctionsTest, ACallOfAFunctionNeverDefinedFailsToLinkAtTheCallsLine) {
  // The prototype is enough to compile the call; that there is no body shows when the call is
  // linked.
  const PublishedError error = Failure("Int32 f(Int32 a);\n\nPrint(f(1));");
  EXPECT_EQ(error.stage, "link");
  EXPECT_EQ(error.message, "function not defined");
  EXPECT_EQ(error.line, 2u);
}

TEST_F(FunctionsTest, APrototypeAndItsDefinitionAreOneRecord) {
  // The parameter is named a in one place and b in the other: types decide whether two
  // declarations are the same function, names do not. The Float32 prototype stays without a body,
  // and the build still succeeds because nothing calls it.
  Detail::ExecutableImpl& executable = Built("Int32 f(Int32 a); Int32 f(Int32 b) { return b; } Int32 f(Float32 c);");
  const auto found = executable.GetScriptFunctions({Detail::kGlobalNamespace, Key32("f")});
  ASSERT_EQ(found.GetSize(), 2u) << "the Float32 one is an overload";
  unsigned int bodies = 0;
  // HasBody adds 0 or 1, so the sum is the number of definitions.
  for (const auto& entry : found) bodies += entry.value.HasBody();
  EXPECT_EQ(bodies, 1u);
}

TEST_F(FunctionsTest, ParametersLieBelowTheReservedBytesOfTheFrame) {
  Detail::ExecutableImpl& executable = Built("Int32 f(Int32 a, UInt8 b) { Print(b); return a; }");
  const Detail::ScriptFunction* function = Function(executable, "f");
  ASSERT_NE(function, nullptr);
  // Four bytes for the Int32 and one for the UInt8, with no padding between them.
  EXPECT_EQ(function->parameterSize, 5u);
  std::vector<std::int64_t> offsets;
  // Both forms of the push are collected, as the two parameters differ in width. The operand is
  // unsigned, and the cast brings back the negative offset.
  for (const Detail::Instruction& instruction : function->code)
    if (instruction.opcode == Opcode::PushLocalByValue || instruction.opcode == Opcode::optimisationPushLocalByValue32)
      offsets.push_back(static_cast<std::int64_t>(instruction.b));
  // Print(b) comes first in the body. With 24 reserved bytes, b lies at -(24 + 1) = -25 and a,
  // four bytes further down, at -(24 + 5) = -29.
  EXPECT_EQ(offsets, (std::vector<std::int64_t>{-25, -29}));
}

TEST_F(FunctionsTest, AVoidEmptyBodyIsOneReturnAndAnAutoOneBecomesVoid) {
  Detail::ExecutableImpl& executable = Built("void f() { } auto g() { }");
  for (const char* name : {"f", "g"}) {
    const Detail::ScriptFunction* function = Function(executable, name);
    ASSERT_NE(function, nullptr) << name;
    // The single instruction is the return added at the end of a body that has none.
    ASSERT_EQ(function->code.GetSize(), 1u) << name;
    // For g the type comes from the body: without a return that gives a value, auto is settled as
    // void.
    EXPECT_EQ(function->result.type, harness.GetEnvironment()->GetVoid()) << name;
    EXPECT_TRUE(function->IsFrameWithoutObjects()) << name;
  }
}

TEST_F(FunctionsTest, AReturnIsNotAppendedTwice) {
  Detail::ExecutableImpl& executable = Built("Int32 f() { return 1; }");
  const Detail::ScriptFunction* function = Function(executable, "f");
  ASSERT_NE(function, nullptr);
  // The push of 1 and its return; a third instruction would mean that a return was added after the
  // one already written.
  ASSERT_EQ(function->code.GetSize(), 2u);
  EXPECT_EQ(function->result.type, harness.GetEnvironment()->GetInt32());
}

TEST_F(FunctionsTest, AnAnonymousFunctionTakesItsCapturesAsTrailingParameters) {
  Detail::ExecutableImpl& executable = Built("Int32 x = 1; auto g = [x](Float32 a) { return x; };");
  // Anonymous functions are registered in the global namespace under a generated name, so they are
  // found like named ones.
  const auto found = executable.GetScriptFunctions({Detail::kGlobalNamespace, Key32("anonffffffff")});
  ASSERT_EQ(found.GetSize(), 1u) << "the first name made in the compilation";
  const Detail::ScriptFunction& function = found[0];
  // The written parameter a comes first and the captured x after it, so a caller pushes its own
  // arguments before the object adds what it holds.
  ASSERT_EQ(function.parameters.GetSize(), 2u);
  EXPECT_EQ(function.parameters[0].type, harness.GetEnvironment()->GetFloat32());
  EXPECT_EQ(function.parameters[1].type, harness.GetEnvironment()->GetInt32());
  // The capture keeps its name, which is how the body finds x.
  EXPECT_EQ(function.parameters[1].name, Key32("x"));
}

TEST_F(FunctionsTest, DeepRecursionAbortsTheRunWithoutACrash) {
  harness.Source(L"main.txt",
                 "Int32 down(Int32 n) { if (n == 0) { return 0; } return down(n - 1); } Print(down(100000));");
  // Lines of earlier runs are dropped, so that the checks below see this run alone.
  ScriptHarness::ClearLines();
  Reference<Context> context = harness.BuildAndRun(L"main.txt");
  EXPECT_FALSE(context->IsValid());
  // The argument of Print is not finished when the frames run out, so nothing is printed.
  EXPECT_TRUE(ScriptHarness::ScriptLines().empty());
  Object* error = context->GetError();
  // The type is checked before the cast below relies on it.
  ASSERT_TRUE(error && error->IsA<Error>());
  const CString& message = static_cast<const Error&>(*error).GetMessage();
  EXPECT_EQ(std::string(message.GetData(), message.GetSize()), "stack overflow");
  bool aborted = false;
  // The machine may log other lines too, so the expected one is searched for and not taken by
  // position.
  for (const std::string& line : ScriptHarness::MachineLines()) aborted |= line == "main.txt aborted";
  EXPECT_TRUE(aborted);
}

// A run that ends at a call, stopped or out of stack, used to leave the
// call's arguments (and a function object) on the stack uncounted: nothing
// owned them yet, and the abort drops the stack's bytes.
TEST_F(FunctionsTest, ARunEndedAtACallGivesTheCallsArgumentsBack) {
  struct Case {
    const char* name;
    const char* text;
    // Whether a stop is requested before the run begins; if not, the script has to end itself by
    // recursion.
    bool stop;
    const char* error;
  };
  // Each text has String arguments made by ToString at run time, so they are fresh allocations
  // that a missing release would leave in the count. The bound case also has a String held by the
  // function object, and the recursion has one for each open frame.
  const Case cases[] = {
      {"a stop at a call", "Int32 f(String s, Object o) { return 1; } Print(f(ToString(1), ToString(2)));", true,
       "stopped"},
      {"a stop at a function object's call",
       "auto g = [](String s) { return 2; }; Print(g(ToString(1)));", true, "stopped"},
      {"a stop at a bound function object's call",
       "Int32 h(String a, String b) { return 3; } auto k = bind h{ToString(1)}; Print(k(ToString(2)));", true,
       "stopped"},
      {"recursion past the frames",
       "Int32 r(String s, Int32 n) { return r(ToString(n), n + 1); } Print(r(ToString(0), 0));", false,
       "stack overflow"},
  };
  for (const Case& c : cases) {
    harness.Source(L"main.txt", CStringView(c.text));
    Executable& executable = harness.Build(L"main.txt");
    ASSERT_TRUE(executable) << c.name << ": " << harness.Error(L"main.txt").message;
    // Taken after the build, so what the executable itself holds is in both counts and cancels
    // out.
    const unsigned int live = Vantor::Detail::GetGlobalAllocator().GetAllocationCount();
    {
      // The context lives in an inner block: it holds the error and the stack, and must be gone
      // before the allocations are counted again.
      Reference<Context> context = executable.CreateContext();
      // Requested before Run, so the stop is already waiting at the first call and the result does
      // not depend on timing.
      if (c.stop) context->RequestStop();
      context->Run();
      EXPECT_FALSE(context->IsValid()) << c.name;
      const Object* error = context->GetError();
      ASSERT_TRUE(error && error->IsA<Error>()) << c.name;
      EXPECT_STREQ(static_cast<const Error*>(error)->GetMessage().GetData(), c.error) << c.name;
    }
    EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), live) << c.name << ": nothing is left";
  }
}

TEST_F(FunctionsTest, CallsOfCompiledArithmeticMakeNoHeapCallAndTakeNoLock) {
  harness.Source(L"main.txt",
                 "Int32 mad(Int32 a, Int32 b) { return a * b + 1; } auto f = bind mad{3}; auto get() { return f; }");
  Reference<Context> context = harness.BuildAndRun(L"main.txt");
  ASSERT_TRUE(context->IsValid()) << harness.Error(L"main.txt").message;
  const Executable& executable = context->GetExecutable();
  const auto mad = executable.GetScriptFunctions({Detail::kGlobalNamespace, Key32("mad")});
  const auto get = executable.GetScriptFunctions({Detail::kGlobalNamespace, Key32("get")});
  ASSERT_EQ(mad.GetSize(), 1u);
  ASSERT_EQ(get.GetSize(), 1u);
  Detail::ValueStack& stack = context->GetStack();
  // The main run has already stored the bound object in f; get hands it out by leaving it on the
  // stack as its result.
  ASSERT_TRUE(context->DoCall(get[0]));
  // The popped pointer carries a reference that now belongs to the test, which gives it back with
  // Release below.
  Object* held = Detail::Pop<Object*>(stack);
  const Detail::FnObject& bound = static_cast<const Detail::FnObject&>(*held);
  int direct = 0, throughObject = 0;
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < 100; ++i) {
    // Arguments are pushed from first to last, a before b. The call takes them off and leaves the
    // result, so the stack is level again after each Pop.
    Detail::Push(stack, i);
    Detail::Push(stack, 2);
    context->DoCall(mad[0]);
    direct += Detail::Pop<int>(stack);
    Detail::Push(stack, i);
    // Just a is on the stack here; the object adds its bound 3 as b before the call.
    bound.Call(*context);
    throughObject += Detail::Pop<int>(stack);
  }
  // Stopped before the Release, whose possible freeing of the object is not part of what is
  // measured.
  counter.Stop();
  held->Release();
  // With b = 2 each call gives i * (2 + 1), and i from 0 to 99 sums to 4950, so 3 * 4950 = 14850.
  EXPECT_EQ(direct, 14850) << "a * (b + 1): no precedence";
  // With the bound b = 3 each call gives i * (3 + 1), so 4 * 4950 = 19800.
  EXPECT_EQ(throughObject, 19800);
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace Vantor::VM::Testing
