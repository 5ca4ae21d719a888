#pragma once

#include "instrument/engine/voicefx/ModulatedDelay.h"
#include "instrument/engine/voicefx/VoiceFX.h"

#include <cstdint>

namespace Plexa::Engine::VoiceFX {

/// What "AM" does with the oscillator: the level follows the unipolar
/// parabolic sine, by depth d between full and 1 - d.
struct AM {
  static constexpr unsigned int kOversampling = 1;

  explicit AM(float rate) noexcept;
  V4 LimitNote(V4 note) const noexcept { return note; }
  void SetDepth(V4 d, V4 note) noexcept;
  void InitVoice(std::uint32_t lane) noexcept;
  template <class Sample>
  void Process(V4& phase, V4 increment, Sample* samples, unsigned int count) noexcept;

  V4 depth;     ///< d
  V4 constant;  ///< 1 - d
};

/// What "FM" does with the oscillator, at twice the rate: each input sample
/// becomes two (the mean with the previous one, then itself), each is written
/// into a delay line and read back at a delay the unipolar sine sweeps, and
/// the two are averaged. The left channel is read at D, the right at depth -
/// D, so their sweeps run opposite.
struct FM {
  static constexpr unsigned int kOversampling = 2;
  /// Above this note the sweep shrinks with the modulator's frequency.
  static constexpr float k72 = 72.0f;

  explicit FM(float rate);
  /// At most the note of fs / 2.
  V4 LimitNote(V4 note) const noexcept { return Vantor::Vec::Min(note, highestNote); }
  void SetDepth(V4 d, V4 note) noexcept;
  void InitVoice(std::uint32_t lane) noexcept;
  void Process(V4& phase, V4 increment, V4* samples, unsigned int count) noexcept;
  void Process(V4& phase, V4 increment, StereoV4* samples, unsigned int count) noexcept;

  V4 scale;        ///< 0.002 fs: 1 ms in samples of the doubled rate, times 2
  V4 highestNote;  ///< the note of fs / 2
  V4 depth;        ///< the sweep in samples of the doubled rate
  V4 previousLeft;
  V4 previousRight;
  ModulatedDelay lines;
};

/// "AM" and "FM": a parabolic oscillator at "Rate" (notes 30 to 120, 46.25 Hz
/// to 8372 Hz, plus the lanes' pitch with "KT") drives Kernel by "Depth".
/// A voice start restarts the oscillators of all four lanes.
template <class Kernel>
class Modulation {
 public:
  static constexpr float kLowestNote = 30.0f;
  static constexpr float kNoteRange = 90.0f;

  /// The key-tracking Update when options is not 0.
  Modulation(float rate, unsigned int options, Callbacks& callbacks);

  template <bool kKeyTrack>
  void Update(const V4& pitch, const float* values, const V4* modulation) noexcept;
  void InitVoice(std::uint32_t lane) noexcept;
  void ProcessMono(V4* samples, unsigned int count) noexcept;
  void ProcessStereo(StereoV4* samples, unsigned int count) noexcept;

  V4 inverseRate;  ///< 1 / (oversampling fs)
  V4 frequency;
  V4 increment;
  V4 phase;
  Kernel kernel;
};

}  // namespace Plexa::Engine::VoiceFX
