#include "audio/sampler/GroupImpl.h"

#include "audio/network/VoiceFXProcessor.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/RenderMath.h"
#include "audio/sampler/SampleRef.h"

#include <bit>
#include <cmath>
#include <xmmintrin.h>

// The note-trigger family: what a lane plays from its first frame on. One
// template over eight features; its sections run in this order, the
// sources written before the matrix start, everything that reads a
// destination after it:
//
//   step  section                                         present
//   ----  ----------------------------------------------  ----------------
//   1     two random values into "Random 1", "Random 2"   flag 2
//   2     the used modulation envelopes' sources cleared  flag 3
//   3     the used LFOs' start phases and values          flag 4
//   4     matrix start of the lane                        always
//   5     pitch and playback ratio                        always
//   6     gains and pan                                   always
//   7     play range and start: in place / moved by       flag 5 off / on
//         "Start", through the block's engine
//   8     loop and fade-out                               always
//   9     every active voice-effect slot updated, then    flag 0
//         the lane initialised
//   10    amplitude envelope: the gate's for all lanes /  flag 1 off / on
//         the lane's own (times moved by "Amp Atk",
//         "Amp Dcy" with flag 6)
//   11    the used modulation envelopes (times moved by   flag 3
//         their Atk/Dcy destinations with flag 7)
//
// Flag 6 lives inside flag 1's section and flag 7 inside flag 3's, so the
// 256 entries have 144 behaviours. Single precision in the order written;
// the unit builds without contraction, so no multiply-add changes a bit.

namespace Sampler {

namespace {

using Detail::V4;
using Slot = VoiceBlockState::ModulationSlot;
using Envelope = VoiceBlockState::Envelope;

/// The SSE instructions' operand order: a where a > b (a < b), else b.
float MaxOp(float a, float b) noexcept { return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b))); }
float MinOp(float a, float b) noexcept { return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b))); }

/// Writes element lane of a cell of masks.
void SetMask(V4& cell, unsigned int lane, bool on) noexcept {
  Detail::I4 mask = (Detail::I4)cell;
  mask[lane] = on ? -1 : 0;
  cell = (V4)mask;
}

/// An LFO's start phase for lane, -0.5 to 0.5: its "Phase" a quarter
/// cycle on (so 0 starts at the rising zero crossing), locked ones moved by
/// the song's place in their cycle.
float LfoStartPhase(const GroupImpl::GroupLfo& lfo, std::uint32_t songTick) noexcept {
  float a = lfo.page[1].GetFloat();
  // A locked LFO whose period is not known yet keeps its phase.
  if (lfo.syncMode == GroupImpl::GroupLfo::kLocked && lfo.cycleTicks != 0)
    a = a + static_cast<float>(songTick % lfo.cycleTicks) * lfo.cycleTicksInverse;
  a = a + 0.75f;
  float f = a - std::floor(a);
  if (f < 0.0f) f = f + 1.0f;
  return f - 0.5f;
}

