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

}  // namespace DSP
