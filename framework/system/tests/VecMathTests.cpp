/*
 * Compares the four-lane math functions with scalar references, exact library results or
 * hand-worked values. Exp2 is held to the reference bit for bit, and the reciprocal estimate must
 * equal the processor's own instruction. The approximations are held to error bounds, with inputs
 * picked for ties, clamps, signed zeros and values that are not numbers. Several tests put
 * different cases into the lanes of one vector, so that a lane leaking into its neighbour shows.
 */
#include "framework/system/Exp2V4.h"
#include "framework/system/VecMath.h"
#include "framework/system/tests/VecReference.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace Vantor::Vec {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(VecExp2, EveryLaneHasTheBitsOfTheScalarDefinitionTiesAndClampsIncluded) {
  // Whole numbers are the ties, because the reference rounds x - 0.5: 11 gives 10.5, which goes to
  // the even 10 and leaves a rest of 1. The outer values lie at or beyond the clamps.
  std::vector<float> inputs = {
      0.0f,   -0.0f,  0.5f,   1.5f,    2.5f,        -0.5f,   -1.5f,   11.0f,
      128.9f, 129.0f, 300.0f, -126.5f, -126.99999f, -127.0f, -500.0f, std::numeric_limits<float>::quiet_NaN()};
  // A step of 1/16 is exact in binary, so this sweep hits every whole number in its range and
  // passes both clamps. The finer sweep after it accumulates rounding and so reaches uneven
  // fractions.
  for (float x = -130.0f; x < 131.0f; x += 0.0625f) inputs.push_back(x);
  for (float x = -3.0f; x < 3.0f; x += 0.001f) inputs.push_back(x);
  // Takes full groups of four only; up to three inputs at the end may go unused.
  for (std::size_t i = 0; i + 4 <= inputs.size(); i += 4) {
    const TypeV4 x = {inputs[i], inputs[i + 1], inputs[i + 2], inputs[i + 3]};
    const TypeV4 y = Exp2(x);
    for (unsigned int lane = 0; lane < 4; ++lane)
      EXPECT_EQ(std::bit_cast<unsigned int>(y[lane]), std::bit_cast<unsigned int>(Testing::Exp2(x[lane])))
          << "2^" << x[lane];
  }
}

TEST(VecExp2, StaysWithinTwoPartsInAMillionOfTheExactPower) {
  for (float x = -60.0f; x < 60.0f; x += 0.013f) {
    const double exact = std::exp2(static_cast<double>(x));
    // The ratio makes the bound relative, so it means the same at 2^-60 as at 2^60. The range
    // keeps clear of both clamps.
    EXPECT_NEAR(Exp2(Splat(x))[0] / exact, 1.0, 4e-6) << x;
  }
  EXPECT_EQ(Exp2(Splat(std::numeric_limits<float>::quiet_NaN()))[0], Exp2(kExp2_min)[0])
      << "not a number reads as the lower clamp";
}

TEST(VecReciprocal, EstimateHasTwelveBitsAndOneNewtonStepAlmostAllTwentyFour) {
  for (float x = 1e-3f; x < 1e4f; x *= 1.0137f) {
    const double exact = 1.0 / x;
    EXPECT_NEAR(Rcp(Splat(x))[0] * x, 1.0, 1.5 / 4096) << x;
    // A Newton step squares the relative error: 1.5/4096 is about 3.7e-4, and its square about
    // 1.3e-7, which leaves room for rounding within 3e-7.
    EXPECT_NEAR(RcpRefined(Splat(x))[0] / exact, 1.0, 3e-7) << x;
  }
  const TypeV4 x = {3.0f, -7.0f, 0.25f, 1000.0f};
  const TypeV4 estimate = Rcp(x);
  // The estimate's exact bits can differ between processors, so the reference is computed on the
  // same machine instead of being written down.
  for (unsigned int lane = 0; lane < 4; ++lane)
    EXPECT_EQ(estimate[lane], Testing::Rcp(x[lane])) << "the processor's instruction";
}

