/*
 * Rounds samples to a coarser grid and mixes the result with the input. Update derives the grid
 * and the two gains from the parameters; Tick applies them to one channel's sample and keeps
 * nothing between samples, so mono and stereo share it.
 */
#include "instrument/engine/voicefx/BitDepth.h"

namespace Plexa::Engine::VoiceFX {

namespace {
using namespace Vantor::Vec;
}  // namespace

BitDepth::BitDepth(float, unsigned int, Callbacks& callbacks) noexcept
    : scale(Splat(2048.0f)), step(Splat(1.0f / 2048.0f)), dry(kfOne), wet(kfZero) {
  callbacks.Update = &Entry<&BitDepth::Update>::Call;
  callbacks.ProcessMono = &Entry<&BitDepth::ProcessMono>::Call;
  callbacks.ProcessStereo = &Entry<&BitDepth::ProcessStereo>::Call;
}

void BitDepth::Update(const V4&, const float* values, const V4* modulation) noexcept {
  const V4 bits = Splat(st_lo) - Splat(11.0f) * Modulated(values, modulation, 0);
  scale = Exp2(bits - kfOne);
  // At 3 bits scale is 4 and the step 0.6 / 4 = 0.15 instead of 0.25.
  step = Select(bits <= Splat(st_five), bits * Splat(st_rcp_five), kfOne) * Rcp(scale);
  const V4 d = Modulated(values, modulation, 1);
  dry = kfOne - d;
  wet = d * d;
}

// The levels lie halfway between integers, so none is zero. At 1 bit (scale 1, step 0.2) 0.3 gives
// (Nearest(0.8) - 0.5) 0.2 = 0.1 and -0.3 gives -0.1.
V4 BitDepth::Tick(V4 x) const noexcept {
  const V4 q = (Nearest(x * scale + kfRcp2) - kfRcp2) * step;
  return q * wet + x * dry;
}

void BitDepth::ProcessMono(V4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) samples[i] = Tick(samples[i]);
}

void BitDepth::ProcessStereo(StereoV4* samples, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i) {
    samples[i].left = Tick(samples[i].left);
    samples[i].right = Tick(samples[i].right);
  }
}

}  // namespace Plexa::Engine::VoiceFX
