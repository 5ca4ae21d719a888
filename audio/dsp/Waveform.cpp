/*
 * Gives a waveform view the drawable source of one sample channel, built on the first request and
 * taken from the sample's cache afterwards. Aquire picks a source with or without a peak table by
 * the frame count, and the peak table is filled inside its constructor, so the source can be drawn
 * as soon as it is returned. A channel without a plane gets the static null source, which is never
 * cached on the sample.
 */
#include "audio/dsp/Waveform.h"

#include "framework/core/Dynamic.h"

#include <algorithm>

namespace DSP {

namespace {

/// Where the source of channel lives among the sample's children.
Vantor::Key32 CacheKey(unsigned int channel) noexcept {
  if (channel == 0) return Vantor::Key32("x");
  if (channel == 1) return Vantor::Key32("y");
  return Vantor::Key32(channel);
}

}  // namespace

Vantor::Reference<Waveform> Waveform::Aquire(Sample& sample, unsigned int channel) {
  using Setter = Vantor::Data::Detail::Setter<Waveform>;
  if (!sample.HasPlane(channel)) return &Detail::g_null_peaktable;
  const Vantor::Key32 key = CacheKey(channel);
  if (Waveform* cached = Setter::Get(sample, key)) return cached;

  Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator();
  const float* plane = sample.GetPlane(channel);
  const unsigned int frames = sample.GetFrames();
  Vantor::Reference<Waveform> source;
  if (frames >= kPeaks)
    source = new (Vantor::Heap(allocator)) Detail::PeakTableImplementation(sample.GetRate(), plane, frames);
  else
    source = new (Vantor::Heap(allocator)) Detail::SampleWaveform(sample.GetRate(), plane, frames);
  Setter::Set(sample, key, *source);
  return source;
}

namespace Detail {

NullPeakTable g_null_peaktable;

PeakTableImplementation::PeakTableImplementation(float rate, const float* plane, unsigned int frames) noexcept
    : SampleWaveform(rate, plane, frames) {
  // Width and starts in single precision, as the drawing code expects them.
  const float step = static_cast<float>(frames) * (1.0f / kPeaks);
  // Truncation can leave gaps: 10000 frames give a step of about 1.2207 and a width of 1, so
  // bucket 4 starts at frame 4, bucket 5 at frame 6, and frame 5 is in neither.
  const unsigned int width = static_cast<unsigned int>(step);
  float accumulator = 0.0f;
  for (Peak& peak : mPeaks) {
    // Both ends are clamped because rounding in the accumulator must not carry a read past the
    // plane.
    const unsigned int start = std::min(static_cast<unsigned int>(accumulator), frames);
    const unsigned int end = std::min(frames, start + width);
    float maximum = 0.0f;
    float minimum = 0.0f;
    for (unsigned int i = start; i < end; ++i) {
      maximum = std::max(maximum, plane[i]);
      minimum = std::min(minimum, plane[i]);
    }
    peak = Peak(maximum, minimum);
    accumulator += step;
  }
}

}  // namespace Detail

}  // namespace DSP

namespace Vantor::Detail {
template <>
DSP::Waveform* NullInstance<DSP::Waveform>::instance = &DSP::Detail::g_null_peaktable;
}  // namespace Vantor::Detail
