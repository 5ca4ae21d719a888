/*
 * Works out in plain scalar code what a voice start leaves in one lane of a voice block, and
 * supplies the group settings and effect chain such a start reads. SetStartValues fills a group
 * through TriggerTesting; ReferenceTrigger then writes the random, envelope and LFO cells, runs
 * the matrix, and derives pitch, gain, playback range, effects and envelopes. That order matters,
 * since the later steps read modulation cells. For a comparison by bits, the grouping of
 * operations and the SSE minimum, maximum and rounding helpers are part of the result.
 */
#pragma once

#include "audio/network/MatrixComponent.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/network/VoiceFXProcessor.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/SampleRef.h"
#include "audio/sampler/tests/ReservedLog.h"
#include "framework/system/VecMath.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>
#include <xmmintrin.h>

// What the note-trigger tests and benchmarks share: the group values a voice
// start reads set by hand, recording voice-effect types, and a reference of
// the routine that tests its flags at run time, written from the rules
// apart from the template.

namespace Sampler {

// The non-const references write straight into the group. n and e index its arrays directly, so
// callers keep them in range.
struct TriggerTesting {
  using V4 = Vantor::Vec::TypeV4;

  static GroupImpl::GroupLfo& Lfo(GroupImpl& group, unsigned int n) { return group.mLfos[n]; }
  static GroupImpl::EnvelopeSettings& AmpEnv(GroupImpl& group) { return group.mAmpEnvSettings; }
  static GroupImpl::EnvelopeSettings& ModEnv(GroupImpl& group, unsigned int e) { return group.mModEnvs[e]; }
  // Element 0 scales the gain and element 1 is added to the pan.
  static V4& Levels(GroupImpl& group) { return group.mLevelVector; }
  static std::uint8_t& Reverse(GroupImpl& group) { return group.mReverse; }
  // The counts limit the loops over envelopes and LFOs in a start, so settings beyond them have no
  // effect there.
  static void SetCounts(GroupImpl& group, std::uint8_t modEnvs, std::uint8_t lfos) {
    group.mModEnvCount.store(modEnvs);
    group.mLfoCount.store(lfos);
  }
  static unsigned int ModEnvCount(const GroupImpl& group) { return group.mModEnvCount.load(); }
  static unsigned int LfoCount(const GroupImpl& group) { return group.mLfoCount.load(); }
  // Hands out the pointer itself by reference, so a test can plug in its own chain. The pointer is
  // raw, so that chain has to outlive its use by the group.
  static Nodal::VoiceFX::Processor*& HeldVoiceFX(GroupImpl& group) { return group.mVoiceFX; }
  static const Nodal::Matrix::Processor& HeldMatrix(const GroupImpl& group) { return *group.mMatrix; }
  static const DSP::Integral32* EngineCells(const GroupImpl& group) { return group.mEngineCells; }
};

namespace Testing {

using V4 = Vantor::Vec::TypeV4;
using I4 = Vantor::Vec::TypeI4;

/// One callback of a recording effect type: which slot's state, the lane
/// (InitVoice) or the pitch, values and modulation cells it was handed (Update).
struct FxCall {
  bool update;
  const void* state;
  unsigned int lane;
  float pitch[4];
  float values[2];
  float mods[2][4];
  // Floats match by bits and state by address, so two runs compare equal only on the same slot
  // memory. Members a callback doesn't set count too, which is why they are left at zero.
  bool operator==(const FxCall& other) const { return std::memcmp(this, &other, sizeof(FxCall)) == 0; }
};

// One log serves the whole process and nothing here empties it, so calls pile up until a test
// clears it.
inline std::vector<FxCall>& FxCalls() {
  static std::vector<FxCall> calls = ReservedLog<FxCall>();
  return calls;
}

/// An effect type that notes its Update and InitVoice calls.
struct RecordingFx {
  RecordingFx(float, unsigned int, Nodal::VoiceFX::Callbacks& callbacks) {
    callbacks.Update = &Update;
    callbacks.InitVoice = &InitVoice;
  }
  // Reads two values and two modulation vectors, so a slot needs at least two of each from its
  // parameter base. lane stays 0, because an update covers all four lanes.
  static void Update(void* state, const Vantor::Vec::TypeV4& pitch, const float* values,
                     const Vantor::Vec::TypeV4* mods) noexcept {
    FxCall call{};
    call.update = true;
    call.state = state;
    for (int l = 0; l < 4; ++l) {
      call.pitch[l] = pitch[l];
      call.mods[0][l] = mods[0][l];
      call.mods[1][l] = mods[1][l];
    }
    call.values[0] = values[0];
    call.values[1] = values[1];
    LogIfRoom(FxCalls(), call);
  }
  // update stays false, which tells this record from an Update.
  static void InitVoice(void* state, std::uint32_t lane) noexcept {
    FxCall call{};
    call.state = state;
    call.lane = lane;
    LogIfRoom(FxCalls(), call);
  }
  float unused[4] = {};
};

/// A chain of recording effects on a map of their own: slots 0 and 2 on,
/// slot 1 switched off, so the second record reads position 2's values.
class RecordingChain {
 public:
  explicit RecordingChain(GroupImpl& group)
      : mMap(new (Vantor::Heap{}) Nodal::VoiceFX::Map(2, 4)),
        mComponent(new (Vantor::Heap{}) Nodal::VoiceFX::Component(group.GetComponent().GetAccess(), *mMap,
                                                                  group.GetParameters(), Vantor::Key32("RecordingFx"))) {
    // The type is filled in before any slot names its key, and the processor is made last, when
    // the slots are already set.
    Nodal::VoiceFX::Type& type = mMap->AddType();
    type.key = Vantor::Key32("Recorder");
    type.name = L"Recorder";
    type.instanceSize = sizeof(RecordingFx);
    type.construct = &Nodal::VoiceFX::Map::Construct<RecordingFx>;
    type.destruct = &Nodal::VoiceFX::Map::Destruct<RecordingFx>;
    Nodal::VoiceFX::SetSlot(*mComponent, 0, {type.key, true, 0});
    Nodal::VoiceFX::SetSlot(*mComponent, 1, {type.key, false, 0});
    Nodal::VoiceFX::SetSlot(*mComponent, 2, {type.key, true, 0});
    const ComponentImpl& component = group.GetComponent();
    mProcessor = new (Vantor::Heap{}) Nodal::VoiceFX::Processor(
        component.GetAccess(), *mComponent, component.GetVoiceManager().GetNumBlock(), 44100.0f);
  }
  Nodal::VoiceFX::Processor& GetProcessor() const noexcept { return *mProcessor; }

