#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/FileVM.h"
#include "framework/script/bindings/Thread.h"
#include "framework/script/testing/ScriptTest.h"
#include "framework/system/Library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Script threads: a function of another file run on a worker in a context
// of its own, its argument and result copied across.

namespace Vantor::VM::Testing {
namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

/// Waits (up to five seconds) until the thread is no longer busy.
void WaitFor(SystemVM::Thread& thread) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (thread.IsBusy() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
}
unsigned char Busy(SystemVM::Thread& thread) { return thread.IsBusy() ? 1 : 0; }
unsigned char Same(Object& a, Object& b) { return &a == &b ? 1 : 0; }
unsigned char IsNull(Object& object) { return &object == &Vantor::Detail::gNullObject ? 1 : 0; }
/// The text of a String, else the empty text.
String& TextOf(Object& object) {
  const WString* text = CastString(object);
  return *new (Heap{}) String(text ? text->GetView() : WStringView());
}
/// The value of an Int32 box, else -1.
int IntOf(Object& object) { return object.IsA<ObjectOf<int>>() ? static_cast<ObjectOf<int>&>(object).GetValue() : -1; }

class ThreadScriptTest : public ::testing::Test {
 protected:
  ThreadScriptTest() {
    TBindings& environment = harness.GetEnvironment();
    VM::Bind<&WaitFor>(environment, Detail::kGlobalNamespace, "WaitFor");
    VM::Bind<&Busy>(environment, Detail::kGlobalNamespace, "Busy");
    VM::Bind<&Same>(environment, Detail::kGlobalNamespace, "Same");
    VM::Bind<&IsNull>(environment, Detail::kGlobalNamespace, "IsNull");
    VM::Bind<&TextOf>(environment, Detail::kGlobalNamespace, "TextOf");
    VM::Bind<&IntOf>(environment, Detail::kGlobalNamespace, "IntOf");
    harness.Source(L"echo.txt", "Object Run(Object a) { return a; }\n");
    harness.Source(L"shapes.txt",
                   "Object Two(Object a, Object b) { return a; }\n"
                   "Object Text(String s) { return s; }\n"
                   "namespace N { Object Inner(Object a) { return a; } }\n");
    harness.Source(L"loop.txt", "Object Run(Object a) { while (1) {} return a; }\n");
    harness.Source(L"deep.txt", "Object Run(Object a) { return Run(a); }\n");
    harness.Source(L"array.txt", "Object Run(Object a) { Array@Int32 x; x.Push(3); return x; }\n");
    harness.Source(L"write.txt", "Object Run(Object a) { Array@Int32 x = cast@Array@Int32(a); x[0] = 9; return x; }\n");
  }

  Lines Output(const std::string& text) {
    context = RunMain(harness, text);
    EXPECT_TRUE(context->IsValid()) << text;
    return MainLines();
  }

  static long CopyFailures() {
    const auto& lines = ScriptHarness::MachineLines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("cross-context copy failed") != std::string::npos;
    });
  }

  /// The system folders the bindings show come from the platform library.
  Reference<Object, false> system{&System::AquireLibrary()};
  ScriptHarness harness;
  Reference<Context> context;
};

struct Case {
  const char* what;
  const char* script;
  Lines printed;
  long copyFailures;
};

const Case kCases[] = {
    {"a file that does not exist gives a thread that never starts",
     "System::Thread t(\"missing.txt\", \"Run\", ToString(1));\n"
     "Print(Busy(t)); Print(IsNull(t.GetOutput()));\n",
     {"1", "1"},
     1},
    {"a function of two parameters is not found",
     "System::Thread t(\"shapes.txt\", \"Two\", ToString(1)); Print(Busy(t)); Print(IsNull(t.GetOutput()));\n",
     {"1", "1"},
     1},
    {"a function of a String parameter is not found",
     "System::Thread t(\"shapes.txt\", \"Text\", ToString(1)); Print(Busy(t));\n",
     {"1"},
     0},
    {"a function inside a namespace is not found",
     "System::Thread t(\"shapes.txt\", \"Inner\", ToString(1)); Print(Busy(t));\n",
     {"1"},
     0},
    // A String used to cross as the same object, which the worker's
    // interpreter counted plainly while the caller counted it atomically.
    {"a String crosses as a String of its own each way, with the same text",
     "String s = ToString(5); System::Thread t(\"echo.txt\", \"Run\", s); WaitFor(t);\n"
     "Object o = t.GetOutput(); Print(Busy(t)); Print(Same(o, s)); Print(Same(t.GetOutput(), o));\n"
     "Print(TextOf(o));\n",
     {"0", "0", "0", "5"},
     0},
    {"a box crosses as a box of its own holding the value",
     "ObjectOf@Int32 b(41); System::Thread t(\"echo.txt\", \"Run\", b); WaitFor(t);\n"
     "Object o = t.GetOutput(); Print(Same(o, b)); Print(IntOf(o));\n",
     {"0", "41"},
     0},
    {"an argument of a type without a copy arrives as the null object, logged once",
     "Map@(Int32, Int32) m; System::Thread t(\"echo.txt\", \"Run\", m); WaitFor(t);\n"
     "Print(Busy(t));\n",
     {"0"},
     1},
    {"an array result crosses back as a new array at each call",
     // The caller's registry needs the array type to copy into.
     "Array@Int32 known; System::Thread t(\"array.txt\", \"Run\", ToString(1)); WaitFor(t);\n"
     "Object a = t.GetOutput(); Object b = t.GetOutput(); Print(Same(a, b)); Print(IsNull(a));\n",
     {"0", "0"},
     0},
    // An array used to cross sharing its storage: both threads wrote the
    // same slots.
    {"an array argument crosses with storage of its own: the worker's writes stay in its copy",
     "Array@Int32 a; a.Push(1); System::Thread t(\"write.txt\", \"Run\", a); WaitFor(t);\n"
     "Print(Busy(t)); Print(a[0]); Array@Int32 back = cast@Array@Int32(t.GetOutput()); Print(back[0]); back[0] = 7; "
     "Print(a[0]);\n",
     {"0", "1", "9", "1"},
     0},
    // A Dynamic used to cross sharing its String entries.
    {"a Dynamic crosses with a String of its own under each key, each way",
     "String s = ToString(5); Dynamic d; d['s'] = s; System::Thread t(\"echo.txt\", \"Run\", d); WaitFor(t);\n"
     "Dynamic back = cast@Dynamic(t.GetOutput()); String r = back['s']; Print(Same(r, s)); Print(TextOf(r));\n",
     {"0", "5"},
     0},
    {"a script error inside the worker is logged; the thread ends with the null output",
     // A map crosses as the null object (one failed copy): an aborted run
     // drops the frames' counts on what they held, and the null object has no end.
     "Map@(Int32, Int32) m; System::Thread t(\"deep.txt\", \"Run\", m); WaitFor(t);\n"
     "Print(Busy(t)); Print(IsNull(t.GetOutput()));\n",
     {"0", "1"},
     2},
};

