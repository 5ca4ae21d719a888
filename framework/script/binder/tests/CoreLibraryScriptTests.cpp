/*
 * Tests the core library from the script side: scripts are built and run, and the lines they print
 * are compared with expected ones. ExpectLines joins the rows of a table into one script and
 * matches output to rows by position; it serves the string table and SetFiltered. The other tests
 * use the harness themselves or its helpers, because they depend on a file path, an include, a
 * failing build or output that differs between runs.
 */
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

/// A line of script and the bodies of the lines it prints.
struct Line {
  const char* code;
  // One entry for each Print of the row. An entry may be empty or hold spaces, as "x y" from Trim
  // does.
  std::vector<std::string> printed;
};

/// Builds every line into one script (each in its own block) and expects
/// its lines on "VM/Script" in order.
void ExpectLines(ScriptHarness& harness, const std::string& prelude, const std::vector<Line>& lines) {
  // The prelude stays outside the blocks, so what it declares, such as nan, can be used by the
  // rows.
  std::string source = prelude;
  std::vector<std::string> expected;
  for (const Line& line : lines) {
    source += "{ " + std::string(line.code) + " }\n";
    for (const std::string& body : line.printed) expected.push_back("[main.txt] " + body);
  }
  const std::vector<std::string> printed = RunOutput(harness, source);
  // Ends the helper on a wrong count, since the loop below indexes printed without a check and one
  // missing line would shift the rest.
  ASSERT_EQ(printed.size(), expected.size());
  std::size_t at = 0;
  for (const Line& line : lines)
    for (std::size_t i = 0; i < line.printed.size(); ++i, ++at) EXPECT_EQ(printed[at], expected[at]) << line.code;
}

// 'a' is the Key32 of the name a: 177670, whose bytes are 06 b6 02 00.
const std::vector<Line> kStringEdges = {
    {R"(Print(Left("abc", -1)); Print(Left("abc", 0)); Print(Left("abc", 5)); Print(Left("abc", 2));)",
     {"abc", "", "abc", "ab"}},
    // Mid and Right clamp start and count to the text instead of reading past it.
    {R"(Print(Mid("abc", 1, 10)); Print(Mid("abc", 5, 1)); Print(Mid("abc", -1, 2)); Print(Mid("abcd", 1, 2));)",
     {"bc", "", "", "bc"}},
    {R"(Print(Right("abc", 5)); Print(Right("abc", -1)); Print(Right("abc", 1)); Print(Right("abc", 0));)",
     {"abc", "abc", "c", ""}},
    {R"(Tuple@(String, String) p = Splice("abcde", 2); Print(p.a); Print(p.b);)", {"ab", "cde"}},
    {R"(Tuple@(String, String) p = Splice("abcde", 10); Print(p.a); Print(p.b);)", {"abcde", ""}},
    {R"(Tuple@(String, String) p = Splice("abcde", -1); Print(p.a); Print(p.b);)", {"abcde", ""}},
    {R"(Tuple@(String, String) p = Splice("abc", 0); Print(p.a); Print(p.b); Print(Splice("xy", 1).b);)",
     {"", "abc", "y"}},
    // Split keeps empty pieces but no empty last one; Merge shows them between bars.
    {R"(Array@String p = Split("", ","); Print(p.GetSize());)", {"0"}},
    {R"(Array@String p = Split("a,,b", ","); Print(p.GetSize()); Print(Merge(p, "|")); Print(p[2]);)",
     {"3", "a||b", "b"}},
    {R"(Array@String p = Split(",a", ","); Print(p.GetSize()); Print(Merge(p, "|"));)", {"2", "|a"}},
    {R"(Array@String p = Split("a,", ","); Print(p.GetSize()); Print(Merge(p, "|"));)", {"1", "a"}},
    {R"(Array@String p = Split("ab", "abc"); Print(p.GetSize()); Print(p[0]);)", {"1", "ab"}},
    {R"(Array@String p = Split("x--y----z", "--"); Print(p.GetSize()); Print(Merge(p, "|"));)", {"4", "x|y||z"}},
    // An empty separator used to cut for ever: the whole text is one piece.
    {R"(Array@String p = Split("abc", ""); Print(p.GetSize()); Print(p[0]); Print(Split("", "").GetSize());)",
     {"1", "abc", "0"}},
    {R"(Array@String one = ["only"]; Print(Merge(one, "-"));)", {"only"}},
    {R"(Array@String three = ["x", "y", "z"]; Print(Merge(three, "-")); Print(Merge(three, ""));)", {"x-y-z", "xyz"}},
    {R"(Array@String none = Split("", ","); String m = Merge(none, "-"); Print(m); Print(m == ""); UInt8 t = m; Print(t);)",
     {"", "1", "0"}},
    {R"(Array@String s = GetSources(); Print(s.GetSize()); Print(s[0]);)", {"1", "main.txt"}},
    // The script's strings take no escapes: the tab and the line end stand in the source.
    {"Print(Trim(\" \tx y \n\")); Print(Trim(\"\t \")); Print(Trim(\"z\"));", {"x y", "", "z"}},
    {R"(Print(Search("abcabc", "bc", 2)); Print(Search("abcabc", "bc", 5)); Print(Search("abcabc", "", 6));)",
     {"1", "0", "1"}},
    {R"(Print(Search("abcabc", "", 7)); Print(Search("abcabc", "a", -1)); Print(Search("ab", "abc", 0));)",
     {"0", "0", "0"}},
    {R"(UInt8 empty = ""; UInt8 zero = "0"; Print(empty); Print(zero);)", {"0", "1"}},
    {R"(Key32 name = "a"; Print(name == 'a'); Key32 other = "b"; Print(other == 'a');)", {"1", "0"}},
    {R"(Print(ToInt32("12a3")); Print(ToInt32("-12")); Print(ToInt32("-1.5")); Print(ToInt32(""));)",
     {"123", "-12", "-1", "0"}},
    {R"(Print(ToFloat32("2.5")); Print(ToFloat32("-0.25")); Print(ToFloat32(""));)", {"2.50", "-0.25", "0.00"}},
    {R"(Print(ToString('a')); Key32 back = ToString('a'); Print(back == 'a'); Print(ToString('a') == "a");)",
     {"06b60200", "1", "1"}},
    {R"(Print(ToString(2.5f, 0)); Print(ToString(2.5f, 1)); Print(ToString(-1.25f, 12)); Print(ToString(3.5f, 0));)",
     {"2", "2.5", "-1.25000000", "4"}},
    {R"(Print(ToString(200ub)); Print(ToString(-7)); Print(ToString(0));)", {"200", "-7", "0"}},
    {R"(Print(Join("a", "b", "c")); Print(Join("x")); Print(Join("", "y", ""));)", {"abc", "x", "y"}},
};

