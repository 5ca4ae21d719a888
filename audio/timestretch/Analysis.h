#pragma once

#include "framework/core/Object.h"

#include <atomic>

namespace Chrona {

/// The time-stretch analysis of one sample, run in the background and kept
/// in the sample's property bag under its key. Views poll its progress on
/// the main thread while the worker advances it.
class Analysis : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Analysis, Vantor::Object, "Chrona::Analysis")
 public:
  ~Analysis() override;

  /// From 0 (nothing analysed) to 1 (complete). Any thread.
  float GetProgress() const noexcept { return mProgress.load(std::memory_order_acquire); }

 protected:
  Analysis() = default;
  /// The worker's report of how far it got.
  void SetProgress(float progress) noexcept { mProgress.store(progress, std::memory_order_release); }

 private:
  std::atomic<float> mProgress{0.0f};
};

}  // namespace Chrona