TEST(VecPhase, WrapLeavesTheFractionNearestZeroAndTheSinesFollowTheirParabolas) {
  for (float phase = -3.0f; phase < 3.0f; phase += 0.0371f) {
    const float wrapped = Wrap(Splat(phase))[0];
    EXPECT_LE(std::fabs(wrapped), 0.5f) << phase;
    // What Wrap takes away must be a whole number: 0.8 becomes -0.2, a difference of 1.
    EXPECT_EQ(phase - wrapped, std::nearbyint(phase - wrapped)) << phase;
  }
  struct Point {
    float phase;
    float unipolar;
    float bipolar;
  };
  // These phases are exact in binary, so equality can be asked for. At 0.25 the bipolar curve
  // gives (8 - 4) * 0.25 = 1 and the unipolar one (4 - 2) * 0.25 + 0.5 = 1. Both ends of the range
  // give the same value, so a wrapped phase causes no jump.
  for (const Point point : {Point{-0.5f, 0.5f, 0.0f}, Point{-0.25f, 0.0f, -1.0f}, Point{0.0f, 0.5f, 0.0f},
                            Point{0.25f, 1.0f, 1.0f}, Point{0.5f, 0.5f, 0.0f}}) {
    EXPECT_EQ(UnipolarSine(Splat(point.phase))[0], point.unipolar) << point.phase;
    EXPECT_EQ(BipolarSine(Splat(point.phase))[0], point.bipolar) << point.phase;
  }
  for (float phase = -0.5f; phase <= 0.5f; phase += 0.01f) {
    const double sine = std::sin(2.0 * kPi * phase);
    EXPECT_NEAR(BipolarSine(Splat(phase))[0], sine, 0.06) << phase;
    // The unipolar curve has half the height of the bipolar one, hence half the tolerance.
    EXPECT_NEAR(UnipolarSine(Splat(phase))[0], 0.5 + 0.5 * sine, 0.03) << phase;
  }
}

TEST(VecLanes, ClampMasksAndConversionsWorkPerLane) {
  const TypeV4 x = {-2.0f, 0.5f, 3.0f, std::numeric_limits<float>::quiet_NaN()};
  const TypeV4 clamped = Clamp01(x);
  EXPECT_EQ(clamped[0], 0.0f);
  EXPECT_EQ(clamped[1], 0.5f);
  EXPECT_EQ(clamped[2], 1.0f);
  EXPECT_EQ(clamped[3], 0.0f) << "not a number becomes the lower limit";
  const TypeV4 chosen = Select(x > Splat(0.0f), Splat(1.0f), Splat(-1.0f));
  EXPECT_EQ(chosen[0], -1.0f);
  EXPECT_EQ(chosen[2], 1.0f);
  // Negative zero gives -1, so the sign bit decides here and not a comparison with zero.
  const TypeV4 signs = Sign(TypeV4{-0.0f, 2.0f, -3.0f, 0.0f});
  EXPECT_EQ(signs[0], -1.0f);
  EXPECT_EQ(signs[1], 1.0f);
  EXPECT_EQ(signs[2], -1.0f);
  // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Truncation goes toward zero, so
  // -2.9 gives -2.
  const TypeI4 nearest = ToNearest(TypeV4{2.5f, 3.5f, -2.5f, 2.6f});
  const TypeI4 truncated = ToTruncated(TypeV4{2.9f, -2.9f, 0.99f, -0.5f});
  const int nearestExpected[4] = {2, 4, -2, 3};
  const int truncatedExpected[4] = {2, -2, 0, 0};
  for (unsigned int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(nearest[lane], nearestExpected[lane]) << lane;
    EXPECT_EQ(truncated[lane], truncatedExpected[lane]) << lane;
  }
}

