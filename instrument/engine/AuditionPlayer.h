#pragma once

#include "audio/dsp/Sample.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

#include <atomic>
#include <cstdint>

namespace Plexa::Engine {

/// One preview voice of the audition module: a range of a sample read with
/// linear interpolation at the sample's rate over the output rate, its gain
/// full from the first frame and falling to 5 % in 75 ms once stopped. The
/// main thread makes it and stops it; the audio thread renders it and the
/// main thread reads back how far it got (a value a block old at worst).
///
/// The read position is a double: a float one stopped moving past 2^24
/// frames (6 min 20 s at 44.1 kHz), so a longer preview never ended.
class AuditionPlayer final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(AuditionPlayer, Vantor::Object, "Plexa::Engine::Audition::Player")
 public:
  /// Gains at or below this are silence.
  static constexpr float kSilence = 0.001f;
  /// What the gain falls to over kReleaseSeconds once stopped.
  static constexpr float kReleaseLevel = 0.05f;
  static constexpr float kReleaseSeconds = 0.075f;

  /// The idle player: the null sample, stopped and inactive, silent, its
  /// progress 1.
  AuditionPlayer() noexcept;
  /// Plays length frames (at least 1) of sample from first, which the caller
  /// keeps inside the sample, at outputRate.
  AuditionPlayer(float outputRate, DSP::Sample& sample, unsigned int first, unsigned int length) noexcept;

  /// Starts the release (main thread); the audio thread sees it at its next block.
  void Stop() noexcept { mStopped.store(true, std::memory_order_relaxed); }
  bool IsStopped() const noexcept { return mStopped.load(std::memory_order_relaxed); }
  bool IsActive() const noexcept { return mActive.load(std::memory_order_relaxed); }
  float GetGain() const noexcept { return mGain.load(std::memory_order_relaxed); }
  /// Active and either not stopped or still above the silence.
  bool Sounds() const noexcept { return IsActive() && (!IsStopped() || GetGain() > kSilence); }
  /// Position over length: 0 at the start, about 1 at the end (up to one
  /// step over), where it stays.
  float GetProgress() const noexcept;
  float GetReleaseMultiplier() const noexcept { return mReleaseMultiplier; }

  /// Adds frames of the range, times the envelope and amplitude, to left
  /// and right; stopped is the flag as the block found it. Audio thread: no
  /// lock, no allocation.
  void Render(float* left, float* right, unsigned int frames, float amplitude, bool stopped) noexcept;

  /// The per-frame gain factor of the release at output rate r:
  /// 0.05^(1/N) with N = max(r × 0.075 − 1, 1).
  static float ReleaseMultiplier(float rate) noexcept;

 private:
  Vantor::Reference<DSP::Sample> mSample;
  float mAttackStep = 1.0f;
  float mReleaseMultiplier;
  std::atomic<bool> mStopped;
  std::atomic<float> mGain{0.0f};
  const float* mLeft;
  const float* mRight;
  std::int32_t mLength;
  double mInverseLength;
  std::atomic<double> mPosition;
  double mStep;
  std::atomic<bool> mActive;
};

}  // namespace Plexa::Engine
