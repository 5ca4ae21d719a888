/*
 * Tests the two orderings that sorted containers take as a parameter: the standard one for
 * numbers, keys, addresses, pointers and texts, and the one that ignores case. Equality is never
 * asked for directly but derived from neither side sorting before the other, as a sorted container
 * does it. The last test uses the case-insensitive order inside a Sequence, where it decides which
 * lookups find a key.
 */
#include "framework/core/Compare.h"

#include "framework/core/Address.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"

#include <gtest/gtest.h>

namespace Vantor {
namespace {

/// Neither sorts before the other.
template <class Compare, class A, class B>
bool Equivalent(const A& a, const B& b) {
  Compare less;
  return !less(a, b) && !less(b, a);
}

TEST(StandardCompare, OrdersNumbersByValue) {
  StandardCompare less;
  EXPECT_TRUE(less(1u, 0xFFFFFFFFu));
  EXPECT_TRUE(less(-5, 3));
  EXPECT_TRUE(less(-0.5f, 0.25f));
  EXPECT_TRUE(less(-1.0, -0.5));
  // Mixed signedness compares values, not bit patterns.
  EXPECT_TRUE(less(-1, 0u));
  EXPECT_FALSE(less(0xFFFFFFFFu, -1));
  EXPECT_TRUE(less(false, true));
  EXPECT_FALSE(less(true, false));
  EXPECT_TRUE(Equivalent<StandardCompare>(7ull, 7));
}

TEST(StandardCompare, OrdersKeysAndAddressesAsUnsignedNumbers) {
  StandardCompare less;
  // Read as signed numbers, 0x80000000 would be negative and sort first.
  EXPECT_TRUE(less(Key32(0x7FFFFFFFu), Key32(0x80000000u)));
  EXPECT_TRUE(less(kZeroKey, Key32("")));
  EXPECT_TRUE(less(Key64(1), Key64(0x8000000000000000ull)));
  // The second parts are in the opposite order, so this holds only if the first part decides, and
  // only if it is compared as unsigned.
  EXPECT_TRUE(less(Address(1u, Key32(0xFFFFFFFFu)), Address(0x80000000u, Key32(0u))));
}

TEST(StandardCompare, OrdersPointersByAddress) {
  StandardCompare less;
  // The values descend while the addresses ascend, so comparing what the pointers refer to would
  // give the opposite answer.
  int values[2] = {9, 1};
  EXPECT_TRUE(less(&values[0], &values[1]));
  EXPECT_FALSE(less(&values[1], &values[0]));
  const char text[] = "b";
  const char* first = text;
  const char* second = text + 1;
  EXPECT_TRUE(less(first, second));  // by address, whatever the characters say
}

TEST(StandardCompare, OrdersTextBySignedElementsWithPrefixesFirst) {
  StandardCompare less;
  // As a signed char 0xE9 is -23, which sorts before 'e' at 101; as an unsigned one it would be
  // 233 and sort after it.
  EXPECT_TRUE(less(CString("\xE9"), CString("e")));
  EXPECT_TRUE(less(CString("ab"), CString("abc")));
  EXPECT_FALSE(less(CString("abc"), CString("ab")));
  EXPECT_TRUE(less(CString(""), CString("a")));
  EXPECT_TRUE(Equivalent<StandardCompare>(CString("same"), CString("same")));

  const wchar_t negative[] = {static_cast<wchar_t>(0x80000000u), 0};
  EXPECT_TRUE(less(WString(negative), WString(L"a")));
  EXPECT_TRUE(less(WString(L"B"), WString(L"a")));  // case matters
}

TEST(StandardCompare, ComparesArraysWithViewsAndTexts) {
  StandardCompare less;
  const WString abc(L"abc");
  EXPECT_TRUE(less(abc, WStringView(L"abd")));
  EXPECT_TRUE(less(WStringView(L"ab"), abc));
  EXPECT_TRUE(less(L"abb", abc));
  EXPECT_TRUE(Equivalent<StandardCompare>(abc, L"abc"));
  // The first elements tie, so the second decides, with -2 below 3 as signed numbers.
  EXPECT_TRUE(less(Array<int>{1, -2}, Array<int>{1, 3}));
}

TEST(CaseInsensitive, FoldsTheFirst256CodePoints) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool equal;
  };
  const Case cases[] = {
      {L"ABC", L"abc", true},         {L"\u00C4", L"\u00E4", true},  // Ä and ä
      {L"\u009F", L"\u00FF", true},                                  // Ÿ and ÿ in Windows-1252
      {L"\u00D7", L"\u00F7", false},                                 // × and ÷ are not letters
      {L"\u0100", L"\u0101", false},                                 // above 255: only itself
      {L"\u0100x", L"\u0100X", true}, {L"abc", L"abcd", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Equivalent<CaseInsensitive>(WString(c.a), WString(c.b)), c.equal) << c.a;
}

TEST(CaseInsensitive, OrdersByFoldedElementsWithPrefixesFirst) {
  CaseInsensitive less;
  EXPECT_TRUE(less(WString(L"abc"), WString(L"ABD")));
  EXPECT_TRUE(less(WString(L"B"), WString(L"c")));
  EXPECT_FALSE(less(WString(L"B"), WString(L"a")));
  EXPECT_TRUE(less(WString(L"Ab"), WString(L"aBc")));
  // Folding keeps 0xFF within the first 256 values, so it stays below 0x100, which is compared as
  // it is.
  EXPECT_TRUE(less(WStringView(L"\u00FF"), L"\u0100"));
  EXPECT_TRUE(Equivalent<CaseInsensitive>(CString("Readme"), CString("README")));
}

TEST(CaseInsensitive, FindsKeysOfASequenceWhateverTheirCase) {
  Sequence<WString, int, CaseInsensitive> names;
  names.Insert(L"Readme.TXT", 1);
  names.Insert(L"\u0100bc", 2);
  names.Insert(L"\u00C4rger", 3);
  EXPECT_EQ(*names.SearchValue(L"readme.txt", nullptr), 1);
  EXPECT_EQ(*names.SearchValue(L"\u00E4RGER", nullptr), 3);
  EXPECT_EQ(*names.SearchValue(L"\u0100BC", nullptr), 2);
  // U+0100 and U+0101 are a case pair in Unicode, but folding stops at 255, so the lookup misses
  // although its other letters match.
  EXPECT_EQ(names.Search(L"\u0101bc"), names.kNotFound);
}

}  // namespace
}  // namespace Vantor
