#include "audio/dsp/SampleDisplay.h"

#include "audio/dsp/Library.h"

#include "audio/dsp/tests/DisplayTesting.h"

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <cmath>

// One zoom step of the whole sample display, as a wheel turn or a running
// Zoom Out makes every frame: the view changes, the content realigns its
// branch and both rows of a 10 s stereo sample at 44.1 kHz rebuild their
// bands in a 1920 × 600 display. Reported as the share of the 25 ms tick
// (tick_share) and the heap calls per step (heap_calls), through a renderer
// that keeps nothing.

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;

constexpr unsigned int kRate = 44100;
constexpr unsigned int kFrames = 10 * kRate;

void ZoomStep(benchmark::State& state) {
  DSP::Testing::QuietLibrary gui;
  // The display starts on the sample library's null sample.
  const Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create("Samples", *Vantor::File::FileSystem::Create(true));
  const Reference<Vantor::Object> samples = DSP::AquireLibrary(*pool, &DSP::Sample::Create);
  Reference<DSP::Sample> sample(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"stereo"), kRate, 2, kFrames));
  for (unsigned int channel = 0; channel < 2; ++channel)
    for (unsigned int i = 0; i < kFrames; ++i)
      sample->GetPlane(channel)[i] = 0.7f * std::sin(static_cast<float>(i) * 0.05f * static_cast<float>(channel + 1));
  Reference<DSP::SampleDisplay> display(new (Vantor::Heap{}) DSP::SampleDisplay());
  // Both channels, as a state restored from the editor would ask.
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  DSP::SampleViewState{0.0f, static_cast<float>(kFrames), DSP::SampleDisplay::kBoth}.Encode(encoder);
  Vantor::Data::Decoder decoder(bytes);
  display->Decode(decoder);
  display->SetSample(*sample, {0, DSP::SampleDisplay::kWhole});
  display->SetSize({1920, 600});
  GLX::Core::Object::Internal::Refresh(*display);
  display->GetBody().SetSize(display->GetSize());
  GLX::Core::Object::Internal::Refresh(*display);
  GLX::ViewPort::View& view = display->GetView();
  // Zooming in and out around the middle: every step shows another range.
  const float ranges[2] = {static_cast<float>(kFrames), 0.8f * kFrames};
  const auto step = [&](unsigned int i) {
    view.SetView({0.1f * kFrames * static_cast<float>(i & 1), 0}, {ranges[i & 1], 4});
    GLX::Core::Object::Internal::Refresh(*display);
  };
  // The shared workspaces grow on their first uses.
  for (unsigned int i = 0; i < 8; ++i) step(i);
  Vantor::Testing::AudioThreadCounter counter;
  unsigned int i = 0;
  for (auto _ : state) step(i++);
  counter.Stop();
  state.counters["heap_calls"] = benchmark::Counter(counter.GetHeapCalls(), benchmark::Counter::kAvgIterations);
  state.counters["points"] = gui.renderer.lastCount;
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(ZoomStep)->Unit(benchmark::kMicrosecond);

}  // namespace
