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
  /// The phase of an empty lane's amplitude envelope: past any hold.
  static constexpr float kIdlePhase = 44100000.0f;

  VoiceBlock() noexcept;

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
};

/// An envelope's parameters at construction: steps at rate 1, the rest 0, no fade.
VoiceBlock::Envelope::Parameters IdleParameters() noexcept;

}  // namespace Sampler
