// The circle layer's geometry as its size on screen grows.
//
// CircleSegments: one align pass of a full disc D units across at display scale g (range(0) = D, range(1) = g),
// for the null renderer (the layer's own work alone). "segments" is what the pass built, "expected" the rule's
// count: 80 a turn up to D x g = 128 screen pixels, D x g / 1.6 above.
//
// AlignValueArcs: one frame's align pass over 200 value arcs (knob tracks following a bound Value that moves
// every frame), as a share of the 25 ms main-thread tick ("tick_share"); range(0): 0 the null renderer, 1 the
// OpenGL renderer on the display, which uploads every arc.

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/benchmarks/LayerBenchmarks.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/Workspaces.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kArcs = 200;

struct Arc {
  Reference<const Detail::Layer> layer;
  Reference<Object> object;
  Reference<Vantor::Object> state;
  Value* value;
};

Arc MakeArc(const char* text, const Style& style, Size size) {
  Arc arc{Testing::MakeLayer(text, style), Reference<Object>(new (Heap{}) Object()), {}, nullptr};
  arc.object->SetSize(size);
  arc.state = &arc.layer->CreateState(*arc.object);
  float unused = 0;
  arc.layer->OnAlign(*arc.object, arc.state, unused);
  arc.value = Data::Detail::Setter<Value>::Get(*arc.object, Key32());
  return arc;
}

void CircleSegments(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const float across = static_cast<float>(state.range(0));
  const auto scale = static_cast<unsigned int>(state.range(1));
  System::Renderer& none = *Vantor::Detail::NullInstance<System::Renderer>::instance;
  Detail::InitGeometry(none, scale);
  const Reference<Style> style = Testing::MakeStyle();
  Arc disc = MakeArc("CircleFill(range: 1)", *style, {across, across});
  float unused = 0;
  for (auto _ : state) disc.layer->OnAlign(*disc.object, disc.state, unused);
  const unsigned int points = Detail::gPointWorkspace[Detail::gPointWorkspaceCounter & 3].GetSize();
  state.counters["segments"] = points / 3.0;
  state.counters["expected"] = std::max(80.0, across * scale / 1.6);
  Detail::InitGeometry(none, 1);
}

void AlignValueArcs(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Benchmarks::GeometryRenderer geometry(state);
  if (!geometry.started) return;
  const Reference<Style> style = Testing::MakeStyle();
  std::vector<Arc> arcs;
  for (unsigned int i = 0; i < kArcs; ++i)
    arcs.push_back(
        MakeArc("Circle(indent: 2,3,2,1; width: 2.5; start: 0.125; range: 0.75; range-mod: &)", *style, {40, 40}));
  unsigned int frame = 0;
  float unused = 0;
  for (auto _ : state) {
    for (unsigned int i = 0; i < kArcs; ++i) {
      arcs[i].value->normalisedValue = static_cast<float>((frame + i * 7) % 101) / 100;
      arcs[i].layer->OnAlign(*arcs[i].object, arcs[i].state, unused);
    }
    ++frame;
  }
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(CircleSegments)
    ->ArgNames({"across", "scale"})
    ->ArgsProduct({{16, 64, 128, 256, 1024}, {1, 2}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(AlignValueArcs)->ArgName("opengl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
