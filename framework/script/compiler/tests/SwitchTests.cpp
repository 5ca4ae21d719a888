/*
 * Checks the switch statement from three sides: what programs print when run, how the linked code
 * and its table are laid out, and which message a malformed switch gives. The layout tests take
 * the main code from MainCode and walk its instructions for the Switch32, which points to its
 * SwitchTable, and for the Jumps that breaks compile to. Linking has already replaced label names
 * with addresses there, so table targets and jump operands can be compared with each other and
 * with instruction addresses.
 */
#include "framework/script/ExecutableImpl.h"
#include "framework/script/SwitchTable.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

class SwitchTest : public ScriptTest {
 protected:
  /// The linked main code of text.
  const Detail::Code& MainCode(const std::string& text) {
    harness.Source(L"main.txt", CStringView(text.c_str()));
    Executable& executable = harness.Build(L"main.txt");
    // EXPECT and not ASSERT, because an ASSERT returns without a value and so cannot stand in a
    // function that returns one.
    EXPECT_TRUE(executable) << text << ": " << harness.Error(L"main.txt").message;
    return static_cast<Detail::ExecutableImpl&>(executable).GetMainCode();
  }
};

// A program and the lines it must print, in order, each with the "[main.txt] " prefix of its
// source.
struct Program {
  std::string text;
  std::vector<std::string> printed;
};

TEST_F(SwitchTest, ProgramsWithSwitchesPrintWhatTheyCompute) {
  // f covers the ways out of a switch: 1 and 2 share a body that returns 10, 3 sets x to 30 and
  // breaks to the final return, and 4 takes the default and comes back unchanged.
  const char* const shared =
      "Int32 f(Int32 x) { switch (x) { case 1: case 2: return 10; case 3: x = 30; break; default: break; } "
      "return x; } ";
  // The subject may be an Int32, UInt8, String or Key32, and the last two take quoted labels. g
  // returns from a loop inside a case: g(1) counts x up to 3 and returns it, while g(4) matches no
  // case and reaches return 0.
  const Program cases[] = {
      {"Int32 x = 2; switch (x) { case 1: Print(1); break; case 2: Print(2); break; }", {"[main.txt] 2"}},
      {"Int32 x = 7; switch (x) { case 1: Print(1); break; default: Print(0); break; } Print(9);",
       {"[main.txt] 0", "[main.txt] 9"}},
      {"Int32 x = 7; switch (x) { case 1: Print(1); break; } Print(9);", {"[main.txt] 9"}},
      {std::string(shared) + "Print(f(1)); Print(f(2)); Print(f(3)); Print(f(4));",
       {"[main.txt] 10", "[main.txt] 10", "[main.txt] 30", "[main.txt] 4"}},
      {"String s = \"abc\"; switch (s) { case 'x': Print(0); break; case 'abc': Print(1); break; }", {"[main.txt] 1"}},
      {"UInt8 b = 3ub; switch (b) { case 3ub: Print(3); break; case 4ub: Print(4); break; }", {"[main.txt] 3"}},
      {"Key32 k = 'b'; switch (k) { case 'a': Print(1); break; case 'b': Print(2); break; }", {"[main.txt] 2"}},
      // A nested break jumps to the exit, past the rest of the body.
      {"UInt8 c = 1ub; Int32 x = 1; switch (x) { case 1: if (c) { Print(1); break; } Print(2); break; } Print(3);",
       {"[main.txt] 1", "[main.txt] 3"}},
      {"UInt8 c = 0ub; Int32 x = 1; switch (x) { case 1: if (c) { Print(1); break; } Print(2); break; } Print(3);",
       {"[main.txt] 2", "[main.txt] 3"}},
      {"Int32 g(Int32 x) { switch (x) { case 1: while (x < 5) { if (x == 3) { return x; } x = x + 1; } break; } "
       "return 0; } Print(g(1)); Print(g(4));",
       {"[main.txt] 3", "[main.txt] 0"}},
      // The statement form needs no break.
      {"Int32 x = 2; switch (x) { case (1): Print(1); case 2: { Print(2); Print(22); } default: Print(0); } Print(9);",
       {"[main.txt] 2", "[main.txt] 22", "[main.txt] 9"}},
  };
  for (const Program& test : cases) EXPECT_EQ(Output(test.text), test.printed) << test.text;
}