TEST(CoreLibraryScriptTest, OneScriptCoversTheStringEdges) {
  ScriptHarness harness;
  // Some results are easy to misread. Search prints whether the text was found, not where: "bc"
  // from 2 is at 4, yet 1 is printed. An empty pattern is still found at 6, the end of "abcabc",
  // but not at 7. A String converted to UInt8 tells whether it has text, so "0" gives 1. ToInt32
  // skips the letter in "12a3" and gives 123. ToString with 12 decimals stops at 8.
  ExpectLines(harness, "", kStringEdges);
}

TEST(CoreLibraryScriptTest, SetFilteredComparesBitsAndStoresOnlyAChange) {
  ScriptHarness harness;
  // SetFiltered returns 1 when it stored a new value. 0 and -0 are equal as numbers but differ in
  // the sign bit, so the first call stores and the second does not. A NaN is unequal to itself,
  // yet its bits match, so nothing is stored. The pair of Int32 is compared as a whole: only b
  // differs, and that is enough.
  ExpectLines(
      harness, "Float32 nan = Normalise(1f, 1f, 1f);\n",
      {
          {"Float32 f = 0f; Print(SetFiltered(f, -0f)); Print(SetFiltered(f, -0f)); Print(f);", {"1", "0", "0.00"}},
          {"Float32 g = nan; Print(SetFiltered(g, nan));", {"0"}},
          {"UInt8 b = 7ub; Print(SetFiltered(b, 7ub)); Print(b); Print(SetFiltered(b, 8ub)); Print(b);",
           {"0", "7", "1", "8"}},
          {"Int32 i = 1; Print(SetFiltered(i, 2)); Print(i);", {"1", "2"}},
          {"Tuple@(Int32, Int32) t = {1, 2}; Tuple@(Int32, Int32) u = {1, 3}; Print(SetFiltered(t, u)); "
           "Print(t.b); Print(SetFiltered(t, u));",
           {"1", "3", "0"}},
      });
}

