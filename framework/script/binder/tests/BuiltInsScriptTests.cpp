/*
 * Runs a table of script snippets as one script and compares the printed lines with the texts
 * beside them. The test wraps each row in its own block, so that a name such as m can be declared
 * again, and puts one declaration of nan in front for the rows to share. Expected lines are
 * collected in the same order as the code, so output and rows are matched by position alone.
 */
#include "framework/script/testing/ScriptHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

/// A line of script and what it prints.
struct Line {
  const char* code;
  // Words split by single spaces, one for each Print of the row: "255 0" stands for two lines. A
  // line that itself holds a space cannot be written here.
  const char* printed;
};

// The edges of the operator and maths natives, as a script computes them.
// NaN is made by "Normalise" of (1, 1, 1).
const Line kEdges[] = {
    {"Print(opDivide(7, 0));", "0"},
    {"Print(mod(7, 0));", "0"},
    {"Print(opDivide(7ub, 0ub));", "0"},
    {"Print(Modulo(-1, 3));", "2"},
    {"Print(mod(-1, 3));", "-1"},
    {"Print(Modulo(-1f, 3f));", "2.00"},
    {"Print(Modulo(7ub, 0ub));", "0"},
    {"Print(Modulo(1f, -3f));", "-5.00"},
    {"Print(Modulo(-1, -3));", "-4"},
    {"Print(Modulo(1, -3));", "1"},
    {"Print(Modulo(1f, 0f));", "0.00"},
    {"Print(Modulo(1f, nan));", "0.00"},
    {"Print(Inside(5, 5, 1));", "1"},
    {"Print(Inside(6, 5, 1));", "0"},
    {"Print(Inside(250ub, 200ub, 100ub));", "1"},
    {"Print(Inside(2147483647, 2147483647, 1));", "0"},
    {"Print(Clip(0, 10, 5));", "5"},
    {"Print(Clip(7, 10, 5));", "5"},
    {"Print(Clip(20, 10, 5));", "5"},
    {"Print(Clip(nan, 1f, 5f));", "1.00"},
    {"Print(round(2.5f));", "2.00"},
    {"Print(round(3.5f));", "4.00"},
    {"Print(round(-2.5f));", "-2.00"},
    {"Print(round(-0.5f));", "0.00"},
    {"Print(truncate(round(nan)));", "-2147483648"},
    {"Print(truncate(round(3000000000f)));", "-2147483648"},
    {"Print(truncate(-2.7f));", "-2"},
    {"Print(truncate(nan));", "-2147483648"},
    {"Print(ToInt32(3000000000f));", "-2147483648"},
    {"Print(sign(0f));", "1.00"},
    {"Print(sign(nan));", "1.00"},
    {"Print(bshl(1, 33ub));", "2"},
    {"Print(bshl(1ub, 8ub));", "0"},
    {"Print(bshl(1ub, 33ub));", "2"},
    {"Print(bshr(-8, 1ub));", "-4"},
    {"Print(bshr(128ub, 7ub));", "1"},
    {"UInt8 v = 255ub; Print(v++); Print(v);", "255 0"},
    {"UInt8 w = 0ub; Print(--w); Print(w);", "255 255"},
    {"Print(ToUInt8(300));", "44"},
    {"Print(ToUInt8(-1));", "255"},
    {"Print(ToInt32(-1.9f));", "-1"},
    {"Print(opLessThan(nan, 1f));", "1"},
    {"Print(opLessThanOrEqual(nan, 1f));", "1"},
    {"Print(opGreaterThan(nan, 1f));", "0"},
    {"Print(opGreaterThanOrEqual(nan, 1f));", "0"},
    {"Print(and(nan, 1f));", "0"},
    {"Print(or(nan, 0f));", "0"},
    {"Print(not(nan));", "1"},
    {"Print(not(-0f));", "1"},
    {"Print(Merge('', reinterpret@Key32(97)) == 'a');", "1"},
    {"Print(ToString(Merge('', reinterpret@Key32(97))));", "06b60200"},
    {"Int32 i = 5; Print(-i); Print(i);", "-5 5"},
    {"Float32 f = 2.5f; Print(-f); Print(f);", "-2.50 2.50"},
    {"Int32 m = -2147483648; Print(-m);", "-2147483648"},
    {"Int32 m = -2147483648; Print(opDivide(m, -1));", "-2147483648"},
    {"Int32 m = -2147483648; Print(Modulo(m, -1));", "0"},
    {"Int32 m = -2147483648; Print(mod(m, -1));", "0"},
    {"Print(opAdd(255ub, 1ub));", "0"},
    {"Print(opSubtract(-2147483648, 1));", "2147483647"},
    {"Print(Quadratic(2f));", "16.00"},
    {"Print(LinearInterpolate(0.25f, 10f, 20f));", "12.50"},
    {"Object a = ToString(1); Object b = ToString(1); Print(a == b); Print(a == a);", "0 1"},
};

TEST(BuiltInsScriptTest, OneScriptComputesEveryEdge) {
  ScriptHarness harness;
  // Normalise computes (1 - 1) / (1 - 1), which is 0 / 0. The declaration stands outside the
  // blocks, so it stays in scope for the rows after it.
  std::string source = "Float32 nan = Normalise(1f, 1f, 1f);\n";
  std::vector<std::string> expected;
  for (const Line& line : kEdges) {
    source += "{ " + std::string(line.code) + " }\n";
    std::string printed = line.printed;
    // Cuts the text at its spaces. For "255 0" the first pass takes "255" and moves to 4, the
    // second finds no space and takes "0", and at becomes 6, past the size of 5, which ends the
    // loop.
    for (std::size_t at = 0, space; at <= printed.size(); at = space + 1) {
      space = printed.find(' ', at);
      if (space == std::string::npos) space = printed.size();
      expected.push_back("[main.txt] " + printed.substr(at, space - at));
    }
  }
  harness.Source(L"main.txt", CStringView(source.c_str()));
  // The captured lines are reached through static functions, not through this harness, so lines of
  // an earlier test must be dropped before the run.
  ScriptHarness::ClearLines();
  Reference<Context> context = harness.BuildAndRun(L"main.txt");
  ASSERT_TRUE(harness.Error(L"main.txt").Empty()) << harness.Error(L"main.txt").message << " line "
                                                  << harness.Error(L"main.txt").line;
  EXPECT_TRUE(context->IsValid());
  const std::vector<std::string>& lines = ScriptHarness::ScriptLines();
  // The loop below indexes both vectors without a check of its own, so a wrong count has to end
  // the test here.
  ASSERT_EQ(lines.size(), expected.size());
  // One edge a line of source, the first after the declaration of nan.
  std::size_t at = 0;
  for (const Line& line : kEdges) {
    // This must agree with the split above: one word or two. A row of three words would move at
    // too little and shift the comparison of the rows after it.
    const std::size_t count = std::string(line.printed).find(' ') == std::string::npos ? 1 : 2;
    for (std::size_t i = 0; i < count; ++i, ++at) EXPECT_EQ(lines[at], expected[at]) << line.code;
  }
}

}  // namespace
}  // namespace Vantor::VM::Testing
