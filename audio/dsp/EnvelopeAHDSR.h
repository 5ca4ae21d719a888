#pragma once

#include "framework/system/Vec.h"

// The attack-hold-decay-sustain-release envelope of the sampler's voices,
// four voice lanes at a time: the parameter record a voice block copies at
// note start and the running state its render routines step. Per step and
// lane: phase += attackStep; once phase >= holdEnd, fallGain *= stageMult;
// level = min(phase, 1) * (baseLevel + fallGain * fallSpan). A release or a
// choke restarts the fall from the current level with releaseMult or
// chokeMult. A lane is silent once phase >= holdEnd and level <= st_floor.

namespace DSP {

namespace OtherConstants {
/// log2 e (bits 0x3FB8AA3B): natural logarithms times it are base-2 ones.
inline constexpr float kLog2_mult = 1.4426950f;
}  // namespace OtherConstants

namespace Detail {

struct EnvelopeAHDSRConstants {
  /// The level at or below which a falling envelope counts as finished,
  /// 0.000999918 (bits 0x3A830FAA) in every lane.
  static const Vantor::Vec::TypeV4 st_floor;
};

struct EnvelopeAHDSRParametersConstants {
  /// log2 0.05 (bits 0xC08A4D3C): a stage multiplier m made from N steps as
  /// 2^(st_ms2mult / N) has m^N = 0.05, so a stage falls by 26 dB in its time.
  static const float st_ms2mult;
};

}  // namespace Detail

/// One envelope's running state, over lanes of T (four voices for the
/// sampler's Vantor::Vec::TypeV4).
template <class T = Vantor::Vec::TypeV4>
struct EnvelopeAHDSR : Detail::EnvelopeAHDSRConstants {
  /// One envelope's step parameters: six lane cells and the choke multiplier
  /// shared by the lanes.
  struct Parameters : Detail::EnvelopeAHDSRParametersConstants {
    T outputRate;    ///< steps per second
    T attackStep;    ///< growth of phase per step
    T holdEnd;       ///< phase at which the fall begins
    T decayMult;     ///< per-step multiplier of the decay
    T releaseMult;   ///< per-step multiplier of the release
    T sustainLevel;  ///< 0 to 1, before velocity scaling
    float chokeMult;  ///< per-step multiplier of the fade of a choked voice
  };

  T phase;
  T stageMult;
  T fallGain;
  T baseLevel;
  T fallSpan;
  T level;
};

}  // namespace DSP
