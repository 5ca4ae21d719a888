#include "product/engine/Slicer.h"

#include "audio/dsp/FindZeroX.h"

#include "framework/core/Assert.h"
#include "framework/system/Vec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Slicer {

namespace {

/// Frames per envelope value.
constexpr unsigned int kBlock = 64;
/// Onsets must rise above 1 % (-40 dB) of the input's peak.
constexpr float kFloor = 0.009999427f;

using Vantor::Vec::TypeI4;
using Vantor::Vec::TypeV4;

/// The onsets of an envelope whose largest block peak is peak (> 0), before
/// snapping and before the range is applied.
void FindOnsets(const Vantor::Array<float>& envelope, float peak, float peakRate, float rate,
                Vantor::Array<Transient>& transients) {
  const int window = static_cast<int>(0.025f * peakRate);
  const int rearm = static_cast<int>(0.05f * peakRate);
  const float framesPerBlock = rate / peakRate;
  const float scale = 1.0f / peak;
  const int blocks = static_cast<int>(envelope.GetSize());
  float previous = 0.0f;
  int armed = 0;
  for (int j = 0; j < blocks; ++j, --armed) {
    const float value = envelope[j] * scale;
    const bool rising = value > kFloor && value > previous;
    previous = value;
    if (!rising) continue;
    // The rise over the base while the envelope keeps rising, within the
    // next 25 ms (the last block excluded). Taking the largest value of the
    // whole 25 ms instead gave a small rise of the noise floor the strength
    // of a hit up to 25 ms later, and the hit, rising from a higher base,
    // could not move it: the onset was reported early.
    const float base = envelope[std::max(j - 1, 0)];
    const int end = std::min(j + window, blocks - 1);
    int top = j;
    while (top + 1 < end && envelope[top + 1] > envelope[top]) ++top;
    const float rise = end == j ? 0.0f : std::max(envelope[top] - base, 0.0f);
    const Transient onset{static_cast<int>(static_cast<float>(j) * framesPerBlock), scale * rise};
    if (armed <= 0) {
      transients.Append(onset);
      armed = rearm;
    } else if (!transients.Empty() && onset.strength > transients.GetLast().strength) {
      // Within 50 ms of the last onset the stronger rise stands for both.
      transients.GetLast() = onset;
      armed = rearm;
    }
  }
}

/// Drops the transients outside [offset + 25 ms, offset + min(length, frames)).
void KeepRange(const Input& input, Vantor::Array<Transient>& transients) {
  const long long lower = static_cast<long long>(input.offset) + static_cast<int>(input.rate * 0.025f);
  const long long upper = static_cast<long long>(input.offset) + std::min<long long>(input.length, input.frames);
  unsigned int kept = 0;
  for (const Transient& transient : transients)
    if (transient.frame >= lower && transient.frame < upper) transients[kept++] = transient;
  transients.Shrink(transients.GetSize() - kept);
}

}  // namespace

float NullFilter::Peak(const float* data, unsigned int count) noexcept {
  TypeV4 largest = {0.0f, 0.0f, 0.0f, 0.0f};
  unsigned int i = 0;
  for (; i + 4 <= count; i += 4) {
    TypeV4 values;
    std::memcpy(&values, data + i, sizeof values);
    // The absolute value: the sign bits cleared.
    const TypeV4 absolute = std::bit_cast<TypeV4>(std::bit_cast<TypeI4>(values) & 0x7FFFFFFF);
    largest = absolute > largest ? absolute : largest;
  }
  float peak = std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3]));
  for (; i < count; ++i) peak = std::max(peak, std::fabs(data[i]));
  return peak;
}

template <class Filter>
float CreatePeakTable(const Input& input, unsigned int& chunk, float& peakRate, Vantor::Array<float>& envelope) {
  chunk = chunk < kBlock + 1 ? kBlock : chunk - chunk % kBlock;
  peakRate = input.rate * 0.015625f;
  const int hold = static_cast<int>(0.040000003f * peakRate);
  const float release = std::exp2(1.442695f * -4.6051702f / std::max(0.1f * peakRate - 1.0f, 1.0f));
  envelope.Clear();
  envelope.Reserve(input.frames / kBlock + 1);

  float level = 0.001f;
  int held = 0;
  float peak = 0.0f;
  for (std::uint64_t first = 0; first < input.frames; first += chunk) {
    const unsigned int count = static_cast<unsigned int>(std::min<std::uint64_t>(chunk, input.frames - first));
    const float* data = input.fetch(input.user, static_cast<unsigned int>(first), count);
    if (!data) break;
    for (unsigned int at = 0; at < count; at += kBlock) {
      const float block = Filter::Peak(data + at, std::min(kBlock, count - at));
      peak = std::max(peak, block);
      if (block > 0.65f * level) {
        held = hold;
        level = std::max(level, block);
      } else {
        if (held <= 0) level *= release;
        --held;
      }
      envelope.Append(level);
    }
  }
  return peak;
}

template float CreatePeakTable<NullFilter>(const Input&, unsigned int&, float&, Vantor::Array<float>&);

void Slice(const Input& input, const Output& output, unsigned int chunk, bool snap) {
  Vantor::Array<float> envelope;
  float peakRate = 0.0f;
  const float peak = CreatePeakTable(input, chunk, peakRate, envelope);
  Vantor::Array<Transient> transients;
  transients.Reserve(128);
  if (peak > 0.0f) FindOnsets(envelope, peak, peakRate, input.rate, transients);
  if (snap) SnapXCs(input, chunk, transients);
  KeepRange(input, transients);
  transients.Insert(0, Transient{input.offset, 1.0f});
  output.callback(output.user, transients.GetData(), transients.GetSize());
}

void SnapXCs(const Input& input, unsigned int chunk, Vantor::Array<Transient>& transients) {
  if (transients.Empty()) return;
  const int radius = static_cast<int>(input.rate * 0.015f);
  if (chunk >= input.frames) {
    const float* data = input.fetch(input.user, 0, input.frames);
    if (!data) return;
    for (Transient& transient : transients) transient.frame = DSP::FindZeroX(data, input.frames, transient.frame, radius, 0);
    return;
  }
  // The window ends at the onset, so the crossing found is the one the whole
  // input would give.
  for (Transient& transient : transients) {
    int first = 0;
    unsigned int count = 0;
    const float* data = Fetch(input, transient.frame, radius, first, count);
    if (data) transient.frame = first + DSP::FindZeroX(data, count, transient.frame - first, radius, 0);
  }
}

float ScaleSensitivity(float s) noexcept { return std::exp2(-6.9761324f * s - 0.9965903f); }

const float* Fetch(const Input& input, int a, int b, int& first, unsigned int& count) {
  VANTOR_ASSERT(a >= 0);
  first = static_cast<int>(std::max<long long>(0, static_cast<long long>(a) - b - 1));
  count = static_cast<unsigned int>(a - first + 1);
  return input.fetch(input.user, static_cast<unsigned int>(first), count);
}

}  // namespace Slicer
