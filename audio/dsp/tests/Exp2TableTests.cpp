/*
 * Rebuilds the exponential table from its formula and compares it exactly, guard entries included.
 */
#include "audio/dsp/Exp2Table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace DSP {
namespace {

/// 2^((i - 510.5) / 1021) rounded to a float, then to six significant digits.
float Entry(unsigned int i) {
  // Entry 0 is 2^-0.5 and entry 1021 is 2^0.5, one octave apart.
  const float exact = static_cast<float>(std::exp2((static_cast<double>(i) - 510.5) / 1021.0));
  char text[32];
  // Going through text repeats the six-digit rounding, which exact equality needs.
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(exact));
  return std::strtof(text, nullptr);
}

TEST(Exp2Table, HoldsOneOctaveToSixDigitsAndThreeGuardEntries) {
  for (unsigned int i = 0; i < 1022; ++i) EXPECT_EQ(kExp2_32bit[i], Entry(i)) << i;
  EXPECT_EQ(kExp2_32bit[0], 0.707107f);
  EXPECT_EQ(kExp2_32bit[1021], 1.41421f);
  // The guards repeat the last entry once, then the first entry twice.
  EXPECT_EQ(kExp2_32bit[1022], 1.41421f);
  EXPECT_EQ(kExp2_32bit[1023], 0.707107f);
  EXPECT_EQ(kExp2_32bit[1024], 0.707107f);
}

}  // namespace
}  // namespace DSP
