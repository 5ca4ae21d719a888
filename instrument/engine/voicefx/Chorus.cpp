/*
 * Delays both channels by opposite sweeps of one LFO and mixes the result with the input under a
 * fade. The constructor picks the Update and ProcessStereo variants from the option bits. Update
 * sets targets and steps; ProcessStereo moves phase, depth and fade towards them sample by sample.
 * InitVoice copies the depth target, so a lane starts at its full sweep only if Update has run
 * before.
 */
#include "instrument/engine/voicefx/Chorus.h"

namespace Plexa::Engine::VoiceFX {

namespace {

using namespace Vantor::Vec;

/// The longest sweep, 200 ms, per hertz of the sample rate.
constexpr float kLongest = 0.2f;

// Makes the replace flag a table index, so the mix is chosen once at construction and not per
// sample.
struct ProcessBinder {
  using Function = Callbacks::ProcessStereoFn;
  template <bool kReplace>
  static constexpr Function Bind() noexcept {
    return &Entry<&Chorus::ProcessStereo<kReplace>>::Call;
  }
};

}  // namespace

// The lines hold 200 ms because the largest sweep at "Depth" 1 is 100 ms times the highest factor,
// 2.
Chorus::Chorus(float rate, unsigned int options, Callbacks& callbacks)
    : scale(Splat(0.001f * rate)),
      smoothing(kfOne - OnePercentFactor(100.0f, rate)),
      depthTarget(kfZero),
      depth(kfZero),
      lfoFrequency(kfOne),
      inverseRate(Splat(1.0f / rate)),
      fade(kfZero),
      fadeStep(kfZero),
      lines(static_cast<unsigned int>(kLongest * rate)) {
  increment = lfoFrequency * inverseRate;
  phase = kfZero;
  callbacks.InitVoice = &Entry<&Chorus::InitVoice>::Call;
  callbacks.Update = KeyTrackTable<Chorus>::kFunctions[options & 1];
  callbacks.ProcessStereo = Vantor::Detail::TBinder<ProcessBinder, 1>::kFunctions[(options >> 1) & 1];
}

template <bool kKeyTrack>
void Chorus::Update(const V4& pitch, const float* values, const V4* modulation) noexcept {
  const V4 note =
      KeyTracked<kKeyTrack>(Splat(kNoteRange) * Modulated(values, modulation, 0) + Splat(kLowestNote), pitch);
  lfoFrequency = Hz(note - Splat(60.0f) - Splat(9.0f));
  increment = lfoFrequency * inverseRate;
  const V4 d = Modulated(values, modulation, 1);
  // Half as deep per octave of the LFO, within 1/16 and 2.
  const V4 factor = Clamp(Rcp(Exp2((note + Splat(48.0f)) * Splat(1.0f / 12.0f))), Splat(0.0625f), Splat(2.0f));
  // "Rate" 0.25 without key tracking is note -60, so factor is 2; "Depth" 0.5 then gives 100 *
  // 0.125 * 2 = 25 ms, 1200 samples at 48 kHz, and a fade of 2400 samples.
  depthTarget = Splat(100.0f) * (d * d * d) * scale * factor;
  // Without depth the step is infinite: the fade is complete at once.
  fadeStep = kfRcp2 * Rcp(depthTarget);
}

// Touches one lane, since the others may be sounding. Clearing the lines keeps the lane's earlier
// signal out of the new voice.
void Chorus::InitVoice(std::uint32_t lane) noexcept {
  SetLane(phase, lane, 0.5f);
  SetLane(fade, lane, 0.0f);
  SetLane(depth, lane, depthTarget[lane & 3]);
  lines.Clear(lane);
}

template <bool kReplace>
void Chorus::ProcessStereo(StereoV4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    phase = Wrap(phase + increment);
    depth = depth + (depthTarget - depth) * smoothing;
    // The two delays add up to depth: as one channel's grows, the other's shrinks.
    const V4 delay = UnipolarSine(phase) * depth;
    const V4 left = ModulatedDelay::WriteAndRead(lines.left, samples[i].left, delay);
    const V4 right = ModulatedDelay::WriteAndRead(lines.right, samples[i].right, depth - delay);
    // The delayed signal rises with the cube of fade while the replaced dry one falls linearly: at
    // 0.5 they stand at 0.125 and 0.5.
    const V4 level = fade * fade * fade;
    if constexpr (kReplace) {
      samples[i] = {left * level + samples[i].left * (kfOne - fade), right * level + samples[i].right * (kfOne - fade)};
    } else {
      samples[i] = {(left * level + samples[i].left) * Splat(0.75f), (right * level + samples[i].right) * Splat(0.75f)};
    }
    // Once a frame, after both channels have used their lines.
    lines.master.Advance();
    fade = Min(fade + fadeStep, kfOne);
  }
}

template void Chorus::Update<false>(const V4&, const float*, const V4*) noexcept;
template void Chorus::Update<true>(const V4&, const float*, const V4*) noexcept;
template void Chorus::ProcessStereo<false>(StereoV4*, unsigned int) noexcept;
template void Chorus::ProcessStereo<true>(StereoV4*, unsigned int) noexcept;

}  // namespace Plexa::Engine::VoiceFX