/// The LFO's wave at phase: the triangle, bent toward the driven and
/// clamped shape by shapeMix.
float LfoStartValue(const GroupImpl::GroupLfo& lfo, float phase) noexcept {
  const float b = std::fabs(phase) * 4.0f - 1.0f;
  const float c = lfo.shapeDriveInverse;
  const float d = c + c;
  const float e = MinOp(MaxOp(-d, b), d);
  const float t = (std::fabs(e) * -0.25f) / c + 1.0f;
  return (((e * lfo.shapeDrive) * t - b) * lfo.shapeMix) + b;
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
  // Read once: a refresh may change it meanwhile, and any value up to the configured count is whole.
  [[maybe_unused]] const unsigned int modEnvs = kModEnvs ? group.mModEnvCount.load(std::memory_order_relaxed) : 0;

  if constexpr (kDraws) {
    float draws[2];
    group.GetComponent().DrawPairRt(draws);
    modulation[Slot::kModRandom1][lane] = draws[0];
    modulation[Slot::kModRandom2][lane] = draws[1];
  }
  if constexpr (kModEnvs)
    for (unsigned int e = 0; e < modEnvs; ++e) modulation[Slot::kModEnvelope1 + e][lane] = 0.0f;
  if constexpr (kLfos) {
    const unsigned int lfos = group.mLfoCount.load(std::memory_order_relaxed);
    const std::uint32_t songTick = group.GetComponent().GetSongTick();
    for (unsigned int n = 0; n < lfos; ++n) {
      const GroupLfo& lfo = group.mLfos[n];
      const float phase = LfoStartPhase(lfo, songTick);
      block.lfoPhase[n][lane] = phase;
      modulation[Slot::kModLfo1 + n][lane] = LfoStartValue(lfo, phase);
    }
  }

  group.mMatrix->Init_(block.Memory(), lane);

  const float notePitch = trigger.pitch;
  block.glideTarget[lane] = notePitch;
  block.glideCurrent[lane] = notePitch;
  const float pitch = (notePitch + block.pitchCurrent[0]) + modulation[Slot::kModPitch][lane];
  block.voicePitch[lane] = pitch;
  const float ratio = Detail::PitchRatio(pitch);

  block.triggerAmp[lane] = trigger.gain;
  block.triggerPan[lane] = trigger.pan;
  float pan = (trigger.pan + group.mLevelVector[1]) + modulation[Slot::kModPan][lane];
  pan = MinOp(MaxOp(pan, -1.0f), 1.0f);
  const float gain = (trigger.gain * group.mLevelVector[0]) * modulation[Slot::kModAmp][lane];
  const float third = std::bit_cast<float>(0x3EAAAAABu);
  block.gainLeft[lane] = ((pan + 3.0f) * gain) * (third - pan * third);
  block.gainRight[lane] = ((3.0f - pan) * gain) * (pan * third + third);

  const SampleRef::Range trim = sample.GetTrim();
  const std::int32_t trimStart = trim.Get<0>(), trimLength = trim.Get<1>();
  const bool reverse = group.mReverse != 0;
  if constexpr (kStart) {
    // "Start" moves the end play begins at (in the direction of play), kept
    // inside the sample; the other end stays on the trim.
    const float lastFrame = static_cast<float>(sample.GetSample().GetFrames() - 1u);
    const float span = static_cast<float>(trimLength) + -1.0f;
    const float offset = modulation[Slot::kModStart][lane] * span;
    const float first = static_cast<float>(trimStart);
    const float last = span + first;
    float s = first, e = last;
    if (reverse)
      e = MinOp(MaxOp(last - offset, 0.0f), lastFrame);
    else
      s = MinOp(MaxOp(offset + first, 0.0f), lastFrame);
    block.extension->Start(block, lane, s, e, ratio, reverse,
                           reinterpret_cast<const float*>(&block.pitchCurrent) + 1, group.mEngineCells);
  } else {
    block.StartPlayback(lane, static_cast<float>(trimStart), static_cast<float>(trimStart + trimLength - 1), ratio,
                        reverse);
  }

  const SampleRef::Range loop = sample.GetLoop();
  const float loopStart = static_cast<float>(loop.Get<0>()), loopLength = static_cast<float>(loop.Get<1>());
  block.loopLengthBase[lane] = loopLength;
  SetMask(block.loopingMask, lane, sample.LoopEnabled());
  block.fadeOutSpan[lane] = sample.GetFadeOut() + 1.0f;
  block.fadeOutRate[lane] = 1.0f / (sample.GetFadeOut() + 1.0f);
  block.loopStart[lane] = loopStart;
  block.loopLength[lane] = loopLength;
  block.loopEnd[lane] = (loopStart + -1.0f) + loopLength;
  block.crossfadeSpan[lane] = sample.GetLoopXFade() + 1.0f;
  block.crossfadeRate[lane] = 1.0f / (sample.GetLoopXFade() + 1.0f);

  if constexpr (kVoiceFX) {
    Nodal::VoiceFX::Instance* effect = block.fxEntries;
    const unsigned int active = group.mVoiceFX->GetNumActive();
    for (unsigned int i = 0; i < active; ++i, effect = effect->GetNext()) {
      const unsigned int first = effect->parameterBase;
      effect->callbacks.Update(effect->GetData(), block.voicePitch, block.fxCurrent + first,
                               modulation + Slot::kModFX1A + first);
      effect->callbacks.InitVoice(effect->GetData(), lane);
    }
  }

  if constexpr (kAmpEnv) {
    const EnvelopeSettings& amp = group.mAmpEnvSettings;
    V4 times = amp.times;
    if constexpr (kAmpTimes)
      times = Envelope::ModulatedTimes(times, modulation[Slot::kModAmpAttack][lane],
                                       modulation[Slot::kModAmpDecay][lane]);
    block.ampEnvParams.SetLane(lane, times, amp.sustain);
  } else {
    block.ampEnvParams = group.GetComponent().GetGateEnvParams();
  }
  block.ampEnv.StartLane(block.ampEnvParams, lane,
                         Envelope::VelocityFactor(trigger.velocity, group.mAmpEnvSettings.velocity));

  if constexpr (kModEnvs) {
    for (unsigned int e = 0; e < modEnvs; ++e) {
      const EnvelopeSettings& settings = group.mModEnvs[e];
      V4 times = settings.times;
      if constexpr (kModTimes)
        times = Envelope::ModulatedTimes(times, modulation[Slot::kModEnvAttack1 + e][lane],
                                         modulation[Slot::kModEnvDecay1 + e][lane]);
      block.modEnvParams[e].SetLane(lane, times, settings.sustain);
      block.modEnv[e].StartLane(block.modEnvParams[e], lane, Envelope::VelocityFactor(trigger.velocity, settings.velocity));
    }
  }
}

GroupImpl::TriggerFn GroupImpl::TriggerRoutine(unsigned int index) noexcept {
  return Vantor::Detail::TBinder<OnTriggerRtBinder, 8>::kFunctions[index & 0xFFu];
}

}  // namespace Sampler
