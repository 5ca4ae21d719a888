#include "instrument/engine/AuditionPlayer.h"

#include "audio/dsp/Exp2Table.h"

#include <algorithm>
#include <cmath>

namespace Plexa::Engine {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
/// log2 of kReleaseLevel.
constexpr float kLog2ReleaseLevel = -4.321928f;

}  // namespace

AuditionPlayer::AuditionPlayer() noexcept
    : mReleaseMultiplier(kReleaseLevel),
      mStopped(true),
      mLeft(mSample->GetPlane(0)),
      mRight(mSample->GetPlane(1)),
      mLength(1),
      mInverseLength(1.0),
      mPosition(1.0),
      mStep(0.0),
      mActive(true) {}

AuditionPlayer::AuditionPlayer(float outputRate, DSP::Sample& sample, unsigned int first, unsigned int length) noexcept
    : mSample(&sample),
      mReleaseMultiplier(ReleaseMultiplier(outputRate)),
      mStopped(false),
      mLeft(sample.GetPlane(0) + first),
      mRight(sample.GetPlane(1) + first),
      mLength(static_cast<std::int32_t>(std::max(length, 1u))),
      mInverseLength(1.0 / mLength),
      mPosition(0.0),
      mStep(static_cast<double>(sample.GetRate()) / outputRate),
      // An output rate that makes no forward step (none set, or not a rate)
      // plays nothing rather than reading backwards out of the sample.
      mActive(mStep >= 0.0 && std::isfinite(mStep)) {}

float AuditionPlayer::GetProgress() const noexcept {
  return static_cast<float>(mPosition.load(kRelaxed) * mInverseLength);
}

float AuditionPlayer::ReleaseMultiplier(float rate) noexcept {
  const float frames = rate * kReleaseSeconds - 1.0f;
  return DSP::TableExp2(kLog2ReleaseLevel / (frames > 1.0f ? frames : 1.0f));
}

void AuditionPlayer::Render(float* left, float* right, unsigned int frames, float amplitude, bool stopped) noexcept {
  float gain = mGain.load(kRelaxed);
  double position = mPosition.load(kRelaxed);
  bool active = mActive.load(kRelaxed);
  const double length = mLength;
  for (unsigned int i = 0; i < frames; ++i) {
    gain = stopped ? gain * mReleaseMultiplier : std::min(gain + mAttackStep, 1.0f);
    // The frame at or before the position and the one after it: the
    // interpolation never reaches back before the position it plays.
    const double frame = std::floor(position);
    active = frame < length;
    if (!active) continue;
    const auto k = static_cast<std::int32_t>(frame);
    const auto fraction = static_cast<float>(position - frame);
    position += mStep;
    const float scale = gain * amplitude;
    left[i] += (mLeft[k] + (mLeft[k + 1] - mLeft[k]) * fraction) * scale;
    right[i] += (mRight[k] + (mRight[k + 1] - mRight[k]) * fraction) * scale;
  }
  mGain.store(gain, kRelaxed);
  mPosition.store(position, kRelaxed);
  mActive.store(active, kRelaxed);
}

}  // namespace Plexa::Engine
