// One frame's align pass over 100 sliders, as a share of the 25 ms main-thread tick ("tick_share"): each
// slider builds its bar and thumb from its value, which moves every frame, and makes its new primitive list
// in place of the last. "heap_growth" is the C heap in use after the timed frames less what was in use after
// the first: the lists a frame makes replace those it frees, so it does not grow with the frames (Mesa keeps
// a few kB more once, however many frames run). range(0): 0 the lists made for the null renderer (the
// layer's own work alone), 1 made and uploaded by the OpenGL renderer on the display.

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/SliderLayer.h"
#include "framework/gui/layers/benchmarks/LayerBenchmarks.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kSliders = 100;

/// The slider looks of the product's sheets: gradients along either axis, solid fills, indented or not.
const char* const kLooks[] = {
    "Slider(from: 45,44,42; to: 230,255,4; colour: 255)",
    "Slider(indent: 4; fill-colour: 230,255,4; colour: 230,255,4)",
    "Slider(from: 98,97,94; to: 23,22,21; axis: y; colour: 255,255,255,0)",
    "Slider(indent: 1,2; colour: 200)",
};

struct Slider {
  Reference<const Detail::Layer> layer;
  Reference<Object> object;
  Reference<Vantor::Object> state;
  Value* value;
};

std::vector<Slider> MakeSliders(const Style& style) {
  std::vector<Slider> sliders;
  for (unsigned int i = 0; i < kSliders; ++i) {
    Slider slider{Testing::MakeLayer(kLooks[i % 4], style), Reference<Object>(new (Heap{}) Object()), {}, nullptr};
    const bool vertical = i % 2 != 0;
    slider.object->SetSize(vertical ? Size{18, 120} : Size{160, 18});
    Detail::LayoutData& layout = slider.object->GetLayoutData();
    layout.layout_flags = static_cast<unsigned char>((layout.layout_flags & ~1) | (vertical ? 1 : 0));
    slider.state = &slider.layer->CreateState(*slider.object);
    slider.value = Data::Detail::Setter<Value>::Get(*slider.object, Key32());
    slider.value->normalisedOrigin = i % 3 == 0 ? 0.5f : 0;
    sliders.push_back(slider);
  }
  return sliders;
}

void Frame(std::vector<Slider>& sliders, unsigned int frame) {
  float unused = 0;
  for (unsigned int i = 0; i < kSliders; ++i) {
    Slider& slider = sliders[i];
    slider.value->normalisedValue = static_cast<float>((frame + i * 7) % 101) / 100;
    slider.layer->OnAlign(*slider.object, slider.state, unused);
  }
}

void AlignSliders(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Benchmarks::GeometryRenderer geometry(state);
  if (!geometry.started) return;
  const Reference<Style> style = Testing::MakeStyle();
  std::vector<Slider> sliders = MakeSliders(*style);
  unsigned int frame = 0;
  Frame(sliders, frame++);
  const std::size_t inUse = Benchmarks::HeapInUse();
  for (auto _ : state) Frame(sliders, frame++);
  state.counters["heap_growth"] =
      static_cast<double>(Benchmarks::HeapInUse()) - static_cast<double>(inUse);
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(AlignSliders)->ArgName("opengl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
