/*
 * Renders a bound player's output by a plain path that can be compared with the player's own entry
 * points. SetPosition runs enough frame steps to fill the overlapping grains, and the renders then
 * alternate between reading samples and making the next grain. Each frame step turns two
 * neighbouring analysis frames into one windowed grain per channel. All playing state lives in the
 * player, so calls here move its position, counters and lanes just as a render does.
 */
#pragma once

#include "audio/dsp/FFT.h"
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/FftPlayer.h"
#include "framework/core/Array.h"
#include "framework/system/VecMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Chrona::Testing {

/// The player's positioning and renders written plainly: one bin and one
/// lane at a time, the flags tested at run time, std::sin and std::cos, and
/// both frames generated afresh at every step instead of a frame cache. It
/// works on a player's own fields, so two players made alike can be run
/// side by side, one by its instance and one by this.
class ReferenceRender {
 public:
  // The player must already hold an FftAnalysis, since the cast is unchecked. The analysis is
  // taken once, so after another SetSample a new object is needed. The buffers use n, which
  // therefore has to be declared before them.
  explicit ReferenceRender(FftPlayer& player)
      : p(player),
        a(static_cast<const FftAnalysis&>(*player.analysis)),
        n(player.fft->size),
        mBlocks(2 * n),
        mPrevious(2 * n),
        mCurrent(2 * n) {}

  bool Loop() const { return (p.flags & FftPlayer::kLoop) != 0; }
  bool TwoChannel() const { return (p.flags & FftPlayer::kTwoChannel) != 0; }
  bool Cubic() const { return (p.flags & FftPlayer::kCubic) != 0; }
  unsigned int Stride() const { return (p.flags & FftPlayer::kStride4) != 0 ? 4 : 1; }

  void SetPosition(double at) {
    for (unsigned int channel = 0; channel < (a.sample.stereo ? 2u : 1u); ++channel)
      for (std::uint16_t& entry : p.storedResetRows[channel]) entry = 0xFFFF;
    // No 15-bit reset number equals this, so the first step takes its upper phases from the
    // analysis.
    p.storedFullReset = 0xFFFF;
    // Starts early enough for older grains to overlap at the target. With a pre-roll of 8 and a
    // hop of 256, the first grain lies 1792 output samples back.
    float remaining = static_cast<float>(p.preRoll - 1) * p.outputHop;
    p.position = a.rateRatio * at + p.regionStart - static_cast<double>(remaining) * p.speed;
    p.beforeEnd = true;
    remaining += p.outputHop;
    for (std::uint32_t step = 0; step < p.preRoll; ++step) {
      // Saved because FrameStep increments the counter, and the lane just filled is found from the
      // old value.
      const std::uint32_t counter = p.frameCounter;
      FrameStep();
      remaining -= p.outputHop;
      for (unsigned int channel = 0; channel < Channels(); ++channel) {
        const std::uint32_t grain = counter % (4 * p.grainBanks[channel].count);
        FftPlayer::GrainRecord& record = p.grainBanks[channel].records[grain / 4];
        // Moves the new grain to where it would be by now: 1792 samples in for the first of eight,
        // 0 for the last.
        record.lanePositions[grain % 4] += record.laneSteps[grain % 4] * remaining;
      }
      Advance(p.speed * static_cast<double>(p.outputHop));
    }
    p.countdown = p.outputHop;
  }

  bool RenderMono(unsigned int frames, float* out) {
    const float gain = p.normGain * p.amp;
    const unsigned int stride = Stride();
    return Run(frames, [&](unsigned int i, const float* first, const float* second) {
      if (TwoChannel()) {
        float sum[4], difference[4];
        SumAndDifference(first, second, sum, difference);
        // The second bank cancels apart from rounding: lanes of 3 and 1 give 2 + 4 = 6, twice the
        // first.
        out[i * stride] = (Horizontal(difference) + Horizontal(sum)) * gain;
      } else {
        out[i * stride] = Horizontal(first) * gain;
      }
    });
  }

  /// The mono render's steps with the stereo output stage: the pan gains,
  /// and two channels decoded from their sum and difference at half level.
  bool RenderStereo(unsigned int frames, float* left, float* right) {
    const float base = TwoChannel() ? p.amp * 0.5f * p.normGain : p.normGain * p.amp;
    const float leftGain = p.panLeft * base, rightGain = base * p.panRight;
    const unsigned int stride = Stride() == 4 ? 8 : 1;
    return Run(frames, [&](unsigned int i, const float* first, const float* second) {
      if (TwoChannel()) {
        float sum[4], difference[4];
        SumAndDifference(first, second, sum, difference);
        left[i * stride] = Horizontal(sum) * leftGain;
        right[i * stride] = Horizontal(difference) * rightGain;
      } else {
        left[i * stride] = Horizontal(first) * leftGain;
        right[i * stride] = Horizontal(first) * rightGain;
      }
    });
  }

