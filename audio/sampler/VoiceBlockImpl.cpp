/*
 * Carries a voice block's lanes from silence through playback and choke back to free.
 * StartPlayback reads the lane's voiceSample, which must be set first; GetEndedLanes reports
 * voices that are over, and ResetLane returns a lane to silence. Empty lanes point at null objects
 * instead of null pointers, so they can be read like the others.
 */
#include "audio/sampler/VoiceBlockImpl.h"

#include "audio/dsp/Sample.h"
#include "audio/dsp/SamplePlayerV4.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/RenderMath.h"

#include <cstddef>
#include <type_traits>

namespace Sampler {

using Detail::I4;
using Detail::LaneBits;
using Detail::V4;
using Vantor::Vec::Splat;

VoiceBlockState::Envelope::Parameters IdleParameters() noexcept {
  VoiceBlockState::Envelope::Parameters parameters{};
  parameters.outputRate = Splat(1.0f);
  parameters.chokeMult = 1.0f;
  return parameters;
}

unsigned int VoiceBlock::GetLaneBits() const noexcept { return LaneBits(laneActive); }

// The state base is zeroed first, so the body sets just the fields whose idle value is not zero.
VoiceBlockImpl::VoiceBlockImpl(unsigned int index, ComponentImpl& component) noexcept : VoiceBlockState{} {
  blockIndex = index;
  renderRoutine = &ComponentImpl::OnProcessVoiceBlockNull;
  extension = &component.GetStandardEngine().TakeExtension();
  for (const DSP::Sample*& sample : voiceSample) sample = Vantor::Detail::NullInstance<DSP::Sample>::instance;
  rateScale = 1.0f;
  ResetPlayback();
  loopStart = Splat(-kOpenLoop);
  loopEnd = loopLength = Splat(kOpenLoop);
  ampEnvParams = IdleParameters();
  ampEnv.phase = Splat(kIdlePhase);
  ampEnv.stageMult = Splat(1.0f);
  for (unsigned int e = 0; e < kModEnvelopes; ++e) modEnvParams[e] = IdleParameters();
}

std::uint32_t VoiceBlockImpl::OffsetOf(unsigned int slot) noexcept {
  // The matrix addresses the state by byte offsets from its start.
  static_assert(std::is_standard_layout_v<VoiceBlockState>);
  // The offset counts from the VoiceBlockState base, so it belongs with the pointer Memory
  // returns, not with the block's own address. Slot 6 lies 96 bytes into modulation.
  return static_cast<std::uint32_t>(offsetof(VoiceBlockState, modulation) + slot * sizeof(V4));
}

unsigned int VoiceBlockImpl::GetEndedLanes() const noexcept {
  // Ordered compares: a NaN ramp or level after hold keeps nothing, and a
  // level equal to the floor ends the voice.
  const I4 sounding = (ampEnv.phase < ampEnvParams.holdEnd) | (Envelope::st_floor < ampEnv.level);
  // A lane still before its hold end is kept even at level 0, so a voice just starting its attack
  // is not taken for ended.
  const I4 keep = (I4)aliveMask & sounding;
  return LaneBits((I4)laneActive & ~keep);
}

void VoiceBlockImpl::ResetLane(unsigned int lane) noexcept {
  laneActive[lane] = 0;
  samplePlanes[0][lane] = samplePlanes[1][lane] = DSP::SamplePlayerV4::st_null + 4;
  // Masks are edited as integers, because all bits set is a NaN when seen as a float.
  I4 forward = (I4)forwardMask;
  forward[lane] = 0;
  forwardMask = (V4)forward;
  rangeFirst[lane] = 0.0f;
  rangeLast[lane] = 1.0f;
  increment[lane] = 0.0;
  position[lane] = 0.0;
  voiceSample[lane] = Vantor::Detail::NullInstance<DSP::Sample>::instance;
  voiceMap[lane] = Vantor::Reference<Map>();
  triggerTag[lane] = 0;
}

void VoiceBlockImpl::OnFree() noexcept {
  // The owner is saved before the link is cleared, so the group is told once the block no longer
  // points to it.
  GroupImpl& owner = *group;
  group = nullptr;
  owner.OnBlockFreed();
}

void VoiceBlockImpl::ResetPlayback() noexcept {
  for (unsigned int lane = 0; lane < Manager::kLanes; ++lane) {
    samplePlanes[0][lane] = samplePlanes[1][lane] = DSP::SamplePlayerV4::st_null + 4;
    increment[lane] = 0.0;
    position[lane] = 0.0;
  }
  rangeFirst = Splat(0.0f);
  rangeLast = Splat(1.0f);
  forwardMask = Vantor::Vec::kFalseV4;
}

void VoiceBlockImpl::StartPlayback(unsigned int lane, double first, double last, float ratio, bool reverse) noexcept {
  const DSP::Sample& sample = *voiceSample[lane];
  samplePlanes[0][lane] = sample.GetPlane(0);
  samplePlanes[1][lane] = sample.GetPlane(1);
  sampleRate[lane] = sample.GetRate();
  rangeFirst[lane] = static_cast<float>(first);
  rangeLast[lane] = static_cast<float>(last);
  this->reverse[lane] = reverse ? 1 : 0;
  I4 forward = (I4)forwardMask;
  forward[lane] = reverse ? 0 : -1;
  forwardMask = (V4)forward;
  // Sample frames per output frame: 44100 Hz at ratio 2 into 48000 Hz gives 1.8375, negated for
  // reverse.
  const float step = sample.GetRate() * ratio * rateScale;
  increment[lane] = reverse ? -step : step;
  // Taken from the range already narrowed to float, so playback starts exactly on the stored
  // bound.
  position[lane] = reverse ? rangeLast[lane] : rangeFirst[lane];
}

// Moving the phase to the hold end leaves the level alone to decide in GetEndedLanes when the
// voice is over.
void VoiceBlockImpl::Choke(unsigned int mask) noexcept {
  Detail::FallFrom(ampEnv, Detail::LaneMask(mask), ampEnvParams.holdEnd, Splat(ampEnvParams.chokeMult));
}

}  // namespace Sampler
