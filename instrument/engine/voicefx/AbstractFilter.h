#pragma once

#include "instrument/engine/voicefx/VoiceFX.h"

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"

namespace Plexa::Engine::VoiceFX {

/// The response a filter gives at its output.
enum class FilterType : unsigned int { kLowPass = 0, kBandPass = 1, kHighPass = 2, kNotch = 3 };

/// What the resonant filters share: the cutoff scale and its registration.
/// Parameter 0 is the cutoff, st_base + st_range v semitones from middle C
/// (32.70 Hz to 21096 Hz), parameter 1 the resonance, which only the page
/// value sets.
class AbstractFilter {
 public:
  static constexpr float st_base = -36.0f;
  static constexpr float st_range = 112.0f;

  /// "KT" appended to the options, "Cutoff" (default 0.5) as parameter 0 and
  /// "Resonance" (percent, default 0.125, flags 1) as parameter 1. The same
  /// for every response.
  /// Defined beside the registry, its only user.
  template <FilterType kType>
  static void Register(Vantor::Array<Vantor::Reference<Nodal::Param::Properties>>& parameters,
                       Vantor::Array<Vantor::WStringView>& options);

  /// The lanes' cutoff in Hz: the note (v + m) st_range + st_base, plus the
  /// lanes' pitch with key tracking, limited to [1, highest]. Audio thread.
  template <bool kKeyTrack>
  static V4 Cutoff(const V4& pitch, const float* values, const V4* modulation, float highest) noexcept {
    const V4 note = KeyTracked<kKeyTrack>((Splat(values[0]) + modulation[0]) * Splat(st_range) + Splat(st_base), pitch);
    return Vantor::Vec::Clamp(Hz(note - Splat(9.0f)), Splat(1.0f), Splat(highest));
  }
};

}  // namespace Plexa::Engine::VoiceFX
