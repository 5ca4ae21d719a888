#pragma once

#include <cstdint>

// Minute timestamps: whole minutes since 1 January 2016 00:00 UTC, unsigned
// 32 bits. Times before 2016 and minute counts whose seconds pass 32 bits
// lie outside these conversions.

namespace tether::Detail {

/// Unix time of the first minute timestamp.
inline constexpr std::uint64_t kTimestampEpoch = 1451606400;

/// The minute a Unix time lies in, the seconds dropped.
constexpr unsigned int FromUnixTimestamp(std::uint64_t seconds) noexcept {
  return static_cast<unsigned int>((seconds - kTimestampEpoch) / 60);
}

/// The Unix time of a minute's start.
constexpr std::uint64_t ToUnixTimestamp(unsigned int minutes) noexcept {
  return static_cast<std::uint64_t>(minutes * 60u) + kTimestampEpoch;
}

}  // namespace tether::Detail
