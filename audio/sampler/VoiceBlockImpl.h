#pragma once

#include "audio/dsp/EnvelopeAHDSR.h"
#include "audio/sampler/VoiceBlock.h"

#include <cstdint>

namespace Sampler {

class ComponentImpl;

/// The render state of a voice block: cells of four floats (lane L in
/// element L) unless marked "block" (one value or one vector for the whole
/// block). Standard layout: the modulation matrix addresses it by byte
/// offsets (OffsetOf). Fields and the names other parts of the sampler use
/// for them:
///
///   field                        also called
///   ---------------------------  -----------------------------------------------
///   triggerAmp, triggerPan       triggerGain, triggerPan: the Trigger's gain and pan of the lane's voice
///   controllers, ...Target       controller values (pitch bend, mod wheel, channel
///                                pressure, 0), block; the component's
///   pitchCurrent, pitchTarget    groupPitch, groupPitchTarget: the group's pitch vector
///                                (pitch, engine X, engine Y, 0), block
///   levelCurrent, levelTarget    mix (gain, pan, send 1, send 2), block
///   xyCurrent, xyTarget          XY pad values (X, Y, Z, 0), block
///   glideTarget                  notePitch: the lanes' pitch offsets (Trigger pitch, ChangePitchRt)
///   glideCurrent                 glidePitch: the offsets on their way toward glideTarget
///   fxCurrent, fxTarget          fxParams, fxParamsTarget: voice-effect values, slot p's
///                                two at 2p and 2p + 1, block
///   fadeOutRate                  fadeOutRcp
///   loopingMask                  loopMask
///   crossfadeSpan, crossfadeRate xfadeSpan, xfadeRcp
///   rateScale                    rcpOutputRate: 1 / the sample rate, block
///   samplePlanes[0], [1]         channelLeft, channelRight
///   rangeFirst, rangeLast        startFrame, endFrame: the play range's first and last frame
///   aliveMask                    gate mask: closed once playback has passed its end
///   ampEnvParams                 ampSampleRate, ampAttackStep, ampHoldEnd,
///                                ampDecayMult, ampReleaseMult, ampSustain, ampChokeMult
///   ampEnv                       ampRamp (phase), ampStageMult, ampStageLevel (fallGain),
///                                ampBase (baseLevel), ampRange (fallSpan), ampLevel
///   voicePitch                   pitchSum: the lane's total pitch in semitones
///   modEnvParams, modEnv         the same per modulation envelope (modHoldEnd, modRamp...)
///   modulation[kModLfo1 + n]     lfoValue[n]
///   modulation[kModLoop]         loopLengthMod
///   modulation[kModLfoAmount1+n] lfoAmount[n]
///   subStepSamples               span-tail frames no control step has counted yet (0-3)
struct VoiceBlockState {
  using V4 = Vantor::Vec::TypeV4;
  using I4 = Vantor::Vec::TypeI4;
  using Envelope = DSP::EnvelopeAHDSR<V4>;

  static constexpr unsigned int kModEnvelopes = 3;
  static constexpr unsigned int kLfos = 3;
  /// The matrix's memory in a block: one four-lane vector per modulation
  /// source and then per destination, in this order. Vectors of sources and
  /// destinations a class does not register exist all the same.
  enum ModulationSlot : unsigned int {
    kModPitchBend,
    kModCC1,
    kModAfterTouch,
    kModVelocity,
    kModNote,
    kModUnison,
    kModRandom1,
    kModRandom2,
    kModX,
    kModY,
    kModZ,
    kModEnvelope1,
    kModLfo1 = kModEnvelope1 + kModEnvelopes,
    kModTable1 = kModLfo1 + kLfos,
    kModStart = kModTable1 + 3,
    kModPitch,
    kModFX1A,
    kModPan = kModFX1A + 8,
    kModAmpAttack,
    kModAmpDecay,
    kModEnvAttack1,
    kModEnvDecay1 = kModEnvAttack1 + kModEnvelopes,
    kModLoop = kModEnvDecay1 + kModEnvelopes,
    kModAmp,
    kModLfoAmount1,
    kModulationSlots = kModLfoAmount1 + kLfos
  };
  /// The phase of an empty lane's amplitude envelope: past any hold.
  static constexpr float kIdlePhase = 44100000.0f;
  /// The loop bounds of a lane that does not loop: never reached.
  static constexpr float kOpenLoop = 158760000.0f;

