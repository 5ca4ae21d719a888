#include "audio/dsp/Spectrogram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <thread>

// Both spectrograms of a 5-minute stereo loop at 44.1 kHz, from Aquire until
// both are ready, and the memory their rows take per second of audio
// (bytes_per_audio_second; rows of full (magnitude, phase) spectra took four
// times as much).

namespace {

constexpr unsigned int kRate = 44100;
constexpr unsigned int kFrames = 5 * 60 * kRate;

Vantor::Reference<DSP::Sample> MakeLoop() {
  Vantor::Reference<DSP::Sample> loop(new (Vantor::Heap{})
                                          DSP::Sample(Vantor::WString(L"loop"), kRate, 2, kFrames));
  std::minstd_rand random(5);
  for (unsigned int channel = 0; channel < 2; ++channel)
    for (unsigned int i = 0; i < kFrames; ++i) loop->GetPlane(channel)[i] = static_cast<float>(random()) / 2147483647.0f - 0.5f;
  return loop;
}

void StereoLoopUntilReady(benchmark::State& state) {
  const Vantor::Reference<DSP::Sample> loop = MakeLoop();
  for (auto _ : state) {
    const Vantor::Reference<DSP::Spectrogram> left = DSP::Spectrogram::Aquire(*loop, 0);
    const Vantor::Reference<DSP::Spectrogram> right = DSP::Spectrogram::Aquire(*loop, 1);
    while (!left->IsReady() || !right->IsReady()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    state.PauseTiming();
    loop->Clear();
    state.ResumeTiming();
  }
  const double rows = (kFrames - DSP::Spectrogram::kSize) / DSP::Spectrogram::kHop;
  state.counters["bytes_per_audio_second"] = 2 * rows * DSP::Spectrogram::kBins * sizeof(float) / (kFrames / double(kRate));
}
BENCHMARK(StereoLoopUntilReady)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