 private:
  // Members are destroyed in reverse order, so the processor's reference goes first, then the
  // component's, then the map's.
  Vantor::Reference<Nodal::VoiceFX::Map> mMap;
  Vantor::Reference<Nodal::VoiceFX::Component> mComponent;
  Vantor::Reference<Nodal::VoiceFX::Processor> mProcessor;
};

// With a NaN, or zeros of opposite sign, the instruction returns its second operand, so argument
// order counts: MaxSse(NaN, 1) is 1 but MaxSse(1, NaN) is NaN. std::max would return the first.
inline float MaxSse(float a, float b) { return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b))); }
inline float MinSse(float a, float b) { return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b))); }
inline int NearestEven(float x) { return _mm_cvtss_si32(_mm_set_ss(x)); }
inline float Bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

/// The table exponential, step by step.
inline float ReferenceExp2(float x) {
  // Splits x into a whole power n and a rest f from -0.5 to 0.5, then interpolates in the table
  // for 2^f. For x = 1.25, n is 1, f is 0.25, u is 255.25, k is 765 and w is 0.75.
  const int n = NearestEven(x);
  const float f = x - static_cast<float>(n);
  const float u = f * 1021.0f;
  int k = NearestEven(u + 510.0f);
  const float w = (510.5f - static_cast<float>(k)) + u;
  // Keeps the index within 0 to 1023. The read at k + 1 can thus reach entry 1024.
  k &= 1023;
  const float v = DSP::kExp2_32bit[k] + (DSP::kExp2_32bit[k + 1] - DSP::kExp2_32bit[k]) * w;
  // Puts n into the exponent field to build 2^n, which holds for n from -126 to 127; n = 1 gives
  // 2.0.
  return Bits(static_cast<std::uint32_t>(n + 127) << 23) * v;
}

