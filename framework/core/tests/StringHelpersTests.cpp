/*
 * Checks splitting, joining, slicing, affix tests, trimming, replacing and caseless comparison on
 * narrow and wide text, mostly through tables of input and expected result. The splitting, slicing
 * and trimming helpers return views into their input, so the text has to outlive the result; the
 * tests copy most views into standard strings before comparing them. The joining, enclosing and
 * replacing helpers give text that the tests read as zero-terminated.
 */
#include "framework/core/StringHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor {
namespace {

// Copies each part with its size, since a view into the middle of a text has no zero byte at its
// end.
std::vector<std::string> Parts(const char* text, char separator) {
  std::vector<std::string> parts;
  for (CStringView part : Explode(text, separator)) parts.emplace_back(part.GetData(), part.GetSize());
  return parts;
}

TEST(Explode, KeepsEmptyPartsButNoEmptyLastPart) {
  struct Case {
    const char* text;
    std::vector<std::string> parts;
  };
  // A separator ends a part, and what follows the last one counts if it is not empty. So "a,b,"
  // gives two parts and ",," two empty ones, while ",a" keeps its empty first part.
  const Case cases[] = {
      {"a,b,", {"a", "b"}}, {",,", {"", ""}},        {"", {}},        {",a", {"", "a"}},
      {"a,,b", {"a", "", "b"}}, {"abc", {"abc"}}, {"a,b", {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parts(c.text, ','), c.parts) << c.text;
}

TEST(Explode, AppendsToExistingPartsAndReturnsExactSize) {
  Array<CStringView> parts = Explode("x;y;z", ';');
  // Three parts fill the returned array exactly; the second call then adds one to them and makes
  // four.
  EXPECT_EQ(parts.GetCapacity(), 3u);
  Explode("w", ';', parts);
  EXPECT_EQ(parts.GetSize(), 4u);
}

TEST(Explode, WideTextCutsAtEveryOccurrenceOfASeparatorView) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separator;
    std::vector<std::wstring> parts;
  };
  // The scan goes on behind each match without overlap: "aaa" cut by "aa" matches at 0, which
  // leaves an empty part and then "a". A text equal to its separator gives one empty part.
  const Case cases[] = {
      {L"", L",", {}},
      {L"a,,b", L",", {L"a", L"", L"b"}},
      {L",a", L",", {L"", L"a"}},
      {L"a,", L",", {L"a"}},
      {L"ab", L"abc", {L"ab"}},
      {L"x--y----z--", L"--", {L"x", L"y", L"", L"z"}},
      {L"aaa", L"aa", {L"", L"a"}},
      {L"abc", L"abc", {L""}},
      // An empty separator occurs nowhere, so the cut ends.
      {L"abc", L"", {L"abc"}},
      {L"", L"", {}},
      {L"\u00E9\U0001F600\u00E9", L"\U0001F600", {L"\u00E9", L"\u00E9"}},
  };
  for (const Case& c : cases) {
    // Kept in a named variable because the parts point into it until they are copied below.
    const WString text(WStringView(c.text));
    Array<WStringView> parts;
    EXPECT_EQ(&Explode(text, WStringView(c.separator), parts), &parts);
    std::vector<std::wstring> got;
    for (WStringView part : parts) got.emplace_back(part.GetData(), part.GetSize());
    EXPECT_EQ(got, c.parts) << c.text << " by " << c.separator;
  }
}

TEST(Explode, ALongSeparatorSplitsWithoutOverlapUnderTheSameRules) {
  struct Case {
    const char* text;
    std::vector<std::string> parts;
  };
  // ":::" is one separator and a colon, not two overlapping separators.
  const Case cases[] = {
      {"N::C", {"N", "C"}},    {"N::", {"N"}},        {"::C", {"", "C"}},       {"a::::b", {"a", "", "b"}},
      {"a:::b", {"a", ":b"}}, {"a:b", {"a:b"}},     {"", {}},                 {"::", {""}},
  };
  for (const Case& c : cases) {
    Array<CStringView> parts;
    Explode(CStringView(c.text), CStringView("::"), parts);
    std::vector<std::string> texts;
    for (CStringView part : parts) texts.emplace_back(part.GetData(), part.GetSize());
    EXPECT_EQ(texts, c.parts) << c.text;
  }
  Array<CStringView> whole;
  Explode(CStringView("a::b"), CStringView(), whole);
  ASSERT_EQ(whole.GetSize(), 1u) << "an empty separator splits nothing";
  EXPECT_EQ(whole[0].GetSize(), 4u);
}

TEST(Merge, JoinsWithSeparatorBetweenNeighboursOnly) {
  Array<CStringView> parts{CStringView("a"), CStringView("b"), CStringView("c")};
  EXPECT_STREQ(Merge(parts, '/').GetData(), "a/b/c");
  Array<CString> single{CString("only")};
  EXPECT_STREQ(Merge(single, '/').GetData(), "only");
  Array<CString> none;
  EXPECT_EQ(Merge(none, '/').GetSize(), 0u);
}

TEST(Enclose, AddsOpenAndClose) {
  EXPECT_STREQ(Enclose(CString("name"), '[', ']').GetData(), "[name]");
  EXPECT_STREQ(Enclose(WString(L""), L'"', L'"').GetData(), L"\"\"");
}

std::string Text(CStringView view) { return std::string(view.GetData(), view.GetSize()); }

TEST(Slice, ViewsTheElementsBetweenTwoPositions) {
  const CStringView text("framework");
  EXPECT_EQ(Text(Slice(text, 0, 5)), "frame");
  EXPECT_EQ(Text(Slice(text, 5, 9)), "work");
  // The end position is allowed as a start and gives an empty view.
  EXPECT_TRUE(Slice(text, 9, 9).Empty());
  // The slice points into the original text and copies nothing.
  EXPECT_EQ(Slice(text, 3, 4).GetData(), text.GetData() + 3);
  const WStringView wide(L"a/b");
  EXPECT_EQ(Slice(wide, 2, 3)[0], L'b');
}

TEST(StartsWith, ComparesThePrefixOrEndExactlyOrIgnoringAsciiCase) {
  struct Case {
    const char* text;
    const char* affix;
    bool starts, ends, startsCaseless, endsCaseless;
  };
  // An affix longer than the text fails, and an empty one fits even an empty text. For "[x]" and
  // "{x}" the outer characters differ by 0x20, just as upper and lower case letters do, so a fold
  // that set that bit on everything would wrongly match them.
  const Case cases[] = {
      {"file:///tmp", "file:", true, false, true, false},
      {"FILE:///tmp", "file:", false, false, true, false},
      {"song.WAV", "wav", false, false, false, true},
      {"song.wav", "wav", false, true, false, true},
      {"ab", "abc", false, false, false, false},
      {"", "", true, true, true, true},
      {"abc", "", true, true, true, true},
      {"[x]", "{x}", false, false, false, false},  // the letters' neighbours in ASCII stay apart
  };
  for (const Case& c : cases) {
    const CStringView text(c.text);
    EXPECT_EQ(StartsWith(text, c.affix), c.starts) << c.text << " " << c.affix;
    EXPECT_EQ(EndsWith(text, c.affix), c.ends) << c.text << " " << c.affix;
    EXPECT_EQ(StartsWith<AsciiCaseless>(text, c.affix), c.startsCaseless) << c.text << " " << c.affix;
    EXPECT_EQ(EndsWith<AsciiCaseless>(text, c.affix), c.endsCaseless) << c.text << " " << c.affix;
  }
  EXPECT_TRUE(StartsWith<AsciiCaseless>(WStringView(L"LocalHost"), L"localhost"));
}

TEST(Trim, DropsWhatTheTestCallsBlankAtOneOrBothEnds) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  struct Case {
    const char* text;
    const char* trimmed;
    const char* trimmedEnd;
  };
  // The tab is not in this test's set of blanks, so it stays at both ends.
  const Case cases[] = {
      {"  value \r\n", "value", "  value"}, {"value", "value", "value"}, {"   ", "", ""},
      {"", "", ""},                       {" a b ", "a b", " a b"},    {"\ta\t", "\ta\t", "\ta\t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(Trim(CStringView(c.text), isBlank)), c.trimmed) << c.text;
    EXPECT_EQ(Text(TrimEnd(CStringView(c.text), isBlank)), c.trimmedEnd) << c.text;
  }
}

TEST(Replace, NeverSearchesInsertedReplacements) {
  struct Case {
    const char *text, *find, *replacement, *expected;
  };
  // The search resumes behind the replaced piece. "aaa" with "a" to "aa" therefore ends at six
  // letters, and "aaaa" with "aa" to "b" matches at 0 and 2.
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"}, {"abcabc", "bc", "", "aa"}, {"aaaa", "aa", "b", "bb"},
      {"xyz", "q", "w", "xyz"},     {"", "a", "b", ""},         {"ab", "abc", "x", "ab"},
      {"abc", "", "x", "abc"},  // an empty find replaces nothing rather than looping
  };
  for (const Case& c : cases) EXPECT_STREQ(Replace(c.text, c.find, c.replacement).GetData(), c.expected) << c.text;
  EXPECT_STREQ(Replace(L"a/b/c", L"/", L"::").GetData(), L"a::b::c");
}

