#include "audio/dsp/Markers.h"

#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The work of one effective marker drag step: the trim range moved and both
// its ends snapped to zero crossings, with the radius of a 10 s sample at
// 44.1 kHz zoomed out across 1920 pixels (6 pixels, 1378 frames). Reported
// as the share of the 25 ms tick (tick_share) and the heap calls per step
// (heap_calls).

namespace {

using Markers = DSP::SampleDisplay::Markers;
using Vantor::Reference;

constexpr unsigned int kRate = 44100;
constexpr unsigned int kFrames = 10 * kRate;
constexpr std::int32_t kRadius = static_cast<std::int32_t>(6.0 * kFrames / 1920.0);

void MoveStep(benchmark::State& state) {
  Reference<DSP::Sample> sample(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"drag"), kRate, 1, kFrames));
  // A low tone: few crossings, so each snap scans its whole window.
  for (unsigned int i = 0; i < kFrames; ++i) sample->GetPlane(0)[i] = std::sin(static_cast<float>(i) * 0.0005f);
  const Markers::FrameRange whole{0.0, static_cast<double>(kFrames)}, initial{100000.0, 200000.0};
  Vantor::Testing::AudioThreadCounter counter;
  double offset = 0.0;
  for (auto _ : state) {
    offset = offset > 100000.0 ? 0.0 : offset + 37.0;
    benchmark::DoNotOptimize(Markers::MoveRange(*sample, whole, initial, kRadius, offset));
  }
  counter.Stop();
  state.counters["heap_calls"] = benchmark::Counter(counter.GetHeapCalls(), benchmark::Counter::kAvgIterations);
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(MoveStep)->Unit(benchmark::kMicrosecond);

}  // namespace