/// Envelope coefficients of one lane, the times clamped only when moved.
inline void ReferenceCoefficients(DSP::EnvelopeAHDSR<>::Parameters& p, unsigned int lane, const float times[4],
                                  bool moved, float attack, float decay, float sustain) {
  float t[4] = {times[0], times[1], times[2], times[3]};
  if (moved) {
    // The decay offset moves both decay and release. Hold gets no offset but is still clamped with
    // the rest.
    const float offsets[4] = {attack, 0.0f, decay, decay};
    for (int i = 0; i < 4; ++i) t[i] = MinSse(MaxSse(t[i] + offsets[i], 0.0f), 1.0f);
  }
  float ms[4];
  // Times are stored as fourth roots: 0.5 gives 0.0625 * 10000 = 625 ms, and 1 gives 10000 ms.
  for (int i = 0; i < 4; ++i) ms[i] = ((t[i] * t[i]) * (t[i] * t[i])) * 10000.0f;
  const float perMs = p.outputRate[lane] * 0.001f;
  // The attack lasts at least one step, so a time of 0 gives a step of 1 and no division by zero.
  p.attackStep[lane] = 1.0f / MaxSse(ms[0] * perMs, 1.0f);
  // Hold is measured in attack steps and begins at 1, where the attack ends. It therefore needs
  // attackStep first.
  p.holdEnd[lane] = ((ms[1] * perMs) * p.attackStep[lane]) + 1.0f;
  // This is log2 of 0.05, about -4.32, so repeated multiplication falls to 5% over the given
  // steps. At 1000 steps a second, 625 ms gives 624 steps and a factor of about 0.9952.
  const float log2Of5Percent = 1.4426950f * -2.9957323f;
  p.decayMult[lane] = ReferenceExp2(log2Of5Percent / MaxSse(ms[2] * perMs - 1.0f, 1.0f));
  p.releaseMult[lane] = ReferenceExp2(log2Of5Percent / MaxSse(ms[3] * perMs - 1.0f, 1.0f));
  p.sustainLevel[lane] = sustain;
}

inline void ReferenceStartState(const DSP::EnvelopeAHDSR<>::Parameters& p, DSP::EnvelopeAHDSR<>& s,
                                unsigned int lane, float velocity, float sensitivity) {
  const float g = (velocity - 1.0f) * sensitivity + 1.0f;
  s.phase[lane] = 0.0f;
  s.stageMult[lane] = p.decayMult[lane];
  s.fallGain[lane] = 1.0f;
  s.baseLevel[lane] = p.sustainLevel[lane] * g;
  s.fallSpan[lane] = (1.0f - p.sustainLevel[lane]) * g;
  s.level[lane] = 1.0f;
}

// The state is read as signed, so states from 0x80000000 upward give negative values.
inline float ReferenceRandom(std::uint32_t state) {
  return static_cast<float>(static_cast<std::int32_t>(state)) * Bits(0x3000009Du);
}

