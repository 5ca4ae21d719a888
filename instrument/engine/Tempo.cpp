#include "instrument/engine/Tempo.h"

namespace Plexa::Engine {

namespace {

/// One beat at 141 BPM, in seconds: the thresholds are 8, 16, 32 ... of them.
constexpr double kBeatAt141Bpm = 0.425531914893617;

}  // namespace

double EstimateNumBeats(double rate, double frames) {
  const double milliseconds = frames * 1000.0 / rate;
  double beats = 4.0;
  // Ends also for an infinite length: the threshold overflows to infinity too.
  for (double threshold = 8000.0; threshold * kBeatAt141Bpm < milliseconds; threshold *= 2.0) beats *= 2.0;
  return static_cast<float>(beats);
}

double BeatsToBpm(double rate, double frames, double beats) { return rate * 60000.0 * beats / (frames * 1000.0); }

double BpmToBeats(double rate, double frames, double bpm) { return frames * 1000.0 * bpm / (rate * 60000.0); }

}  // namespace Plexa::Engine
