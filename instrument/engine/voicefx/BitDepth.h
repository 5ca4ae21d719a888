#pragma once

#include "instrument/engine/voicefx/VoiceFX.h"

namespace Plexa::Engine::VoiceFX {

/// "BitDepth": rounds the signal to "Bits" (12 bits at 0 down to 1 bit at 1,
/// the steps of 5 bits and fewer shrunk in proportion, so the lowest depths
/// stay quiet); "Mix" mixes it in.
class BitDepth {
 public:
  static constexpr float st_lo = 12.0f;
  static constexpr float st_five = 5.0f;
  static constexpr float st_rcp_five = 1.0f / 5.0f;

  /// 12 bits (scale 2048), dry 1, wet 0.
  BitDepth(float rate, unsigned int options, Callbacks& callbacks) noexcept;

  void Update(const V4& pitch, const float* values, const V4* modulation) noexcept;
  void ProcessMono(V4* samples, unsigned int count) noexcept;
  void ProcessStereo(StereoV4* samples, unsigned int count) noexcept;

  V4 scale;  ///< 2^(bits - 1)
  V4 step;   ///< the output step
  V4 dry;
  V4 wet;

 private:
  [[gnu::always_inline]] inline V4 Tick(V4 x) const noexcept;
};

}  // namespace Plexa::Engine::VoiceFX
