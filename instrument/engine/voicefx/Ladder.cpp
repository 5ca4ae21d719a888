/*
 * Runs a four-stage resonant ladder whose feedback is solved within the sample instead of taken
 * from the last one. Update turns cutoff and resonance into coefficients through SetCoefficients,
 * which derives the stage, loop and gain values as one set; Tick reads them and advances the
 * channel's five states. Mono uses the left memory only, and the response is fixed by the template
 * argument.
 */
#include "instrument/engine/voicefx/Ladder.h"

namespace Plexa::Engine::VoiceFX {

namespace {

using namespace Vantor::Vec;

constexpr float kPi = 3.14159265358979f;

}  // namespace

// The follower is computed from inverseRate, which must therefore be declared ahead of it.
// SetCoefficients makes the filter usable at 500 Hz and resonance 0.5 before the first Update.
template <FilterType kType>
Ladder<kType>::Ladder(float rate, unsigned int options, Callbacks& callbacks) noexcept
    : inverseRate(Splat(1.0f / rate)),
      cutoff(Splat(500.0f)),
      resonance(Splat(0.5f)),
      follower(MakeOnePole(Splat(50.0f), inverseRate)),
      left{},
      right{} {
  SetCoefficients();
  callbacks.InitVoice = &Entry<&Ladder::InitVoice>::Call;
  callbacks.Update = KeyTrackTable<Ladder>::kFunctions[options != 0];
  callbacks.ProcessMono = &Entry<&Ladder::ProcessMono>::Call;
  callbacks.ProcessStereo = &Entry<&Ladder::ProcessStereo>::Call;
}

// A rational approximation, followed by one correction that removes most of the error of Rcp. The
// denominator reaches zero near w = 1.571, so callers must keep w below that.
template <FilterType kType>
V4 Ladder<kType>::Tan(V4 w) noexcept {
  const V4 n = w * (Splat(1.00005f) + w * (Splat(0.0388452f) - Splat(0.0896638f) * w));
  const V4 d = kfOne + w * (Splat(0.0404318f) - Splat(0.430871f) * w);
  const V4 e = Rcp(d);
  const V4 t = n * e;
  return t + (n - d * t) * e;
}

// tanh u as (e^2u - 1) / (e^2u + 1). Near 0 the subtraction would lose precision, so a cubic takes
// over; beyond 20 the result is the sign. All three are computed and Select keeps one per lane, so
// an overflowing exponential is not used.
template <FilterType kType>
V4 Ladder<kType>::Saturate(V4 u) noexcept {
  const V4 magnitude = Abs(u);
  const V4 cubic = u - u * u * u * Splat(1.0f / 3.0f);
  const V4 e = Exp2(Splat(2.0f) * u * Splat(f_log_2_71828));
  const V4 n = e - kfOne;
  const V4 d = e + kfOne;
  const V4 r = Rcp(d);
  const V4 t = n * r;
  const V4 tanh = t + (n - d * t) * r;
  return Select(magnitude <= Splat(0.05f), cubic, Select(magnitude <= Splat(20.0f), tanh, Sign(u)));
}

// At a quarter of the sample rate the angle is pi / 4, so a is about 1 and h 0.5. The limit on the
// angle keeps Tan short of its pole.
template <FilterType kType>
typename Ladder<kType>::OnePole Ladder<kType>::MakeOnePole(V4 hz, V4 inverseRate) noexcept {
  const V4 a = Tan(Min(Splat(kPi) * hz * inverseRate, Splat(kHighestAngle)));
  return OnePole{a, -a, Rcp(kfOne + a)};
}

template <FilterType kType>
template <bool kKeyTrack>
void Ladder<kType>::Update(const V4& pitch, const float* values, const V4* modulation) noexcept {
  cutoff = AbstractFilter::Cutoff<kKeyTrack>(pitch, values, modulation, kHighest);
  // Only the page value sets the resonance; below 0 it is 0.
  resonance = Max(Splat(values[1]), kfZero);
  SetCoefficients();
}

template <FilterType kType>
void Ladder<kType>::SetCoefficients() noexcept {
  k = Splat(-4.0f) * resonance;
  stage = MakeOnePole(cutoff, inverseRate);
  G = stage.a * stage.h;
  const V4 G2 = G * G;
  G4 = G2 * G2;
  // The loop's gain within one sample. With resonance 0.5 and G 0.5, k is -2, c0 -0.125 and b0 1 /
  // 1.125 = 0.889. Resonance must not be negative: then c0 is at most 0 and the divisor at least
  // 1.
  c0 = k * (follower.a * G4 * follower.h + G4 * follower.h);
  b0 = Rcp(kfOne - c0);
  const V4 r = Min(resonance, Splat(0.75f));
  lowPassGain = Exp2(Splat(12.0f) * r * Splat(f_db2a_mult));   // up to +9 dB
  highPassGain = Exp2(Splat(-3.0f) * r * Splat(f_db2a_mult));  // down to -2.25 dB
}

template <FilterType kType>
void Ladder<kType>::InitVoice(std::uint32_t lane) noexcept {
  for (Memory* memory : {&left, &right})
    for (V4* s : {&memory->s1, &memory->s2, &memory->s3, &memory->s4, &memory->s5}) SetLane(*s, lane, 0.0f);
}

template <FilterType kType>
V4 Ladder<kType>::Tick(Memory& memory, V4 x) noexcept {
  x = x * (kType == FilterType::kLowPass ? lowPassGain : highPassGain);
  // The four stages' answer to silence, and from it the feedback.
  const V4 y1z = memory.s1 - G * memory.s1;
  const V4 y2z = memory.s2 + G * (y1z - memory.s2);
  const V4 y3z = memory.s3 + G * (y2z - memory.s3);
  const V4 y4z = memory.s4 + G * (y3z - memory.s4);
  const V4 q = (y4z - memory.s5) * follower.h;
  const V4 f = q + memory.s5 + follower.a * q;
  // Equals (x + k f) / (1 - c0), the ladder's input with its own feedback included, ignoring the
  // saturation. The quarter here and the 4 below bound ut to -4..4: an input of 4 becomes 3.05.
  const V4 u = (x + (c0 * x + k * f) * b0) * Splat(0.25f);
  const V4 ut = Splat(4.0f) * Saturate(u);
  V4 y[4];
  V4 in = ut;
  V4* s[4] = {&memory.s1, &memory.s2, &memory.s3, &memory.s4};
  for (unsigned int j = 0; j < 4; ++j) {
    // v works out to G (in - s). The output is s + v and the new state s + 2 v, the trapezoidal
    // rule, so the state must be written after y[j].
    const V4 v = ((stage.minusA * in - *s[j]) * stage.h + in) * stage.a;
    y[j] = *s[j] + v;
    *s[j] = y[j] + v;
    in = y[j];
  }
  memory.s5 = memory.s5 + Splat(2.0f) * follower.a * ((follower.minusA * y[3] - memory.s5) * follower.h + y[3]);
  if constexpr (kType == FilterType::kLowPass) return y[3];
  // The binomial weights of (1 - low pass)^4. For a constant input the taps all settle at ut and 1
  // - 4 + 6 - 4 + 1 = 0.
  return ut - Splat(4.0f) * y[0] + Splat(6.0f) * y[1] - Splat(4.0f) * y[2] + y[3];
}

template <FilterType kType>
void Ladder<kType>::ProcessMono(V4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) samples[i] = Tick(left, samples[i]);
}

template <FilterType kType>
void Ladder<kType>::ProcessStereo(StereoV4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    samples[i].left = Tick(left, samples[i].left);
    samples[i].right = Tick(right, samples[i].right);
  }
}

// Instantiating the class does not instantiate its member template Update, hence the separate
// lines. Another response would also need a branch in Tick, which treats whatever is not low pass
// as high pass.
template class Ladder<FilterType::kLowPass>;
template class Ladder<FilterType::kHighPass>;
template void Ladder<FilterType::kLowPass>::Update<false>(const V4&, const float*, const V4*) noexcept;
template void Ladder<FilterType::kLowPass>::Update<true>(const V4&, const float*, const V4*) noexcept;
template void Ladder<FilterType::kHighPass>::Update<false>(const V4&, const float*, const V4*) noexcept;
template void Ladder<FilterType::kHighPass>::Update<true>(const V4&, const float*, const V4*) noexcept;

}  // namespace Plexa::Engine::VoiceFX
