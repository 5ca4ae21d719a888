/*
 * Runs one oscillator per lane, whose phase Modulation owns and lends to its kernel by reference.
 * Update turns the two parameters into an increment and a kernel depth; the Process methods pass
 * phase, increment and block to Kernel::Process, which advances the phase before each use. The
 * phase carries over from block to block, so a change of rate bends the oscillator without a jump.
 */
#include "instrument/engine/voicefx/Modulation.h"

#include <cmath>
#include <type_traits>

namespace Plexa::Engine::VoiceFX {

namespace {

using namespace Vantor::Vec;

/// Where a voice start puts every lane's oscillator: the unipolar sine's 0.
constexpr float kStartPhase = -0.25f;
/// The longest FM sweep, 30 ms, in samples of the doubled rate per hertz.
constexpr float kLongestSweep = 0.06f;

}  // namespace

AM::AM(float) noexcept : depth(kfZero), constant(kfOne) {}

void AM::SetDepth(V4 d, V4) noexcept {
  depth = d;
  constant = kfOne - d;
}

void AM::InitVoice(std::uint32_t) noexcept {}

template <class Sample>
void AM::Process(V4& phase, V4 increment, Sample* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    phase = Wrap(phase + increment);
    // With d = 0.5 the level moves between 0.5 and 1; with d = 0 it stays at 1.
    const V4 level = UnipolarSine(phase) * depth + constant;
    if constexpr (std::is_same_v<Sample, V4>) {
      samples[i] = samples[i] * level;
    } else {
      samples[i].left = samples[i].left * level;
      samples[i].right = samples[i].right * level;
    }
  }
}

// rate / 880 is half the rate over 440 Hz: at 48000 Hz highestNote is about 138.2 and scale is 96.
// The lines are built for 0.06 * 48000 = 2880 samples, which is also SetDepth's largest result, 30
// * 96, so the two factors must change together.
FM::FM(float rate)
    : scale(Splat(0.002f * rate)),
      highestNote(Splat(12.0f * std::log2(rate / 880.0f) + 69.0f)),
      depth(kfZero),
      previousLeft(kfZero),
      previousRight(kfZero),
      lines(static_cast<unsigned int>(kLongestSweep * rate)) {}

void FM::SetDepth(V4 d, V4 note) noexcept {
  // Halves the sweep per octave above note 72, because the same sweep run twice as fast would bend
  // the pitch twice as far. At 48000 Hz, d = 0.5 and note 84 give 30 * 0.125 * 96 * 0.5 = 180
  // samples.
  const V4 above72 = Rcp(Exp2((note - Splat(k72)) * Splat(1.0f / 12.0f)));
  depth = Splat(30.0f) * (d * d * d) * scale * Min(above72, kfOne);
}

void FM::InitVoice(std::uint32_t lane) noexcept {
  previousLeft = kfZero;
  previousRight = kfZero;
  lines.Clear(lane);
}

void FM::Process(V4& phase, V4 increment, V4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    const V4 x = samples[i];
    const V4 doubled[2] = {(previousLeft + x) * kfRcp2, x};
    previousLeft = x;
    V4 sum = kfZero;
    for (const V4 u : doubled) {
      phase = Wrap(phase + increment);
      sum = sum + ModulatedDelay::WriteAndRead(lines.left, u, UnipolarSine(phase) * depth);
      lines.master.Advance();
    }
    samples[i] = sum * kfRcp2;
  }
}

void FM::Process(V4& phase, V4 increment, StereoV4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    const StereoV4 x = samples[i];
    const StereoV4 doubled[2] = {{(previousLeft + x.left) * kfRcp2, (previousRight + x.right) * kfRcp2}, x};
    previousLeft = x.left;
    previousRight = x.right;
    StereoV4 sum = {kfZero, kfZero};
    for (const StereoV4& u : doubled) {
      phase = Wrap(phase + increment);
      const V4 delay = UnipolarSine(phase) * depth;
      sum.left = sum.left + ModulatedDelay::WriteAndRead(lines.left, u.left, delay);
      // The unipolar sine keeps the left delay within 0 to depth, so the right one is not negative
      // either, as WriteAndRead requires: at depth 360, 90 on the left goes with 270 here.
      sum.right = sum.right + ModulatedDelay::WriteAndRead(lines.right, u.right, depth - delay);
      // Once for both channels, after the second has read, since they share the write position.
      lines.master.Advance();
    }
    samples[i] = {sum.left * kfRcp2, sum.right * kfRcp2};
  }
}

template <class Kernel>
Modulation<Kernel>::Modulation(float rate, unsigned int options, Callbacks& callbacks)
    : inverseRate(Splat(1.0f / (static_cast<float>(Kernel::kOversampling) * rate))),
      frequency(Hz(Splat(kLowestNote - 69.0f))),
      increment(frequency * inverseRate),
      phase(kfZero),
      kernel(rate) {
  callbacks.InitVoice = &Entry<&Modulation::InitVoice>::Call;
  callbacks.Update = KeyTrackTable<Modulation>::kFunctions[options != 0];
  callbacks.ProcessMono = &Entry<&Modulation::ProcessMono>::Call;
  callbacks.ProcessStereo = &Entry<&Modulation::ProcessStereo>::Call;
}

template <class Kernel>
template <bool kKeyTrack>
void Modulation<Kernel>::Update(const V4& pitch, const float* values, const V4* modulation) noexcept {
  // Limited before Hz, so that frequency and depth follow the same note. Rate 0.5 without key
  // tracking gives 30 + 45 = 75, about 622 Hz.
  const V4 note = kernel.LimitNote(
      KeyTracked<kKeyTrack>(Splat(kLowestNote) + Splat(kNoteRange) * Modulated(values, modulation, 0), pitch));
  frequency = Hz(note - Splat(69.0f));
  increment = frequency * inverseRate;
  kernel.SetDepth(Modulated(values, modulation, 1), note);
}

template <class Kernel>
void Modulation<Kernel>::InitVoice(std::uint32_t lane) noexcept {
  phase = Splat(kStartPhase);
  kernel.InitVoice(lane);
}

template <class Kernel>
void Modulation<Kernel>::ProcessMono(V4* samples, unsigned int count) noexcept {
  kernel.Process(phase, increment, samples, count);
}

template <class Kernel>
void Modulation<Kernel>::ProcessStereo(StereoV4* samples, unsigned int count) noexcept {
  kernel.Process(phase, increment, samples, count);
}

template class Modulation<AM>;
template class Modulation<FM>;
// Instantiating the class does not instantiate its member templates, so both Update variants are
// listed for each kernel.
template void Modulation<AM>::Update<false>(const V4&, const float*, const V4*) noexcept;
template void Modulation<AM>::Update<true>(const V4&, const float*, const V4*) noexcept;
template void Modulation<FM>::Update<false>(const V4&, const float*, const V4*) noexcept;
template void Modulation<FM>::Update<true>(const V4&, const float*, const V4*) noexcept;

}  // namespace Plexa::Engine::VoiceFX
