#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

#include <cstdint>

namespace DSP {

/// The zoom and form of a sample display as an editor saves it, 9 bytes in
/// machine (little-endian) order:
///
///   offset  size  field
///   ------  ----  ---------------------------------------------------------
///   0       4     float: first visible frame; 0 for a missing sample
///   4       4     float: visible frames; 1e9 for a missing sample
///   8       1     view mode: bits 0-1 channel choice (0 first, 1 second,
///                 2 both), bit 7 spectrogram
struct SampleViewState {
  static constexpr unsigned int kSize = 9;

  float offset = 0.0f;
  float range = 0.0f;
  std::uint8_t mode = 0;

  void Encode(Vantor::Data::Encoder& encoder) const;
  /// Reads one state; false, leaving this one as it was, when the bytes run
  /// short or hold a view no display can take (not a number, infinite, a
  /// negative range), as a damaged saved state would.
  bool Decode(Vantor::Data::Decoder& decoder);
};

}  // namespace DSP
