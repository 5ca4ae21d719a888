#include "audio/dsp/Library.h"
#include "audio/dsp/Markers.h"
#include "audio/dsp/MarkersCStyle.h"

#include "audio/dsp/tests/DisplayTesting.h"
#include "audio/dsp/tests/MarkersTesting.h"

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

// One frame's draw of a marker layer with every piece (fill, cursor, both
// shaded regions, the loop with its lines, the trim lines) over a 1920 × 600
// sample display, through a renderer that keeps nothing: the cost of the
// drawable itself and the content refresh it runs. Reported as the share of
// the 25 ms tick (tick_share) and the heap calls per draw (heap_calls).

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;

void DrawAllPieces(benchmark::State& state) {
  DSP::Testing::QuietLibrary gui;
  const Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create("Samples", *Vantor::File::FileSystem::Create(true));
  const Reference<Vantor::Object> samples = DSP::AquireLibrary(*pool, &DSP::Sample::Create);
  Reference<DSP::Sample> sample(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"loop"), 44100.0f, 1, 441000));
  Reference<DSP::SampleDisplay> display(new (Vantor::Heap{}) DSP::SampleDisplay());
  display->SetSample(*sample, {0, DSP::SampleDisplay::kWhole});
  Reference<DSP::SampleDisplay::Markers> markers(new (Vantor::Heap{}) DSP::SampleDisplay::Markers(*display));
  const Reference<GLX::Style> node = DSP::Testing::StyleOf({{"fill", {255, 40}},
                                                            {"cursor-colour", {255}},
                                                            {"exclude-from", {72, 72, 65, 120}},
                                                            {"loop-colour", {255, 128}},
                                                            {"trim-colour", {230, 255, 4}}});
  markers->SetStyle(*node);
  markers->SetRange(false, 44100, 300000);
  markers->SetRange(true, 100000, 100000);
  markers->EnableLoop(true);
  display->SetSize({1920, 600});
  GLX::Core::Object::Internal::Refresh(*display);
  display->GetBody().SetSize(display->GetSize());
  GLX::Core::Object::Internal::Refresh(*display);
  markers->SetPosition(220500);
  GLX::Core::Renderer& drawable = DSP::MarkersCStyle::GetDrawable(15);
  GLX::Core::Matrix matrix;
  matrix.scale = {1920.0f / 441000.0f, -300};
  drawable.OnDraw(matrix, *markers, false);
  Vantor::Testing::AudioThreadCounter counter;
  for (auto _ : state) drawable.OnDraw(matrix, *markers, false);
  counter.Stop();
  state.counters["heap_calls"] = benchmark::Counter(counter.GetHeapCalls(), benchmark::Counter::kAvgIterations);
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(DrawAllPieces)->Unit(benchmark::kMicrosecond);

}  // namespace
