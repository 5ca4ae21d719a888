#pragma once

#include "framework/system/Vec.h"

#include <bit>
#include <cmath>

namespace Vantor::Vec {

/// The framework's fast 2^x, lane by lane: x clamped to [kExp2_min,
/// kExp2_max], i the integer nearest to x - 0.5 (ties to even), f = x - i,
/// 2^i (placed in the exponent field) times a degree-4 polynomial of f.
/// Every effect and the groups' glide take their one-pole factors from it,
/// so the same inputs give the same bits everywhere. No allocation, no lock.
inline TypeV4 Exp2(TypeV4 x) noexcept {
  TypeV4 result;
  for (int lane = 0; lane < 4; ++lane) {
    const float clamped = std::fmin(std::fmax(x[lane], kExp2_min[lane]), kExp2_max[lane]);
    const float whole = std::nearbyint(clamped - kfRcp2[lane]);
    const float f = clamped - whole;
    const float polynomial = (((0.013534167f * f + 0.052011464f) * f + 0.24144275f) * f + 0.69300383f) * f + 1.0000026f;
    const unsigned int exponent = static_cast<unsigned int>(static_cast<int>(whole) + kExpBase[lane]) << 23;
    result[lane] = std::bit_cast<float>(exponent) * polynomial;
  }
  return result;
}

}  // namespace Vantor::Vec
