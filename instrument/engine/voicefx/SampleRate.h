#pragma once

#include "instrument/engine/voicefx/VoiceFX.h"

namespace Plexa::Engine::VoiceFX {

/// "SampleRate": holds the input at "Rate" (44100 Hz at 0 down to about
/// 99.5 Hz at 1, never faster than the sample rate; plus the lanes' pitch with
/// "KT"), raising the held signal above "Rate" 0.657; "Depth" mixes it in.
class SampleRate {
 public:
  /// The notes (from middle C) of "Rate" 0 and 1: 44100 Hz and about 99.5 Hz,
  /// as 12 ln(f / 440) log2(e) + 9 in single precision.
  static constexpr float st_lo = 55.289284f * 1.4426950f + 9.0f;
  static constexpr float st_hi = -17.837477f * 1.4426950f + 9.0f;

  /// The key-tracking Update when options is not 0.
  SampleRate(float rate, unsigned int options, Callbacks& callbacks) noexcept;

  template <bool kKeyTrack>
  void Update(const V4& pitch, const float* values, const V4* modulation) noexcept;
  void ProcessMono(V4* samples, unsigned int count) noexcept;
  void ProcessStereo(StereoV4* samples, unsigned int count) noexcept;

  V4 rate;
  V4 inverseRate;
  V4 holdRate;
  V4 increment;
  V4 outputGain;
  /// The hold clock: a new value is taken when it passes 1.
  V4 phase;
  V4 heldLeft;
  V4 heldRight;
  V4 dry;
  V4 wet;

 private:
  /// The held signal of one channel for input x on a sample that captures
  /// where mask is set, fraction past the capture.
  [[gnu::always_inline]] inline V4 Hold(V4& held, V4 x, Vantor::Vec::MaskV4 capture, V4 fraction) const noexcept;
};

}  // namespace Plexa::Engine::VoiceFX