/// The note-trigger routine for index with its flags tested as it runs.
inline void ReferenceTrigger(unsigned int index, GroupImpl& group, VoiceBlockImpl& block, unsigned int L,
                             const SampleRef& sample, const Trigger& trigger) {
  using Slot = VoiceBlockState::ModulationSlot;
  // Bit 0 turns on effects, 1 the amp envelope, 2 random values, 3 mod envelopes, 4 LFOs and 5 the
  // moved start; 6 and 7 move the amp and mod envelope times.
  const auto flag = [index](unsigned int k) { return (index >> k & 1u) != 0; };
  V4* cells = block.modulation;
  ComponentImpl& component = group.GetComponent();
  const unsigned int modEnvs = TriggerTesting::ModEnvCount(group);
  if (flag(2)) {
    // Each start draws twice and stores the state after the second draw, so the next start
    // continues the sequence. The unsigned arithmetic wraps at 32 bits.
    std::uint32_t x = component.GetRandomState();
    x = x * 0xC2A29A69u + 0xD3DC167Eu;
    cells[Slot::kModRandom1][L] = ReferenceRandom(x);
    x = x * 0xC2A29A69u + 0xD3DC167Eu;
    component.SetRandomState(x);
    cells[Slot::kModRandom2][L] = ReferenceRandom(x);
  }
  if (flag(3))
    for (unsigned int i = 0; i < modEnvs; ++i) cells[Slot::kModEnvelope1 + i][L] = 0.0f;
  if (flag(4)) {
    for (unsigned int i = 0; i < TriggerTesting::LfoCount(group); ++i) {
      const GroupImpl::GroupLfo& R = TriggerTesting::Lfo(group, i);
      float a = R.page[1].GetFloat();
      // The zero test guards the remainder. With 384 ticks a cycle, song tick 480 leaves 96 and
      // adds a quarter cycle.
      if (R.syncMode == 2 && R.cycleTicks != 0)
        a = a + static_cast<float>(component.GetSongTick() % R.cycleTicks) * R.cycleTicksInverse;
      a = a + 0.75f;
      float f = a - floorf(a);
      if (f < 0) f = f + 1.0f;
      const float p = f - 0.5f;
      block.lfoPhase[i][L] = p;
      // Turns the phase into a triangle, -1 at phase 0 and 1 at either end. An offset of 0.1
      // without sync gives phase 0.35 and b = 0.4.
      const float b = std::fabs(p) * 4.0f - 1.0f;
      const float c = R.shapeDriveInverse;
      const float d = c + c;
      float e = MaxSse(-d, b);
      e = MinSse(e, d);
      const float t = (std::fabs(e) * (-0.25f)) / c + 1.0f;
      // A mix of 0 leaves the triangle and 1 gives the shaped wave. With the settings of LFO 0 in
      // SetStartValues, b = 0.4 becomes about 0.64.
      cells[Slot::kModLfo1 + i][L] = (((e * R.shapeDrive) * t - b) * R.shapeMix) + b;
    }
  }
  // Runs after the random, envelope and LFO cells are written and before the pitch, pan, start and
  // envelope time cells are read.
  TriggerTesting::HeldMatrix(group).Init_(block.Memory(), L);

  const float p = trigger.pitch;
  // Target and current are equal, so the voice starts on its pitch with no glide left to run.
  block.glideTarget[L] = p;
  block.glideCurrent[L] = p;
  const float s = (p + block.pitchCurrent[0]) + cells[Slot::kModPitch][L];
  block.voicePitch[L] = s;
  const float y = s * Bits(0x3DAAAAABu);
  const int n = NearestEven(y);
  const float f = y - static_cast<float>(n);
  // This power of two uses a polynomial rather than the table, so ReferenceExp2 could differ in
  // the last bits. At s = 12, n is 1, f is 0, q is 1 and the rate r is 2.
  const float q = ((Bits(0x3D656042u) * f + Bits(0x3E77CED9u)) * f + Bits(0x3F316873u)) * f + 1.0f;
  const float r = Bits(static_cast<std::uint32_t>(n) * 8388608u + 0x3F800000u) * q;

  block.triggerAmp[L] = trigger.gain;
  block.triggerPan[L] = trigger.pan;
  float b = (trigger.pan + TriggerTesting::Levels(group)[1]) + cells[Slot::kModPan][L];
  // The clamp comes before the gains, which would turn negative on one side beyond 1 or -1.
  b = MaxSse(b, -1.0f);
  b = MinSse(b, 1.0f);
  const float g = (trigger.gain * TriggerTesting::Levels(group)[0]) * cells[Slot::kModAmp][L];
  const float t = Bits(0x3EAAAAABu);
  // In the centre both sides get g. At b = 1 the left is 0 and the right about 1.33 g.
  block.gainLeft[L] = ((b + 3.0f) * g) * (t - b * t);
  block.gainRight[L] = ((3.0f - b) * g) * (b * t + t);

  const std::int32_t a = sample.GetTrim().Get<0>(), m = sample.GetTrim().Get<1>();
  const bool reverse = TriggerTesting::Reverse(group) != 0;
  if (flag(5)) {
    // Limits the moved point to the whole sample, not to the trim. With trim start 100, length
    // 1000 and a start cell of 0.25, forward play begins at 349.75, while reverse lowers the end
    // from 1099 to 849.25.
    const float z = static_cast<float>(sample.GetSample().GetFrames() - 1u);
    const float w = static_cast<float>(m) + (-1.0f);
    const float d = cells[Slot::kModStart][L] * w;
    const float a1 = static_cast<float>(a);
    const float last = w + a1;
    float first = a1, end = last;
    if (!reverse) {
      first = MinSse(MaxSse(d + a1, 0.0f), z);
    } else {
      end = MinSse(MaxSse(last - d, 0.0f), z);
    }
    block.StartPlayback(L, first, end, r, reverse);
  } else {
    // Here the end is summed in integers and rounded once, so above 2^24 it can differ from the
    // float sum of the other branch.
    block.StartPlayback(L, static_cast<float>(a), static_cast<float>(a + m - 1), r, reverse);
  }

  const float loopStart = static_cast<float>(sample.GetLoop().Get<0>());
  const float loopLength = static_cast<float>(sample.GetLoop().Get<1>());
  block.loopLengthBase[L] = loopLength;
  // Only lane L changes: -1 sets all its bits, and the other voices keep their flags.
  I4 mask = (I4)block.loopingMask;
  mask[L] = sample.LoopEnabled() ? -1 : 0;
  block.loopingMask = (V4)mask;
  // The added 1 keeps the rate finite for a fade of 0, which gives 1.
  block.fadeOutSpan[L] = sample.GetFadeOut() + 1.0f;
  block.fadeOutRate[L] = 1.0f / (sample.GetFadeOut() + 1.0f);
  block.loopStart[L] = loopStart;
  block.loopLength[L] = loopLength;
  // The end is the last frame in the loop: start 100 and length 50 give 149.
  block.loopEnd[L] = (loopStart + (-1.0f)) + loopLength;
  block.crossfadeSpan[L] = sample.GetLoopXFade() + 1.0f;
  block.crossfadeRate[L] = 1.0f / (sample.GetLoopXFade() + 1.0f);

  if (flag(0)) {
    // Flag 0 requires a held processor, since the pointer is followed at once. Effects run after
    // voicePitch is written because Update receives it.
    const Nodal::VoiceFX::Processor& effects = *TriggerTesting::HeldVoiceFX(group);
    auto* record = reinterpret_cast<unsigned char*>(block.fxEntries);
    for (unsigned int i = 0; i < effects.GetNumActive(); ++i) {
      auto& slot = *reinterpret_cast<Nodal::VoiceFX::Instance*>(record);
      slot.callbacks.Update(slot.GetData(), block.voicePitch, block.fxCurrent + slot.parameterBase,
                            cells + Slot::kModFX1A + slot.parameterBase);
      slot.callbacks.InitVoice(slot.GetData(), L);
      // Records lie one after another at their own sizes, so the step comes from the slot.
      record += slot.stride;
    }
  }

  const GroupImpl::EnvelopeSettings& amp = TriggerTesting::AmpEnv(group);
  if (flag(1)) {
    const float times[4] = {amp.times[0], amp.times[1], amp.times[2], amp.times[3]};
    ReferenceCoefficients(block.ampEnvParams, L, times, flag(6), cells[Slot::kModAmpAttack][L],
                          cells[Slot::kModAmpDecay][L], amp.sustain);
  } else {
    const auto& gate = component.GetGateEnvParams();
    // Whole vectors are copied, so all four lanes take the gate's coefficients, not just L.
    block.ampEnvParams.outputRate = gate.outputRate;
    block.ampEnvParams.attackStep = gate.attackStep;
    block.ampEnvParams.holdEnd = gate.holdEnd;
    block.ampEnvParams.decayMult = gate.decayMult;
    block.ampEnvParams.releaseMult = gate.releaseMult;
    block.ampEnvParams.sustainLevel = gate.sustainLevel;
    block.ampEnvParams.chokeMult = gate.chokeMult;
  }
  ReferenceStartState(block.ampEnvParams, block.ampEnv, L, trigger.velocity, amp.velocity);

  if (flag(3)) {
    for (unsigned int i = 0; i < modEnvs; ++i) {
      const GroupImpl::EnvelopeSettings& settings = TriggerTesting::ModEnv(group, i);
      const float times[4] = {settings.times[0], settings.times[1], settings.times[2], settings.times[3]};
      // Each mod envelope has its own attack and decay cells, where the amp envelope has a single
      // pair.
      ReferenceCoefficients(block.modEnvParams[i], L, times, flag(7), cells[Slot::kModEnvAttack1 + i][L],
                            cells[Slot::kModEnvDecay1 + i][L], settings.sustain);
      ReferenceStartState(block.modEnvParams[i], block.modEnv[i], L, trigger.velocity, settings.velocity);
    }
  }
}

