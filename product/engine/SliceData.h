#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"

#include <array>
#include <cstdint>

// The slicing settings of the loop, 14 bytes in the engine module's
// property set under kSliceData (little-endian):
//
//   byte   width  field        default  notes
//   -----  -----  -----------  -------  ---------------------------------------------
//   0      8      mode         0        0 detect, 1 grid, 2 split, 3 manual
//   1      8      reserved     0        never read; carried from the stored blob
//   2-3    16     sensitivity  0xBFFF   s = value / 65535
//   4      8      grid index   6        a SliceGrid, 0 to 8
//   5      8      edited       0        1 after a hand edit, 0 after every slicing
//   6-12   7x8    carried      0        copied through every rewrite; 9-12 hold the
//                                       beats (a float) of legacy presets
//   13     8      padding      0        never read
//
// Presets are outside input: a mode above 3 reads as manual and a grid
// index above 8 as 8, so neither can index past the tables behind them.

namespace Kerf {

inline constexpr Vantor::Key32 kSliceData{0xE3173EEFu};

struct SliceData {
  static constexpr unsigned int kSize = 14;
  static constexpr std::uint8_t kManual = 3;
  static constexpr std::uint8_t kFinestGrid = 8;
  static constexpr std::uint16_t kDefaultSensitivity = 0xBFFF;
  static constexpr std::uint8_t kDefaultGrid = 6;

  std::array<std::uint8_t, kSize> bytes{0, 0, 0xFF, 0xBF, kDefaultGrid, 0, 0, 0, 0, 0, 0, 0, 0, 0};

  /// The stored blob (its first kSize bytes, a shorter one over the
  /// defaults), else the defaults; present tells which.
  static SliceData Read(Vantor::Data::Dynamic& properties, bool* present = nullptr);
  /// Stores the blob as a new byte array.
  void Store(Vantor::Data::Dynamic& properties) const;

  /// The stored mode byte, unchecked.
  std::uint8_t GetRawMode() const noexcept { return bytes[0]; }
  std::uint8_t GetMode() const noexcept { return bytes[0] > kManual ? kManual : bytes[0]; }
  void SetMode(std::uint8_t mode) noexcept { bytes[0] = mode; }
  std::uint16_t GetSensitivity() const noexcept { return static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8); }
  void SetSensitivity(std::uint16_t value) noexcept {
    bytes[2] = static_cast<std::uint8_t>(value);
    bytes[3] = static_cast<std::uint8_t>(value >> 8);
  }
  std::uint8_t GetRawGrid() const noexcept { return bytes[4]; }
  std::uint8_t GetGrid() const noexcept { return bytes[4] > kFinestGrid ? kFinestGrid : bytes[4]; }
  void SetGrid(std::uint8_t grid) noexcept { bytes[4] = grid; }
  bool IsEdited() const noexcept { return bytes[5] != 0; }
  void SetEdited(bool edited) noexcept { bytes[5] = edited ? 1 : 0; }
  /// The float of bytes 9-12.
  float GetLegacyBeats() const noexcept;
};

}  // namespace Kerf
