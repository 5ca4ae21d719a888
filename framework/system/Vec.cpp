/*
 * Defines the shared vector constants and lane-mask tables, and switches a thread's SSE unit to
 * flush-to-zero mode. The tables and vectors are constant-initialised, so static initialisers
 * elsewhere can already read them, whatever the order. The mode is different: it is set at run
 * time, for one thread at a time.
 */
#include "framework/system/Vec.h"

#include "framework/system/VecMath.h"

#include <bit>

#if defined(__SSE__)
#include <xmmintrin.h>
#else
#error "the floating-point mode is set through the SSE control register"
#endif

namespace Vantor::Vec {

namespace {

constexpr unsigned int kDenormalsAreZero = 0x0040;
constexpr unsigned int kFlushToZero = 0x8000;

// Goes through the bit pattern because some values, such as all bits set, are not numbers and have
// no literal.
constexpr TypeV4 SplatBits(unsigned int bits) noexcept { return Splat(std::bit_cast<float>(bits)); }

}  // namespace

// Read as a float, each lane is not a number and compares unequal even to itself, so use it only
// with bitwise operations.
alignas(16) constinit const TypeV4 kTrueV4 = SplatBits(0xFFFFFFFFu);
alignas(16) constinit const TypeV4 kFalseV4 = SplatBits(0);
alignas(16) constinit const TypeV4 kfMinusOne = Splat(-1.0f);
alignas(16) constinit const TypeV4 kfZero = Splat(0.0f);
alignas(16) constinit const TypeV4 kfOne = Splat(1.0f);
alignas(16) constinit const TypeI4 kiZero = SplatInt(0);
alignas(16) constinit const TypeI4 kiOne = SplatInt(1);
alignas(16) constinit const TypeV4 kSignMaskV4 = SplatBits(kSignMask);

// Lane k is negative when bit k of the index is set.
alignas(16) constinit const TypeV4 kSigns[16] = {
    {+1, +1, +1, +1}, {-1, +1, +1, +1}, {+1, -1, +1, +1}, {-1, -1, +1, +1},  //  0 to  3
    {+1, +1, -1, +1}, {-1, +1, -1, +1}, {+1, -1, -1, +1}, {-1, -1, -1, +1},  //  4 to  7
    {+1, +1, +1, -1}, {-1, +1, +1, -1}, {+1, -1, +1, -1}, {-1, -1, +1, -1},  //  8 to 11
    {+1, +1, -1, -1}, {-1, +1, -1, -1}, {+1, -1, -1, -1}, {-1, -1, -1, -1},  // 12 to 15
};
// Compares equal to kfZero although the sign bit differs; tell the two apart by bits, not with ==.
alignas(16) constinit const TypeV4 f_m_zero = SplatBits(kSignMask);
alignas(16) constinit const TypeV4 kfRcp2 = Splat(0.5f);

// e^88.376 is about 2^127.5, still below the float limit of 2^128.
alignas(16) constinit const TypeV4 _ps_exp_hi = Splat(88.3762626647949f);
alignas(16) constinit const TypeV4 _ps_exp_lo = Splat(-88.3762626647949f);
alignas(16) constinit const TypeV4 _ps_cephes_LOG2EF = Splat(1.44269504088896341f);
// C1 + C2 is ln 2. C1 is exactly 355/512, so its product with a small whole exponent has no
// rounding error; C2 then supplies the rest.
alignas(16) constinit const TypeV4 _ps_cephes_exp_C1 = Splat(0.693359375f);
alignas(16) constinit const TypeV4 _ps_cephes_exp_C2 = Splat(-2.12194440e-4f);
alignas(16) constinit const TypeV4 _ps_cephes_exp_p0 = Splat(1.9875691500e-4f);
alignas(16) constinit const TypeV4 _ps_cephes_exp_p1 = Splat(1.3981999507e-3f);
alignas(16) constinit const TypeV4 _ps_cephes_exp_p2 = Splat(8.3334519073e-3f);
alignas(16) constinit const TypeV4 _ps_cephes_exp_p3 = Splat(4.1665795894e-2f);
alignas(16) constinit const TypeV4 _ps_cephes_exp_p4 = Splat(1.6666665459e-1f);
alignas(16) constinit const TypeV4 _ps_cephes_exp_p5 = Splat(5.0000001201e-1f);

// Given as bits: the decimal -126.99999 does not name one float exactly.
alignas(16) constinit const TypeV4 kExp2_max = SplatBits(0x43010000u);
// -127 is 0xC2FE0000, so this is its neighbour toward zero, -127 + 2^-17.
alignas(16) constinit const TypeV4 kExp2_min = SplatBits(0xC2FDFFFFu);
alignas(16) constinit const TypeI4 kExpBase = SplatInt(127);
// For 8.0f (0x41000000) the masked field shifted right by 23 is 130; less the bias 127, that
// leaves the exponent 3.
alignas(16) constinit const TypeI4 kLog2_exp = SplatInt(0x7F800000);
alignas(16) constinit const TypeI4 kLog2_mant = SplatInt(0x007FFFFF);

namespace Detail {
//                                   0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15
constinit const unsigned int kCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
// Mask 11 (binary 1011) has lanes 0, 1 and 3 set and gives 2. The answer 4 is no lane, so test for
// it before indexing.
constinit const unsigned int kFree[16] = {0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0, 4};
}  // namespace Detail

// The control register belongs to the thread, so a call here changes nothing for other threads.
// The OR leaves rounding and exception bits alone.
void InitThread() noexcept { _mm_setcsr(_mm_getcsr() | kDenormalsAreZero | kFlushToZero); }

// Returns a value so that a variable's initialiser can call it.
bool Init() noexcept {
  InitThread();
  return true;
}

// Runs on the main thread during static initialisation, so it computes in
// flush-to-zero mode from start-up.
const bool init = Init();

}  // namespace Vantor::Vec
