#pragma once

#include "framework/system/VecMath.h"

namespace Vantor::Vec {

/// The framework's fast 2^x, lane by lane: x clamped to [kExp2_min,
/// kExp2_max], i the integer nearest to x - 0.5 (ties to even), f = x - i,
/// 2^i (placed in the exponent field) times a degree-4 polynomial of f.
/// Every effect and the groups' glide take their one-pole factors from it,
/// so the same inputs give the same bits everywhere. A handful of vector
/// instructions, no call: fit for sample loops. No allocation, no lock.
inline TypeV4 Exp2(TypeV4 x) noexcept {
  const TypeV4 clamped = Clamp(x, kExp2_min, kExp2_max);
  const TypeI4 whole = ToNearest(clamped - kfRcp2);
  const TypeV4 f = clamped - ToFloat(whole);
  const TypeV4 polynomial =
      (((Splat(0.013534167f) * f + Splat(0.052011464f)) * f + Splat(0.24144275f)) * f + Splat(0.69300383f)) * f +
      Splat(1.0000026f);
  return (TypeV4)((whole + kExpBase) << 23) * polynomial;
}

}  // namespace Vantor::Vec
