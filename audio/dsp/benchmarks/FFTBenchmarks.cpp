#include "audio/dsp/FFT.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// The 2048-point plan the spectrogram runs: the bare forward transform, and
// the analysis step (window, transform, magnitude and phase of every bin),
// whose conversion should stay a small part of the transform's time.

namespace {

constexpr unsigned int kSize = 2048;

std::vector<float> Noise() {
  std::vector<float> values(2 * kSize);
  std::mt19937 random(2048);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (float& value : values) value = noise(random);
  return values;
}

void Forward2048(benchmark::State& state) {
  const DSP::FFT::Plan plan(kSize);
  const std::vector<float> noise = Noise();
  std::vector<DSP::FFT::Complex> data(kSize);
  for (auto _ : state) {
    state.PauseTiming();
    for (unsigned int k = 0; k < kSize; ++k) data[k] = DSP::FFT::Complex(noise[2 * k], noise[2 * k + 1]);
    state.ResumeTiming();
    DSP::FFT::Process(plan, data.data(), DSP::FFT::kForward);
    benchmark::DoNotOptimize(data.data());
  }
}
BENCHMARK(Forward2048);

void TimeToFrequency2048(benchmark::State& state) {
  const DSP::FFT::Plan plan(kSize);
  const DSP::FFT::Window window(plan, true);
  const std::vector<float> noise = Noise();
  std::vector<DSP::FFT::Complex> result(kSize);
  for (auto _ : state) {
    DSP::FFT::TimeToFrequency(plan, window, noise.data(), result.data());
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(TimeToFrequency2048);

}  // namespace
