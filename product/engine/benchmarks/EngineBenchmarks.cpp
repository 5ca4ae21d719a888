#include "audio/dsp/Library.h"
#include "audio/network/Access.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "product/engine/EngineImpl.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The slice map rebuilt from the groups' settings with its keys, as every
// key-map refresh and every editor query after an edit does, on the main
// thread. Its budget is one main-thread tick of 25 ms: the figure is the
// fraction of that tick one rebuild takes.

namespace {

constexpr double kTickSeconds = 0.025;

struct Rig : Nodal::HeldLibraries {
  explicit Rig(unsigned int slices) {
    Nodal::Core::Access root(network->GetRoot());
    engine.Attach(root);
    for (unsigned int i = 0; i < 88200; ++i) loop->GetPlane(0)[i] = std::sin(0.01f * static_cast<float>(i));
    engine.SetSample(*loop, false);
    for (unsigned int i = 1; i < slices; ++i) engine.AddSlice(static_cast<std::int32_t>(i * (88200 / slices)), false);
  }

  /// The null sample the engine's first zone plays.
  Vantor::Reference<Vantor::Object> samples{DSP::AquireLibrary(*pool, &DSP::Sample::Create)};
  Vantor::Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  Kerf::EngineImpl& engine = Kerf::EngineImpl::Of(Kerf::Engine::Create(*network));
  Vantor::Reference<DSP::Sample> loop{new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"loop"), 44100.0f, 1, 88200)};
};

void SliceMapRebuild(benchmark::State& state) {
  Rig rig(static_cast<unsigned int>(state.range(0)));
  for (auto _ : state) {
    rig.engine.GetState().CountChange();
    benchmark::DoNotOptimize(rig.engine.GetSlices().slices.GetSize());
  }
  state.counters["tick_fraction"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kTickSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SliceMapRebuild)->Arg(16)->Arg(64)->Arg(256);

}  // namespace
