#pragma once

#include "framework/testing/AudioThreadCounter.h"

#include <algorithm>

namespace Plexa::Testing {

/// The heap calls of steps zoom steps (zoom(0) … zoom(steps − 1)) in the
/// cleanest of passes passes, after one pass of warm-up under the counter
/// (its first count also sees calls of its own). A stray call of a test's
/// surroundings now and then spoils a pass; a rebuild that allocated would
/// spoil every one.
template <class Zoom>
unsigned int FewestHeapCallsOfZoom(Zoom zoom, int steps, int passes) {
  Vantor::Testing::AudioThreadCounter counter;
  for (int step = 0; step < steps; ++step) zoom(step);
  unsigned int fewest = ~0u;
  for (int pass = 0; pass < passes; ++pass) {
    counter.Start();
    for (int step = 0; step < steps; ++step) zoom(step);
    counter.Stop();
    fewest = std::min(fewest, counter.GetHeapCalls());
  }
  return fewest;
}

}  // namespace Plexa::Testing
