#pragma once

#include "instrument/engine/voicefx/VoiceFX.h"

#include "audio/dsp/Delay.h"

namespace Plexa::Engine::VoiceFX {

/// The delay lines of one effect, a line per lane and channel on one write
/// position, read between samples by four-point Catmull-Rom interpolation.
/// Sized once, where the effect is built: the smallest power of two of at
/// least 1024 entries and at least longest + 1.
struct ModulatedDelay {
  explicit ModulatedDelay(unsigned int longest);

  /// 4-point Catmull-Rom between s1 (t = 0) and s2 (t = 1).
  static V4 Interpolate(const V4 s[4], V4 t) noexcept {
    const V4 c1 = (s[2] - s[0]) * Splat(0.5f);
    const V4 c2 = s[0] - Splat(2.5f) * s[1] + Splat(2.0f) * s[2] - Splat(0.5f) * s[3];
    const V4 c3 = (s[3] - s[0]) * Splat(0.5f) + Splat(1.5f) * (s[1] - s[2]);
    return s[1] + ((c3 * t + c2) * t + c1) * t;
  }

  /// x into the channel's lines, and what they held delay + 1 samples ago
  /// (delay >= 0, per lane). Audio thread.
  static V4 WriteAndRead(DSP::Delay::Processor<V4>& channel, V4 x, V4 delay) noexcept {
    channel.Write(x);
    const I4 whole = Vantor::Vec::ToTruncated(delay);
    V4 taps[4];
    channel.Read(whole, taps);
    return Interpolate(taps, Vantor::Vec::ToFloat(whole) + Vantor::Vec::kfOne - delay);
  }

  /// Silences lane of both channels. Audio thread.
  void Clear(unsigned int lane) noexcept {
    left.Clear(lane);
    right.Clear(lane);
  }

  DSP::Delay::Master master;
  DSP::Delay::Processor<V4> left{master};
  DSP::Delay::Processor<V4> right{master};
};

}  // namespace Plexa::Engine::VoiceFX
