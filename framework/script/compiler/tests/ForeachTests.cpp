#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

class ForeachTest : public ScriptTest {};

/// A type whose iterator fills two loop variables.
constexpr char kPairs[] =
    "object Two { Int32 n; }; object Src { Int32 m; }; Two opBegin(Src s) { Two t; return t; } "
    "UInt8 opNext(Two t, Int32 a, Int32 b) { return 0ub; } ";

struct Program {
  std::string text;
  std::vector<std::string> printed;
};

TEST_F(ForeachTest, ProgramsWithForeachPrintWhatTheyCompute) {
  const Program cases[] = {
      {"foreach (i : 3) Print(i);", {"[main.txt] 0", "[main.txt] 1", "[main.txt] 2"}},
      {"foreach (i : -3) Print(i); Print(9);", {"[main.txt] 9"}},
      {"foreach (i : 0) Print(i); Print(9);", {"[main.txt] 9"}},
      {"Int32 sum = 0; foreach (i : 5) { sum = sum + i; } Print(sum);", {"[main.txt] 10"}},
      {"Int32 f(Int32 n) { Int32 sum = 0; foreach (i : n) { foreach (j : i) { sum = sum + 1; } } return sum; } "
       "Print(f(4));",
       {"[main.txt] 6"}},
      // A loop name hides an outer variable; the outer one is left as it was.
      {"Int32 i = 7; foreach (i : 2) Print(i); Print(i);", {"[main.txt] 0", "[main.txt] 1", "[main.txt] 7"}},
      {"Int32 n = 2; foreach (i : n + 1) {} Print(n);", {"[main.txt] 2"}},
      // Script functions make a type iterable; this iterator stops at once.
      {std::string(kPairs) + "Src s; foreach (a, b : s) { Print(a); } Print(9);", {"[main.txt] 9"}},
      // A break in a loop in a case body leaves the switch.
      {"Int32 x = 1; switch (x) { case 1: foreach (i : 5) { if (i == 2) { break; } Print(i); } break; } Print(9);",
       {"[main.txt] 0", "[main.txt] 1", "[main.txt] 9"}},
  };
  for (const Program& test : cases) EXPECT_EQ(Output(test.text), test.printed) << test.text;
}

TEST_F(ForeachTest, MalformedLoopsFailWithTheirMessage) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"foreach i : 3 Print(i);", "operator not found"},
      {"foreach (x : 5f) Print(1);", "operator not found"},
      {"foreach (3 : 3) Print(1);", "expected brackets"},
      {"foreach (i, : 3) Print(1);", "expected brackets"},
      {"foreach (i 3) Print(1);", "expected colon"},
      {"foreach (i) Print(1);", "expected colon"},
      // The core's "opNext" of the Int32 iterator fills one variable only.
      {"foreach (i, j : 3) Print(i);", "operator not found"},
      {"foreach (i : 3 4) Print(i);", "syntax error"},
      {std::string(kPairs) + "Src s; foreach (k, k : s) {}", "duplicate symbol"},
  };
  for (const auto& test : cases) EXPECT_EQ(Failure(test.text).message, test.message) << test.text;
}

}  // namespace
}  // namespace Vantor::VM::Testing