TEST(CoreLibraryScriptTest, SetFilteredHasNoNativeForOtherSizesOrObjects) {
  ScriptHarness harness;
  // Three Int32 take 12 bytes and two UInt8 take 2, unlike the sizes of 1, 4 and 8 bytes accepted
  // above; a String is an object. Each snippet is built alone, because one failing line would hide
  // whether the others fail too.
  for (const char* code : {"Tuple@(Int32, Int32, Int32) t; Tuple@(Int32, Int32, Int32) u; SetFiltered(t, u);",
                           "String s; SetFiltered(s, \"x\");",
                           "Tuple@(UInt8, UInt8) p; Tuple@(UInt8, UInt8) q; "
                           "SetFiltered(p, q);"}) {
    const PublishedError error = BuildFailure(harness, code);
    // Only the presence of a message is tested, so its wording can change freely.
    EXPECT_FALSE(error.message.empty()) << code;
  }
}

TEST(CoreLibraryScriptTest, PrintPrefixesTheMainFileNameOfItsFolder) {
  ScriptHarness harness;
  // Print uses the last part of the path, main.script, without its folders. 2.345 in single
  // precision lies just above 2.345, so it rounds up to 2.35, and -0.001 rounds to zero and loses
  // its sign.
  harness.Source(L"a/b/main.script",
                 "Print(-5); Print(2.345f); Print(0.125f); Print(-5f); Print(-0.001f); Print(200ub); Print(\"\");");
  ScriptHarness::ClearLines();
  Reference<Context> context = harness.BuildAndRun(L"a/b/main.script");
  ASSERT_TRUE(harness.Error(L"a/b/main.script").Empty()) << harness.Error(L"a/b/main.script").message;
  EXPECT_TRUE(context->IsValid());
  // 0.125 in single precision, divided by 0.01 in double, lands just below 12.5.
  const std::vector<std::string> expected = {"[main.script] -5",    "[main.script] 2.35", "[main.script] 0.12",
                                             "[main.script] -5.00", "[main.script] 0.00", "[main.script] 200",
                                             "[main.script] "};
  EXPECT_EQ(ScriptHarness::ScriptLines(), expected);
}

TEST(CoreLibraryScriptTest, GetSourceNamesTheIncludedFileWhilePrintAndGetSourcesStartWithTheMainOne) {
  ScriptHarness harness;
  // The include is found relative to the folder of the including file, so parts/inner.txt becomes
  // lib/parts/inner.txt. Its code runs where the include stands, which puts its line first in the
  // output, while GetSources still lists the main file first.
  harness.Source(L"lib/main.txt",
                 "#include \"parts/inner.txt\"\nPrint(GetSource());\n"
                 "Array@String all = GetSources(); Print(all.GetSize()); Print(Merge(all, \";\"));");
  harness.Source(L"lib/parts/inner.txt", "Print(GetSource());");
  ScriptHarness::ClearLines();
  Reference<Context> context = harness.BuildAndRun(L"lib/main.txt");
  ASSERT_TRUE(harness.Error(L"lib/main.txt").Empty()) << harness.Error(L"lib/main.txt").message;
  EXPECT_TRUE(context->IsValid());
  const std::vector<std::string> expected = {"[main.txt] lib/parts/inner.txt", "[main.txt] lib/main.txt",
                                             "[main.txt] 2", "[main.txt] lib/main.txt;lib/parts/inner.txt"};
  EXPECT_EQ(ScriptHarness::ScriptLines(), expected);
}

TEST(CoreLibraryScriptTest, PrintTypeShowsClassNameIndexAndAddress) {
  ScriptHarness harness;
  // Index and address are not known in advance, so the checks below test the shape of the line.
  // Printing one object twice must give the same text.
  const std::vector<std::string> lines = RunOutput(harness, "String s = \"x\"; PrintType(s); PrintType(s);");
  ASSERT_EQ(lines.size(), 2u);
  const std::string prefix = "[main.txt] VM::String:";
  ASSERT_EQ(lines[0].compare(0, prefix.size(), prefix), 0) << lines[0];
  const std::size_t colon = lines[0].find(':', prefix.size());
  ASSERT_NE(colon, std::string::npos) << lines[0];
  EXPECT_GT(colon, prefix.size()) << "a decimal index";
  // The first character after the prefix that is not a digit must be the colon, so nothing but
  // digits stands between them.
  EXPECT_EQ(lines[0].find_first_not_of("0123456789", prefix.size()), colon);
  // Eight bytes of address make 16 hexadecimal digits, with nothing after them.
  EXPECT_EQ(lines[0].size() - colon - 1, 16u);
  EXPECT_EQ(lines[0].find_first_not_of("0123456789abcdef", colon + 1), std::string::npos);
  EXPECT_EQ(lines[0], lines[1]) << "the same object twice";
  // The address is written lowest byte first: an object on the heap is 16-byte aligned.
  EXPECT_EQ(lines[0][lines[0].size() - 16 + 1], '0') << lines[0];
}

}  // namespace
}  // namespace Vantor::VM::Testing
