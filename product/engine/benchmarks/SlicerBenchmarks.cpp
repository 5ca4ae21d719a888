#include "product/engine/Slicer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

// The detector over a minute of drum-like hits (decaying noise bursts every
// 250 ms over a quiet floor), the whole channel in one fetch as the engine
// runs it. Frames per second against real time: a 44.1 kHz minute must take
// well under a second, for it runs on the GUI thread when a loop is loaded.

namespace {

constexpr float kRate = 44100.0f;

const std::vector<float>& Loop() {
  static const std::vector<float> frames = [] {
    std::vector<float> loop(60 * 44100);
    std::mt19937 random(28);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const float sinceHit = static_cast<float>(i % 11025) / kRate;
      loop[i] = noise(random) * (0.001f + 0.8f * std::exp(-sinceHit / 0.015f));
    }
    return loop;
  }();
  return frames;
}

const float* Fetch(void* user, unsigned int first, unsigned int) {
  return static_cast<const std::vector<float>*>(user)->data() + first;
}

void Count(void* user, const Slicer::Transient*, unsigned int count) { *static_cast<unsigned int*>(user) = count; }

void DetectorOverAMinute(benchmark::State& state) {
  const std::vector<float>& loop = Loop();
  const Slicer::Input input{const_cast<std::vector<float>*>(&loop), &Fetch, static_cast<unsigned int>(loop.size()),
                            kRate, 0, static_cast<int>(loop.size())};
  unsigned int found = 0;
  for (auto _ : state) {
    Slicer::Slice(input, {&found, &Count}, 0xFFFFFFFF, true);
    benchmark::DoNotOptimize(found);
  }
  if (found != 240) state.SkipWithError("the detector did not find the 240 hits");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(loop.size()));
  state.counters["real_time_factor"] = benchmark::Counter(static_cast<double>(loop.size()) / kRate,
                                                          benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(DetectorOverAMinute)->Unit(benchmark::kMillisecond);

}  // namespace
