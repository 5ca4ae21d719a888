#pragma once

// The four-lane single-precision vector layer: its shared constants and the
// processor's floating-point mode. The arithmetic itself is inline in its
// users (voices, filters, envelopes, four voices at a time).
//
// The constants are loaded from memory as whole vectors rather than built per
// use. Using any of them also links in the initialiser that puts the main
// thread into flush-to-zero mode at start-up.

namespace Vantor::Vec {

/// Four float lanes.
using TypeV4 = float __attribute__((vector_size(16)));
/// Four 32-bit integer lanes.
using TypeI4 = int __attribute__((vector_size(16)));

/// The sign bit of a float.
inline constexpr unsigned int kSignMask = 0x80000000u;

extern const TypeV4 kTrueV4;   ///< all bits set (mask true)
extern const TypeV4 kFalseV4;  ///< all bits clear
extern const TypeV4 kfMinusOne;
extern const TypeV4 kfZero;
extern const TypeV4 kfOne;
extern const TypeI4 kiZero;
extern const TypeI4 kiOne;
extern const TypeV4 kSignMaskV4;  ///< kSignMask in every lane
/// Entry i has -1 in lane k when bit k of i is set, else +1.
extern const TypeV4 kSigns[16];
extern const TypeV4 f_m_zero;  ///< -0.0
extern const TypeV4 kfRcp2;    ///< 0.5

// The Cephes single-precision exponential, lane-wise: input clamp, range
// reduction by ln 2 split in two parts, degree-5 polynomial.
extern const TypeV4 _ps_exp_hi;
extern const TypeV4 _ps_exp_lo;
extern const TypeV4 _ps_cephes_LOG2EF;
extern const TypeV4 _ps_cephes_exp_C1;
extern const TypeV4 _ps_cephes_exp_C2;
extern const TypeV4 _ps_cephes_exp_p0;
extern const TypeV4 _ps_cephes_exp_p1;
extern const TypeV4 _ps_cephes_exp_p2;
extern const TypeV4 _ps_cephes_exp_p3;
extern const TypeV4 _ps_cephes_exp_p4;
extern const TypeV4 _ps_cephes_exp_p5;

/// Clamp of a base-2 exponential: 129 and -126.99999.
extern const TypeV4 kExp2_max;
extern const TypeV4 kExp2_min;
extern const TypeI4 kExpBase;    ///< 127, the exponent bias
extern const TypeI4 kLog2_exp;   ///< 0x7F800000, the exponent field
extern const TypeI4 kLog2_mant;  ///< 0x007FFFFF, the mantissa field

namespace Detail {
/// Indexed by a 4-bit lane mask: the number of set bits.
extern const unsigned int kCount[16];
/// Indexed by a 4-bit lane mask: the lowest clear bit, 4 when all are set;
/// finds a free lane in a block of four voices.
extern const unsigned int kFree[16];
}  // namespace Detail

/// Sets denormals-are-zero and flush-to-zero in the calling thread's SSE
/// control register, keeping its other bits: denormal inputs read as zero and
/// denormal results become zero. Returns true.
bool Init() noexcept;

/// The mode of Init for a thread the framework did not create: every audio
/// thread calls it when it starts processing, since a host's or the audio
/// hardware's thread carries whatever mode its creator gave it.
void InitThread() noexcept;

/// Set by the static initialiser that calls Init on the main thread.
extern const bool init;

}  // namespace Vantor::Vec
