#pragma once

#include "audio/timestretch/Analysis.h"

namespace Chrona {

/// The library's do-nothing analysis: finished from the start, no work to
/// cancel, no transients. It stands wherever there is no real analysis.
class NullAnalysis final : public Analysis {
 public:
  NullAnalysis() noexcept {
    mProgress.finished.store(true, std::memory_order_relaxed);
    mProgress.fraction.store(1.0f, std::memory_order_relaxed);
  }

  const AnalysisProgress& GetProgress() const override { return mProgress; }
  void Cancel() override {}

 private:
  AnalysisProgress mProgress;
};

}  // namespace Chrona