TEST(Trim, RemovesBlanksAndControlBytesAtBothEndsAndKeepsBytesFrom0x80Up) {
  struct Case {
    const char *text, *expected;
  };
  // Without a test of its own, Trim drops blanks and control bytes, here tab, CR, LF and 0x01, and
  // stops at the first other byte from either end.
  const Case cases[] = {
      {"  a b  ", "a b"}, {"\t\r\nword\x01", "word"}, {"    ", ""}, {"", ""},
      {"Jos\xc3\xa9 ", "Jos\xc3\xa9"},  // taken signed, 0xA9 would count as a blank and "é" lose a byte
      {"\xa0x\xff", "\xa0x\xff"},     {"!a!", "!a!"},
  };
  for (const Case& c : cases) {
    const CStringView trimmed = Trim(CStringView(c.text));
    EXPECT_EQ(std::string(trimmed.GetData(), trimmed.GetSize()), c.expected) << c.text;
  }
  const WStringView wide = Trim(WStringView(L" \x80\xe9 "));
  EXPECT_EQ(std::wstring(wide.GetData(), wide.GetSize()), L"\x80\xe9");
}

TEST(EqualsIgnoringCase, FoldsWindows1252LettersAndNeedsEqualLengths) {
  struct Case {
    const char *a, *b;
    bool equal;
  };
  // In Windows-1252 the bytes 0xC9 and 0xE9 are the two cases of one letter, so they match in
  // either direction.
  const Case cases[] = {
      {"Content-Range", "content-range", true}, {"CONTENT-LENGTH", "Content-Length", true},
      {"\xc9t\xe9", "\xe9T\xc9", true},          {"Content-Range", "Content-Rang", false},
      {"", "", true},                            {"a", "b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " " << c.b;
}

}  // namespace
}  // namespace Vantor