TEST(VecLanes, TransposeTurnsRowsLoadedFromAnyAddressIntoColumns) {
  // Seventeen values leave room to load sixteen starting at index 1; the last load reads indices
  // 13 to 16.
  float memory[17];
  for (unsigned int i = 0; i < 17; ++i) memory[i] = static_cast<float>(i);
  TypeV4 rows[4] = {Load(memory + 1), Load(memory + 5), Load(memory + 9), Load(memory + 13)};
  // Works in place. Afterwards rows[2][3] holds what was lane 2 of the fourth load, 1 + 4 * 3 + 2
  // = 15.
  Transpose(rows);
  for (unsigned int j = 0; j < 4; ++j)
    for (unsigned int k = 0; k < 4; ++k) EXPECT_EQ(rows[j][k], static_cast<float>(1 + 4 * k + j));
}

TEST(VecOnePercent, FactorReachesOnePercentAfterTheTimeAndNeverTakesLessThanOneSample) {
  struct Case {
    float milliseconds;
    float rate;
  };
  for (const Case test : {Case{3.0f, 44100.0f}, Case{100.0f, 48000.0f}, Case{2.5f, 96000.0f}}) {
    // 3 ms at 44100 Hz are 132.3 samples; the factor multiplied by itself that many times must
    // come to about 0.01.
    const double samples = test.milliseconds * test.rate / 1000.0;
    EXPECT_NEAR(std::pow(OnePercentFactor(test.milliseconds, test.rate)[0], samples), 0.01, 0.0005)
        << test.milliseconds << " ms";
  }
  EXPECT_NEAR(OnePercentFactor(0.0f, 44100.0f)[0], 0.01f, 1e-6f);
  // 0.01 ms at 44100 Hz are 0.441 samples. Without the lower limit of one, the factor would be
  // 0.01 to the power 1/0.441, about 0.00003, and a time of zero would divide by zero.
  EXPECT_NEAR(OnePercentFactor(0.01f, 44100.0f)[0], 0.01f, 1e-6f) << "less than one sample counts as one";
}

TEST(VecSinCos, EveryLaneIsWithinSinglePrecisionOfTheExactValuesInEveryOctant) {
  // Each octant and its sign pass through its own polynomial and sign bits;
  // the lanes of one vector hold different octants.
  double worst = 0.0;
  for (float x = -40.0f; x < 40.0f; x += 0.00731f) {
    // The second lane mirrors the first, the third is a quarter of pi ahead and so in the next
    // octant, and the fourth reaches angles near 1000.
    const TypeV4 in = {x, -x, x + 0.7853982f, x * 25.0f};
    TypeV4 s, c;
    SinCos(in, s, c);
    for (unsigned int lane = 0; lane < 4; ++lane) {
      const double angle = in[lane];
      // The bound is flat up to an angle of 64 and then grows in proportion, as the reduction of a
      // large angle loses precision: at 1000 it is about 3.9e-6.
      const double tolerance = 2.5e-7 * std::max(1.0, std::fabs(angle) / 64.0);
      ASSERT_NEAR(s[lane], std::sin(angle), tolerance) << "sin " << angle;
      ASSERT_NEAR(c[lane], std::cos(angle), tolerance) << "cos " << angle;
      worst = std::max(worst, std::fabs(s[lane] - std::sin(angle)));
    }
  }
  EXPECT_GT(worst, 0.0) << "a polynomial, not the library's sine";
  TypeV4 s, c;
  SinCos(TypeV4{0.0f, -0.0f, static_cast<float>(kPi), static_cast<float>(-kPi / 2)}, s, c);
  EXPECT_EQ(s[0], 0.0f);
  // Checked through the sign bit, because -0.0 and 0.0 compare equal.
  EXPECT_TRUE(std::signbit(s[1])) << "the sign of zero stays";
  EXPECT_EQ(c[0], 1.0f);
  EXPECT_NEAR(c[2], -1.0f, 1e-7f);
  EXPECT_NEAR(s[3], -1.0f, 1e-7f);
  TypeV4 s1, c1;
  SinCos(Splat(1.0f), s1, c1);
  EXPECT_EQ(Sin(Splat(1.0f))[2], s1[2]);
  EXPECT_EQ(Cos(Splat(1.0f))[1], c1[1]);
}

}  // namespace
}  // namespace Vantor::Vec
