#include "audio/dsp/FFT.h"
#include "framework/core/benchmarks/PeerRace.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// The 2048-point plan the spectrogram runs, against FFTW called directly
// with measured plans on arrays from its own allocator: the bare forward
// transform, the spectrum step (window, real-input transform, the
// magnitudes of the 1025 bins a real block has), and the complex analysis
// step (window, transform, magnitude and phase of every bin), which has no
// peer. Both sides' plans come from the same measurement: the process keeps
// what the first plan of a size measured, and the peer's plan, asked for the
// same problem later, finds it. The peer plans as ours do, without FFTW's
// buffered algorithms, which take a buffer from the heap on every run (at
// 2048 points they were some 0.5 us faster where measuring chose them). The
// forward transform runs on a Buffer (the peer's alignment), and once more
// on a std::vector: 16-byte alignment costs the library's AVX kernels about
// 6 %, and where the vector lands (on 32 bytes or not) made the figure swing
// from run to run.

namespace {

constexpr unsigned int kSize = 2048;
constexpr unsigned int kBins = kSize / 2 + 1;
constexpr unsigned int kPeerPlanning = FFTW_MEASURE | FFTW_NO_BUFFERING;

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

/// Ours transforms a copy of the noise in ours, the peer in its own array,
/// each timed on its own, taking turns at going first. Besides the ratio of
/// the totals (peer_ratio, as every peer race gives it) the ratio of the
/// median runs (peer_ratio_median): a transform takes under 3 us, so one
/// preemption on the shared machine outweighs thousands of runs' difference
/// in the totals, and the medians leave those out.
void RaceForward(benchmark::State& state, DSP::FFT::Complex* ours) {
  using Clock = std::chrono::steady_clock;
  const DSP::FFT::Plan plan(kSize);
  const std::vector<float> noise = Noise(2 * kSize);
  FftwArray<fftwf_complex> peer(kSize);
  const fftwf_plan peerPlan = fftwf_plan_dft_1d(kSize, peer.data, peer.data, FFTW_FORWARD, kPeerPlanning);
  // Both transform the same noise each time: transforming their own output
  // again would grow it without bound.
  const auto runOurs = [&] {
    const Clock::time_point start = Clock::now();
    std::memcpy(static_cast<void*>(ours), noise.data(), sizeof(fftwf_complex) * kSize);
    DSP::FFT::Process(plan, ours, DSP::FFT::kForward);
    benchmark::DoNotOptimize(ours);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  const auto runPeer = [&] {
    const Clock::time_point start = Clock::now();
    std::memcpy(peer.data, noise.data(), sizeof(fftwf_complex) * kSize);
    fftwf_execute(peerPlan);
    benchmark::DoNotOptimize(peer.data);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  std::vector<double> oursTimes, peerTimes;
  oursTimes.reserve(1 << 20);
  peerTimes.reserve(1 << 20);
  bool oursFirst = true;
  for (auto _ : state) {
    double mine, theirs;
    if (oursFirst) {
      mine = runOurs();
      theirs = runPeer();
    } else {
      theirs = runPeer();
      mine = runOurs();
    }
    oursFirst = !oursFirst;
    oursTimes.push_back(mine);
    peerTimes.push_back(theirs);
    state.SetIterationTime(mine);
  }
  fftwf_destroy_plan(peerPlan);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * sizeof(fftwf_complex) * kSize);
  double oursTotal = 0, peerTotal = 0;
  for (const double time : oursTimes) oursTotal += time;
  for (const double time : peerTimes) peerTotal += time;
  state.counters["peer_ratio"] = oursTotal > 0 ? peerTotal / oursTotal : 0;
  const auto median = [](std::vector<double>& times) {
    if (times.empty()) return 0.0;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
  };
  const double oursMedian = median(oursTimes);
  state.counters["peer_ratio_median"] = oursMedian > 0 ? median(peerTimes) / oursMedian : 0;
  state.counters["align_32"] = reinterpret_cast<std::uintptr_t>(ours) % 32 == 0 ? 1 : 0;
}

void Forward2048(benchmark::State& state) {
  DSP::FFT::Buffer ours(kSize);
  RaceForward(state, ours.GetData());
}
BENCHMARK(Forward2048)->UseManualTime();

/// On a std::vector placed off 32-byte alignment, as the heap often places it.
void Forward2048OnVector(benchmark::State& state) {
  std::vector<DSP::FFT::Complex> room(kSize + 2);
  DSP::FFT::Complex* ours = room.data();
  if (reinterpret_cast<std::uintptr_t>(ours) % 32 == 0) ours += 2;
  RaceForward(state, ours);
}
BENCHMARK(Forward2048OnVector)->UseManualTime();

void Spectrum2048(benchmark::State& state) {
  const DSP::FFT::Plan plan(kSize);
  const DSP::FFT::Window window(plan, true);
  DSP::FFT::RealSpectrum steps(plan);
  const std::vector<float> noise = Noise(kSize);
  std::vector<float> ours(kBins);
  FftwArray<float> block(kSize);
  FftwArray<fftwf_complex> bins(kBins);
  std::vector<float> peer(kBins);
  const fftwf_plan peerPlan = fftwf_plan_dft_r2c_1d(kSize, block.data, bins.data, kPeerPlanning);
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
