#pragma once

#include <cstdint>

namespace Nodal {

/// The notes one event writer has triggered and not yet released: a held
/// mask over the 128 note numbers (note n is bit n % 64 of word n / 64), the
/// id each held note was triggered with, and a count of the mask's changes.
/// Plain data, written on the audio thread only.
struct KeyboardState {
  std::uint32_t changes = 0;
  std::uint64_t held[2] = {0, 0};
  std::uint16_t ids[128] = {};

  bool IsHeld(unsigned int note) const noexcept { return (held[(note >> 6) & 1] >> (note & 63)) & 1u; }
  void Hold(unsigned int note, std::uint16_t id) noexcept {
    held[(note >> 6) & 1] |= std::uint64_t{1} << (note & 63);
    ids[note & 127] = id;
  }
  void Free(unsigned int note) noexcept {
    held[(note >> 6) & 1] &= ~(std::uint64_t{1} << (note & 63));
    ids[note & 127] = 0;
  }
  /// Forgets every held note; the stored ids stay.
  void ClearHeld() noexcept { held[0] = held[1] = 0; }
};

}  // namespace Nodal
