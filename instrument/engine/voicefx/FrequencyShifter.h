#pragma once

#include "instrument/engine/voicefx/VoiceFX.h"

#include <cstdint>

namespace Plexa::Engine::VoiceFX {

/// "Frequency Shifter": two chains of six first-order all-passes whose
/// outputs stay about 90 degrees apart over the audio band, ring-modulated by
/// a quadrature pair of parabolic sines and summed, so every partial moves up
/// by "Frequency" (4.09 Hz to 2093 Hz); "Depth" fades from the dry signal to
/// the shifted one.
class FrequencyShifter {
 public:
  static constexpr float st_base = -72.0f;
  static constexpr float st_range = 108.0f;
  /// The pole frequencies' scale in the all-pass coefficients.
  static constexpr float st_fifteen = 15.0f;
  static constexpr unsigned int kStages = 6;
  /// The pole frequencies (Hz) of chains A and B.
  static constexpr float kPoles[2][kStages] = {{0.3609f, 2.7412f, 11.1573f, 44.7581f, 179.624f, 798.458f},
                                               {1.2524f, 5.5671f, 23.3423f, 89.6271f, 364.791f, 2770.11f}};

  FrequencyShifter(float rate, unsigned int options, Callbacks& callbacks) noexcept;

  void Update(const V4& pitch, const float* values, const V4* modulation) noexcept;
  void ProcessMono(V4* samples, unsigned int count) noexcept;
  void ProcessStereo(StereoV4* samples, unsigned int count) noexcept;

  /// One channel: each stage's previous output, and the previous input.
  struct Memory {
    V4 output[2][kStages];
    V4 input;
  };

  V4 inverseRate;
  V4 frequency;
  V4 increment;
  V4 phase;
  /// Chain A's coefficients, then chain B's.
  V4 coefficients[2][kStages];
  Memory left;
  Memory right;
  V4 dry;
  V4 wet;

 private:
  /// The two chains' outputs for x.
  [[gnu::always_inline]] inline void Chains(Memory& memory, V4 x, V4 out[2]) noexcept;
  [[gnu::always_inline]] inline V4 Tick(Memory& memory, V4 x, V4 sa, V4 sb) noexcept;
  /// The oscillator one sample on: its sine and its sine a quarter behind.
  [[gnu::always_inline]] inline void Advance(V4& sa, V4& sb) noexcept;
};

}  // namespace Plexa::Engine::VoiceFX
