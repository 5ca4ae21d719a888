#include "framework/script/testing/ScriptHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The log line of a failed build or run names the place as an editor shows
// it: "file:line:column: stage: message", both counted from 1, the column in
// characters (a tab is one, a UTF-8 sequence is one). Lines used to count
// from 0 and had no column, and an unknown name was placed on the token
// before it, often the end of the line above.

namespace Vantor::VM::Testing {
namespace {

struct Case {
  const char* name;
  std::string text;
  const char* line;
};

/// The log lines that name a place ("file.txt:...") of building and running
/// text as main.txt.
std::vector<std::string> Failures(ScriptHarness& harness, const std::string& text) {
  harness.Source(L"main.txt", CStringView(text.c_str()));
  ScriptHarness::ClearLines();
  harness.BuildAndRun(L"main.txt");
  std::vector<std::string> found;
  for (const std::string& line : ScriptHarness::MachineLines()) {
    const std::size_t at = line.find(".txt:");
    if (at != std::string::npos && line.find(' ') > at) found.push_back(line);
  }
  return found;
}

TEST(Messages, NameTheLineAndColumnOfTheFault) {
  const Case cases[] = {
      {"unknown name", "Int32 a = 1;\nInt32 b = undefinedName;", "main.txt:2:11: compile: unknown symbol 'undefinedName'"},
      {"unknown name opening its line", "Int32 a = 1;\nundefinedName;",
       "main.txt:2:1: compile: unknown symbol 'undefinedName'"},
      {"line 500", std::string(499, '\n') + "Print(1);   undefinedName;",
       "main.txt:500:13: compile: unknown symbol 'undefinedName'"},
      {"tabs count one", "\tInt32 b =\t\tnope;", "main.txt:1:13: compile: unknown symbol 'nope'"},
      {"UTF-8 in a string", "String s = \"\xC3\xA9\xE2\x82\xAC\";\tInt32 x = nope;",
       "main.txt:1:28: compile: unknown symbol 'nope'"},
      {"UTF-8 in a comment", "// \xC3\xBC\xC3\xAF\n/* \xF0\x9F\x8E\xB9 */ nope;", "main.txt:2:9: compile: unknown symbol 'nope'"},
      {"CR LF", "Int32 a = 1;\r\nInt32 b = nope;\r\n", "main.txt:2:11: compile: unknown symbol 'nope'"},
      {"after a block comment of three lines", "/*\n\n*/\nnope;", "main.txt:4:1: compile: unknown symbol 'nope'"},
      {"after a string of two lines", "String s = \"a\nb\"; nope;", "main.txt:2:5: compile: unknown symbol 'nope'"},
      {"keyword", "Int32 a = 1;\n  return;", "main.txt:2:3: compile: keyword invalid here"},
      {"no matching function, at its name", "Int32 a = 1;\nFoo(a,\n  a);",
       "main.txt:2:1: compile: 'Foo' matching function not found"},
      {"no matching method", "Array@Int32 q;\nq.Push(\"s\");", "main.txt:2:3: compile: 'Push' matching function not found"},
      {"no operator, at the operator", "String s = \"x\";\nInt32 b = 1 + s;", "main.txt:2:13: compile: operator not found"},
      {"type mismatch", "Int32 a = 1;\n a = \"s\";", "main.txt:2:6: compile: type mismatch"},
      {"number suffix", "Int32 a = 3x;", "main.txt:1:12: compile: invalid number suffix"},
      // The name on the next line was once taken for the number's suffix: "3:3: invalid number suffix".
      {"a missing ';' after a number", "void F() {\n  Int32 x = 1\n  Int32 y = 2;\n}",
       "main.txt:2:13: compile: expected semicolon"},
      {"a missing ';' after a name", "void F() {\n  Int32 x = 1;\n  x = x\n  Int32 y = 2;\n}",
       "main.txt:3:7: compile: expected semicolon"},
      {"a missing ';' at the global level", "Int32 x = 1\nInt32 y = 2;", "main.txt:1:11: compile: expected semicolon"},
      {"a suffix after a blank", "Int32 a = 3 x;", "main.txt:1:11: compile: expected semicolon"},
      {"parse: a character", "Int32 a = 1;\n  `", "main.txt:2:3: parse: error"},
      {"parse: a stray bracket", "Int32 a = 1;\n\t\t)", "main.txt:2:3: parse: scope mismatch"},
      {"parse: a quote never closed", "Int32 a = 1;\nString s = \"open;", "main.txt:2:12: parse: error"},
      {"run time: a native's refusal, at the method", "Array@Int32 a;\nInt32 n = -1;\na.SetSize(\n  n);",
       "main.txt:3:3: runtime: size out of range"},
      {"run time: too deep, at the call", "Int32 F(Int32 n) {\n  return 1 + F(n + 1);\n}\nInt32 x = F(0);",
       "main.txt:2:14: runtime: stack overflow"},
  };
  ScriptHarness harness;
  for (const Case& test : cases)
    EXPECT_EQ(Failures(harness, test.text), std::vector<std::string>{test.line}) << test.name;
}

TEST(Messages, NameTheIncludedFileAndItsOwnLine) {
  ScriptHarness harness;
  harness.Source(L"inc.txt", "// helpers\nInt32 Half(Int32 n) {\n  return n / 2;\n}\n\tInt32 y = nope;\n");
  EXPECT_EQ(Failures(harness, "Int32 x = 1;\n#include \"inc.txt\"\n"),
            std::vector<std::string>{"inc.txt:5:12: compile: unknown symbol 'nope'"});
  EXPECT_EQ(Failures(harness, "Int32 x = 1;\n  #include \"gone.txt\"\n"),
            std::vector<std::string>{"main.txt:2:3: compile: path not found"});
}

// A program file that is not there was named by its line alone, "gone.txt:1:".
TEST(Messages, PlaceAMissingProgramAtItsStart) {
  ScriptHarness harness;
  ScriptHarness::ClearLines();
  harness.BuildAndRun(L"gone.txt");
  std::vector<std::string> found;
  for (const std::string& line : ScriptHarness::MachineLines())
    if (line.find("gone.txt:") != std::string::npos) found.push_back(line);
  EXPECT_EQ(found, std::vector<std::string>{"gone.txt:1:1: compile: path not found"});
}

}  // namespace
}  // namespace Vantor::VM::Testing
