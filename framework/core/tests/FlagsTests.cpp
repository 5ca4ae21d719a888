/*
 * Checks that flag operations chain, change just the named bits and work at 8 and 64 bits.
 */
#include "framework/core/Flags.h"

#include <gtest/gtest.h>

namespace Vantor {
namespace {

TEST(Flags, SetClearToggleAndTest) {
  Flags<std::uint8_t> flags;
  EXPECT_TRUE(flags.Empty());
  flags.Set(0x01).Set(0x80);
  EXPECT_EQ(flags.GetBits(), 0x81);
  EXPECT_TRUE(flags.Has(0x81));
  // Has is satisfied by one shared bit, here 0x01, while HasAll needs both.
  EXPECT_TRUE(flags.Has(0x01 | 0x02));
  EXPECT_FALSE(flags.HasAll(0x01 | 0x02));
  flags.Clear(0x01).Toggle(0x02);
  EXPECT_EQ(flags.GetBits(), 0x82);
  flags.Set(0x80, false);
  EXPECT_EQ(flags, Flags<std::uint8_t>(0x02));
}

TEST(Flags, SixtyFourBitSetsKeepTheHighBits) {
  // Bits 63 and 40 would vanish in a 32-bit mask.
  Flags<std::uint64_t> flags(1ull << 63);
  flags.Set(1ull << 40);
  EXPECT_TRUE(flags.HasAll((1ull << 63) | (1ull << 40)));
  flags.Clear(1ull << 63);
  EXPECT_EQ(flags.GetBits(), 1ull << 40);
}

}  // namespace
}  // namespace Vantor
