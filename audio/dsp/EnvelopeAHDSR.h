#pragma once

#include "audio/dsp/Constants.h"
#include "audio/dsp/Exp2Table.h"
#include "framework/system/Vec.h"

#include <type_traits>
#include <xmmintrin.h>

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
/// sampler's Vantor::Vec::TypeV4). The four-lane instance also starts one
/// lane: its coefficients from normalised times (SetLane), then its state at
/// the beginning of the attack (StartLane). Both are single-precision code
/// in a fixed order, so every caller gets the same bits; audio thread: no
/// allocation, no lock, no call out.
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

    /// Lane's coefficients at its outputRate from normalised times
    /// (attack, hold, decay, release; t stands for 10000 t^4 ms) and the
    /// sustain level. A decay or release of N steps gets the multiplier
    /// 0.05^(1 / max(N - 1, 1)); no denominator is below 1.
    void SetLane(unsigned int lane, T times, float sustain) noexcept
      requires std::is_same_v<T, Vantor::Vec::TypeV4>
    {
      const T ms = ((times * times) * (times * times)) * Detail::Constants<T>::f_tenthousand;
      const float perMs = outputRate[lane] * 0.001f;
      const float step = 1.0f / MaxOp(ms[0] * perMs, 1.0f);
      attackStep[lane] = step;
      holdEnd[lane] = ((ms[1] * perMs) * step) + 1.0f;
      decayMult[lane] = TableExp2(st_ms2mult / MaxOp(ms[2] * perMs - 1.0f, 1.0f));
      releaseMult[lane] = TableExp2(st_ms2mult / MaxOp(ms[3] * perMs - 1.0f, 1.0f));
      sustainLevel[lane] = sustain;
    }
  };

  /// Times moved by an attack offset and a decay offset (the decay's also
  /// moves the release; the hold gets none), then each kept in 0 to 1; a
  /// sum that is not a number becomes 0.
  static T ModulatedTimes(T times, float attack, float decay) noexcept
    requires std::is_same_v<T, Vantor::Vec::TypeV4>
  {
    const T moved = times + T{attack, 0.0f, decay, decay};
    return _mm_min_ps(_mm_max_ps(moved, Vantor::Vec::kfZero), Vantor::Vec::kfOne);
  }

  /// The level factor of a velocity: 1 at sensitivity 0, the velocity itself at 1.
  static float VelocityFactor(float velocity, float sensitivity) noexcept {
    return (velocity - 1.0f) * sensitivity + 1.0f;
  }

  /// Lane at the beginning of its attack toward the level factor g, falling
  /// after the hold to the sustain level times g.
  void StartLane(const Parameters& parameters, unsigned int lane, float g) noexcept
    requires std::is_same_v<T, Vantor::Vec::TypeV4>
  {
    const float sustain = parameters.sustainLevel[lane];
    phase[lane] = 0.0f;
    stageMult[lane] = parameters.decayMult[lane];
    fallGain[lane] = 1.0f;
    baseLevel[lane] = sustain * g;
    fallSpan[lane] = (1.0f - sustain) * g;
    level[lane] = 1.0f;
  }

  T phase;
  T stageMult;
  T fallGain;
  T baseLevel;
  T fallSpan;
  T level;

 private:
  /// a where a > b, else b (so b when either is not a number), as the SSE instruction orders it.
  static float MaxOp(float a, float b) noexcept { return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b))); }
};

}  // namespace DSP
