#include "framework/script/Budget.h"
#include "framework/script/Error.h"
#include "framework/script/testing/ScriptTest.h"

#include <time.h>

#include <string>

// A built-in whose work grows with its arguments runs between two of the
// interpreter's budget checks, which come every 1024 backward jumps or
// calls. A handler doubling a String with Join held the main thread for
// 2.2-2.7 s under its 250 ms budget, until "out of memory" stopped it; a
// loop copying or searching a long text held it for seconds per check.
// Each built-in now charges its work to the budget before doing it.

namespace Vantor::VM::Testing {
namespace {

/// A program whose global code, run without a budget, makes the arguments
/// and whose Grow() then calls one built-in on them without end.
struct Growing {
  const char* name;
  const char* program;
};

// 2^22 characters: a 16 MiB text, made at once without a budget.
#define KERF_LONG_TEXT "String s = \"ab\"; foreach (i : 21) { s = Join(s, s); } "

const Growing kGrowing[] = {
    {"a String doubled in place", "String s = \"ab\"; void Grow() { while (true) { s = Join(s, s); } }"},
    {"a String doubled into a new one",
     "String s = \"ab\"; void Grow() { while (true) { String t = s; s = Join(t, t); } }"},
    {"Join of long texts into a new one", KERF_LONG_TEXT "void Grow() { while (true) { String t = Join(s, s); } }"},
    {"Left of a long text", KERF_LONG_TEXT "void Grow() { while (true) { String t = Left(s, 100000000); } }"},
    {"Mid of a long text", KERF_LONG_TEXT "void Grow() { while (true) { String t = Mid(s, 1, 100000000); } }"},
    {"Trim of a long text", KERF_LONG_TEXT "void Grow() { while (true) { String t = Trim(s); } }"},
    {"Search of a long text for what it lacks",
     KERF_LONG_TEXT "void Grow() { while (true) { Search(s, \"abba\", 0); } }"},
    {"Split of a long text", KERF_LONG_TEXT "void Grow() { while (true) { Array@String p = Split(s, \"b\"); } }"},
    {"Merge of long parts",
     KERF_LONG_TEXT "Array@String p = [s, s, s]; void Grow() { while (true) { String t = Merge(p, \"-\"); } }"},
    {"an array grown by doubling its size",
     "Array@Int32 a; void Grow() { Int32 n = 1; while (true) { a.SetSize(n); n = n * 2; } }"},
};

#undef KERF_LONG_TEXT

/// Milliseconds of processor time the calling thread has had. A call's
/// hold is measured so: under a loaded machine's descheduling the wall
/// clock runs on while the call holds nothing, and its budget, read on
/// the wall clock, ends it sooner, never later.
double ThreadMilliseconds() {
  timespec now{};
  EXPECT_EQ(clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now), 0);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

TEST(BuiltInBudget, EveryCallIsStoppedWithinItsBudgetAndTheMargin) {
#if defined(__SANITIZE_THREAD__)
  // A piece is costed at the copying rate of a build users run; ThreadSanitizer copies several times slower.
  GTEST_SKIP() << "one thread runs the calls: nothing to race; the margin is a user's build's";
#endif
  ScriptHarness harness;
  const double budget = kMainThreadBudgets.call;
  for (const Growing& growing : kGrowing) {
    SCOPED_TRACE(growing.name);
    const Reference<Context> context = RunMain(harness, growing.program);
    ASSERT_TRUE(context->IsValid());
    const auto grow = context->GetExecutable().GetScriptFunctions({Detail::kGlobalNamespace, Key32("Grow")});
    ASSERT_EQ(grow.GetSize(), 1u);
    context->SetBudget(budget);
    const double start = ThreadMilliseconds();
    EXPECT_FALSE(context->DoCall(grow[0]));
    const double held = ThreadMilliseconds() - start;
    const Object* error = context->GetError();
    ASSERT_TRUE(error && error->IsA<Error>());
    const std::string message = static_cast<const Error&>(*error).GetMessage().GetData();
    EXPECT_EQ(message.rfind(kStoppedAfter, 0), 0u) << message;
    EXPECT_LE(held, budget + kBudgetMargin) << message;
  }
}

}  // namespace
}  // namespace Vantor::VM::Testing
