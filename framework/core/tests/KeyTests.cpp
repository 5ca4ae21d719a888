#include "framework/core/Address.h"
#include "framework/core/Key.h"

#include <gtest/gtest.h>

namespace Vantor {
namespace {

struct KeyCase {
  const char* narrow;
  unsigned int expected;
};

TEST(Key32, FollowsDjb2WithSignedBytes) {
  const KeyCase cases[] = {
      {"", 5381u},
      {"a", 5381u * 33u + 'a'},
      {"ab", (5381u * 33u + 'a') * 33u + 'b'},
      {"\xE9", 5381u * 33u - 23u},
      {"\x80", 5381u * 33u - 128u},
      {"\xFF", 5381u * 33u - 1u},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(Key32(c.narrow).GetValue(), c.expected) << c.narrow;
}

TEST(Key32, WideTextAddsCodePoints) {
  EXPECT_EQ(Key32(L"\u00E9").GetValue(), 5381u * 33u + 233u);
  EXPECT_NE(Key32(L"\u00E9"), Key32("\xE9"));
  EXPECT_EQ(Key32(L"Preferences"), Key32("Preferences"));
  EXPECT_EQ(Key32(L"\U0001F600").GetValue(), 5381u * 33u + 0x1F600u);
}

TEST(Key32, ViewsHashOnlyTheirElements) {
  const char text[] = "Preferences-and-more";
  EXPECT_EQ(Key32(CStringView(text, 11)), Key32("Preferences"));
  EXPECT_EQ(Key32(CStringView()), Key32(""));
}

TEST(Key32, ViewsOfEveryLengthMatchTheOneCharacterChain) {
  // Views hash four characters a step; every length exercises the rest loop too.
  const char narrow[] =
      "Pr\xE9"
      "ferences-\x80nd-\xFF";
  const wchar_t wide[] = L"P\u00E9\U0001F600ferences-and-\uFFFF";
  for (unsigned int size = 0; size <= 16; ++size) {
    unsigned int narrowChain = 5381u, wideChain = 5381u;
    for (unsigned int i = 0; i < size; ++i) {
      narrowChain = narrowChain * 33u + static_cast<unsigned int>(static_cast<signed char>(narrow[i]));
      wideChain = wideChain * 33u + static_cast<unsigned int>(wide[i]);
    }
    EXPECT_EQ(Key32(CStringView(narrow, size)).GetValue(), narrowChain) << size;
    EXPECT_EQ(Key32(WStringView(wide, size)).GetValue(), wideChain) << size;
  }
  static_assert(Key32(CStringView("abcdefg", 7)) == Key32("abcdefg"));
}

TEST(Key32, EmptyNameMeansNoKeyAndZeroKeyIsLowest) {
  EXPECT_TRUE(Key32().IsEmpty());
  EXPECT_TRUE(Key32("").IsEmpty());
  EXPECT_FALSE(Key32("x").IsEmpty());
  EXPECT_EQ(kZeroKey.GetValue(), 0u);
  EXPECT_LT(kZeroKey, Key32(1u));
  EXPECT_LT(Key32(0x7FFFFFFFu), Key32(0x80000000u));  // unsigned order
}

TEST(Key32, IsComputedAtCompileTime) {
  constexpr Key32 key("Vantor::Object");
  static_assert(key.GetValue() != Key32::kEmpty);
  EXPECT_EQ(key, Key32("Vantor::Object"));
}

TEST(Address, PutsTypeIndexHighAndNameKeyLow) {
  Address address(7u, Key32("gain"));
  EXPECT_EQ(address.GetTypeIndex(), 7u);
  EXPECT_EQ(address.GetKey(), Key32("gain"));
  EXPECT_EQ(address.GetValue(), (7ull << 32) | Key32("gain").GetValue());
  EXPECT_EQ(Address(3u, Key32("")).GetValue() & 0xFFFFFFFFu, 5381u);
}

TEST(Address, SortsByTypeFirstThenByName) {
  Address lowTypeHighKey(1u, Key32(0xFFFFFFFFu));
  Address highTypeLowKey(2u, Key32(0u));
  EXPECT_LT(lowTypeHighKey, highTypeLowKey);
  EXPECT_LT(Address(0x80000000u, Key32(0u)), Address(0x80000001u, Key32(0u)));
}

TEST(Address, OfUsesTheTypesRunTimeIndex) {
  struct A {};
  struct B {};
  Address a = Address::Of<A>(Key32("x"));
  Address b = Address::Of<B>(Key32("x"));
  EXPECT_NE(a.GetTypeIndex(), b.GetTypeIndex());
  EXPECT_EQ(a.GetTypeIndex(), RunTimeTypeIndex<A>::value);
  EXPECT_EQ(a, Address::Of<A>(Key32("x")));
  EXPECT_GE(a.GetTypeIndex(), 1u);
}

}  // namespace
}  // namespace Vantor
