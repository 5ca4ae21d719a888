/*
 * Evens out the level of each sample, then drives it through a parabolic waveshaper. Update turns
 * the parameters into lane coefficients that Level and Shaped read; Level also carries envelope
 * and gain from one sample to the next, so it must run exactly once per sample. Mono and stereo
 * share both stages but mix the shaped signal differently.
 */
#include "instrument/engine/voicefx/Shape.h"

namespace Plexa::Engine::VoiceFX {

namespace {

using namespace Vantor::Vec;

/// The shaper's input limit.
constexpr float kClip = 8.0f;
/// Keeps the level's reciprocal finite in silence.
constexpr float kFloor = 0.0001f;

}  // namespace

Shape::Shape(float rate, unsigned int, Callbacks& callbacks) noexcept
    : compress(kfZero),
      weight(kfOne),
      release(OnePercentFactor(2.5f, rate)),
      smoothing(kfOne - OnePercentFactor(3.0f, rate)),
      envelope(kfZero),
      gainTarget(kfZero),
      gain(kfZero),
      drive(kfOne),
      dry(kfOne),
      wet(kfZero) {
  callbacks.InitVoice = &Entry<&Shape::InitVoice>::Call;
  callbacks.Update = &Entry<&Shape::Update>::Call;
  callbacks.ProcessMono = &Entry<&Shape::ProcessMono>::Call;
  callbacks.ProcessStereo = &Entry<&Shape::ProcessStereo>::Call;
}

void Shape::Update(const V4&, const float* values, const V4* modulation) noexcept {
  compress = Splat(values[0]);  // not modulated
  const V4 open = kfOne - compress;
  weight = kfRcp2 * (open * open * open) + kfRcp2;
  const V4 d = Modulated(values, modulation, 1);
  // 60 x 0.1660984 is about 9.966, and 2 to that power is about 1000, the linear gain of 60 dB.
  drive = Exp2(Splat(60.0f) * d * Splat(0.16609840f));  // +60 dB at 1
  // The dry share is gone once d reaches 0.125; at d 0.0625 it is one half.
  const V4 o = Min(Splat(8.0f) * d, kfOne);
  dry = kfOne - o;
  const V4 rest = kfOne - d;
  const V4 rest2 = rest * rest;
  wet = o * (Splat(0.85f) * (rest2 * rest2 * rest2) + Splat(0.15f));
}

void Shape::InitVoice(std::uint32_t lane) noexcept {
  SetLane(envelope, lane, 0.75f);
  SetLane(gainTarget, lane, 0.75f);
  SetLane(gain, lane, 0.75f);
}

V4 Shape::Level(V4 a) noexcept {
  envelope = Select(a > envelope, a, envelope * release);
  const V4 e = envelope + Splat(kFloor);
  const V4 t = kfOne - e;
  const V4 t2 = t * t;
  const V4 t4 = t2 * t2;
  const V4 t8 = t4 * t4;
  const V4 c2 = compress * compress;
  // At compress 0 this is just e, so the gain is about 1. At compress 1 it is 0.5 (1 - t^16): e
  // 0.1 gives about 0.41, a gain near 4, while e 1 gives a gain of 0.5.
  const V4 y = weight * (e + compress * ((t - t4) + c2 * c2 * (t4 - t8 * t8)));
  gainTarget = y * RcpRefined(e);
  gain = gain + (gainTarget - gain) * smoothing;
  return gain;
}

V4 Shape::Shaped(V4 x) const noexcept {
  const V4 s = Clamp(x * drive, Splat(-kClip), Splat(kClip));
  // The slope 1 - |s| / 8 reaches 0 just at the limit of 8, so the curve meets the clip without a
  // corner, at 4.
  return s * (kfOne - Abs(s) * Splat(1.0f / 16.0f));
}

void Shape::ProcessMono(V4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    const V4 x = samples[i] * Level(Abs(samples[i]));
    samples[i] = Shaped(x) * wet + x * dry;
  }
}

void Shape::ProcessStereo(StereoV4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    const V4 g = Level(Max(Abs(samples[i].left), Abs(samples[i].right)));
    for (V4* channel : {&samples[i].left, &samples[i].right}) {
      const V4 x = *channel * g;
      *channel = (Shaped(x) - x) * wet + x * dry;
    }
  }
}

}  // namespace Plexa::Engine::VoiceFX
