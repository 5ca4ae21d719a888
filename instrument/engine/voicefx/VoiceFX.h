#pragma once

#include "audio/dsp/Stereo.h"
#include "audio/network/VoiceFXMap.h"
#include "framework/core/TBinder.h"
#include "framework/system/Exp2V4.h"
#include "framework/system/VecMath.h"

#include <cstdint>

// What the per-voice effects share. Each effect is a class whose object is
// the state of one slot for one voice block, four voices (lanes) at a time:
//
//   constructor (rate, options, callbacks)  main thread, where the voice-effect
//                                           processor is built: fills the
//                                           callbacks the effect needs
//   Update (pitch, values, modulation)      every step of four samples while the
//                                           values move, and at a voice start
//   InitVoice (lane)                        a voice starts in lane, after Update
//   ProcessMono / ProcessStereo             the step's samples, in place
//   destructor                              main thread, with the processor
//
// Update, InitVoice and the process functions run on the audio thread: they
// allocate nothing, lock nothing, and their sample loops hold no division and
// no call (the lane functions of VecMath.h are single instructions).

namespace Plexa::Engine::VoiceFX {

using V4 = Vantor::Vec::TypeV4;
using I4 = Vantor::Vec::TypeI4;
using StereoV4 = DSP::Stereo<V4>;
using Nodal::VoiceFX::Callbacks;
using Vantor::Vec::Splat;

/// The callback of an effect's member function: the state memory is the
/// effect object.
template <auto kMember>
struct Entry;

template <class T, class... Args, void (T::*kMember)(Args...) noexcept>
struct Entry<kMember> {
  static void Call(void* data, Args... args) noexcept { (static_cast<T*>(data)->*kMember)(args...); }
};

/// The two Update variants of an effect T with a member template
/// Update<kKeyTrack>: entry 1 adds the lanes' pitch to the frequency note.
template <class T>
struct KeyTrackBinder {
  using Function = Callbacks::UpdateFn;
  template <bool kKeyTrack>
  static constexpr Function Bind() noexcept {
    return &Entry<&T::template Update<kKeyTrack>>::Call;
  }
};

template <class T>
using KeyTrackTable = Vantor::Detail::TBinder<KeyTrackBinder<T>, 1>;

/// 440 2^(semitones / 12): the frequency semitones above A 440, by the fast
/// 2^x.
inline V4 Hz(V4 semitones) noexcept { return Vantor::Vec::Exp2(semitones * Splat(1.0f / 12.0f)) * Splat(440.0f); }

/// note, plus the lanes' pitch when keys track.
template <bool kKeyTrack>
V4 KeyTracked(V4 note, const V4& pitch) noexcept {
  if constexpr (kKeyTrack) return note + pitch;
  return note;
}

/// Parameter index of the slot with its lanes' modulation, limited to [0, 1].
inline V4 Modulated(const float* values, const V4* modulation, unsigned int index) noexcept {
  return Vantor::Vec::Clamp01(Splat(values[index]) + modulation[index]);
}

/// v with lane set to value.
inline void SetLane(V4& v, std::uint32_t lane, float value) noexcept { v[lane & 3] = value; }

}  // namespace Plexa::Engine::VoiceFX