/// Settings whose every feature leaves a mark on a start.
inline void SetStartValues(GroupImpl& group) {
  TriggerTesting::Levels(group) = V4{0.8f, -0.25f, 1.0f, 1.0f};
  TriggerTesting::AmpEnv(group) = {V4{0.5f, 0.25f, 0.5f, 0.19679897f}, 0.5f, 0.5f};
  TriggerTesting::ModEnv(group, 0) = {V4{0.3f, 0.2f, 0.4f, 0.5f}, 0.25f, 0.5f};
  // Times of 0.9 lie close to the limit, so an offset above 0.1 reaches the clamp at 1.
  TriggerTesting::ModEnv(group, 1) = {V4{0.9f, 0.1f, 0.9f, 0.9f}, 0.75f, 1.0f};
  // LFO 0 runs free with full shaping and LFO 1 follows the song tick with half, so both paths are
  // taken. cycleTicksInverse has to match cycleTicks.
  for (unsigned int n = 0; n < 2; ++n) {
    GroupImpl::GroupLfo& lfo = TriggerTesting::Lfo(group, n);
    lfo.shapeMix = n == 0 ? 1.0f : 0.5f;
    lfo.shapeDrive = 2.0000026f;
    lfo.shapeDriveInverse = 0.49987793f;
    lfo.syncMode = n == 0 ? 0 : 2;
    lfo.cycleTicks = 384;
    lfo.cycleTicksInverse = 1.0f / 384.0f;
  }
  TriggerTesting::SetCounts(group, 2, 2);
}


}  // namespace Testing
}  // namespace Sampler
