#pragma once

#include "framework/system/VecMath.h"

#include <xmmintrin.h>

namespace Sampler::Render {

/// The distance (0.0001, bits 0x38D1B717) within which a smoothed level,
/// effect value or glide counts as arrived.
inline constexpr Vantor::Vec::TypeV4 kSettleThreshold = {0.0001f, 0.0001f, 0.0001f, 0.0001f};

/// Whether any element of current is farther than threshold from target.
/// Strict, so a difference at the threshold, or one that is not a number,
/// counts as settled. Audio thread.
inline bool IsMoving(Vantor::Vec::TypeV4 target, Vantor::Vec::TypeV4 current,
                     Vantor::Vec::TypeV4 threshold = kSettleThreshold) noexcept {
  const Vantor::Vec::TypeI4 moving = threshold < Vantor::Vec::Abs(target - current);
  return _mm_movemask_ps((__m128)moving) != 0;
}

}  // namespace Sampler::Render
