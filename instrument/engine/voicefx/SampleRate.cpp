/*
 * Lowers the sample rate by holding the input between the ticks of a per-lane clock, then mixes
 * the held signal with the dry one. Update sets the clock's increment and the gains; the Process
 * methods advance the phase and pass the capture mask and the new phase to Hold.
 */
#include "instrument/engine/voicefx/SampleRate.h"

namespace Plexa::Engine::VoiceFX {

namespace {
using namespace Vantor::Vec;
}  // namespace

// The phase starts at 1 so that an increment of 1 captures each sample and leaves the phase at 1,
// where Hold returns the input itself.
SampleRate::SampleRate(float sampleRate, unsigned int options, Callbacks& callbacks) noexcept
    : rate(Splat(sampleRate)),
      inverseRate(Splat(1.0f / sampleRate)),
      holdRate(Splat(440.0f)),
      increment(kfZero),
      outputGain(kfZero),
      phase(kfOne),
      heldLeft(kfZero),
      heldRight(kfZero),
      dry(kfOne),
      wet(kfZero) {
  callbacks.Update = KeyTrackTable<SampleRate>::kFunctions[options != 0];
  callbacks.ProcessMono = &Entry<&SampleRate::ProcessMono>::Call;
  callbacks.ProcessStereo = &Entry<&SampleRate::ProcessStereo>::Call;
}

template <bool kKeyTrack>
void SampleRate::Update(const V4& pitch, const float* values, const V4* modulation) noexcept {
  const V4 r = Modulated(values, modulation, 0);
  const V4 note = KeyTracked<kKeyTrack>(Splat(st_lo) + Splat(st_hi - st_lo) * r, pitch);
  // The cap at the sample rate keeps the increment at 1 or less, so subtracting 1 once is enough
  // to wrap the phase.
  holdRate = Min(rate, Hz(note - Splat(9.0f)));
  increment = holdRate * inverseRate;
  // Rises above 1 only when r exceeds about 0.657, and reaches 1.908 at r = 1.
  outputGain = Max(Splat(2.65f) * r - Splat(0.742f), kfOne);
  const V4 d = Modulated(values, modulation, 1);
  dry = kfOne - d;
  // Squared, so depth 0.5 mixes 0.5 dry with 0.25 held.
  wet = d * d;
}

V4 SampleRate::Hold(V4& held, V4 x, MaskV4 capture, V4 fraction) const noexcept {
  const V4 old = held;
  held = Select(capture, x, old);
  // Between the old and the new value by how far the clock has passed its
  // capture: at the top rate, where it captures every sample, the input.
  return Select(capture, old + (x - old) * fraction, old) * outputGain;
}

void SampleRate::ProcessMono(V4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    const V4 c = phase + increment;
    const MaskV4 capture = c >= kfOne;
    // From phase 0.8 an increment of 0.4 captures and leaves 0.2: Hold gives a fifth of the step
    // now and the full new value next time.
    phase = Select(capture, c - kfOne, c);
    samples[i] = samples[i] * dry + Hold(heldLeft, samples[i], capture, phase) * wet;
  }
}

void SampleRate::ProcessStereo(StereoV4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    // One clock serves both channels, so left and right are captured at the same instant.
    const V4 c = phase + increment;
    const MaskV4 capture = c >= kfOne;
    phase = Select(capture, c - kfOne, c);
    samples[i].left = samples[i].left * dry + Hold(heldLeft, samples[i].left, capture, phase) * wet;
    samples[i].right = samples[i].right * dry + Hold(heldRight, samples[i].right, capture, phase) * wet;
  }
}

template void SampleRate::Update<false>(const V4&, const float*, const V4*) noexcept;
template void SampleRate::Update<true>(const V4&, const float*, const V4*) noexcept;

}  // namespace Plexa::Engine::VoiceFX
