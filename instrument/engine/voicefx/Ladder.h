#pragma once

#include "instrument/engine/voicefx/AbstractFilter.h"
#include "instrument/engine/voicefx/VoiceFX.h"

#include <cstdint>

namespace Plexa::Engine::VoiceFX {

/// The four-pole ladder of the types "LP24" and "HP24": four trapezoidal
/// one-poles in a loop whose feedback is solved for the current sample, a
/// soft-saturated loop input, and a 50 Hz one-pole that follows the last
/// stage. The cutoff is per lane; the resonance is the slot's page value.
template <FilterType kType>
class Ladder {
  static_assert(kType == FilterType::kLowPass || kType == FilterType::kHighPass);

 public:
  static constexpr float kHighest = 22000.0f;
  /// Where the rational tan reaches about 16.
  static constexpr float kHighestAngle = 1.50845f;
  /// log2(e), the factor of the saturator's 2^x.
  static constexpr float f_log_2_71828 = 1.4426949f;
  /// log2(10) / 20: decibels to a power of 2.
  static constexpr float f_db2a_mult = 0.16609840f;

  /// Cutoff 500 Hz, resonance 0.5, memories 0; the key-tracking Update when
  /// options is not 0.
  Ladder(float rate, unsigned int options, Callbacks& callbacks) noexcept;

  template <bool kKeyTrack>
  void Update(const V4& pitch, const float* values, const V4* modulation) noexcept;
  void InitVoice(std::uint32_t lane) noexcept;
  void ProcessMono(V4* samples, unsigned int count) noexcept;
  void ProcessStereo(StereoV4* samples, unsigned int count) noexcept;

  /// A one-pole of tan(w): a, its negation and the estimate of 1 / (1 + a).
  struct OnePole {
    V4 a, minusA, h;
  };
  /// One channel: the four stages and the 50 Hz one-pole.
  struct Memory {
    V4 s1, s2, s3, s4, s5;
  };

  /// a = T(w), the rational tan, its quotient refined once.
  static V4 Tan(V4 w) noexcept;
  /// The loop input's soft limit to ±1: cubic near 0, tanh up to 20, the
  /// sign beyond.
  [[gnu::always_inline]] static inline V4 Saturate(V4 u) noexcept;

  V4 inverseRate;
  V4 cutoff;
  V4 resonance;
  V4 k;  ///< -4 r
  OnePole stage;
  V4 G;              ///< a h
  OnePole follower;  ///< the 50 Hz one-pole
  V4 G4;
  V4 c0;  ///< the loop's instantaneous gain
  V4 b0;  ///< the estimate of 1 / (1 - c0)
  V4 lowPassGain;
  V4 highPassGain;
  Memory left;
  Memory right;

 private:
  static OnePole MakeOnePole(V4 hz, V4 inverseRate) noexcept;
  void SetCoefficients() noexcept;
  [[gnu::always_inline]] inline V4 Tick(Memory& memory, V4 x) noexcept;
};

}  // namespace Plexa::Engine::VoiceFX
