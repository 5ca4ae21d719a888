#pragma once

#include "framework/core/Key.h"

#include <cstdint>

namespace Chrona {

/// The sample an analysis is made from. The planes stay the caller's: keep
/// them valid and unchanged while an analysis made from them lives (one of
/// a 44100 Hz sample reads them for its whole life).
struct Sample {
  /// Channel 0, the only one of a mono sample.
  const float* left = nullptr;
  /// Channel 1; not read when stereo is false.
  const float* right = nullptr;
  bool stereo = false;
  std::uint32_t frameCount = 0;
  /// Frames per second.
  float sampleRate = 44100.0f;
  /// Names the content for the analysis cache; the empty key means none.
  Vantor::Key32 identity;
};

}  // namespace Chrona
