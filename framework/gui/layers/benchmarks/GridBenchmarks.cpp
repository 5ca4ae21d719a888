// The grid layer's build as a view zooms.
//
// ZoomingGridBuild: one align pass of a ruler grid over a 1920-pixel-wide view of 10^6 units that zooms in and
// out between the whole range and 1/4096 of it, a step of the zoom per iteration, as a share of the 25 ms
// main-thread tick ("tick_share"); "points" is the mean number of points a build handed to the renderer (two a
// line when solid). range(0): 0 the null
// renderer (the layer's own work alone), 1 the OpenGL renderer on the display, which uploads both lists;
// range(1): 1 for a dotted grid.

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/GridLayer.h"
#include "framework/gui/layers/benchmarks/LayerBenchmarks.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/RecordingView.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/Workspaces.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace Vantor::GLX {
namespace {

constexpr float kUnits = 1e6f;
constexpr Size kPixels{1920, 400};
/// Zoom steps from the whole range to 1/4096 of it, and back.
constexpr unsigned int kZoomSteps = 240;

void ZoomingGridBuild(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Benchmarks::GeometryRenderer geometry(state);
  if (!geometry.started) return;
  const Reference<Style> style = Testing::MakeStyle();
  const Reference<const Detail::Layer> layer = Testing::MakeLayer(
      state.range(1) ? "Grid(colour: 93,81,72,192; minpx: 32; dotted: true)" : "Grid(colour: 93,81,72,192; minpx: 32)",
      *style);
  Reference<Testing::RecordingView> view(new (Heap{}) Testing::RecordingView());
  view->size = kPixels;
  Reference<ViewPort> port(new (Heap{}) ViewPort(*view));
  Reference<Object> content(new (Heap{}) Object());
  content->SetSize(kPixels);
  content->SetParent(*port);
  Reference<Vantor::Object> grid(layer->CreateState(*content));
  auto& data = static_cast<Grid::Layer::ObjectData&>(*grid);
  unsigned int step = 0;
  double points = 0;
  float unused = 0;
  for (auto _ : state) {
    const unsigned int phase = step++ % (2 * kZoomSteps);
    const float zoom =
        std::exp2(-12.0f * static_cast<float>(phase < kZoomSteps ? phase : 2 * kZoomSteps - phase) / kZoomSteps);
    const float range = kUnits * zoom;
    view->range = {range, kPixels.height};
    view->offset = {(kUnits - range) * 0.37f, 0};
    view->pixel = {range / kPixels.width, 1};
    layer->OnAlign(*content, grid, unused);
    benchmark::DoNotOptimize(data.lines[0].Get());
    const unsigned int last = Detail::gPointWorkspaceCounter;
    points += Detail::gPointWorkspace[last & 3].GetSize() + Detail::gPointWorkspace[(last - 1) & 3].GetSize();
  }
  state.counters["points"] = points / static_cast<double>(state.iterations());
  Vantor::Testing::SetTickShare(state);
  grid = Reference<Vantor::Object>(Vantor::Detail::gNullObject);
  content->Detach();
}

BENCHMARK(ZoomingGridBuild)
    ->ArgNames({"opengl", "dotted"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
