#include "audio/timestretch/FftAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Chrona {

namespace {

/// Fills the time blocks of one frame run by run: samples of the working
/// planes (their sum and difference in stereo) or silence.
class BlockWriter {
 public:
  BlockWriter(const Sample& sample, std::uint32_t points, float* blocks) noexcept
      : mSample(sample), mMid(blocks), mSide(blocks + points) {}

  /// count samples from position from of the planes, to block offset at.
  void Samples(std::uint32_t at, std::uint32_t from, std::uint32_t count) const noexcept {
    const float* left = mSample.left + from;
    float* mid = mMid + at;
    if (!mSample.stereo) {
      std::memcpy(mid, left, count * sizeof(float));
      return;
    }
    const float* right = mSample.right + from;
    float* side = mSide + at;
    for (std::uint32_t i = 0; i < count; ++i) {
      mid[i] = left[i] + right[i];
      side[i] = left[i] - right[i];
    }
  }

  /// count zeros from block offset at.
  void Silence(std::uint32_t at, std::uint32_t count) const noexcept {
    std::memset(mMid + at, 0, count * sizeof(float));
    if (mSample.stereo) std::memset(mSide + at, 0, count * sizeof(float));
  }

 private:
  const Sample& mSample;
  float* mMid;
  float* mSide;
};

}  // namespace

void FftAnalysis::GenerateFrame2(std::int32_t frame, float* blocks, DSP::FFT::Complex* pairs) const noexcept {
  const std::uint32_t points = fft->size;
  const std::uint32_t length = sample.frameCount;
  const std::int32_t start = frame * static_cast<std::int32_t>(hopSize);
  const BlockWriter writer(sample, points, blocks);
  if (static_cast<std::uint32_t>(start) + points > length) {
    // Past the end. Creation keeps the working length above N, so a start
    // before the sample never lands here.
    const auto from = static_cast<std::uint32_t>(start);
    if (loop) {
      const std::uint32_t wrapped = from % length;
      const std::uint32_t head = std::min(points, length - wrapped);
      writer.Samples(0, wrapped, head);
      writer.Samples(head, 0, points - head);
    } else {
      const std::uint32_t head = length > from ? length - from : 0;
      writer.Samples(0, from, head);
      writer.Silence(head, points - head);
    }
  } else if (start < 0) {
    const auto lead = static_cast<std::uint32_t>(-start);
    writer.Silence(0, lead);
    writer.Samples(lead, 0, points - lead);
  } else {
    writer.Samples(0, static_cast<std::uint32_t>(start), points);
  }
  DSP::FFT::TimeToFrequency(fft->transform, fft->window, blocks, pairs);
  if (sample.stereo) DSP::FFT::TimeToFrequency(fft->transform, fft->window, blocks + points, pairs + points);
}

}  // namespace Chrona