 private:
  /// The block schedule; write(i, bank 0's lanes, bank 1's lanes) stores output sample i.
  template <class Write>
  bool Run(unsigned int frames, Write write) {
    double left = frames;
    unsigned int written = 0;
    auto samples = [&](unsigned int count) {
      for (unsigned int i = 0; i < count; ++i, ++written) {
        float first[4], second[4] = {};
        ReadBank(0, first);
        if (TwoChannel()) ReadBank(1, second);
        write(written, first, second);
      }
    };
    // If both are equal, the samples are rendered below and the countdown reaches 0. The next call
    // then begins with a frame step.
    while (left > p.countdown) {
      const auto due = static_cast<unsigned int>(std::trunc(p.countdown));
      samples(due);
      Advance(p.speed * due);
      FrameStep();
      left -= due;
      // Carries the fraction over, so hops average out. With a hop of 204.8, 204 samples are due
      // first, then 205.6 remains and 205 are due.
      p.countdown = p.outputHop + (p.countdown - due);
    }
    const auto rest = static_cast<unsigned int>(left);
    samples(rest);
    Advance(p.speed * rest);
    p.countdown -= rest;
    // An unlooped render goes on for one hop beyond the region's end.
    return Loop() || p.position < p.regionStart + p.regionLength + p.outputHop;
  }

