#include "audio/sampler/SampleRef.h"

#include <algorithm>
#include <limits>

namespace Sampler {

namespace {

constexpr std::uint32_t kChannelsBit = 1u << 0;
constexpr std::uint32_t kFadeOutBit = 1u << 1;
constexpr unsigned int kLoopModeShift = 2;
constexpr std::uint32_t kLoopReleaseBit = 1u << 11;

/// An unsigned count as a signed one, the largest that fits for one that does not.
std::int32_t Signed(unsigned int value) noexcept {
  return static_cast<std::int32_t>(std::min<unsigned int>(value, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t FramesOf(const DSP::Sample& sample) noexcept { return Signed(sample.GetFrames()); }

}  // namespace

SampleRef::SampleRef(DSP::Sample& sample) : mSample(sample), mTrimLength(FramesOf(sample)) {
  if (const DSP::Sample::Loop* loop = DSP::Sample::Loop::Find(sample, DSP::Sample::kLoop)) {
    // Kept inside the sample like any other loop: a file's loop points used
    // to be taken as they were, and a crafted one sent the voices reading
    // past the sample's planes.
    SetLoop(Signed(loop->GetValue().Get<0>()), Signed(loop->GetValue().Get<1>()));
    mLoopFlags = kLoopOn | kLoopRelease;
  } else {
    // Inside the trim from the start, as every later edit and every decode
    // keeps it: an empty loop read back as one frame, so a state written
    // and read again did not give the same bytes.
    SetLoop(mLoopStart, mLoopLength);
  }
  UpdateRenderFlags();
}

Detail::SampleProperties SampleRef::GetSampleProperties() const noexcept {
  return {mTrimStart, mTrimLength, mFadeOut, mLoopFlags, mLoopStart, mLoopLength, mLoopXFade};
}

void SampleRef::SetTrim(std::int32_t start, std::int32_t length) noexcept {
  const std::int32_t frames = FramesOf(*mSample);
  mTrimLength = std::min(std::max(length, 1), frames);
  mTrimStart = std::min(std::max(start, 0), frames - mTrimLength);
  SetLoop(mLoopStart, mLoopLength);
}

void SampleRef::SetLoop(std::int32_t start, std::int32_t length) noexcept {
  mLoopLength = std::min(std::max(length, 1), mTrimLength);
  mLoopStart = std::min(std::max(start, mTrimStart), mTrimStart + mTrimLength - mLoopLength);
}

void SampleRef::SetFadeOut(float fadeOut) noexcept {
  mFadeOut = fadeOut;
  UpdateRenderFlags();
}

void SampleRef::EnableLoop(bool on) noexcept {
  mLoopFlags = on ? mLoopFlags | kLoopOn : mLoopFlags & ~kLoopOn;
  UpdateRenderFlags();
}

void SampleRef::SetLoopMode(bool pingPong, bool release) noexcept {
  mLoopFlags = (mLoopFlags & kLoopOn) | (pingPong ? kLoopFlip : 0) | (release ? kLoopRelease : 0);
  UpdateRenderFlags();
}

void SampleRef::SetLoopXFade(float crossFade) noexcept {
  mLoopXFade = crossFade > 0.0f ? crossFade : 0.0f;
  UpdateRenderFlags();
}

void SampleRef::SetProperties(const Detail::SampleProperties& properties) noexcept {
  mTrimStart = properties.trimStart;
  mTrimLength = properties.trimLength;
  mFadeOut = properties.fadeOut;
  mLoopFlags = properties.loopFlags;
  mLoopStart = properties.loopStart;
  mLoopLength = properties.loopLength;
  mLoopXFade = properties.loopXFade;
  SetTrim(mTrimStart, mTrimLength);
  UpdateRenderFlags();
}

void SampleRef::UpdateRenderFlags() noexcept {
  const unsigned int mode = (LoopEnabled() ? 4u : 0u) + (LoopFlipEnabled() ? 2u : 0u) + (mLoopXFade > 0.0f ? 1u : 0u);
  mRenderFlags = (mSample->GetChannels() > 1 ? kChannelsBit : 0) | (mFadeOut != 0.0f ? kFadeOutBit : 0) |
                 (std::uint32_t{kLoopModes[mode]} << kLoopModeShift) |
                 ((mLoopFlags & (kLoopOn | kLoopRelease)) == (kLoopOn | kLoopRelease) ? kLoopReleaseBit : 0);
}

}  // namespace Sampler
