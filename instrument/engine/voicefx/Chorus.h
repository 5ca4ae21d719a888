#pragma once

#include "instrument/engine/voicefx/ModulatedDelay.h"
#include "instrument/engine/voicefx/VoiceFX.h"

#include <cstdint>

namespace Plexa::Engine::VoiceFX {

/// "Chorus": each channel read from a delay line whose length a slow
/// parabolic LFO sweeps, the two channels in opposite directions, up to
/// 100 ms times "Depth" cubed (scaled down as the LFO gets faster). The
/// chorus fades in over about twice its depth in samples after a voice
/// starts. With "W" the delayed signal replaces the dry one as it fades in;
/// without, both are summed at 0.75. Stereo only.
class Chorus {
 public:
  /// The LFO's note number (69 is A 440) at "Rate" 0, and its span: 0.064 Hz to
  /// 16.4 Hz, 0.26 Hz at the default 0.25.
  static constexpr float kLowestNote = -84.0f;
  static constexpr float kNoteRange = 96.0f;

  /// The key-tracking Update with "KT" (bit 0), the replacing mix with "W"
  /// (bit 1).
  Chorus(float rate, unsigned int options, Callbacks& callbacks);

  template <bool kKeyTrack>
  void Update(const V4& pitch, const float* values, const V4* modulation) noexcept;
  /// The lane's LFO at 0.5, its fade at 0, its depth at its target, its
  /// lines cleared.
  void InitVoice(std::uint32_t lane) noexcept;
  template <bool kReplace>
  void ProcessStereo(StereoV4* samples, unsigned int count) noexcept;

  V4 scale;        ///< 0.001 fs: samples per millisecond
  V4 smoothing;    ///< K, 1 - the 1 % factor of 100 ms
  V4 depthTarget;  ///< in samples
  V4 depth;        ///< smoothed, in samples
  V4 lfoFrequency;
  V4 increment;
  V4 phase;
  V4 inverseRate;
  V4 fade;
  V4 fadeStep;
  ModulatedDelay lines;
};

}  // namespace Plexa::Engine::VoiceFX
