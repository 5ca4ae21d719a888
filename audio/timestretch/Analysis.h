#pragma once

#include "audio/timestretch/Properties.h"
#include "audio/timestretch/Sample.h"
#include "framework/core/Object.h"
#include "framework/core/Sequence.h"

#include <atomic>

namespace Chrona {

/// How far an analysis got. Written by its worker, read by any thread
/// without a lock; a reader may see a fraction a little behind.
struct AnalysisProgress {
  std::atomic<bool> finished{false};
  /// From 0 (nothing analysed) to 1 (complete).
  std::atomic<float> fraction{0.0f};
};

/// The time-stretch analysis of one sample, run in the background. Acquire
/// the library first (AquireLibrary), create the analysis, watch its
/// progress until it is finished, then hand it to a player. Destroying it
/// or calling Cancel waits for its worker.
class Analysis : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Analysis, Vantor::Object, "Chrona::Analysis")
 public:
  /// One transient of the transients sequence, whose key is its position in samples.
  struct Transient {
    /// The band it covers, in Hz.
    float lowFrequency = 0.0f;
    float highFrequency = 0.0f;
  };
  using Transients = Vantor::Sequence<double, Transient>;

  /// A new analysis of sample whose worker has started, unretained, or the
  /// library's null analysis for a sample too short to analyse.
  static Analysis* Create(const Sample& sample, const Properties& properties);

  ~Analysis() override;

  /// The progress pair inside the analysis; any thread.
  virtual const AnalysisProgress& GetProgress() const = 0;
  /// Stops the work; returns once it has stopped.
  virtual void Cancel() = 0;
  /// Fills transients with those of channel index; this one leaves them as they are.
  virtual void GetTransients(unsigned int index, Transients& transients) const;

 protected:
  Analysis() = default;
};

}  // namespace Chrona

namespace Vantor::Detail {
/// The library's null analysis; valid while the library lives.
template <>
Chrona::Analysis* NullInstance<Chrona::Analysis>::instance;
}  // namespace Vantor::Detail
