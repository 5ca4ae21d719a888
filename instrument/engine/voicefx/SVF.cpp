/*
 * Turns cutoff and resonance into coefficients once per Update and runs each sample through Tick,
 * which solves the two-integrator loop in closed form and picks the output that kType asks for.
 * Both channels share the coefficients but keep their own memories. Tick's result depends on the
 * memories of the sample before, so samples must be processed in order.
 */
#include "instrument/engine/voicefx/SVF.h"

#include <bit>

namespace Plexa::Engine::VoiceFX {

namespace {

using namespace Vantor::Vec;

/// The gain of the low-pass at full resonance, as the single-precision
/// constant it always was (a little above 1/sqrt(2)).
constexpr float kResonantGain = std::bit_cast<float>(0x3F353544u);
constexpr float kPi = 3.14159265358979f;

/// v clamped to [-2L, 2L], then bent by (1 - |c| / 4L): never beyond ±L.
V4 Saturate(V4 v, V4 limit, V4 rcpLimit) noexcept {
  const V4 bound = limit + limit;
  // The curve's slope falls to 0 just at ±2L, so the clamp joins it without a corner. With L =
  // 250, 250 becomes 187.5, and 500 or anything above becomes 250.
  const V4 c = Clamp(v, -bound, bound);
  return c * (kfOne - Abs(c) * rcpLimit * Splat(0.25f));
}

}  // namespace

template <FilterType kType>
SVF<kType>::SVF(float rate, unsigned int options, Callbacks& callbacks) noexcept
    : inverseRate(Splat(1.0f / rate)), cutoff(Splat(1.0f)), resonance(kfZero), limit(Splat(kLimit)), left{}, right{} {
  // Gives the coefficients defined values even if a block is processed before the first Update.
  SetCoefficients();
  callbacks.InitVoice = &Entry<&SVF::InitVoice>::Call;
  callbacks.Update = KeyTrackTable<SVF>::kFunctions[options != 0];
  callbacks.ProcessMono = &Entry<&SVF::ProcessMono>::Call;
  callbacks.ProcessStereo = &Entry<&SVF::ProcessStereo>::Call;
}

template <FilterType kType>
template <bool kKeyTrack>
void SVF<kType>::Update(const V4& pitch, const float* values, const V4* modulation) noexcept {
  cutoff = AbstractFilter::Cutoff<kKeyTrack>(pitch, values, modulation, kHighest);
  // Only the page value sets the resonance (the notch's depth too).
  resonance = kType == FilterType::kNotch ? kfOne - Splat(values[1]) : Splat(values[1]);
  SetCoefficients();
}

template <FilterType kType>
void SVF<kType>::SetCoefficients() noexcept {
  const V4 w = Splat(kPi) * cutoff * inverseRate;
  // tan(w) to the fifth power of its series.
  const V4 w2 = w * w;
  // 1 / 7.5 is the series' 2/15. The sum stays below the true tangent, increasingly so towards the
  // top: at a quarter of the rate w is 0.785 and g about 0.987 instead of 1.
  g = (w2 * Splat(1.0f / 7.5f) + Splat(1.0f / 3.0f)) * (w2 * w) + w;
  // The damping: 2 at resonance 0 and none at 1, where only the limited memories bound the
  // oscillation.
  const V4 k = Splat(2.0f) * (kfOne - resonance);
  c1 = k + Splat(2.0f) * g;
  c2 = (k + g) * g;
  a = Rcp(kfOne + c2);
  // The fourth power keeps the gain near 1 until the resonance is high: at 0.5 it is still about
  // 0.98.
  const V4 r2 = resonance * resonance;
  gain = kfOne + Splat(kResonantGain - 1.0f) * (r2 * r2);
  gain2 = gain;
}

template <FilterType kType>
void SVF<kType>::InitVoice(std::uint32_t lane) noexcept {
  // Both channels are cleared, but only in this lane; the other lanes hold voices that may still
  // sound.
  for (Memory* memory : {&left, &right}) {
    SetLane(memory->hp1, lane, 0.0f);
    SetLane(memory->bp1, lane, 0.0f);
    SetLane(memory->lp1, lane, 0.0f);
  }
}

template <FilterType kType>
V4 SVF<kType>::Tick(Memory& memory, V4 x, V4 rcpLimit) noexcept {
  // Puts the bp and lp equations below into hp = x - k bp - lp and solves for hp, which gives the
  // factors c1 and c2 and the divisor 1 + c2. A change to either integrator must be carried into
  // SetCoefficients.
  const V4 hp = (x - c1 * memory.bp1 - c2 * memory.hp1 - memory.lp1) * a;
  const V4 bp = memory.bp1 + g * (memory.hp1 + hp);
  const V4 lp = memory.lp1 + g * (memory.bp1 + bp);
  // Stored last, as the integrators above need the previous values. The limit acts on the memories
  // alone; the output is taken from the unlimited bp and lp.
  memory.hp1 = hp;
  memory.bp1 = Saturate(bp, limit, rcpLimit);
  memory.lp1 = Saturate(lp, limit, rcpLimit);
  if constexpr (kType == FilterType::kLowPass) return lp * gain;
  // At the cutoff bp peaks at x / k, so the factor 2 gives unity there at resonance 0, where k =
  // 2.
  if constexpr (kType == FilterType::kBandPass) return Splat(2.0f) * bp * gain2;
  if constexpr (kType == FilterType::kHighPass) return hp * gain;
  // The notch: lp and hp cancel each other at the cutoff.
  return (lp + hp) * gain;
}

template <FilterType kType>
void SVF<kType>::ProcessMono(V4* samples, unsigned int count) noexcept {
  // The limit does not change within a block, so its reciprocal is refined once instead of per
  // sample.
  const V4 rcpLimit = RcpRefined(limit);
  for (unsigned int i = 0; i < count; ++i) samples[i] = Tick(left, samples[i], rcpLimit);
}

template <FilterType kType>
void SVF<kType>::ProcessStereo(StereoV4* samples, unsigned int count) noexcept {
  const V4 rcpLimit = RcpRefined(limit);
  for (unsigned int i = 0; i < count; ++i) {
    samples[i].left = Tick(left, samples[i].left, rcpLimit);
    samples[i].right = Tick(right, samples[i].right, rcpLimit);
  }
}

template class SVF<FilterType::kLowPass>;
template class SVF<FilterType::kBandPass>;
template class SVF<FilterType::kHighPass>;
template class SVF<FilterType::kNotch>;
template void SVF<FilterType::kLowPass>::Update<false>(const V4&, const float*, const V4*) noexcept;
template void SVF<FilterType::kLowPass>::Update<true>(const V4&, const float*, const V4*) noexcept;
template void SVF<FilterType::kBandPass>::Update<false>(const V4&, const float*, const V4*) noexcept;
template void SVF<FilterType::kBandPass>::Update<true>(const V4&, const float*, const V4*) noexcept;
template void SVF<FilterType::kHighPass>::Update<false>(const V4&, const float*, const V4*) noexcept;
template void SVF<FilterType::kHighPass>::Update<true>(const V4&, const float*, const V4*) noexcept;
template void SVF<FilterType::kNotch>::Update<false>(const V4&, const float*, const V4*) noexcept;
template void SVF<FilterType::kNotch>::Update<true>(const V4&, const float*, const V4*) noexcept;

}  // namespace Plexa::Engine::VoiceFX
