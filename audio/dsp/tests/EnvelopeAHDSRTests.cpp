/*
 * Checks the envelope's constants by their exact bits and the table-based power of two that goes
 * with them. No envelope is run here: the tests read static members and call TableExp2.
 */
#include "audio/dsp/EnvelopeAHDSR.h"
#include "audio/dsp/Exp2Table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace DSP {
namespace {

TEST(EnvelopeAHDSR, ConstantsHoldTheirBitPatterns) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(OtherConstants::kLog2_mult), 0x3FB8AA3Bu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(EnvelopeAHDSR<>::Parameters::st_ms2mult), 0xC08A4D3Cu);
  for (int lane = 0; lane < 4; ++lane)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(EnvelopeAHDSR<>::st_floor[lane]), 0x3A830FAAu) << lane;
}

TEST(EnvelopeAHDSR, TableExponentialFollowsTheTableNotTheExactPower) {
  struct Case {
    float x;
    float expected;
  };
  const Case cases[] = {
      {-0.00014407f, 0.99990064f},                              // the table, where 2^x is 0.99990014
      {EnvelopeAHDSR<>::Parameters::st_ms2mult, 0.049999978f},  // the shortest stage: 5 % in one step
  };
  // The tolerance is four float steps. For the first case the table and the exact power differ by
  // about eight steps, so an exact exponential would fail.
  for (const Case& test : cases) EXPECT_FLOAT_EQ(TableExp2(test.x), test.expected) << test.x;
  // The step of 1/16 is exact in binary, so the loop reaches 0 itself.
  for (float x = -8.0f; x <= 0.0f; x += 0.0625f)
    EXPECT_NEAR(TableExp2(x) / std::exp2(x), 1.0, 4e-4) << "within the table's accuracy at " << x;
}

}  // namespace
}  // namespace DSP
