#pragma once

#include <cstdint>

namespace Chrona {

/// Reads count output samples from source (frames long) at positions
/// j × step, with the 4-point third-order Hermite interpolator; positions
/// past the source's last frame read as 0. The position is accumulated in
/// double so that long samples do not drift.
void ResampleHermite(const float* source, std::uint32_t frames, float step, float* out, std::uint32_t count) noexcept;

/// The output count of ResampleHermite for frames at the rate ratio step:
/// frames / step in float, truncated.
std::uint32_t ResampledCount(std::uint32_t frames, float step) noexcept;

}  // namespace Chrona
