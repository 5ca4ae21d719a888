#pragma once

#include "instrument/engine/voicefx/AbstractFilter.h"
#include "instrument/engine/voicefx/VoiceFX.h"

#include <cstdint>

namespace Plexa::Engine::VoiceFX {

/// The two-pole state-variable filter of the types "LP", "BP", "HP" and
/// "Notch": trapezoidal integrators solved for the current sample, written
/// over the previous outputs, with soft-limited memories so that full
/// resonance cannot run away. The cutoff is per lane; the resonance (the
/// notch: 1 - depth) is the slot's page value.
template <FilterType kType>
class SVF {
 public:
  static constexpr float kHighest = 21100.0f;
  /// The level the memories are held within.
  static constexpr float kLimit = 250.0f;

  /// Cutoff 1 Hz, resonance 0, memories 0; the key-tracking Update when
  /// options is not 0.
  SVF(float rate, unsigned int options, Callbacks& callbacks) noexcept;

  template <bool kKeyTrack>
  void Update(const V4& pitch, const float* values, const V4* modulation) noexcept;
  void InitVoice(std::uint32_t lane) noexcept;
  /// The left memories.
  void ProcessMono(V4* samples, unsigned int count) noexcept;
  void ProcessStereo(StereoV4* samples, unsigned int count) noexcept;

  /// One channel's previous outputs.
  struct Memory {
    V4 hp1, bp1, lp1;
  };

  V4 inverseRate;
  V4 cutoff;
  V4 resonance;
  V4 limit;
  V4 g;
  V4 c1;  ///< k + 2g, k = 2 (1 - r)
  V4 c2;  ///< g (k + g)
  V4 a;   ///< the estimate of 1 / (1 + c2)
  V4 gain;
  V4 gain2;  ///< of the band-pass output
  Memory left;
  Memory right;

 private:
  void SetCoefficients() noexcept;
  [[gnu::always_inline]] inline V4 Tick(Memory& memory, V4 x, V4 rcpLimit) noexcept;
};

}  // namespace Plexa::Engine::VoiceFX
