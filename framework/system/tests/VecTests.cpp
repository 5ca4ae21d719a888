/*
 * Checks the floating-point mode that the vector code runs in and the constants and tables it
 * reads. The mode lives in a control register that each thread has for itself, so the tests that
 * change it do so on threads of their own and leave the main thread's mode alone. Constants are
 * compared by lane and, where float comparison would not tell values apart, by bits.
 */
#include "framework/system/Vec.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <bit>
#include <cstring>
#include <thread>

namespace Vantor::Vec {
namespace {

constexpr unsigned int kModeBits = 0x8040;  // flush-to-zero | denormals-are-zero
// Contains neither of the two mode bits, so a thread set to it computes with denormals.
constexpr unsigned int kDefaultControl = 0x1F80;
constexpr unsigned int kRoundTowardZero = 0x6000;

// Bits tell -0.0 from 0.0 and allow a mask of all ones to be checked, which as a float is not a
// number and equals nothing.
unsigned int LaneBits(const TypeV4& vector, unsigned int lane) { return std::bit_cast<unsigned int>(vector[lane]); }

void ExpectLanes(const TypeV4& vector, float value) {
  for (unsigned int lane = 0; lane < 4; ++lane)
    EXPECT_EQ(LaneBits(vector, lane), std::bit_cast<unsigned int>(value)) << "lane " << lane;
}

void ExpectLanes(const TypeI4& vector, int value) {
  for (unsigned int lane = 0; lane < 4; ++lane) EXPECT_EQ(vector[lane], value) << "lane " << lane;
}

TEST(VecMode, MainThreadFlushesDenormalsFromStartUp) {
  EXPECT_TRUE(init);
  EXPECT_EQ(_mm_getcsr() & kModeBits, kModeBits);
  // Volatile keeps the compiler from working out the product itself, where the control register
  // has no say. The product, 1e-40, lies below the smallest normal float, about 1.2e-38.
  volatile float small = 1e-30f;
  volatile float smaller = 1e-10f;
  EXPECT_EQ(small * smaller, 0.0f);
  // Denormals-are-zero: a denormal input reads as zero.
  volatile float denormal = std::bit_cast<float>(1u);
  EXPECT_FALSE(denormal > 0.0f);
}

TEST(VecMode, InitThreadSetsBothBitsAndKeepsTheOthers) {
  unsigned int before = 0;
  unsigned int after = 0;
  float product = 1.0f;
  std::thread audio([&] {
    // Sets a known start, since a new thread may take over its creator's mode. The rounding bits
    // are there to be preserved: 0x7F80 before must become 0xFFC0 after.
    _mm_setcsr(kDefaultControl | kRoundTowardZero);
    before = _mm_getcsr();
    volatile float small = 1e-30f;
    volatile float smaller = 1e-10f;
    InitThread();
    after = _mm_getcsr();
    product = small * smaller;
  });
  // The join orders the thread's writes to the plain variables before the reads below.
  audio.join();
  EXPECT_EQ(before & kModeBits, 0u);
  EXPECT_EQ(after, before | kModeBits);
  EXPECT_EQ(product, 0.0f);
}

TEST(VecMode, ModeBelongsToTheThreadThatSetIt) {
  std::thread other([] {
    _mm_setcsr(kDefaultControl);
    volatile float small = 1e-30f;
    volatile float smaller = 1e-10f;
    EXPECT_GT(small * smaller, 0.0f);  // a denormal without the mode
  });
  other.join();
  // The other thread cleared its own bits, and this thread's must still be set.
  EXPECT_EQ(_mm_getcsr() & kModeBits, kModeBits);
}

TEST(VecConstants, EveryLaneHoldsItsValue) {
  ExpectLanes(kfMinusOne, -1.0f);
  ExpectLanes(kfZero, 0.0f);
  ExpectLanes(kfOne, 1.0f);
  ExpectLanes(kfRcp2, 0.5f);
  ExpectLanes(kiZero, 0);
  ExpectLanes(kiOne, 1);
  ExpectLanes(kExpBase, 127);
  ExpectLanes(kLog2_exp, 0x7F800000);
  ExpectLanes(kLog2_mant, 0x007FFFFF);
  ExpectLanes(_ps_exp_hi, 88.3762626647949f);
  ExpectLanes(_ps_exp_lo, -88.3762626647949f);
  ExpectLanes(_ps_cephes_exp_C1, 0.693359375f);
  for (unsigned int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(LaneBits(kTrueV4, lane), 0xFFFFFFFFu);
    EXPECT_EQ(LaneBits(kFalseV4, lane), 0u);
    EXPECT_EQ(LaneBits(kSignMaskV4, lane), kSignMask);
    EXPECT_EQ(LaneBits(f_m_zero, lane), 0x80000000u);
    EXPECT_EQ(LaneBits(kExp2_max, lane), 0x43010000u);
    EXPECT_EQ(LaneBits(kExp2_min, lane), 0xC2FDFFFFu);
  }
  // The limits keep the exponent field valid. 129 - 0.5 ties to 128, which fills the field with
  // 255. Exactly -127 would give -127.5, tie to -128 and need a field of -1, so the lower limit
  // sits just above it and rounds to -127, field 0.
  EXPECT_EQ(kExp2_max[0], 129.0f);
  EXPECT_NEAR(kExp2_min[0], -126.99999f, 1e-5f);
}

TEST(VecConstants, CephesSplitOfLn2AddsUpAndLog2eIsItsInverse) {
  // The first part is 355/512, slightly more than ln 2, so few bits that its product with a small
  // whole number is exact. The second part is the small negative rest; the sum is taken in double
  // so as not to round it away.
  EXPECT_NEAR(static_cast<double>(_ps_cephes_exp_C1[0]) + _ps_cephes_exp_C2[0], 0.69314718055994531, 1e-9);
  EXPECT_NEAR(_ps_cephes_LOG2EF[0] * 0.69314718055994531, 1.0, 1e-7);
}

TEST(VecConstants, SignEntryIsMinusOneInTheLanesOfItsSetBits) {
  // Bit k of the entry belongs to lane k: entry 5 is binary 0101 and negates lanes 0 and 2.
  for (unsigned int entry = 0; entry < 16; ++entry)
    for (unsigned int lane = 0; lane < 4; ++lane)
      EXPECT_EQ(kSigns[entry][lane], (entry >> lane) & 1 ? -1.0f : 1.0f) << "entry " << entry << " lane " << lane;
  const float five[4] = {-1, 1, -1, 1};
  // Compares memory as well, to show that lane 0 comes first when an entry is read as four floats.
  EXPECT_EQ(std::memcmp(&kSigns[5], five, sizeof five), 0);
}

TEST(VecConstants, LaneTablesCountBitsAndFindTheLowestFreeLane) {
  const unsigned int count[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  // The lowest clear bit of the mask: 11 is binary 1011 and gives lane 2. A full mask, 15, gives
  // 4, which is no lane and has to be checked for before it is used as an index.
  const unsigned int free[16] = {0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0, 4};
  for (unsigned int mask = 0; mask < 16; ++mask) {
    EXPECT_EQ(Detail::kCount[mask], count[mask]) << mask;
    EXPECT_EQ(Detail::kFree[mask], free[mask]) << mask;
  }
}

}  // namespace
}  // namespace Vantor::Vec
