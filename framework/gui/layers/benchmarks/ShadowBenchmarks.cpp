// Shadowed buttons as shares of the 25 ms main-thread tick ("tick_share").
//
// AlignShadowedButtons: one frame's align pass over 500 buttons, each with a filled drop shadow and an inner
// shadow that rebuild their meshes into new primitive lists in place of the last. After the first frame the
// coloured-point workspaces have grown, so the heap is called only for the new graphics and the ones they
// replace: "heap_calls_per_graphic" and "framework_calls_per_graphic" count the C heap and standard-allocator
// calls of one more frame per graphic made (0 for the null renderer, which makes none; this build sees the
// C heap only through operators new and delete). "heap_growth" is the C heap in use after the timed frames less what was
// in use after the first. range(0): 0 the lists made for the null renderer (the layers' own work alone), 1
// made and uploaded by the OpenGL renderer on the display.

#include "framework/gui/layers/benchmarks/LayerBenchmarks.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/testing/AudioThreadCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kButtons = 500;

struct Button {
  Reference<Object> object;
  Reference<Vantor::Object> shadow, inner;
};

void AlignAll(const Detail::Layer& shadow, const Detail::Layer& inner, std::vector<Button>& buttons) {
  float unused = 0;
  for (Button& button : buttons) {
    shadow.OnAlign(*button.object, button.shadow, unused);
    inner.OnAlign(*button.object, button.inner, unused);
  }
}

void AlignShadowedButtons(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Benchmarks::GeometryRenderer geometry(state);
  if (!geometry.started) return;
  const Reference<Style> style = Testing::MakeStyle();
  const Reference<const Detail::Layer> shadow =
      Testing::MakeLayer("Shadow(offset: 1; indent: -3; colour: 0,64; fill: true; roundness: 1.0)", *style);
  const Reference<const Detail::Layer> inner = Testing::MakeLayer("InnerShadow(width: 0,2,0,0; colour: 0,24)", *style);
  std::vector<Button> buttons;
  for (unsigned int i = 0; i < kButtons; ++i) {
    Button button{Reference<Object>(new (Heap{}) Object()), {}, {}};
    button.object->SetSize({static_cast<float>(60 + i % 40), 22});
    button.shadow = &shadow->CreateState(*button.object);
    button.inner = &inner->CreateState(*button.object);
    buttons.push_back(button);
  }
  AlignAll(*shadow, *inner, buttons);
  const std::size_t inUse = Benchmarks::HeapInUse();
  for (auto _ : state) AlignAll(*shadow, *inner, buttons);
  state.counters["heap_growth"] = static_cast<double>(Benchmarks::HeapInUse()) - static_cast<double>(inUse);
  Vantor::Testing::SetTickShare(state);
  Vantor::Testing::AudioThreadCounter counter;
  AlignAll(*shadow, *inner, buttons);
  counter.Stop();
  state.counters["heap_calls_per_graphic"] = counter.GetHeapCalls() / (2.0 * kButtons);
  state.counters["framework_calls_per_graphic"] = counter.GetFrameworkCalls() / (2.0 * kButtons);
}

BENCHMARK(AlignShadowedButtons)->ArgName("opengl")->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
