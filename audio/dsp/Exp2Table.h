#pragma once

namespace DSP {

/// Entries of kExp2_32bit: 1022 steps over one octave and three more, so
/// that reading entry k + 1 for the last k stays inside the table.
inline constexpr unsigned int kExp2TableSize = 1025;

/// 2^x for x from -0.5 to 0.5 in 1021 steps: entry i is 2^((i - 510.5) / 1021)
/// to six significant digits (0.707107 to 1.41421), then 1.41421 again and
/// 0.707107 twice. The table exponentials read it with linear interpolation
/// between neighbours, a power of two from the exponent bits on top.
extern const float kExp2_32bit[kExp2TableSize];

/// The table exponential of the envelopes: 2^x as 2^n times the table read
/// at the fraction x - n, n the nearest integer (ties to even). It follows
/// the table, not the exact power (x = -0.00014407 gives 0.99990064), and
/// every envelope coefficient is made with it, so a coefficient computed on
/// the main thread equals the one the voices compute. For x from -126.5 to
/// 127.5. No allocation, no lock.
float TableExp2(float x) noexcept;

}  // namespace DSP
