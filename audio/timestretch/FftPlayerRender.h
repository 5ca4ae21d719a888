#pragma once

// The body of the player's positioning and render instances: the block
// schedule, the grain reads, the frame step and the position advance, with
// the mono and the stereo output stage as policies of one render. Only
// the files that instantiate them include it. Everything here runs on the
// audio thread: no allocation, no lock, no flag test inside a loop.

#include "audio/dsp/FFT.h"
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/FftPlayer.h"
#include "framework/system/VecMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Chrona::Render {

using Vantor::Vec::Splat;
using Vantor::Vec::TypeI4;
using Vantor::Vec::TypeV4;
using TypeU4 = unsigned int __attribute__((vector_size(16)));

inline TypeV4 Load(const float* at) noexcept {
  TypeV4 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
inline TypeI4 LoadInt(const std::int32_t* at) noexcept {
  TypeI4 v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
inline void Store(float* at, TypeV4 v) noexcept { std::memcpy(at, &v, sizeof v); }

/// (lane 0 + lane 2) + (lane 1 + lane 3).
inline float Horizontal(TypeV4 a) noexcept { return (a[0] + a[2]) + (a[1] + a[3]); }

/// x toward zero as a 32-bit integer, held at the ends of the range; not a
/// number gives the lowest.
inline std::int32_t SaturatedTruncate(double x) noexcept {
  if (x >= 2147483647.0) return 2147483647;
  if (x > -2147483648.0) return static_cast<std::int32_t>(x);
  return -2147483647 - 1;
}

/// value modulo count in [0, count).
inline std::int32_t Modulo(std::int32_t value, std::int32_t count) noexcept {
  const std::int32_t r = value % count;
  return r < 0 ? r + count : r;
}

/// x toward zero for every float (those from 2^23 on are whole already).
inline TypeV4 Truncate(TypeV4 x) noexcept {
  const TypeV4 whole = Vantor::Vec::ToFloat(Vantor::Vec::ToTruncated(x));
  return Vantor::Vec::Select(Vantor::Vec::Abs(x) < Splat(8388608.0f), whole, x);
}

/// The first floats of the four elements at index of a grain record's samples.
inline TypeV4 Gather(const float* samples, TypeU4 index) noexcept {
  return TypeV4{samples[2 * index[0]], samples[2 * index[1]], samples[2 * index[2]], samples[2 * index[3]]};
}

/// One output sample of a bank, four lanes at a time: every lane in use is
/// read at its position and advanced, sounding or not.
template <bool Cubic>
inline TypeV4 ReadBank(const FftPlayer::GrainBank& bank) noexcept {
  TypeV4 sum = Splat(0.0f);
  for (unsigned int r = 0; r < bank.count; ++r) {
    FftPlayer::GrainRecord& record = bank.records[r];
    const float* x = reinterpret_cast<const float*>(record.samples.GetData());
    const TypeV4 p = Load(record.lanePositions);
    const TypeI4 i = Vantor::Vec::ToTruncated(p);
    Store(record.lanePositions, p + Load(record.laneSteps));
    const TypeV4 f = p - Vantor::Vec::ToFloat(i);
    const TypeU4 mask = (TypeU4)LoadInt(record.laneMasks);
    const TypeU4 n = ((TypeU4)i + (TypeU4)LoadInt(record.laneOffsets)) & mask;
    const TypeV4 x0 = Gather(x, n);
    const TypeV4 x1 = Gather(x, n + 1);
    TypeV4 v;
    if constexpr (Cubic) {
      // Catmull-Rom: n + 1 and n + 2 run into the next lane or the guard values, n - 1 wraps.
      const TypeV4 xm = Gather(x, (n - 1) & mask);
      const TypeV4 x2 = Gather(x, n + 2);
      const TypeV4 c = x0 - x1;
      const TypeV4 m0 = (x1 - xm) * Splat(0.5f);
      const TypeV4 m1 = (x2 - x0) * Splat(0.5f);
      const TypeV4 t = m0 + c;
      const TypeV4 a = (m1 + c) + t;
      const TypeV4 b = t + a;
      v = ((a * f - b) * f + m0) * f + x0;
    } else {
      v = (x1 - x0) * f + x0;
    }
    sum += Vantor::Vec::Select(p < Load(record.laneLimits), v, Splat(0.0f));
  }
  return sum;
}

/// The mono output stage: H(a) × g, or with two channels (H(a - b) + H(a + b)) × g.
template <bool TwoChannel, bool Stride4>
struct MonoOutput {
  float* out;
  float gain;

  void Write(TypeV4 a, TypeV4 b) noexcept {
    if constexpr (TwoChannel)
      *out = (Horizontal(a - b) + Horizontal(a + b)) * gain;
    else
      *out = Horizontal(a) * gain;
    (void)b;
    out += Stride4 ? 4 : 1;
  }
};

/// The stereo output stage: one channel's signal into both buffers with
/// their pan gains, or two channels decoded from their sum a + b and
/// difference a - b, each into its own buffer.
template <bool TwoChannel, bool Stride4>
struct StereoOutput {
  float* left;
  float* right;
  float leftGain;
  float rightGain;

  void Write(TypeV4 a, TypeV4 b) noexcept {
    if constexpr (TwoChannel) {
      *left = Horizontal(a + b) * leftGain;
      *right = Horizontal(a - b) * rightGain;
    } else {
      const float s = Horizontal(a);
      *left = s * leftGain;
      *right = s * rightGain;
    }
    (void)b;
    left += Stride4 ? 8 : 1;
    right += Stride4 ? 8 : 1;
  }
};

template <bool TwoChannel, bool Cubic, class Output>
inline void WriteSamples(const FftPlayer& player, unsigned int count, Output& output) noexcept {
  const FftPlayer::GrainBank& first = player.grainBanks[0];
  const FftPlayer::GrainBank& second = player.grainBanks[1];
  for (unsigned int s = 0; s < count; ++s) {
    const TypeV4 a = ReadBank<Cubic>(first);
    if constexpr (TwoChannel)
      output.Write(a, ReadBank<Cubic>(second));
    else
      output.Write(a, a);
  }
}

/// Moves the position on by distance analysis samples; with Loop it wraps
/// into the region and every step starts its grain.
template <bool Loop>
inline void Advance(FftPlayer& player, double distance) noexcept {
  if constexpr (Loop) {
    double o = player.position + distance - player.regionStart;
    o = o - std::floor(o / player.regionLength) * player.regionLength;
    if (o < 0.0) o = o + player.regionLength;
    player.position = o + player.regionStart;
    player.beforeEnd = true;
  } else {
    player.position = player.position + distance;
    player.beforeEnd = player.position < player.regionStart + player.regionLength;
  }
}

/// The bins of frame in the cache, generated into the slot next names when
/// no slot holds it. keep is the slot the step's other frame sits in: it is
/// passed over, so the current frame never takes the previous one's place.
inline const DSP::FFT::Complex* FindFrame(FftPlayer& player, const FftAnalysis& analysis, std::int32_t frame,
                                          int keep, int& found) noexcept {
  auto& cache = player.frameCache;
  for (int s = 0; s < 4; ++s)
    if (cache.slots[s].frame == frame) {
      found = s;
      return cache.slots[s].bins.GetData();
    }
  if (cache.next == keep) cache.next = static_cast<std::uint8_t>((cache.next + 1) & 3);
  auto& slot = cache.slots[cache.next];
  slot.frame = frame;
  analysis.GenerateFrame2(frame, cache.work.GetData(), slot.bins.GetData());
  found = cache.next;
  cache.next = static_cast<std::uint8_t>((cache.next + 1) & 3);
  return slot.bins.GetData();
}

/// The (magnitude, phase) pairs of four bins apart.
inline void LoadPairs(const DSP::FFT::Complex* pairs, TypeV4& magnitudes, TypeV4& phases) noexcept {
  const float* at = reinterpret_cast<const float*>(pairs);
  const TypeV4 low = Load(at), high = Load(at + 4);
  magnitudes = __builtin_shufflevector(low, high, 0, 2, 4, 6);
  phases = __builtin_shufflevector(low, high, 1, 3, 5, 7);
}

/// One frame step at the position reached: the previous and current frames
/// of the analysis, the running phases moved on by their difference, and per
/// channel one grain synthesised into the lane frameCounter picks, started
/// while beforeEnd holds.
template <bool Loop, bool TwoChannel>
void FrameStep(FftPlayer& player) noexcept {
  const auto& analysis = static_cast<const FftAnalysis&>(*player.analysis);
  const std::uint32_t points = player.fft->size;
  const auto hop = static_cast<std::int32_t>(analysis.hopSize);
  const auto lead = static_cast<std::int32_t>(analysis.overlap);
  const std::int32_t q0 = SaturatedTruncate(player.position) / hop;
  std::int32_t current, previous;
  if constexpr (Loop) {
    const auto count = static_cast<std::int32_t>(analysis.hopCount);
    current = Modulo(q0, count);
    previous = Modulo(q0 - 1, count);
  } else {
    current = std::min(std::max(q0, -lead), static_cast<std::int32_t>(analysis.frameEnd) - 1);
    previous = std::max(q0 - 1, -lead);
  }

  const AnalysisFrame& record = analysis.frames[static_cast<std::uint32_t>(current + lead)];
  const auto fullReset = static_cast<std::uint16_t>(record.lastFullReset & 0x7FFF);
  const bool resetUpper = fullReset != player.storedFullReset;
  if (resetUpper) player.storedFullReset = fullReset;

  int previousSlot = -1, currentSlot = -1;
  const DSP::FFT::Complex* previousBins = FindFrame(player, analysis, previous, -1, previousSlot);
  const DSP::FFT::Complex* currentBins = FindFrame(player, analysis, current, previousSlot, currentSlot);

  // Bin k is expected to advance w k cycles over one analysis hop; the
  // measured frequency, in bins, scales to the grain hop.
  const float w = static_cast<float>(analysis.hopSize) / static_cast<float>(points);
  const TypeV4 expected = Splat(w);
  const TypeV4 inverse = Vantor::Vec::RcpRefined(expected);
  const TypeV4 scale = Splat(player.pitch * player.outputHop / static_cast<float>(points));
  const float* window = reinterpret_cast<const float*>(player.fft->window.GetSynthesis().GetData());
  const unsigned int groups = points / 4;
  const unsigned int lowerGroups = points / 8;

  for (unsigned int channel = 0; channel < (TwoChannel ? 2u : 1u); ++channel) {
    const FftPlayer::GrainBank& bank = player.grainBanks[channel];
    const std::uint32_t grain = player.frameCounter % (4 * bank.count);
    FftPlayer::GrainRecord& target = bank.records[grain / 4];
    const unsigned int lane = grain % 4;
    DSP::FFT::Complex* buffer = target.samples.GetData() + target.laneOffsets[lane];
    float* out = reinterpret_cast<float*>(buffer);
    const DSP::FFT::Complex* cur = currentBins + channel * points;
    const DSP::FFT::Complex* prev = previousBins + channel * points;
    const float* gains = record.gains + channel * groups;
    std::uint16_t* stored = player.storedResetRows[channel].GetData();
    float* phases = player.synthPhases[channel].GetData();

    for (unsigned int j = 0; j < groups; ++j) {
      bool reset = resetUpper;
      if (j < lowerGroups) {
        const std::uint16_t entry = record.resetRow[j];
        reset = entry != stored[j];
        stored[j] = entry;
      }
      TypeV4 magnitude, phaseNow, phaseBefore, unused;
      LoadPairs(cur + 4 * j, magnitude, phaseNow);
      TypeV4 phi;
      if (reset) {
        phi = phaseNow;
      } else {
        LoadPairs(prev + 4 * j, unused, phaseBefore);
        const TypeV4 ramp = Load(player.binTable + 4 * j);
        TypeV4 d = phaseNow - (phaseBefore + expected * ramp);
        d = d - Vantor::Vec::Nearest(d);
        const TypeV4 omega = d * inverse + ramp;
        phi = omega * scale + Load(phases + 4 * j);
      }
      // Kept to one cycle: the angle needs no more, and an unwrapped phase
      // grows by up to grainHop cycles a step (bins of the upper half) and
      // would lose its fraction to float rounding within seconds.
      const TypeV4 u = phi - Truncate(phi);
      Store(phases + 4 * j, u);
      const TypeV4 wrap = Vantor::Vec::Select(u < Splat(0.0f), Splat(1.0f), Splat(0.0f));
      const TypeV4 theta = (u - Splat(0.5f) + wrap) * Splat(6.2831853f);
      TypeV4 sine, cosine;
      Vantor::Vec::SinCos(theta, sine, cosine);
      const TypeV4 amplitude = magnitude * Splat(gains[j]);
      const TypeV4 re = amplitude * cosine, im = amplitude * sine;
      Store(out + 8 * j, __builtin_shufflevector(re, im, 0, 4, 1, 5));
      Store(out + 8 * j + 4, __builtin_shufflevector(re, im, 2, 6, 3, 7));
    }

    DSP::FFT::Process(player.fft->transform, buffer, DSP::FFT::kBackward);
    for (unsigned int i = 0; i < 2 * points; i += 4) Store(out + i, Load(out + i) * Load(window + i));
    if (player.beforeEnd) {
      target.lanePositions[lane] = 0.0f;
      target.laneSteps[lane] = player.pitch;
    }
  }
  ++player.frameCounter;
}

/// The block schedule: a frame step after trunc(countdown) samples, the
/// fraction carried into the next hop, so the output does not depend on how
/// the stream is cut into calls.
template <bool Loop, bool TwoChannel, bool Cubic, class Output>
bool Render(FftPlayer& player, unsigned int frames, Output& output) noexcept {
  unsigned int remaining = frames;
  while (static_cast<double>(remaining) > player.countdown) {
    const auto due = static_cast<unsigned int>(player.countdown);
    WriteSamples<TwoChannel, Cubic>(player, due, output);
    Advance<Loop>(player, player.speed * static_cast<double>(due));
    FrameStep<Loop, TwoChannel>(player);
    remaining -= due;
    player.countdown = static_cast<double>(player.outputHop) + (player.countdown - static_cast<double>(due));
  }
  WriteSamples<TwoChannel, Cubic>(player, remaining, output);
  Advance<Loop>(player, player.speed * static_cast<double>(remaining));
  player.countdown -= static_cast<double>(remaining);
  if constexpr (Loop) return true;
  return player.position < player.regionStart + player.regionLength + static_cast<double>(player.outputHop);
}

}  // namespace Chrona::Render

namespace Chrona {

template <bool Loop, bool TwoChannel, bool Cubic, bool Stride4>
bool FftPlayer::RenderMono(Player& player, unsigned int count, float* out) noexcept {
  auto& self = static_cast<FftPlayer&>(player);
  Render::MonoOutput<TwoChannel, Stride4> output{out, self.normGain * self.amp};
  return Render::Render<Loop, TwoChannel, Cubic>(self, count, output);
}

template <bool Loop, bool TwoChannel, bool Cubic, bool Stride4>
bool FftPlayer::RenderStereo(Player& player, unsigned int count, float* left, float* right) noexcept {
  auto& self = static_cast<FftPlayer&>(player);
  // The channels of a two-channel analysis are sums and differences of the
  // sample's, twice their level: the 0.5 brings them back.
  const float base = TwoChannel ? self.amp * 0.5f * self.normGain : self.normGain * self.amp;
  Render::StereoOutput<TwoChannel, Stride4> output{left, right, self.panLeft * base, base * self.panRight};
  return Render::Render<Loop, TwoChannel, Cubic>(self, count, output);
}

}  // namespace Chrona
