#include "framework/script/Error.h"
#include "framework/script/RequestLimit.h"
#include "framework/script/Stack.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A script is outside input: a size it passes may be negative, past 2^31 or
// past what the machine holds. Such a request used to reach the framework's
// allocation, which ends the program when it fails ("a.SetSize(-1)" asked
// for 2^32 slots). Now the native refuses it: the run aborts with a run-time
// error that the log and the IDE show, and the host goes on.

namespace Vantor::VM::Testing {
namespace {

/// The request limit while a test lives, the standard one back after it.
class RequestLimitTest : public ScriptTest {
 protected:
  RequestLimitTest() : mStandard(GetRequestLimit()) {}
  ~RequestLimitTest() override { SetRequestLimit(mStandard); }

  /// Runs text, which must build; what it printed, and the error its run
  /// published ("stage: message"), empty when none.
  std::string Run(const std::string& text, std::vector<std::string>& printed) {
    harness.Source(L"main.txt", CStringView(text.c_str()));
    ScriptHarness::ClearLines();
    const Reference<Context> context = harness.BuildAndRun(L"main.txt");
    printed = MainLines();
    const PublishedError error = harness.Error(L"main.txt");
    EXPECT_EQ(context->IsValid(), error.Empty()) << text;
    return error.Empty() ? std::string() : error.stage + ": " + error.message;
  }

 private:
  std::uint64_t mStandard;
};

struct Case {
  const char* name;
  const char* text;
  const char* error;
  std::vector<std::string> printed;
};

TEST_F(RequestLimitTest, RequestsOutOfRangeAbortTheRunAndTheHostGoesOn) {
  const Case cases[] = {
      {"a negative size of values", "Array@Int32 a; Print(1); a.SetSize(-1); Print(2);", "runtime: size out of range",
       {"1"}},
      {"a negative size of objects", "Array@String a; Print(1); a.SetSize(-2147483648); Print(2);",
       "runtime: size out of range", {"1"}},
      {"a size past memory", "Array@Int32 a; Print(1); a.SetSize(2147483647); Print(2);", "runtime: out of memory",
       {"1"}},
      {"bytes past the limit", "Array@UInt8 a; Print(1); a.SetSize(1073741825); Print(2);", "runtime: out of memory",
       {"1"}},
      {"objects past the limit", "Array@String a; Print(1); a.SetSize(134217729); Print(2);",
       "runtime: out of memory", {"1"}},
      {"a size within the limit", "Array@UInt8 a; Print(1); a.SetSize(1000); Print(a.GetSize());", "", {"1", "1000"}},
      {"a shrink", "Array@Int32 a = [1, 2, 3]; a.SetSize(1); Print(a.GetSize());", "", {"1"}},
      {"indices wrap", "Array@Int32 a = [1, 2, 3]; Print(a[-1]); a.Remove(-1); Print(a.GetSize());", "", {"1", "3"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> printed;
    EXPECT_EQ(Run(c.text, printed), c.error) << c.name;
    EXPECT_EQ(printed, c.printed) << c.name << ": the run ends at a refused request";
  }
  std::vector<std::string> printed;
  EXPECT_EQ(Run("Array@Int32 a = [4, 5]; Print(a[1]);", printed), "");
  EXPECT_EQ(printed, std::vector<std::string>{"5"}) << "the host runs the next program";
}

TEST_F(RequestLimitTest, GrowthPastTheLimitAbortsWhereverItHappens) {
  SetRequestLimit(1 << 20);
  const Case cases[] = {
      {"pushes", "Array@Int32 a; Print(1); for (Int32 i = 0; i < 1000000; i++) a.Push(i); Print(2);",
       "runtime: out of memory", {"1"}},
      {"a join of arrays", "Array@Int32 a; a.SetSize(200000); Print(1); Array@Int32 b = Join(a, a); Print(2);",
       "runtime: out of memory", {"1"}},
      {"a join of texts", "String s = \"ab\"; Print(1); for (Int32 i = 0; i < 40; i++) s = Join(s, s); Print(2);",
       "runtime: out of memory", {"1"}},
      {"a merge", "Array@String p; p.SetSize(100000); Print(1); String m = Merge(p, \"xxx\"); Print(2);",
       "runtime: out of memory", {"1"}},
      {"a split into many pieces",
       "String s = \",\"; for (Int32 i = 0; i < 15; i++) s = Join(s, s); Print(1); Array@String p = Split(s, \",\"); "
       "Print(2);",
       "runtime: out of memory", {"1"}},
      {"a join within the limit", "Array@Int32 a; a.SetSize(1000); Print(1); Array@Int32 b = Join(a, a); Print(2);",
       "", {"1", "2"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> printed;
    EXPECT_EQ(Run(c.text, printed), c.error) << c.name;
    EXPECT_EQ(printed, c.printed) << c.name;
  }
}

TEST_F(RequestLimitTest, ARefusalInACallFromNativeCodeAbortsThatCall) {
  harness.Source(L"main.txt", "Int32 Grow(Int32 n) { Array@Int32 a; a.SetSize(n); return a.GetSize(); }");
  const Reference<Context> context = harness.BuildAndRun(L"main.txt");
  ASSERT_TRUE(context->IsValid());
  const auto grow = context->GetExecutable().GetScriptFunctions({Detail::kGlobalNamespace, Key32("Grow")});
  ASSERT_EQ(grow.GetSize(), 1u);
  Detail::ValueStack& stack = context->GetStack();
  Detail::Push(stack, 3);
  ASSERT_TRUE(context->DoCall(grow[0]));
  EXPECT_EQ(Detail::Pop<int>(stack), 3);
  Detail::Push(stack, -3);
  EXPECT_FALSE(context->DoCall(grow[0]));
  EXPECT_EQ(Detail::Pop<int>(stack), 0) << "the caller pops a null result";
  EXPECT_FALSE(context->IsValid());
  const Object* error = context->GetError();
  ASSERT_TRUE(error && error->IsA<Error>());
  EXPECT_EQ(std::string(static_cast<const Error*>(error)->GetMessage().GetView().GetData(),
                        static_cast<const Error*>(error)->GetMessage().GetSize()),
            "size out of range");
}

}  // namespace
}  // namespace Vantor::VM::Testing