  unsigned int Channels() const { return TwoChannel() ? 2 : 1; }
  // Float addition depends on grouping, so changing this order can change the last bits.
  static float Horizontal(const float* lanes) { return (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]); }
  /// The lane-wise sum and difference of two channels' four lanes.
  static void SumAndDifference(const float* first, const float* second, float* sum, float* difference) {
    for (int lane = 0; lane < 4; ++lane) {
      sum[lane] = first[lane] + second[lane];
      difference[lane] = first[lane] - second[lane];
    }
  }

  float At(const FftPlayer::GrainRecord& record, std::int64_t index) const {
    return record.samples.GetData()[index].Get<0>();
  }

  void ReadBank(unsigned int channel, float* lanes) {
    for (int lane = 0; lane < 4; ++lane) lanes[lane] = 0.0f;
    const FftPlayer::GrainBank& bank = p.grainBanks[channel];
    for (unsigned int r = 0; r < bank.count; ++r) {
      FftPlayer::GrainRecord& record = bank.records[r];
      for (int lane = 0; lane < 4; ++lane) {
        const float position = record.lanePositions[lane];
        // The lane moves on even when it is past its limit and adds nothing.
        record.lanePositions[lane] = position + record.laneSteps[lane];
        const auto whole = static_cast<std::int64_t>(position);
        const float f = position - static_cast<float>(whole);
        const std::int64_t mask = record.laneMasks[lane];
        // The mask keeps a lane that has run on inside the buffer: position 9000 in lane 0 reads
        // 808 when n is 2048. The read happens before the limit test.
        const std::int64_t at = (whole + record.laneOffsets[lane]) & mask;
        const float x0 = At(record, at), x1 = At(record, at + 1);
        float value;
        if (Cubic()) {
          // At the start of lane 0 the index before it is -1, which the mask turns into the
          // buffer's last lane sample.
          const float xm = At(record, (at - 1) & mask), x2 = At(record, at + 2);
          // A cubic through x0 and x1 whose slopes come from the neighbours. Samples 0, 1, 4, 9 at
          // f = 0.5 give 2.25, which is 1.5 squared.
          const float c = x0 - x1, m0 = (x1 - xm) * 0.5f, m1 = (x2 - x0) * 0.5f;
          const float t = m0 + c, aa = (m1 + c) + t, bb = t + aa;
          value = ((aa * f - bb) * f + m0) * f + x0;
        } else {
          value = (x1 - x0) * f + x0;
        }
        if (position < record.laneLimits[lane]) lanes[lane] += value;
      }
    }
  }

  void Advance(double distance) {
    if (Loop()) {
      double o = p.position + distance - p.regionStart;
      // The floor also wraps backward movement: in a region of length 50, an offset of 60 becomes
      // 10 and -5 becomes 45. The length must not be zero.
      o -= std::floor(o / p.regionLength) * p.regionLength;
      if (o < 0.0) o += p.regionLength;
      p.position = o + p.regionStart;
      p.beforeEnd = true;
    } else {
      p.position += distance;
      p.beforeEnd = p.position < p.regionStart + p.regionLength;
    }
  }

  void FrameStep() {
    const auto hop = static_cast<std::int64_t>(a.hopSize);
    const auto lead = static_cast<std::int64_t>(a.overlap);
    const std::int64_t q0 = static_cast<std::int64_t>(std::clamp(p.position, -2147483648.0, 2147483647.0)) / hop;
    std::int64_t current, previous;
    if (Loop()) {
      const auto count = static_cast<std::int64_t>(a.hopCount);
      // The remainder keeps the sign of q0, so count is added and taken again: -1 of 10 frames
      // becomes 9.
      current = ((q0 % count) + count) % count;
      previous = (((q0 - 1) % count) + count) % count;
    } else {
      current = std::clamp<std::int64_t>(q0, -lead, static_cast<std::int64_t>(a.frameEnd) - 1);
      previous = std::max(q0 - 1, -lead);
    }
    // Frames start at -lead, which is stored at index 0.
    const AnalysisFrame& record = a.frames[static_cast<unsigned int>(current + lead)];
    const auto full = static_cast<std::uint16_t>(record.lastFullReset & 0x7FFF);
    const bool resetUpper = full != p.storedFullReset;
    p.storedFullReset = full;
    a.GenerateFrame2(static_cast<std::int32_t>(previous), mBlocks.data(), mPrevious.GetData());
    a.GenerateFrame2(static_cast<std::int32_t>(current), mBlocks.data(), mCurrent.GetData());

    // Phases are in turns. This is how far one bin's phase advances per analysis hop for each step
    // of k.
    const float w = static_cast<float>(a.hopSize) / static_cast<float>(n);
    // The same reciprocal instruction as the render: its bits differ between processors.
    const float inverse = Vantor::Vec::RcpRefined(Vantor::Vec::Splat(w))[0];
    const float scale = p.pitch * p.outputHop / static_cast<float>(n);
    const DSP::FFT::Complex* window = p.fft->window.GetSynthesis().GetData();
    for (unsigned int channel = 0; channel < Channels(); ++channel) {
      // Lanes are filled in turn: with two records, counter 13 gives grain 5, which is record 1,
      // lane 1.
      const std::uint32_t grain = p.frameCounter % (4 * p.grainBanks[channel].count);
      FftPlayer::GrainRecord& target = p.grainBanks[channel].records[grain / 4];
      DSP::FFT::Complex* buffer = target.samples.GetData() + target.laneOffsets[grain % 4];
      bool reset = false;
      for (unsigned int k = 0; k < n; ++k) {
        const unsigned int group = k / 4;
        if (k % 4 == 0) {
          if (group < n / 8) {
            const std::uint16_t entry = record.resetRow[group];
            // A changed entry, not a particular value, triggers the reset for its four bins.
            reset = entry != p.storedResetRows[channel][group];
            p.storedResetRows[channel][group] = entry;
          } else {
            reset = resetUpper;
          }
        }
        const float phaseNow = mCurrent[channel * n + k].Get<1>();
        const float magnitude = mCurrent[channel * n + k].Get<0>();
        float phi;
        if (reset) {
          phi = phaseNow;
        } else {
          const float bin = static_cast<float>(k);
          float d = phaseNow - (mPrevious[channel * n + k].Get<1>() + w * bin);
          d = d - std::nearbyint(d);
          // Finds the true frequency in bins and advances it by one output hop. For n = 2048, hop
          // 128 and bin 10, 0.625 turns are expected. If 0.65 are measured, the bin is 10.4, which
          // at pitch 1 and an output hop of 256 adds 1.3 turns.
          phi = (d * inverse + bin) * scale + p.synthPhases[channel][k];
        }
        // Keeping only the fraction stops the phase from growing and losing precision.
        const float u = phi - std::trunc(phi);
        p.synthPhases[channel][k] = u;
        const float theta = (u - 0.5f + (u < 0.0f ? 1.0f : 0.0f)) * 6.2831853f;
        const float amplitude = magnitude * record.gains[channel * (n / 4) + group];
        buffer[k] = DSP::FFT::Complex(amplitude * std::cos(theta), amplitude * std::sin(theta));
      }
      DSP::FFT::Process(p.fft->transform, buffer, DSP::FFT::kBackward);
      for (unsigned int k = 0; k < n; ++k)
        buffer[k] = DSP::FFT::Complex(buffer[k].Get<0>() * window[k].Get<0>(), buffer[k].Get<1>() * window[k].Get<1>());
      // Past the end of an unlooped region the lane is not restarted, so no new grain begins to
      // sound.
      if (p.beforeEnd) {
        target.lanePositions[grain % 4] = 0.0f;
        target.laneSteps[grain % 4] = p.pitch;
      }
    }
    // Counted once after both channels, so they fill the same lane.
    ++p.frameCounter;
  }

  FftPlayer& p;
  const FftAnalysis& a;
  unsigned int n;
  // Scratch space that both frame generations of a step overwrite.
  std::vector<float> mBlocks;
  /// Aligned as the player's slots, so that both take the same transform.
  Vantor::Array<DSP::FFT::Complex> mPrevious, mCurrent;
};

}  // namespace Chrona::Testing
