#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

class ConditionsTest : public ScriptTest {};

// Tokens after a complete expression used to be skipped: "a == 0 || a == 1"
// was "a == 0" and "a < 2 && a > 0" was "a < 2", with no word said.
TEST_F(ConditionsTest, ATokenAfterACompleteExpressionIsRefusedAtTheToken) {
  struct Refused {
    const char* text;
    const char* message;
  };
  const Refused cases[] = {
      {"Int32 a = 1; if (a == 0 || a == 1) { Print(1); }", "unexpected '||': there are no logical operators"},
      {"Int32 a = 1; Print(a < 2 && a > 0);", "unexpected '&&': there are no logical operators"},
      {"Int32 a = 1; while (a < 3 && a > 0) { a++; }", "unexpected '&&': there are no logical operators"},
      {"Int32 n = 0; for (Int32 i = 0; i < 3 || i > 5; i++) { n++; }",
       "unexpected '||': there are no logical operators"},
      {"Int32 x = 1; Print(x++ + 1);", "unexpected '+'"},
      {"Int32 x = 1; Int32 y = (x + 1 2);", "unexpected '2'"},
      {"Int32 x = 1; Print(Max(x 2, 3));", "unexpected '2'"},
      // A declaration as an argument read the comma after it and the next
      // argument as more of its names, then crashed the compiler.
      {"Print(Max(Int32 a, b));", "unexpected ','"},
      // As an operand it reads the commas after it too: the end's check took
      // the end of the list or the token it stopped at for the one refused.
      {"Int32 r % String s, t", "unexpected ','"},
      {"Int32 r % String s, t; Print(1);", "unexpected ','"},
  };
  for (const Refused& test : cases) {
    const PublishedError error = Failure(test.text);
    EXPECT_EQ(error.stage + ": " + error.message, std::string("compile: ") + test.message) << test.text;
  }
}

TEST_F(ConditionsTest, CompleteConditionsStillCompile) {
  EXPECT_EQ(Output("Int32 a = 1; if (a == 1) { Print(1); } while (a < 3) a++; Print(a);"
                   "for (Int32 i = 0; i < 2; i++) { Print(i); } Print((a + 1) * 2); Print(and(1ub, 0ub));"),
            (std::vector<std::string>{"[main.txt] 1", "[main.txt] 3", "[main.txt] 0", "[main.txt] 1",
                                      "[main.txt] 8", "[main.txt] 0"}));
}

// A bare else's statement used to run after the if whatever the condition.
TEST_F(ConditionsTest, AnElseWithOneStatementRunsOnlyWhenTheConditionFails) {
  EXPECT_EQ(Output("Int32 a = 1; if (a == 1) { Print(1); } else Print(2); Print(3);"),
            (std::vector<std::string>{"[main.txt] 1", "[main.txt] 3"}));
  EXPECT_EQ(Output("Int32 a = 2; if (a == 1) { Print(1); } else Print(2); Print(3);"),
            (std::vector<std::string>{"[main.txt] 2", "[main.txt] 3"}));
  EXPECT_EQ(Output("Int32 a = 3; if (a == 1) { Print(1); } else if (a == 2) { Print(2); } else Print(4);"),
            std::vector<std::string>{"[main.txt] 4"});
}

}  // namespace
}  // namespace Vantor::VM::Testing
