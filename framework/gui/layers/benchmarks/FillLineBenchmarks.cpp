// Fills and lines as shares of the 25 ms main-thread tick ("tick_share").
//
// DrawFillsAndLines: one frame's draw of 5,000 objects, each with a plain fill and a hairline: every layer
// stretches a shared unit graphic with one Render ("renders_per_layer") and builds nothing.
//
// AlignRoundedFills: one frame's align pass over 1,000 rounded fills, each rebuilding its triangles into a
// new primitive list in place of the last. "heap_growth" is the C heap in use after the timed frames less
// what was in use after the first: a rebuild frees what it replaces, so it does not grow with the frames.
// range(0): 0 the lists made for the null renderer (the layer's own work alone), 1 made and uploaded by the
// OpenGL renderer on the display.

#include "framework/gui/layers/benchmarks/LayerBenchmarks.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Matrix.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kDrawnObjects = 5000;
constexpr unsigned int kRoundedFills = 1000;

void DrawFillsAndLines(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Benchmarks::CountedGraphic rectangle, hline;
  System::Graphic* const kept[2] = {Detail::kSolidRectangle, Detail::kHline};
  Detail::kSolidRectangle = &rectangle;
  Detail::kHline = &hline;
  const Reference<Style> style = Testing::MakeStyle();
  const Reference<const Detail::Layer> fill = Testing::MakeLayer("Fill(indent: 1; colour: 242)", *style);
  const Reference<const Detail::Layer> line =
      Testing::MakeLayer("Line(axis: y; position: far; colour: 224)", *style);
  const Size size{120, 18};
  for (auto _ : state) {
    for (unsigned int i = 0; i < kDrawnObjects; ++i) {
      Core::Matrix matrix;
      matrix.offset = {static_cast<float>(i % 10) * 120, static_cast<float>(i / 10) * 18};
      fill->OnDraw(matrix, size, Vantor::Detail::gNullObject, false);
      line->OnDraw(matrix, size, Vantor::Detail::gNullObject, false);
    }
  }
  state.counters["renders_per_layer"] = static_cast<double>(rectangle.renders + hline.renders) /
                                        (2.0 * kDrawnObjects * static_cast<double>(state.iterations()));
  Detail::kSolidRectangle = kept[0];
  Detail::kHline = kept[1];
  Vantor::Testing::SetTickShare(state);
}

struct RoundedFill {
  Reference<Object> object;
  Reference<Vantor::Object> state;
};

void AlignAll(const Detail::Layer& layer, std::vector<RoundedFill>& fills) {
  float unused = 0;
  for (RoundedFill& fill : fills) layer.OnAlign(*fill.object, fill.state, unused);
}

void AlignRoundedFills(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Benchmarks::GeometryRenderer geometry(state);
  if (!geometry.started) return;
  const Reference<Style> style = Testing::MakeStyle();
  const Reference<const Detail::Layer> layer =
      Testing::MakeLayer("Fill(indent: 3,1; corner: 2; colour: 230)", *style);
  std::vector<RoundedFill> fills;
  for (unsigned int i = 0; i < kRoundedFills; ++i) {
    RoundedFill fill{Reference<Object>(new (Heap{}) Object()), {}};
    fill.object->SetSize({static_cast<float>(40 + i % 60), 20});
    fill.state = &layer->CreateState(*fill.object);
    fills.push_back(fill);
  }
  AlignAll(*layer, fills);
  const std::size_t inUse = Benchmarks::HeapInUse();
  for (auto _ : state) AlignAll(*layer, fills);
  state.counters["heap_growth"] = static_cast<double>(Benchmarks::HeapInUse()) - static_cast<double>(inUse);
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(DrawFillsAndLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(AlignRoundedFills)->ArgName("opengl")->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
