#pragma once

#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX::Benchmarks {

/// Times Scene::Step, one drag step of a pressed control whose owner counts
/// the transactions it hears in Scene::heard, as a share of the tick, then
/// counts the C heap and standard-allocator calls of 100 watched steps.
template <class Scene>
void MeasureDragSteps(benchmark::State& state) {
  constexpr int kWatchedSteps = 100;
  Testing::HeadlessLibrary headless;
  Scene scene;
  for (auto _ : state) scene.Step();
  if (scene.heard < static_cast<long>(state.iterations())) state.SkipWithError("a step reported no change");
  Vantor::Testing::SetTickShare(state);
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < kWatchedSteps; ++i) scene.Step();
  counter.Stop();
  state.counters["heap_calls_per_step"] = counter.GetHeapCalls() / static_cast<double>(kWatchedSteps);
  state.counters["framework_calls_per_step"] = counter.GetFrameworkCalls() / static_cast<double>(kWatchedSteps);
}

}  // namespace Vantor::GLX::Benchmarks
