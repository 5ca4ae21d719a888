#include "audio/timestretch/Analyser.h"
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/benchmarks/BenchLibraries.h"
#include "framework/core/Reference.h"

#include <benchmark/benchmark.h>

#include <vector>

// What transient detection costs against the audio it analyses.
//
// percent_of_audio: Detect with the default hop (128) and average (4) over a
// minute of 44.1 kHz stereo drum-like audio, as a share of that minute, for
// the vertical widths 8 (default) and 16 (about 1.6 and 1.9 here).

namespace {

void DetectMinute(benchmark::State& state) {
  constexpr unsigned int kFrames = 60 * 44100;
  const Chrona::Benchmarks::Libraries libraries;
  const std::vector<float> left = Chrona::Benchmarks::Drums(kFrames, 1), right = Chrona::Benchmarks::Drums(kFrames, 2);
  Chrona::Sample sample;
  sample.left = left.data();
  sample.right = right.data();
  sample.stereo = true;
  sample.frameCount = kFrames;
  const Vantor::Reference<Chrona::FftAnalysis, false> analysis(
      new (Vantor::Heap{}) Chrona::FftAnalysis(libraries.Get().sharedPlan, sample, {}));
  const auto width = static_cast<unsigned int>(state.range(0));
  for (auto _ : state) {
    Chrona::FftAnalysis::Analyser analyser(*analysis);
    analyser.Detect(4, width, 1.5f);
    benchmark::DoNotOptimize(analyser.markedFrameCount);
  }
  state.counters["percent_of_audio"] = benchmark::Counter(static_cast<double>(state.iterations()) * 60.0 / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(DetectMinute)->ArgName("width")->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
