#pragma once

#include <algorithm>
#include <cstdint>

namespace Kerf {

/// The 16 bytes of a slice's Loop (Properties.h).
struct LoopValue {
  std::uint32_t flags;
  std::int32_t start;
  std::int32_t length;
  /// Milliseconds.
  float crossFade;
};
static_assert(sizeof(LoopValue) == 16);

/// The loop of a slice without one: its middle half (quarters rounded down).
constexpr LoopValue DefaultLoop(std::int32_t start, std::int32_t length) noexcept {
  return {0, start + length / 4, 2 * (length / 4), 15.0f};
}

/// A loop region pulled inside the slice (start, length): length 1 to the
/// slice's, start within what it leaves.
struct ClampedLoop {
  std::int32_t start;
  std::int32_t length;
};
constexpr ClampedLoop ClampLoop(std::int32_t sliceStart, std::int32_t sliceLength, std::int32_t loopStart,
                                std::int32_t loopLength) noexcept {
  const std::int32_t length = std::min(sliceLength, std::max<std::int32_t>(1, loopLength));
  const std::int32_t start = std::min(sliceStart + sliceLength - length, std::max(sliceStart, loopStart));
  return {start, length};
}

}  // namespace Kerf
