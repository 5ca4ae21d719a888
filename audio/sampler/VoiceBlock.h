#pragma once

#include "audio/dsp/EnvelopeAHDSR.h"
#include "audio/dsp/SamplePlayerV4.h"
#include "framework/system/Vec.h"

#include <cstdint>

namespace Sampler {

class Group;

/// Four voices (lanes) of one group rendered together: the playback state
/// of each lane and the envelopes of the four, cells of four floats, lane L
/// in element L. Made once with the voice pool. Audio thread, except where
/// the engine's sample-rate handling writes it with the network locked.
struct VoiceBlock {
  using V4 = Vantor::Vec::TypeV4;
  using Envelope = DSP::EnvelopeAHDSR<V4>;

  static constexpr unsigned int kModEnvelopes = 3;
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
    kModLfo1 = kModEnvelope1 + 3,
    kModTable1 = kModLfo1 + 3,
    kModStart = kModTable1 + 3,
    kModPitch,
    kModFX1A,
    kModPan = kModFX1A + 8,
    kModAmpAttack,
    kModAmpDecay,
    kModEnvAttack1,
    kModEnvDecay1 = kModEnvAttack1 + 3,
    kModLoop = kModEnvDecay1 + 3,
    kModAmp,
    kModLfoAmount1,
    kModulationSlots = kModLfoAmount1 + 3
  };
  /// The phase of an empty lane's amplitude envelope: past any hold.
  static constexpr float kIdlePhase = 44100000.0f;

  VoiceBlock() noexcept;

  /// The byte offset of a modulation vector in the block, which the matrix
  /// map registers with its source or destination.
  static std::uint32_t OffsetOf(unsigned int slot) noexcept;

  void SetIndex(unsigned int index) noexcept { blockIndex = index; }
  /// The playback part of a lane reset, for every lane: both planes on the
  /// null sample player's silence, start 0, end 1, direction, step and
  /// position 0.
  void ResetPlayback() noexcept;
  /// Every lane's amplitude envelope falls from its level at the choke rate.
  void Choke() noexcept;

  std::uint32_t renderFlags = 0;
  std::uint32_t blockIndex = 0;
  /// The owner group; null while the block is free.
  Group* group = nullptr;
  /// 1 / the sample rate.
  float rcpOutputRate = 1.0f;
  const float* channelLeft[4];
  const float* channelRight[4];
  V4 startFrame;
  V4 endFrame;
  V4 forwardMask;
  double increment[4];
  double position[4];
  Envelope::Parameters ampEnvParams;
  Envelope ampEnv;
  Envelope::Parameters modEnvParams[kModEnvelopes];
  Envelope modEnv[kModEnvelopes];
  V4 modulation[kModulationSlots] = {};
};

/// An envelope's parameters at construction: steps at rate 1, the rest 0, no fade.
VoiceBlock::Envelope::Parameters IdleParameters() noexcept;

}  // namespace Sampler
