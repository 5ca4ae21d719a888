#include "audio/dsp/Library.h"
#include "audio/network/Access.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Transaction.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "product/engine/Engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

// One move of the sensitivity knob as the page's drag makes it: the slice
// starts searched (Engine::Detection::Search, on a worker of the shell's
// pool in the page, here on this thread and left out of the time), then
// applied inside the drag's open step on the main thread. Loops of 30
// seconds, 5 and 50 minutes of drum-like hits (decaying noise bursts every
// 250 ms: about 120, 1,200 and 12,000 slices); the moves alternate between
// two sensitivities, so each one changes the slices. The figures: the share
// of one 25 ms tick the main thread's part of a move takes (tick_share; the
// budget during a drag is 10 %), the search's milliseconds on its worker
// (search_ms), a move's heap calls and calls of the framework's allocator
// (the search's among them); the fitted growth over the slice counts follows the runs
// (SensitivityMove_BigO: ten times the slices should cost at most about ten
// times as much).

namespace {

constexpr unsigned int kRate = 44100;

struct Rig : Nodal::HeldLibraries {
  explicit Rig(unsigned int seconds)
      : loop(new (Vantor::Heap{})
                 DSP::Sample(Vantor::WString(L"loop"), static_cast<float>(kRate), 1, seconds * kRate)) {
    Nodal::Core::Access root(network->GetRoot());
    engine.Attach(root);
    std::mt19937 random(28);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    float* frames = loop->GetPlane(0);
    for (unsigned int i = 0; i < seconds * kRate; ++i) {
      const float sinceHit = static_cast<float>(i % (kRate / 4)) / static_cast<float>(kRate);
      frames[i] = noise(random) * (0.001f + 0.8f * std::exp(-sinceHit / 0.015f));
    }
    engine.SetSample(*loop, false);
  }

  Vantor::Reference<Vantor::Object> samples{DSP::AquireLibrary(*pool, &DSP::Sample::Create)};
  Vantor::Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  Kerf::Engine& engine = Kerf::Engine::Create(*network);
  Vantor::Reference<DSP::Sample> loop;
};

void SensitivityMove(benchmark::State& state) {
  Rig rig(static_cast<unsigned int>(state.range(0)));
  const Nodal::Transaction drag(*rig.network, Vantor::WStringView(L"Set Sensitivity", 15));
  // The first detection fills the sample's transient cache, as the loop's
  // first slicing does before any drag.
  rig.engine.Detect(0.75f);
  Vantor::Testing::AudioThreadCounter counter;
  bool high = false;
  double searching = 0.0;
  for (auto _ : state) {
    high = !high;
    const Vantor::Reference<Kerf::Engine::Detection> move = rig.engine.PrepareDetect(high ? 0.9f : 0.3f);
    state.PauseTiming();
    const auto began = std::chrono::steady_clock::now();
    move->Search();
    searching += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    state.ResumeTiming();
    move->Apply();
    benchmark::DoNotOptimize(rig.engine.GetSlices().slices.GetSize());
  }
  counter.Stop();
  const unsigned int slices = rig.engine.GetSlices().slices.GetSize();
  state.counters["slices"] = static_cast<double>(slices);
  state.SetComplexityN(slices);
  state.counters["search_ms"] = benchmark::Counter(searching, benchmark::Counter::kAvgIterations);
  state.counters["heap_calls"] = benchmark::Counter(counter.GetHeapCalls(), benchmark::Counter::kAvgIterations);
  state.counters["framework_calls"] =
      benchmark::Counter(counter.GetFrameworkCalls(), benchmark::Counter::kAvgIterations);
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(SensitivityMove)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
