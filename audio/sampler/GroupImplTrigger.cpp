#include "audio/sampler/GroupImpl.h"

#include "audio/network/VoiceFXProcessor.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/RenderMath.h"
#include "audio/sampler/SampleRef.h"

#include <array>

// The note-trigger family: what a lane plays from its first frame on. One
// template over eight features, each a section of its own, in a fixed order:
// the sources drawn at note start first, then the matrix start, then what
// reads its destinations.
//
//   flag  feature                        section
//   ----  -----------------------------  -----------------------------------
//   0     voice-effect slots active      the block's effects see the voice
//   1     amplitude envelope on          the group's envelope, else the gate's
//   2     random or table sources        two random values drawn
//   3     modulation envelopes used      the used envelopes started
//   4     LFOs used                      the used LFOs' start phases (locked
//                                        ones at the song position)
//   5     start modulated                the engine starts the lane
//   6     amplitude times modulated      attack and decay moved
//   7     modulation times modulated     their attack and decay moved

namespace Sampler {

namespace {

using Detail::V4;
using Slot = VoiceBlockState::ModulationSlot;

/// What each destination starts a voice at: 1 for those that scale, 0 for those that add.
constexpr auto kDestinationBase = [] {
  std::array<float, Slot::kModulationSlots> base{};
  base[Slot::kModLoop] = base[Slot::kModAmp] = 1.0f;
  for (unsigned int n = 0; n < VoiceBlockState::kLfos; ++n) base[Slot::kModLfoAmount1 + n] = 1.0f;
  return base;
}();

/// The velocity gain of an envelope: full level at velocity 1.
float VelocityGain(float velocity, float amount) noexcept { return 1.0f + (velocity - 1.0f) * amount; }

/// Times with their attack and decay moved by the destinations at attack
/// (decay follows it), kept in 0 to 1.
V4 Modulated(V4 times, const V4* destinations, unsigned int attack, unsigned int decay, unsigned int lane) noexcept {
  times[0] += destinations[attack][lane];
  times[2] += destinations[decay][lane];
  return Vantor::Vec::Clamp01(times);
}

}  // namespace

template <bool... kFlags>
void GroupImpl::OnTriggerRt(GroupImpl& group, VoiceRef& voice, const TriggerArguments& arguments) noexcept {
  constexpr bool kFeature[] = {kFlags...};
  constexpr bool kVoiceFX = kFeature[0], kAmpEnv = kFeature[1], kDraws = kFeature[2], kModEnvs = kFeature[3];
  constexpr bool kLfos = kFeature[4], kStart = kFeature[5], kAmpTimes = kFeature[6], kModTimes = kFeature[7];
  VoiceBlockImpl& block = static_cast<VoiceBlockImpl&>(voice.GetBlock());
  const unsigned int lane = voice.lane;
  const SampleRef& sample = *arguments.sample;
  const Trigger& trigger = *arguments.trigger;
  V4* modulation = block.modulation;

  if constexpr (kDraws)
    for (unsigned int r = 0; r < 2; ++r) modulation[Slot::kModRandom1 + r][lane] = group.GetComponent().DrawRt();
  if constexpr (kModEnvs) {
    for (unsigned int e = 0; e < group.mMatrixModEnvs; ++e) {
      const EnvelopeSettings& settings = group.mModEnvSettings[e];
      Detail::SetSteps(block.modEnvParams[e], lane, settings.times, settings.sustain);
      Detail::Restart(block.modEnvParams[e], block.modEnv[e], lane, VelocityGain(trigger.velocity, settings.velocity));
      modulation[Slot::kModEnvelope1 + e][lane] = 0.0f;
    }
  }
  if constexpr (kLfos) {
    for (unsigned int n = 0; n < group.mMatrixLfos; ++n) {
      const Lfo& lfo = group.mLfos[n];
      float phase = group.GetLfoPage(n)[1].GetFloat() + 0.75f;
      if (lfo.syncMode == Lfo::kLocked)
        phase += static_cast<float>(group.GetComponent().GetClockTick() % lfo.cycleTicks) * lfo.cycleTicksInverse;
      phase -= static_cast<float>(static_cast<int>(phase));
      block.lfoPhase[n][lane] = phase - 0.5f;
      modulation[Slot::kModLfo1 + n][lane] = Detail::LfoWave(block.lfoPhase[n])[lane];
    }
  }
  for (unsigned int d = Slot::kModStart; d < Slot::kModulationSlots; ++d) modulation[d][lane] = kDestinationBase[d];
  group.mMatrix->Init_(block.Memory(), lane);

  const float pitch = group.mPitchVector[0] + trigger.pitch + modulation[Slot::kModPitch][lane];
  block.notePitch[lane] = block.glideCurrent[lane] = trigger.pitch;
  block.pitch[lane] = pitch;
  const SampleRef::Range trim = sample.GetTrim();
  const std::int32_t trimStart = trim.Get<0>(), trimLength = trim.Get<1>();
  double first = trimStart;
  double last = static_cast<double>(trimStart) + trimLength - 1;
  const bool reverse = group.mReverse != 0;
  if constexpr (kStart) {
    // The end play begins at moves toward the other one.
    const double moved = Vantor::Vec::Clamp01(modulation[Slot::kModStart])[lane] * (trimLength - 1);
    (reverse ? last : first) += reverse ? -moved : moved;
    const float engineValues[2] = {block.pitchCurrent[1], block.pitchCurrent[2]};
    block.extension->Start(block, lane, first, last, Detail::PitchRatio(pitch), reverse, engineValues,
                           group.mEngineCells);
  } else {
    block.StartPlayback(lane, first, last, Detail::PitchRatio(pitch), reverse);
  }

  const SampleRef::Range loop = sample.GetLoop();
  block.loopStart[lane] = static_cast<float>(loop.Get<0>());
  block.loopLengthBase[lane] = block.loopLength[lane] = static_cast<float>(loop.Get<1>());
  block.loopEnd[lane] = (block.loopStart[lane] + -1.0f) + block.loopLength[lane];
  block.crossfadeSpan[lane] = sample.GetLoopXFade() + 1.0f;
  block.crossfadeRate[lane] = 1.0f / block.crossfadeSpan[lane];
  Detail::I4 looping = (Detail::I4)block.loopingMask;
  looping[lane] = sample.LoopEnabled() ? -1 : 0;
  block.loopingMask = (V4)looping;
  block.fadeOutSpan[lane] = sample.GetFadeOut() + 1.0f;
  block.fadeOutRate[lane] = 1.0f / block.fadeOutSpan[lane];

  const EnvelopeSettings& amp = group.mAmpEnvSettings;
  const float gain = VelocityGain(trigger.velocity, amp.velocity);
  if constexpr (kAmpEnv) {
    V4 times = amp.times;
    if constexpr (kAmpTimes) times = Modulated(times, modulation, Slot::kModAmpAttack, Slot::kModAmpDecay, lane);
    Detail::SetSteps(block.ampEnvParams, lane, times, amp.sustain);
  } else {
    block.ampEnvParams = group.GetComponent().GetGateEnvelope();
  }
  Detail::Restart(block.ampEnvParams, block.ampEnv, lane, gain);
  if constexpr (kModTimes) {
    for (unsigned int e = 0; e < group.mMatrixModEnvs; ++e) {
      const EnvelopeSettings& settings = group.mModEnvSettings[e];
      const V4 times =
          Modulated(settings.times, modulation, Slot::kModEnvAttack1 + e, Slot::kModEnvDecay1 + e, lane);
      Detail::SetSteps(block.modEnvParams[e], lane, times, settings.sustain);
      Detail::Restart(block.modEnvParams[e], block.modEnv[e], lane, VelocityGain(trigger.velocity, settings.velocity));
    }
  }

  block.triggerGain[lane] = trigger.gain;
  block.triggerPan[lane] = trigger.pan;
  V4 left, right;
  Detail::PanGains(block.levelCurrent[0] * block.triggerGain * modulation[Slot::kModAmp],
                   Detail::Splat(block.levelCurrent[1]) + block.triggerPan + modulation[Slot::kModPan], left, right);
  block.gainLeft[lane] = left[lane];
  block.gainRight[lane] = right[lane];

  if constexpr (kVoiceFX) {
    Nodal::VoiceFX::Instance* effect = block.fxEntries;
    for (unsigned int i = 0; i < group.mVoiceFX->GetNumActive(); ++i, effect = effect->GetNext()) {
      effect->callbacks.Update(effect->GetData(), block.pitch, block.fxCurrent + effect->parameterBase,
                               modulation + Slot::kModFX1A + effect->parameterBase);
      effect->callbacks.InitVoice(effect->GetData(), lane);
    }
  }
}

GroupImpl::TriggerFn GroupImpl::TriggerRoutine(unsigned int index) noexcept {
  return Vantor::Detail::TBinder<OnTriggerRtBinder, 8>::kFunctions[index & 0xFFu];
}

}  // namespace Sampler
