#pragma once

#include "instrument/engine/voicefx/VoiceFX.h"

namespace Plexa::Engine::VoiceFX {

/// "Stereo Width": "Depth" 1 leaves the width, 0 gives both channels the
/// mid; "-L" and "-R" invert a channel first, "SWP" exchanges the outputs.
/// Stereo only.
class StereoWidth {
 public:
  /// The ProcessStereo of the option word's bits 0 to 2.
  StereoWidth(float rate, unsigned int options, Callbacks& callbacks) noexcept;

  void Update(const V4& pitch, const float* values, const V4* modulation) noexcept;
  template <bool kSwap, bool kInvertLeft, bool kInvertRight>
  void ProcessStereo(StereoV4* samples, unsigned int count) noexcept;

  V4 narrowing;  ///< k = 1 - depth
};

}  // namespace Plexa::Engine::VoiceFX
