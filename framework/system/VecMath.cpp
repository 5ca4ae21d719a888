/*
 * Turns a smoothing time into a per-sample factor using the vector exponential.
 */
#include "framework/system/VecMath.h"

#include "framework/system/Exp2V4.h"

#include <algorithm>

namespace Vantor::Vec {

namespace {
constexpr float kLog2OnePercent = -6.6438562f;  // log2(0.01)
}  // namespace

TypeV4 OnePercentFactor(float milliseconds, float rate) noexcept {
  // The floor of one sample keeps the division finite: 0 milliseconds gives about 0.01.
  const float samples = std::max(milliseconds * rate * 0.001f, 1.0f);
  return Exp2(Splat(kLog2OnePercent / samples));
}

}  // namespace Vantor::Vec
