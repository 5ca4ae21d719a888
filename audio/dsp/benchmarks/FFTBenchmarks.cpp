#include "audio/dsp/FFT.h"
#include "framework/core/benchmarks/PeerRace.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

// The 2048-point plan the spectrogram runs, against FFTW called directly
// with measured plans on arrays from its own allocator: the bare forward
// transform, the spectrum step (window, real-input transform, the
// magnitudes of the 1025 bins a real block has), and the complex analysis
// step (window, transform, magnitude and phase of every bin), which has no
// peer. Ours runs on a std::vector, as the spectrogram's callers hold their
// buffers.

namespace {

constexpr unsigned int kSize = 2048;
constexpr unsigned int kBins = kSize / 2 + 1;

std::vector<float> Noise(unsigned int count) {
  std::vector<float> values(count);
  std::mt19937 random(2048);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (float& value : values) value = noise(random);
  return values;
}

template <class T>
struct FftwArray {
  explicit FftwArray(unsigned int count) : data(static_cast<T*>(fftwf_malloc(sizeof(T) * count))) {}
  ~FftwArray() { fftwf_free(data); }
  FftwArray(const FftwArray&) = delete;
  FftwArray& operator=(const FftwArray&) = delete;
  T* data;
};

void Forward2048(benchmark::State& state) {
  const DSP::FFT::Plan plan(kSize);
  const std::vector<float> noise = Noise(2 * kSize);
  std::vector<DSP::FFT::Complex> ours(kSize);
  FftwArray<fftwf_complex> peer(kSize);
  const fftwf_plan peerPlan = fftwf_plan_dft_1d(kSize, peer.data, peer.data, FFTW_FORWARD, FFTW_MEASURE);
  // Both transform the same noise each time: transforming their own output
  // again would grow it without bound.
  Vantor::Benchmarks::RaceAgainstPeer(
      state, sizeof(fftwf_complex) * kSize,
      [&] {
        std::memcpy(static_cast<void*>(ours.data()), noise.data(), sizeof(fftwf_complex) * kSize);
        DSP::FFT::Process(plan, ours.data(), DSP::FFT::kForward);
        benchmark::DoNotOptimize(ours.data());
      },
      [&] {
        std::memcpy(peer.data, noise.data(), sizeof(fftwf_complex) * kSize);
        fftwf_execute(peerPlan);
        benchmark::DoNotOptimize(peer.data);
      });
  fftwf_destroy_plan(peerPlan);
}
BENCHMARK(Forward2048)->UseManualTime();

void Spectrum2048(benchmark::State& state) {
  const DSP::FFT::Plan plan(kSize);
  const DSP::FFT::Window window(plan, true);
  DSP::FFT::RealSpectrum steps(plan);
  const std::vector<float> noise = Noise(kSize);
  std::vector<float> ours(kBins);
  FftwArray<float> block(kSize);
  FftwArray<fftwf_complex> bins(kBins);
  std::vector<float> peer(kBins);
  const fftwf_plan peerPlan = fftwf_plan_dft_r2c_1d(kSize, block.data, bins.data, FFTW_MEASURE);
  const float* hann = window.GetValues().GetData();
  Vantor::Benchmarks::RaceAgainstPeer(
      state, sizeof(float) * kSize,
      [&] {
        steps.TimeToMagnitudes(window, noise.data(), ours.data());
        benchmark::DoNotOptimize(ours.data());
      },
      [&] {
        for (unsigned int k = 0; k < kSize; ++k) block.data[k] = noise[k] * hann[k];
        fftwf_execute(peerPlan);
        for (unsigned int k = 0; k < kBins; ++k)
          peer[k] = 2.0f * std::sqrt(bins.data[k][0] * bins.data[k][0] + bins.data[k][1] * bins.data[k][1]);
        benchmark::DoNotOptimize(peer.data());
      });
  fftwf_destroy_plan(peerPlan);
  for (unsigned int k = 0; k < kBins; ++k)
    if (std::fabs(ours[k] - peer[k]) > 1e-4f * (1.0f + peer[k])) state.SkipWithError("the magnitudes differ");
}
BENCHMARK(Spectrum2048)->UseManualTime();

void TimeToFrequency2048(benchmark::State& state) {
  const DSP::FFT::Plan plan(kSize);
  const DSP::FFT::Window window(plan, true);
  const std::vector<float> noise = Noise(kSize);
  std::vector<DSP::FFT::Complex> result(kSize);
  for (auto _ : state) {
    DSP::FFT::TimeToFrequency(plan, window, noise.data(), result.data());
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(TimeToFrequency2048);

}  // namespace
