#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/Library.h"
#include "audio/timestretch/Resample.h"
#include "audio/timestretch/benchmarks/BenchLibraries.h"
#include "framework/core/Reference.h"
#include "framework/system/primitives/Thread.h"

#include <benchmark/benchmark.h>

#include <vector>

// What frame generation and resampling cost against the time they have.
//
// percent_of_frame_step: one GenerateFrame2 as a share of the player's frame
// step at its middle hop choice (256 output samples at 44.1 kHz, 5.80 ms);
// a player generates one frame per step, so this is the part of one core
// that frames take while a player plays (about 0.3 mono, 0.5 stereo here).
// percent_of_audio: resampling a minute of 48 kHz stereo as a share of that
// minute (about 0.04).

namespace {

using Chrona::Benchmarks::Libraries;
using Chrona::Benchmarks::Noise;

constexpr double kFrameStepSeconds = 256.0 / 44100.0;

void GenerateFrame(benchmark::State& state) {
  const Libraries libraries;
  const bool stereo = state.range(0) != 0;
  const std::vector<float> left = Noise(10 * 44100, 1), right = Noise(10 * 44100, 2);
  Chrona::Sample sample;
  sample.left = left.data();
  sample.right = right.data();
  sample.stereo = stereo;
  sample.frameCount = static_cast<unsigned int>(left.size());
  Vantor::Reference<Chrona::Analysis> analysis(Chrona::Analysis::Create(sample, Chrona::Properties()));
  while (!analysis->GetProgress().finished) Vantor::System::SuspendThread(1);
  const auto& fft = static_cast<const Chrona::FftAnalysis&>(*analysis);
  std::vector<float> blocks(2 * 2048);
  std::vector<DSP::FFT::Complex> pairs(2 * 2048);
  std::int32_t frame = 0;
  for (auto _ : state) {
    fft.GenerateFrame2(frame, blocks.data(), pairs.data());
    benchmark::DoNotOptimize(pairs.data());
    frame = (frame + 1) % static_cast<std::int32_t>(fft.frameEnd);
  }
  state.counters["percent_of_frame_step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameStepSeconds / 100.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(GenerateFrame)->ArgName("stereo")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void ResampleMinute(benchmark::State& state) {
  constexpr unsigned int kFrames = 60 * 48000;
  const std::vector<float> planes[2] = {Noise(kFrames, 3), Noise(kFrames, 4)};
  const float step = 48000.0f / 44100.0f;
  const unsigned int count = Chrona::ResampledCount(kFrames, step);
  std::vector<float> out(count);
  for (auto _ : state)
    for (const std::vector<float>& plane : planes) {
      Chrona::ResampleHermite(plane.data(), kFrames, step, out.data(), count);
      benchmark::DoNotOptimize(out.data());
    }
  state.counters["percent_of_audio"] = benchmark::Counter(static_cast<double>(state.iterations()) * 60.0 / 100.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ResampleMinute)->Unit(benchmark::kMillisecond);

}  // namespace
