#pragma once

#include "framework/core/Object.h"

namespace Nodal::Core {

/// The block-load statistics of a network: the last 64 load samples in a
/// ring, their sum and mean, and the peak since the last clear. A load sample
/// is the block length in frames times the block's time in milliseconds.
///
/// The audio thread adds a sample per block; the main thread clears the
/// statistics when it takes the network lock, without waiting for the audio
/// thread, which keeps adding meanwhile. The values are diagnostic, so each
/// one is a relaxed atomic: torn arithmetic is possible, torn words are not.
class PerformanceInfo : public Vantor::Object {
  VANTOR_OBJECT_CLASS(PerformanceInfo, Vantor::Object, "Nodal::Core::PerformanceInfo")
 public:

  static constexpr unsigned int kRingSize = 64;

  /// Puts one load sample into the ring (audio thread; no lock, no allocation).
  void Add(double load) noexcept;
  /// Zeroes total, mean, peak and the ring; the ring index stays.
  void Clear() noexcept;

  double GetTotal() const noexcept { return Load(mTotal); }
  /// total × 1/64.
  double GetMean() const noexcept { return Load(mMean); }
  double GetPeak() const noexcept { return Load(mPeak); }
  double GetSample(unsigned int slot) const noexcept { return Load(mRing[slot]); }
  /// The slot the next sample goes to.
  unsigned int GetIndex() const noexcept;

 private:
  static double Load(const double& value) noexcept;

  double mTotal = 0;
  double mMean = 0;
  double mPeak = 0;
  double mRing[kRingSize] = {};
  unsigned int mIndex = 0;
};

}  // namespace Nodal::Core
