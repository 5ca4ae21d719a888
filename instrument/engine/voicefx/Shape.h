#pragma once

#include "instrument/engine/voicefx/VoiceFX.h"

#include <cstdint>

namespace Plexa::Engine::VoiceFX {

/// "Shape": a level compressor that raises quiet input ("Compress", the page
/// value) in front of a soft waveshaper ("Drive", up to +60 dB). In stereo
/// one level, the louder channel's, sets both channels' gain, and the shaper
/// adds only its colouring to the compressed signal.
class Shape {
 public:
  /// Compress 0, dry 1, wet 0, drive gain 1, lanes 0.
  Shape(float rate, unsigned int options, Callbacks& callbacks) noexcept;

  void Update(const V4& pitch, const float* values, const V4* modulation) noexcept;
  /// The lane's envelope and gains start at 0.75.
  void InitVoice(std::uint32_t lane) noexcept;
  void ProcessMono(V4* samples, unsigned int count) noexcept;
  void ProcessStereo(StereoV4* samples, unsigned int count) noexcept;

  V4 compress;   ///< C
  V4 weight;     ///< W = 0.5 (1 - C)^3 + 0.5
  V4 release;    ///< R, the 1 % factor of 2.5 ms
  V4 smoothing;  ///< K, 1 - the 1 % factor of 3 ms
  V4 envelope;
  V4 gainTarget;
  V4 gain;
  V4 drive;  ///< G
  V4 dry;
  V4 wet;

 private:
  /// The level stage for the lanes' level a: the smoothed gain.
  [[gnu::always_inline]] inline V4 Level(V4 a) noexcept;
  [[gnu::always_inline]] inline V4 Shaped(V4 x) const noexcept;
};

}  // namespace Plexa::Engine::VoiceFX
