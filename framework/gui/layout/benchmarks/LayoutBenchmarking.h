#pragma once

#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

// What the layout benchmarks report: the share of the 25 ms main-thread tick
// a pass takes, and of one more pass its heap calls and the steps it ran.

namespace Vantor::GLX::Benchmarking {

/// Runs pass once under the heap counter; steps is the desktop's count of the
/// steps named, reported under that name.
template <class Pass>
void Report(benchmark::State& state, const char* name, unsigned int& steps, Pass pass) {
  steps = 0;
  Vantor::Testing::AudioThreadCounter counter;
  pass();
  counter.Stop();
  state.counters["heap_calls"] = counter.GetHeapCalls();
  state.counters[name] = steps;
}

/// The benchmark loop of a pass after a change: each iteration makes the
/// change (outside the timing when timeChange is false) and runs the pass;
/// then the tick share, and the report of one more change and pass.
template <class Change, class Pass>
void Repeat(benchmark::State& state, Change change, Pass pass, bool timeChange, const char* name, unsigned int& steps) {
  for (auto _ : state) {
    if (!timeChange) state.PauseTiming();
    change();
    if (!timeChange) state.ResumeTiming();
    pass();
  }
  Vantor::Testing::SetTickShare(state);
  change();
  Report(state, name, steps, pass);
}

}  // namespace Vantor::GLX::Benchmarking