TEST_F(ThreadScriptTest, EdgeCasesAsScripts) {
  for (const Case& test : kCases) {
    EXPECT_EQ(Output(test.script), test.printed) << test.what;
    EXPECT_EQ(CopyFailures(), test.copyFailures) << test.what;
    context = Reference<Context>();
  }
}

TEST_F(ThreadScriptTest, GetOutputBeforeTheFunctionReturnsGivesTheNullObjectAndLogs) {
  EXPECT_EQ(Output("System::Thread t(\"loop.txt\", \"Run\", ToString(1));\n"
                   "Print(Busy(t)); Print(IsNull(t.GetOutput()));\n"),
            (Lines{"1", "1"}));
  EXPECT_EQ(CopyFailures(), 1);
}

// Releasing a running thread used to wait for its function for ever.
TEST_F(ThreadScriptTest, ReleasingAThreadThatLoopsForEverStopsItWithinASecond) {
  Output("System::Thread t(\"loop.txt\", \"Run\", ToString(1));\n");
  std::this_thread::sleep_for(20ms);
  const auto start = std::chrono::steady_clock::now();
  context = Reference<Context>();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(ThreadScriptTest, AThreadsScriptMakesThreadsOfItsOwn) {
  // The thread's file compiles only where "System::Thread" is bound: the
  // thread would otherwise never start and stay busy.
  harness.Source(L"nested2.txt", "Object Run(Object a) { System::Thread t(\"echo.txt\", \"Run\", a); return t; }\n");
  EXPECT_EQ(Output("String s = ToString(5); System::Thread t(\"nested2.txt\", \"Run\", s); WaitFor(t);\n"
                   "Print(Busy(t)); Print(IsNull(t.GetOutput()));\n"),
            (Lines{"0", "1"}))
      << "a Thread returned from a thread does not cross";
}

// The worker publishes the output before it clears busy; a caller polling
// "GetOutput" meanwhile sees the null object or the whole result, never a
// half-written one (run under ThreadSanitizer by the tsan preset).
TEST_F(ThreadScriptTest, GetOutputRacingTheWorkersEndSeesTheNullObjectOrTheResult) {
  for (int round = 0; round < 20; ++round) {
    EXPECT_EQ(Output("String s = ToString(7); System::Thread t(\"echo.txt\", \"Run\", s);\n"
                     "Object o = t.GetOutput(); while (IsNull(o) != 0ub) { o = t.GetOutput(); }\n"
                     "Print(IsNull(o));\n"),
              (Lines{"0"}));
    context = Reference<Context>();
  }
}

TEST_F(ThreadScriptTest, AScriptErrorInsideTheWorkerIsLoggedWithItsPlaceAndText) {
  Output("Map@(Int32, Int32) m; System::Thread t(\"deep.txt\", \"Run\", m); WaitFor(t);\n");
  const auto& lines = ScriptHarness::MachineLines();
  const auto logged = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("thread: ", 0) == 0 && line.size() > 8 && line != "thread: the run ended early";
  });
  ASSERT_NE(logged, lines.end()) << "the error's own text follows \"thread: \"";
  EXPECT_EQ(*logged, "thread: deep.txt:1:31: stack overflow") << "the recursive call, line and column from 1";
}

}  // namespace
}  // namespace Vantor::VM::Testing
