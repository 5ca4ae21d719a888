#include "audio/dsp/Sample.h"

#include "framework/core/ArrayCore.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace DSP {

namespace {

/// Floats of padding around each plane, before and after.
constexpr unsigned int kPaddingFloats = 2 * Sample::kPadding;

// The null entries of the two metadata types that have one: a zero value, the empty tag.
Sample::Beats gNullBeats;
Sample::Loop gNullLoop;

/// Floats of storage for a shape, in 64 bits so that no shape wraps.
std::uint64_t StorageFloats(unsigned int channels, unsigned int frames) noexcept {
  return std::uint64_t{channels} * (std::uint64_t{frames} + kPaddingFloats);
}

}  // namespace

Sample::Sample(Vantor::WString name, float rate, unsigned int channels, unsigned int frames)
    : mName(std::move(name)), mRate(rate) {
  Allocate(channels, frames);
}

Sample::~Sample() { Clear(); }

bool Sample::OnReleaseData(void*) { return false; }

Vantor::Reference<Sample> Sample::Create(const Token& token, InStream& stream) {
  return new (Vantor::Heap{}) Sample(token, stream);
}

bool Sample::Allocate(unsigned int channels, unsigned int frames) { return Shape(channels, frames, true); }

bool Sample::AllocateForDecoding(unsigned int channels, unsigned int frames) {
  return Shape(channels, frames, false);
}

bool Sample::Shape(unsigned int channels, unsigned int frames, bool clear) {
  const std::uint64_t needed = StorageFloats(channels, frames);
  if (channels == 0 || frames == 0 || channels > kMaxChannels || needed > Vantor::Detail::ArrayCore::kMaxSize) {
    AllocateSilentFrame();
    return false;
  }
  if (clear)
    mStorage.SetSize(static_cast<unsigned int>(needed));
  else
    mStorage.SetSizeForOverwrite(static_cast<unsigned int>(needed));
  mChannels = channels;
  mFrames = frames;
  std::fill(std::begin(mPlanes), std::end(mPlanes), nullptr);
  float* cursor = mStorage.GetData();
  for (unsigned int channel = 0; channel < channels; ++channel, cursor += frames + kPaddingFloats) {
    std::fill(cursor, cursor + kPadding, 0.0f);
    mPlanes[channel] = cursor + kPadding;
    std::fill(cursor + kPadding + frames, cursor + frames + kPaddingFloats, 0.0f);
  }
  if (channels == 1) mPlanes[1] = mPlanes[0];
  mFailedLoad = false;
  return true;
}

void Sample::AllocateSilentFrame() {
  mStorage.SetSize(1 + kPaddingFloats);
  mStorage.Wipe();
  mChannels = 1;
  mFrames = 1;
  std::fill(std::begin(mPlanes), std::end(mPlanes), nullptr);
  mPlanes[0] = mPlanes[1] = mStorage.GetData() + kPadding;
}

bool Sample::PreAllocate(unsigned int channels, unsigned int frames) {
  const std::uint64_t needed = StorageFloats(channels, frames);
  if (needed <= Vantor::Detail::ArrayCore::kMaxSize && needed > mStorage.GetCapacity()) {
    // Growing to the new size and back keeps the contents and the size and
    // leaves the capacity; the planes keep their places in the moved buffer.
    const float* before = mStorage.GetData();
    const unsigned int size = mStorage.GetSize();
    mStorage.SetSize(static_cast<unsigned int>(needed));
    mStorage.Shrink(mStorage.GetSize() - size);
    for (float*& plane : mPlanes)
      if (plane) plane = mStorage.GetData() + (plane - before);
  }
  return mStorage.GetData() != nullptr;
}

void Sample::InitNull() {
  mRate = 1.0f;
  AllocateSilentFrame();
  mFailedLoad = true;
}

void SetLoop(Sample& sample, unsigned int start, unsigned int end) {
  if (end < start) return;
  const unsigned int last = sample.GetFrames() - 1;
  start = std::min(start, last);
  end = std::min(end, last);
  Sample::Loop::Store(sample, Sample::kLoop, {start, end - start + 1}, Sample::kLoop);
}

}  // namespace DSP

namespace Vantor::Detail {
template <>
DSP::Sample::Beats* NullInstance<DSP::Sample::Beats>::instance = &DSP::gNullBeats;
template <>
DSP::Sample::Loop* NullInstance<DSP::Sample::Loop>::instance = &DSP::gNullLoop;
}  // namespace Vantor::Detail
