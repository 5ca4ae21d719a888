/*
 * Runs short scripts and compares what they print, or the error they fail with, to pin down the
 * prefix minus and the limits of number literals. Scripts that should succeed go through Output,
 * which yields one string per printed line, each led by the "[main.txt] " tag. Scripts that should
 * be refused go through Failure, which yields an error to compare by stage, message and line. The
 * table tests pass the script text as the assertion's label, so a broken row names itself.
 */
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

// printed is the value alone; the test puts the "[main.txt] " tag in front of it before comparing.
struct Computed {
  const char* text;
  const char* printed;
};

class NumbersTest : public ScriptTest {};

// A prefix minus takes the rest of the expression as its operand, as every
// operator does: "-5 + 3" is -(5 + 3). The sum used to have no address for
// "invert" and failed with "internal error" (and a bare opcode name logged).
TEST_F(NumbersTest, APrefixMinusNegatesTheRestOfTheExpression) {
  // "-2147483647 - 1" is -(2147483647 - 1), hence -2147483646, while brackets around the negated
  // number end the operand early and give -2147483648. The rows with a literal -2147483648 keep
  // the lowest Int32 writable, although 2147483648 without its minus is out of range.
  const Computed cases[] = {
      {"Print(-5 + 3);", "-8"},
      {"Int32 y = 4; Print(-y + 3);", "-7"},
      {"Print(-5 * 3);", "-15"},
      {"Float32 z = 2f; Print(-5f / z);", "-2.50"},
      {"Float32 z = 4f; Print(-z - 1f);", "-3.00"},
      {"Print(-2147483647 - 1);", "-2147483646"},
      {"Print((-2147483647) - 1);", "-2147483648"},
      {"Int32 a = 2; Int32 b = 3; Print((-a) + b);", "1"},
      {"Print(-(-3));", "3"},
      {"Print(- -3);", "3"},
      {"Int32 a = 3; a -= -1; Print(a);", "4"},
      {"Int32 a = 7; Print(-a);", "-7"},
      {"Print(Max(-1, -2));", "-1"},
      {"Print(-2147483648);", "-2147483648"},
      {"Int32 m = -2147483648; Print(m + 1);", "-2147483647"},
      {"Print(Max(-2147483648, 0));", "0"},
  };
  for (const Computed& test : cases)
    EXPECT_EQ(Output(test.text), std::vector<std::string>{std::string("[main.txt] ") + test.printed}) << test.text;
}

// Literals used to be cut to fit: 99999999999999999999999 and 1000000000000
// became 2147483647, 2147483648 became -2147483648 and 300ub became 44.
TEST_F(NumbersTest, ANumberItsTypeCannotHoldIsRefusedAtTheNumber) {
  // line counts from 0 here, unlike the line in a log message: only the script that opens with a
  // line break expects 1.
  struct Refused {
    const char* text;
    const char* message;
    unsigned int line;
  };
  // In "-2147483648 + 0" the minus belongs to the whole sum, so 2147483648 stands in it as a
  // positive number and is refused. 4294967297 is 2^32 + 1; cut to 32 bits it would be 1 and
  // silently match x.
  const Refused cases[] = {
      {"Print(2147483648);", "number out of range: 2147483648 (Int32 is -2147483648 to 2147483647)", 0},
      {"Print(4294967295);", "number out of range: 4294967295 (Int32 is -2147483648 to 2147483647)", 0},
      {"Print(1000000000000);", "number out of range: 1000000000000 (Int32 is -2147483648 to 2147483647)", 0},
      {"\nPrint(99999999999999999999999);",
       "number out of range: 99999999999999999999999 (Int32 is -2147483648 to 2147483647)", 1},
      {"Print(-2147483649);", "number out of range: 2147483649 (Int32 is -2147483648 to 2147483647)", 0},
      {"Print(-2147483648 + 0);", "number out of range: 2147483648 (Int32 is -2147483648 to 2147483647)", 0},
      {"Print(300ub);", "number out of range: 300ub (UInt8 is 0 to 255)", 0},
      {"Print(256 ub);", "number out of range: 256ub (UInt8 is 0 to 255)", 0},
      {"Print(400000000000000000000000000000000000000f);",
       "number out of range: 400000000000000000000000000000000000000f (Float32 holds 0 and sizes from 1e-38 to about "
       "3.4e38)",
       0},
      {"Print(0.000000000000000000000000000000000000000001f);",
       "number out of range: 0.000000000000000000000000000000000000000001f (Float32 holds 0 and sizes from 1e-38 to "
       "about 3.4e38)",
       0},
      {"Int32 x = 1; switch (x) { case 4294967297: break; }",
       "number out of range: 4294967297 (Int32 is -2147483648 to 2147483647)", 0},
  };
  for (const Refused& test : cases) {
    const PublishedError error = Failure(test.text);
    EXPECT_EQ(error.stage + ": " + error.message, std::string("compile: ") + test.message) << test.text;
    EXPECT_EQ(error.line, test.line) << test.text;
  }
}

TEST_F(NumbersTest, TheLargestNumbersOfEachTypeStayAsWritten) {
  // The last two values are compared instead of printed, since two decimals would show the tiny
  // one as 0.00 even if it had not become zero.
  EXPECT_EQ(Output("Print(2147483647); Print(255ub); Print(0000000000000000000000000000000000042);"
                   "Print(0.0f); Print(0.00000000000000000000000000000000000001f > 0f);"
                   "Print(300000000000000000000000000000000000000f > 1f);"),
            (std::vector<std::string>{"[main.txt] 2147483647", "[main.txt] 255", "[main.txt] 42", "[main.txt] 0.00",
                                      "[main.txt] 1", "[main.txt] 1"}));
}

// A type's argument by index, typeof(t)[n], used to take the index modulo 256.
TEST_F(NumbersTest, ATypeArgumentIndexIsReadWhole) {
  EXPECT_EQ(Output("Fn@(Int32, Float32) g; typeof(g)[1] y = 2f; Print(y);"),
            std::vector<std::string>{"[main.txt] 2.00"});
  // 257 modulo 256 is 1, the index that works above, so a shortened index would let this script
  // build.
  EXPECT_EQ(Failure("Fn@(Int32, Float32) g; typeof(g)[257] y = 2f;").message, "syntax error");
}

}  // namespace
}  // namespace Vantor::VM::Testing
