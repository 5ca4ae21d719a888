#include "audio/dsp/WaveformDisplay.h"

#include "audio/dsp/tests/DisplayTesting.h"

#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

// One align pass of both rows of a 10 s stereo sample at 44.1 kHz in a
// 1920 × 600 view, as the sample display runs it after every zoom or scroll:
// the line strip (2 frames a pixel), the band from the frames (20 frames a
// pixel), the band from the peaks (the whole sample) and the spectrogram (the
// whole sample, once its analysis is ready). Reported as the share of the
// 25 ms tick (tick_share) and the heap calls per pass (heap_calls), through a
// renderer that keeps nothing, so the figures are the display's own.

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;

constexpr unsigned int kRate = 44100;
constexpr unsigned int kFrames = 10 * kRate;
constexpr float kWidth = 1920, kHeight = 600;

Reference<DSP::Sample> MakeStereo() {
  Reference<DSP::Sample> sample(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"stereo"), kRate, 2, kFrames));
  std::minstd_rand random(7);
  for (unsigned int channel = 0; channel < 2; ++channel)
    for (unsigned int i = 0; i < kFrames; ++i)
      sample->GetPlane(channel)[i] = 0.6f * std::sin(static_cast<float>(i) * 0.0627f * (channel + 1)) +
                                     0.1f * (static_cast<float>(random()) / 2147483647.0f - 0.5f);
  return sample;
}

void Align(DSP::WaveformDisplay& display) {
  display.Realign();
  GLX::Core::Object::Internal::Refresh(display);
}

/// Both channels' rows, each in a view port of its own showing framesPerPixel frames a pixel.
void AlignStereo(benchmark::State& state, float framesPerPixel, bool spectrogram) {
  DSP::Testing::QuietLibrary gui;
  const Reference<DSP::Sample> sample = MakeStereo();
  Reference<DSP::Testing::ZoomView> views[2];
  Reference<GLX::ViewPort> ports[2];
  Reference<DSP::WaveformDisplay> rows[2];
  for (unsigned int channel = 0; channel < 2; ++channel) {
    views[channel] = new (Vantor::Heap{}) DSP::Testing::ZoomView();
    ports[channel] = new (Vantor::Heap{}) GLX::ViewPort(*views[channel]);
    rows[channel] = new (Vantor::Heap{}) DSP::WaveformDisplay(DSP::WaveformDisplay::kID);
    ports[channel]->SetContent(*rows[channel]);
    if (spectrogram) {
      const Reference<DSP::Spectrogram> analysis = DSP::Spectrogram::Aquire(*sample, channel);
      while (!analysis->IsReady()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      rows[channel]->SetContent(*analysis);
    } else {
      rows[channel]->SetContent(*DSP::Waveform::Aquire(*sample, channel), 0);
    }
    views[channel]->Show(0, framesPerPixel * kWidth, {kWidth, kHeight}, spectrogram ? 1.0f : 2.0f);
    rows[channel]->SetSize({kWidth, kHeight});
    // The four shared workspaces grow on their first use.
    for (int pass = 0; pass < 4; ++pass) Align(*rows[channel]);
  }
  Vantor::Testing::AudioThreadCounter counter;
  for (auto _ : state) {
    Align(*rows[0]);
    Align(*rows[1]);
  }
  counter.Stop();
  state.counters["heap_calls"] = benchmark::Counter(counter.GetHeapCalls(), benchmark::Counter::kAvgIterations);
  state.counters["points"] = gui.renderer.lastCount;
  Vantor::Testing::SetTickShare(state);
}

void LineAlign(benchmark::State& state) { AlignStereo(state, 2, false); }
void BandAlignFromFrames(benchmark::State& state) { AlignStereo(state, 20, false); }
void BandAlignFromPeaks(benchmark::State& state) { AlignStereo(state, kFrames / kWidth, false); }
void SpectrogramAlign(benchmark::State& state) { AlignStereo(state, kFrames / kWidth, true); }

BENCHMARK(LineAlign)->Unit(benchmark::kMicrosecond);
BENCHMARK(BandAlignFromFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BandAlignFromPeaks)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpectrogramAlign)->Unit(benchmark::kMillisecond);

}  // namespace