// The body is compiled again for each label, so the entries for 1 and 2 have different targets and
// each copy brings the Jump of its own break, two in total. The third entry is the one for no
// match.
TEST_F(SwitchTest, SharedCaseLabelsCompileTheBodyOncePerValue) {
  const Detail::Code& code = MainCode("Int32 x = 2; Int32 y = 0; switch (x) { case 1: case 2: y = 5; break; }");
  const Detail::SwitchTable* table = nullptr;
  unsigned int jumps = 0;
  for (const Detail::Instruction& instruction : code) {
    if (instruction.opcode == Opcode::Switch32) table = instruction.GetPointer<Detail::SwitchTable>();
    if (instruction.opcode == Opcode::Jump) ++jumps;
  }
  // An ASSERT, since the lines below read through the pointer.
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetEntries().GetSize(), 3u);
  EXPECT_EQ(table->GetEntries()[0].value, 1u);
  EXPECT_EQ(table->GetEntries()[1].value, 2u);
  EXPECT_NE(table->GetEntries()[0].target, table->GetEntries()[1].target);
  EXPECT_EQ(jumps, 2u);
}

// Two programs that differ in their default show where the last entry leads: to the default body
// if there is one, otherwise straight to the exit.
TEST_F(SwitchTest, TheTableEndsWithTheEntryTakenWhenNothingMatches) {
  struct Case {
    const char* text;
    bool toDefault;
  };
  const Case cases[] = {
      {"Int32 x = 2; Int32 y = 0; switch (x) { case 1: y = 5; break; } y = 7;", false},
      {"Int32 x = 2; Int32 y = 0; switch (x) { case 1: y = 5; break; default: y = 6; break; } y = 7;", true},
  };
  for (const Case& test : cases) {
    const Detail::Code& code = MainCode(test.text);
    const Detail::SwitchTable* table = nullptr;
    const Detail::Instruction* jump = nullptr;
    for (const Detail::Instruction& instruction : code) {
      if (instruction.opcode == Opcode::Switch32) table = instruction.GetPointer<Detail::SwitchTable>();
      // Keeps the first Jump, the break of case 1; the default body has a break of its own further
      // on.
      if (instruction.opcode == Opcode::Jump && !jump) jump = &instruction;
    }
    ASSERT_NE(table, nullptr) << test.text;
    ASSERT_NE(jump, nullptr) << test.text;
    ASSERT_EQ(table->GetEntries().GetSize(), 2u) << test.text;
    const Detail::SwitchTable::Entry& last = table->GetEntries().GetLast();

    // The last entry holds this value with or without a default, so it is the entry's place at the
    // end, not its value, that tells it apart.
    EXPECT_EQ(last.value, 0xFFFFFFFFu) << test.text;
    // Linked, a Jump and an entry hold the address they go to: the case's
    // Jump goes to the exit, and the default body lies between the two.
    const std::uint64_t exit = jump->b;
    if (test.toDefault) {
      // The code runs in the order case body, Jump, default body, exit, so the default's address
      // must fall strictly between the Jump and its destination.
      EXPECT_GT(last.target, reinterpret_cast<std::uintptr_t>(jump)) << test.text;
      EXPECT_LT(last.target, exit) << test.text;
    } else {
      EXPECT_EQ(last.target, exit) << test.text;
    }
  }
}

// Rules these cases pin down: labels are constants, a body in the break form ends with break, and
// default comes last. The parenthesised form takes one statement per case, so a second statement
// after "case 2:" is a syntax error once "case (1):" has opened the switch. A continue is refused
// inside a switch even when a loop surrounds it.
TEST_F(SwitchTest, MalformedSwitchesFailWithTheirMessage) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Float32 f = 1f; switch (f) { case 1: break; }", "expected constant"},
      {"Int32 x = 1; switch (x) { case x: break; }", "expected constant"},
      {"Int32 x = 1; switch (x) { case 1: x = 2; }", "expected break"},
      {"Int32 x = 1; switch (x) { case 1: x = 2; case 2: break; }", "expected break"},
      {"Int32 x = 1; switch (x) { case 1: break }", "expected semicolon"},
      {"Int32 x = 1; switch (x) { default: break; case 1: break; }", "syntax error"},
      {"Int32 x = 1; Int32 y = 0; switch (x) { case (1): x = 5; case 2: y = 1; break; }", "syntax error"},
      {"Int32 x = 1; switch x { case 1: break; }", "syntax error"},
      {"Int32 x = 1; switch (x);", "syntax error"},
      {"Int32 x = 1; switch (x) { case 1 break; }", "syntax error"},
      {"Int32 x = 1; switch (x) { default break; }", "syntax error"},
      {"Int32 x = 1; switch (x) { x = 2; }", "syntax error"},
      {"Int32 x = 1; while (x < 2) { switch (x) { case 1: continue; } }", "keyword invalid here"},
  };
  for (const auto& test : cases) EXPECT_EQ(Failure(test.text).message, test.message) << test.text;
}

}  // namespace
}  // namespace Vantor::VM::Testing
