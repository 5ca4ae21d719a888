/*
 * Checks the quoting, bare-word and hex-key helpers with tables of cases, turning text into its
 * written form and back where a helper has an inverse. Each test stands alone and shares no state.
 */
#include "framework/core/file/PropertySheetText.h"
#include "framework/core/file/tests/PropertySheetTesting.h"

#include <gtest/gtest.h>

namespace Vantor::File::PropertySheet {
namespace {

using Testing::Text;

TEST(PropertySheetText, QuotesInsideAQuotedTextAreDoubledAndHalvedBack) {
  const struct {
    const char* text;
    char quote;
    const char* quoted;
  } cases[] = {
      {"", '"', "\"\""},           {"plain", '"', "\"plain\""},
      {"a\"b", '"', "\"a\"\"b\""}, {"\"\"", '"', "\"\"\"\"\"\""},
      {"it's", '\'', "'it''s'"},   {"it's \"so\"", '"', "\"it's \"\"so\"\"\""},
      {"'", '\'', "''''"},
  };
  for (const auto& c : cases) {
    CString quoted;
    AppendQuoted(quoted, c.text, c.quote);
    EXPECT_EQ(Text(quoted), c.quoted);
    // Strips the outer quotes, as Unquote takes just what lies between them: '''' has size 4,
    // leaves '' and gives back a single quote.
    const CStringView inside(quoted.GetData() + 1, quoted.GetSize() - 2);
    EXPECT_EQ(Text(Unquote(inside, c.quote)), c.text);
  }
}

TEST(PropertySheetText, WordsAndTypeNamesReadBackBare) {
  // A word may start with a digit, a part of a type name may not, so 9a is a word but A::9 is no
  // type name.
  const struct {
    const char* text;
    bool word;
    bool typeName;
  } cases[] = {
      {"", false, false},
      {"a", true, true},
      {"_9", true, true},
      {"9a", true, false},
      {"a b", false, false},
      {"a-b", false, false},
      {"Data::Dynamic", false, true},
      {"A::B::c1", false, true},
      {"A:B", false, false},
      {"A::", false, false},
      {"::A", false, false},
      {"A::9", false, false},
      {"caf\xe9", false, false},
      {"A:::B", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWord(c.text), c.word) << c.text;
    EXPECT_EQ(IsTypeName(c.text), c.typeName) << c.text;
  }
}

TEST(PropertySheetText, ReferencesSpellKeysLowByteFirst) {
  // The first pair of digits is the lowest byte: 07bd9e7c is 0x7c9ebd07, or 2090777863. Digits
  // after the eighth are dropped, and text that is not hex gives 0.
  const struct {
    const char* digits;
    unsigned int key;
  } cases[] = {
      {"0a000000", 10}, {"07bd9e7c", 2090777863}, {"0a", 10}, {"0a0", 10}, {"0102030405", 0x04030201}, {"", 0},
      {"xyz0", 0},      {"FFffFFff", 0xFFFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyFromHex(c.digits).GetValue(), c.key) << c.digits;
  for (unsigned int key : {0u, 10u, 0x12345678u, 0xFFFFFFFFu}) {
    CString hex;
    AppendKeyHex(hex, Key32(key));
    EXPECT_EQ(hex.GetSize(), 8u);
    EXPECT_EQ(KeyFromHex(hex).GetValue(), key);
  }
}

}  // namespace
}  // namespace Vantor::File::PropertySheet
