/*
 * Checks the 256-entry byte tables in two ways: chosen letters and non-letters of Windows-1252
 * with their expected case, then rules that run over all byte values. The case tables must undo
 * each other wherever they change a byte, and the bit tables must agree with the compiler's bit
 * builtins.
 */
#include "framework/core/ByteTables.h"

#include <gtest/gtest.h>

namespace Vantor::Detail {
namespace {

TEST(ByteTables, CaseMappingCoversWindows1252Letters) {
  struct Case {
    unsigned char byte, lower, upper;
  };
  const Case cases[] = {
      {'A', 'a', 'A'},  {'z', 'z', 'Z'},  {'0', '0', '0'},  {0xC4, 0xE4, 0xC4}, {0xE4, 0xE4, 0xC4},
      {0xD7, 0xD7, 0xD7}, {0xF7, 0xF7, 0xF7}, {0xDE, 0xFE, 0xDE}, {0xFE, 0xFE, 0xDE}, {0xDF, 0xDF, 0xDF},
      {0x8A, 0x9A, 0x8A}, {0x9A, 0x9A, 0x8A}, {0x8E, 0x9E, 0x8E}, {0x9E, 0x9E, 0x8E}, {0x9F, 0xFF, 0x9F},
      {0xFF, 0xFF, 0x9F}, {0x8C, 0x8C, 0x8C},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kLowerCase[c.byte], c.lower) << int(c.byte);
    EXPECT_EQ(kUpperCase[c.byte], c.upper) << int(c.byte);
  }
}

TEST(ByteTables, UpperCaseInvertsLowerCaseForEveryLetter) {
  for (unsigned int c = 0; c < 256; ++c) {
    if (kLowerCase[c] != c) {
      EXPECT_EQ(kUpperCase[kLowerCase[c]], c) << c;
    }
    if (kUpperCase[c] != c) {
      EXPECT_EQ(kLowerCase[kUpperCase[c]], c) << c;
    }
  }
}

TEST(ByteTables, BitTablesMatchTheBitsOfEachByte) {
  for (unsigned int c = 0; c < 256; ++c) {
    EXPECT_EQ(kBitCount[c], __builtin_popcount(c)) << c;
    // The builtins are undefined for zero, so byte 0 is handled apart and must hold 0xFF. For 0x50
    // the first bit is 4 and the last is 31 - 25 = 6.
    EXPECT_EQ(kBitFirst[c], c ? __builtin_ctz(c) : 0xFF) << c;
    EXPECT_EQ(kBitLast[c], c ? 31 - __builtin_clz(c) : 0xFF) << c;
  }
}

}  // namespace
}  // namespace Vantor::Detail
