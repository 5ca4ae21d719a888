#pragma once

#include "audio/dsp/Sample.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"

#include <cstdint>

namespace Sampler {

namespace Detail {

/// A sample reference's settings as SetProperties takes them, in the order
/// and layout of the zone settings block (Zone.h).
struct SampleProperties {
  std::int32_t trimStart = 0;
  std::int32_t trimLength = 0;
  float fadeOut = 0.0f;
  std::uint32_t loopFlags = 0;
  std::int32_t loopStart = 0;
  std::int32_t loopLength = 0;
  float loopXFade = 0.0f;
};

}  // namespace Detail

/// A sample made playable: the trimmed range that plays, a fade-out, and a
/// loop inside the trim with its modes and cross-fade, kept inside the
/// sample by every setter, and the render-flag word the voice blocks select
/// their routine by:
///
///   bit 0        the sample has more than one channel
///   bit 1        the fade-out is not 0
///   bits 2-3     the loop mode: 0 none, 1 forward, 2 forward with
///                cross-fade, 3 ping-pong (kLoopModes)
///   bit 11       loop on with loop release
///
/// Plain data, no undo: zones edit it through their own records.
class SampleRef {
 public:
  using Range = Vantor::Tuple<std::int32_t, std::int32_t>;

  static constexpr std::uint32_t kLoopOn = 1;
  static constexpr std::uint32_t kLoopFlip = 2;
  static constexpr std::uint32_t kLoopRelease = 4;
  /// By loop on x 4 + ping-pong x 2 + (cross-fade > 0).
  static constexpr std::uint8_t kLoopModes[8] = {0, 0, 0, 0, 1, 2, 3, 3};

  /// The whole sample, no fade, loop release only; the sample's own loop
  /// (its loop metadata, kept inside the sample as SetLoop does) with loop
  /// on when it has one, else a loop of the first frame.
  explicit SampleRef(DSP::Sample& sample);

  DSP::Sample& GetSample() const noexcept { return *mSample; }
  /// (start, length)
  Range GetTrim() const noexcept { return {mTrimStart, mTrimLength}; }
  float GetFadeOut() const noexcept { return mFadeOut; }
  bool LoopEnabled() const noexcept { return (mLoopFlags & kLoopOn) != 0; }
  Range GetLoop() const noexcept { return {mLoopStart, mLoopLength}; }
  bool LoopFlipEnabled() const noexcept { return (mLoopFlags & kLoopFlip) != 0; }
  bool LoopReleaseEnabled() const noexcept { return (mLoopFlags & kLoopRelease) != 0; }
  float GetLoopXFade() const noexcept { return mLoopXFade; }
  std::uint32_t GetLoopFlags() const noexcept { return mLoopFlags; }
  std::uint32_t GetRenderFlags() const noexcept { return mRenderFlags; }
  Detail::SampleProperties GetSampleProperties() const noexcept;

  /// Trim length into 1..frames, its start into what fits, then the loop
  /// pulled inside the trim (SetLoop).
  void SetTrim(std::int32_t start, std::int32_t length) noexcept;
  /// Loop length into 1..trim length, its start into the trim.
  void SetLoop(std::int32_t start, std::int32_t length) noexcept;
  void SetFadeOut(float fadeOut) noexcept;
  void EnableLoop(bool on) noexcept;
  void SetLoopMode(bool pingPong, bool release) noexcept;
  /// Below 0 (or not a number) stores 0.
  void SetLoopXFade(float crossFade) noexcept;
  /// All seven values, then trim and loop kept inside the sample as SetTrim does.
  void SetProperties(const Detail::SampleProperties& properties) noexcept;

 private:
  void UpdateRenderFlags() noexcept;

  Vantor::Reference<DSP::Sample> mSample;
  std::int32_t mTrimStart = 0;
  std::int32_t mTrimLength = 0;
  float mFadeOut = 0.0f;
  std::uint32_t mLoopFlags = kLoopRelease;
  std::int32_t mLoopStart = 0;
  std::int32_t mLoopLength = 0;
  float mLoopXFade = 0.0f;
  std::uint32_t mRenderFlags = 0;
};

}  // namespace Sampler
