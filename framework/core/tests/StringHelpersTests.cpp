#include "framework/core/StringHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor {
namespace {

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
  const Case cases[] = {
      {"a,b,", {"a", "b"}}, {",,", {"", ""}},        {"", {}},        {",a", {"", "a"}},
      {"a,,b", {"a", "", "b"}}, {"abc", {"abc"}}, {"a,b", {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parts(c.text, ','), c.parts) << c.text;
}

TEST(Explode, AppendsToExistingPartsAndReturnsExactSize) {
  Array<CStringView> parts = Explode("x;y;z", ';');
  EXPECT_EQ(parts.GetCapacity(), 3u);
  Explode("w", ';', parts);
  EXPECT_EQ(parts.GetSize(), 4u);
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

TEST(Replace, NeverSearchesInsertedReplacements) {
  struct Case {
    const char *text, *find, *replacement, *expected;
  };
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"}, {"abcabc", "bc", "", "aa"}, {"aaaa", "aa", "b", "bb"},
      {"xyz", "q", "w", "xyz"},     {"", "a", "b", ""},         {"ab", "abc", "x", "ab"},
      {"abc", "", "x", "abc"},  // an empty find replaces nothing rather than looping
  };
  for (const Case& c : cases) EXPECT_STREQ(Replace(c.text, c.find, c.replacement).GetData(), c.expected) << c.text;
  EXPECT_STREQ(Replace(L"a/b/c", L"/", L"::").GetData(), L"a::b::c");
}

}  // namespace
}  // namespace Vantor
