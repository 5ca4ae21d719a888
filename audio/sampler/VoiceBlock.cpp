/*
 * Sets the idle, silent and choked states of a four-lane voice block. Construction combines idle
 * envelope parameters with ResetPlayback, which parks the lanes on the null sample with step 0.
 */
#include "audio/sampler/VoiceBlock.h"

#include <cstddef>
#include <type_traits>

namespace Sampler {

namespace {

using V4 = VoiceBlock::V4;

constexpr V4 Splat(float value) noexcept { return V4{value, value, value, value}; }

}  // namespace

VoiceBlock::Envelope::Parameters IdleParameters() noexcept {
  VoiceBlock::Envelope::Parameters parameters{};
  parameters.outputRate = Splat(1.0f);
  parameters.chokeMult = 1.0f;
  return parameters;
}

std::uint32_t VoiceBlock::OffsetOf(unsigned int slot) noexcept {
  // The matrix addresses the block by byte offsets from its start.
  static_assert(std::is_standard_layout_v<VoiceBlock>);
  // A vector takes 16 bytes, so slot 2 lies 32 bytes past the start of modulation.
  return static_cast<std::uint32_t>(offsetof(VoiceBlock, modulation) + slot * sizeof(V4));
}

VoiceBlock::VoiceBlock() noexcept : ampEnvParams(IdleParameters()), ampEnv{} {
  ResetPlayback();
  ampEnv.phase = Splat(kIdlePhase);
  ampEnv.stageMult = Splat(1.0f);
  for (unsigned int e = 0; e < kModEnvelopes; ++e) {
    modEnvParams[e] = IdleParameters();
    modEnv[e] = Envelope{};
  }
}

void VoiceBlock::ResetPlayback() noexcept {
  for (unsigned int lane = 0; lane < 4; ++lane) {
    channelLeft[lane] = DSP::SamplePlayerV4::st_null + 4;
    channelRight[lane] = DSP::SamplePlayerV4::st_null + 4;
    increment[lane] = 0.0;
    position[lane] = 0.0;
  }
  startFrame = Splat(0.0f);
  endFrame = Splat(1.0f);
  forwardMask = Splat(0.0f);
}

void VoiceBlock::Choke() noexcept {
  // Base 0, gain 1 and a span equal to the present level make the fall start without a jump: at
  // level 0.5 it begins at 0 + 0.5 * 1 = 0.5.
  ampEnv.phase = ampEnvParams.holdEnd;
  ampEnv.stageMult = Splat(ampEnvParams.chokeMult);
  ampEnv.fallGain = Splat(1.0f);
  ampEnv.baseLevel = Splat(0.0f);
  ampEnv.fallSpan = ampEnv.level;
}

}  // namespace Sampler