  V4 triggerAmp;
  V4 triggerPan;
  V4 controllersTarget;
  V4 controllers;
  V4 pitchTarget;
  V4 pitchCurrent;
  V4 levelTarget;
  V4 levelCurrent;
  V4 xyTarget;
  V4 xyCurrent;
  V4 glideTarget;
  V4 glideCurrent;
  alignas(16) float fxTarget[8];
  alignas(16) float fxCurrent[8];
  V4 loopLengthBase;
  V4 loopingMask;
  V4 fadeOutSpan;
  V4 fadeOutRate;
  V4 loopStart;
  V4 loopLength;
  V4 loopEnd;
  V4 crossfadeSpan;
  V4 crossfadeRate;
  float rateScale;
  const float* samplePlanes[2][4];
  V4 sampleRate;
  std::uint8_t reverse[4];
  V4 rangeFirst;
  V4 rangeLast;
  V4 forwardMask;
  double increment[4];
  double position[4];
  V4 aliveMask;
  Envelope::Parameters ampEnvParams;
  Envelope ampEnv;
  V4 voicePitch;
  V4 gainLeft;
  V4 gainRight;
  Envelope::Parameters modEnvParams[kModEnvelopes];
  Envelope modEnv[kModEnvelopes];
  V4 lfoPhase[kLfos];
  V4 modulation[kModulationSlots];
  std::uint32_t subStepSamples;
};

/// The sampler's concrete voice block, the records the voice pool is made
/// of (Nodal::VoiceManager's Block contract).
class VoiceBlockImpl final : public VoiceBlock, public VoiceBlockState {
 public:
  using VoiceBlockState::I4;
  using VoiceBlockState::V4;

  /// Block index of component's pool: free lanes on silence, envelopes
  /// idle, the component's built-in engine, the render routine that does
  /// nothing.
  VoiceBlockImpl(unsigned int index, ComponentImpl& component) noexcept;

  /// The byte offset of a modulation vector in the matrix memory (Memory).
  static std::uint32_t OffsetOf(unsigned int slot) noexcept;
  /// What the matrix processors read and write.
  void* Memory() noexcept { return static_cast<VoiceBlockState*>(this); }

  /// Lanes in use whose voice is over: the gate closed, or the amplitude
  /// envelope past its hold and at or below the envelope floor.
  unsigned int GetEndedLanes() const noexcept;
  /// The lane's part of a lane reset: free, playing silence from the null
  /// sample, its map reference released.
  void ResetLane(unsigned int lane) noexcept;
  /// Leaves its group, which leaves the active groups when it holds no
  /// other block.
  void OnFree() noexcept;
  /// Every lane plays silence: both planes on the null sample player, range
  /// 0 to 1, no direction, step and position 0 (lanes in use stay in use).
  void ResetPlayback() noexcept;
  /// The read state of lane on its sample: planes and rate, the range
  /// first to last (frames), the direction, and step and position at ratio
  /// (the playback ratio of its pitch) from the range's start, or its end
  /// when reverse.
  void StartPlayback(unsigned int lane, double first, double last, float ratio, bool reverse) noexcept;
  /// The lanes of mask (bit i = lane i) fade out from their level at the
  /// choke rate; they stay in use until the activity pass finds them silent.
  void Choke(unsigned int mask = Manager::kAllLanes) noexcept;
};

/// An envelope's parameters at construction: steps at rate 1, the rest 0, no fade.
VoiceBlockState::Envelope::Parameters IdleParameters() noexcept;

}  // namespace Sampler
