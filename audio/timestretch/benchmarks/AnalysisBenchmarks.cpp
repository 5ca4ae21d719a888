#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/benchmarks/BenchLibraries.h"
#include "framework/core/Reference.h"
#include "framework/system/primitives/Thread.h"

#include <benchmark/benchmark.h>

#include <vector>

// What a whole analysis costs against the audio it analyses, and what its
// packed result weighs against the spectra it stands for.
//
// percent_of_audio: an analysis with the default settings of a minute of
// 44.1 kHz stereo drum-like audio, from Create to finished, as a share of
// that minute. packed_MiB: the packed result (memoryProfiler);
// spectra_MiB: the full spectra (cachedSizeProfiler's last value). About
// 2.3 %, 22 MiB against 647 MiB here.

namespace {

void AnalyseMinute(benchmark::State& state) {
  constexpr unsigned int kFrames = 60 * 44100;
  const Chrona::Benchmarks::Libraries libraries;
  const std::vector<float> left = Chrona::Benchmarks::Drums(kFrames, 3), right = Chrona::Benchmarks::Drums(kFrames, 4);
  Chrona::Sample sample;
  sample.left = left.data();
  sample.right = right.data();
  sample.stereo = true;
  sample.frameCount = kFrames;
  double packed = 0.0, spectra = 0.0;
  for (auto _ : state) {
    const Vantor::Reference<Chrona::Analysis> analysis(Chrona::Analysis::Create(sample, Chrona::Properties()));
    while (!analysis->GetProgress().finished) Vantor::System::SuspendThread(1);
    const auto& fft = static_cast<const Chrona::FftAnalysis&>(*analysis);
    packed = fft.memoryProfiler.GetLast();
    spectra = fft.cachedSizeProfiler.GetLast();
  }
  state.counters["percent_of_audio"] = benchmark::Counter(static_cast<double>(state.iterations()) * 60.0 / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["packed_MiB"] = packed;
  state.counters["spectra_MiB"] = spectra;
}
BENCHMARK(AnalyseMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
