/*
 * Shifts frequencies by single-sideband modulation. Each sample passes through two all-pass
 * chains, whose outputs are multiplied by two sines a quarter period apart and summed, which
 * cancels most of the lower sideband. Update sets the oscillator's increment and the mix; the
 * process methods call Advance once a frame and then Tick once per channel, each channel with its
 * own Memory.
 */
#include "instrument/engine/voicefx/FrequencyShifter.h"

namespace Plexa::Engine::VoiceFX {

namespace {

using namespace Vantor::Vec;

constexpr float kPi = 3.14159265358979f;

}  // namespace

FrequencyShifter::FrequencyShifter(float rate, unsigned int, Callbacks& callbacks) noexcept
    : inverseRate(Splat(1.0f / rate)),
      frequency(kfZero),
      increment(kfZero),
      phase(kfZero),
      left{},
      right{},
      dry(kfOne),
      wet(kfZero) {
  for (unsigned int chain = 0; chain < 2; ++chain) {
    for (unsigned int k = 0; k < kStages; ++k) {
      // At 48 kHz the 798.458 Hz pole gives w = 0.784 and a coefficient of -0.121. For positive w
      // the magnitude stays below 1, which keeps the recursive stage stable.
      const V4 w = Splat(st_fifteen * kPi * kPoles[chain][k]) * inverseRate;
      coefficients[chain][k] = -((kfOne - w) * RcpRefined(kfOne + w));
    }
  }
  callbacks.Update = &Entry<&FrequencyShifter::Update>::Call;
  callbacks.ProcessMono = &Entry<&FrequencyShifter::ProcessMono>::Call;
  callbacks.ProcessStereo = &Entry<&FrequencyShifter::ProcessStereo>::Call;
}

// The pitch is ignored, so the shift is the same for every key.
void FrequencyShifter::Update(const V4&, const float* values, const V4* modulation) noexcept {
  const V4 note = Modulated(values, modulation, 0) * Splat(st_range) + Splat(st_base);
  frequency = Hz(note - Splat(9.0f));
  increment = frequency * inverseRate;
  const V4 d = Modulated(values, modulation, 1);
  const V4 rest = kfOne - d;
  dry = (Splat(2.0f) - rest) * rest;  // 1 - d^2
  // 1 - (1 - d)^2, the mirror of dry: at d = 0.5 both gains are 0.75.
  wet = (Splat(2.0f) - d) * d;
}

void FrequencyShifter::Chains(Memory& memory, V4 x, V4 out[2]) noexcept {
  for (unsigned int chain = 0; chain < 2; ++chain) {
    V4 in = x;
    V4 previousIn = memory.input;
    for (unsigned int k = 0; k < kStages; ++k) {
      V4& previousOut = memory.output[chain][k];
      const V4 y = coefficients[chain][k] * (in - previousOut) + previousIn;
      // A stage's previous input is the previous output of the stage before it, so one stored
      // value per stage is enough. It has to be taken before previousOut is overwritten.
      previousIn = previousOut;
      previousOut = y;
      in = y;
    }
    out[chain] = in;
  }
  // Stored last, because both chains start from the previous input.
  memory.input = x;
}

V4 FrequencyShifter::Tick(Memory& memory, V4 x, V4 sa, V4 sb) noexcept {
  V4 chains[2];
  Chains(memory, x, chains);
  return x * dry + (chains[0] * sa + chains[1] * sb) * wet;
}

void FrequencyShifter::Advance(V4& sa, V4& sb) noexcept {
  phase = Wrap(phase + increment);
  sa = BipolarSine(phase);
  // Wrapped again, since a quarter back can fall below the start of the period.
  sb = BipolarSine(Wrap(phase - Splat(0.25f)));
}

void FrequencyShifter::ProcessMono(V4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    V4 sa, sb;
    Advance(sa, sb);
    samples[i] = Tick(left, samples[i], sa, sb);
  }
}

void FrequencyShifter::ProcessStereo(StereoV4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    V4 sa, sb;
    // One step for both channels: a second would double the shift and separate their phases.
    Advance(sa, sb);
    samples[i].left = Tick(left, samples[i].left, sa, sb);
    samples[i].right = Tick(right, samples[i].right, sa, sb);
  }
}

}  // namespace Plexa::Engine::VoiceFX
