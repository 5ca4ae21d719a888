#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/Path.h"
#include "framework/gui/render/Triangulate.h"
#include "framework/gui/render/Workspaces.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

// The vector geometry the style layers build every time an object's size
// changes, into the GUI library's workspaces, as fills and strokes per second;
// and a screenful of 300 shapes against the 25 ms main-thread tick. The
// renderer is the null one, so the figures are the geometry's alone.

namespace {

using namespace Vantor::GLX;
using namespace Vantor::GLX::Detail;

constexpr double kTickSeconds = 0.025;

/// The builders' state as the GUI library holds it, for one benchmark run.
struct Library {
  Library() {
    InitGeometry(*Vantor::Detail::NullInstance<Vantor::System::Renderer>::instance, 1);
    CreateWorkspaces();
  }
  ~Library() { DestroyWorkspaces(); }
};

const Margin kRadii{4, 4, 4, 4};
const Rect kButton{10, 10, 120, 28};
const Rect kKnob{0, 0, 64, 64};

std::vector<Point> Polygon(unsigned int count) {
  std::vector<Point> points;
  for (unsigned int i = 0; i < count; ++i) {
    const float angle = 6.2831853f * i / count;
    const float radius = i % 2 ? 40.0f : 55.0f;
    points.push_back(Point{60 + radius * std::sin(angle), 60 + radius * std::cos(angle)});
  }
  return points;
}

/// One shape of range(0), filled (range(1) 0) or outlined (1, width 1.5).
void Shapes(benchmark::State& state) {
  const Library library;
  const Shape shape = static_cast<Shape>(state.range(0));
  const bool outline = state.range(1) != 0;
  const Rect rect = shape == kShapeEllipse ? kKnob : kButton;
  for (auto _ : state) {
    Vantor::Array<Point>& points = TakePointWorkspace();
    if (outline)
      MakeOutline(points, shape, rect, 1.5f, &kRadii, kNormal);
    else
      MakeFill(points, shape, rect, &kRadii, kNormal);
    benchmark::DoNotOptimize(points.GetData());
  }
  state.SetItemsProcessed(state.iterations());
  const char* names[] = {"rectangle", "rounded rectangle", "ellipse 64 x 64"};
  state.SetLabel(std::string(names[shape]) + (outline ? " outline" : " fill"));
}
BENCHMARK(Shapes)->ArgsProduct({{kShapeRectangle, kShapeRoundedRectangle, kShapeEllipse}, {0, 1}});

/// Strokes a star polygon of range(0) points, closed, unscaled or scaled.
void Stroke(benchmark::State& state) {
  const Library library;
  const std::vector<Point> polygon = Polygon(static_cast<unsigned int>(state.range(0)));
  const bool scaled = state.range(1) != 0;
  const Size scale = scaled ? Size{2, 1} : kNormal;
  for (auto _ : state) {
    Vantor::Array<Point>& points = TakePointWorkspace();
    AddPath(points, {polygon.data(), static_cast<unsigned int>(polygon.size())}, true, 2, scale);
    benchmark::DoNotOptimize(points.GetData());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(scaled ? "scaled" : "unscaled");
}
BENCHMARK(Stroke)->Args({32, 0})->Args({32, 1})->Args({256, 0});

void PolygonFill(benchmark::State& state) {
  const Library library;
  const std::vector<Point> polygon = Polygon(static_cast<unsigned int>(state.range(0)));
  for (auto _ : state) {
    Vantor::Array<Point>& points = TakePointWorkspace();
    AddPolygonFill(points, {polygon.data(), static_cast<unsigned int>(polygon.size())});
    benchmark::DoNotOptimize(points.GetData());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PolygonFill)->Arg(16)->Arg(64);

/// A screen of 300 shapes as the layers would create them: 100 rectangle
/// fills, 50 rounded fills, 50 knobs, 50 rectangle borders and 50 rounded
/// borders, each made into a graphic.
void Screen(benchmark::State& state) {
  const Library library;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      const Rect rect{float(i), float(i), 120, 28};
      benchmark::DoNotOptimize(&CreateFill(kShapeRectangle, rect, nullptr, kNormal, false));
      benchmark::DoNotOptimize(&CreateFill(kShapeRectangle, rect, nullptr, kNormal, false));
      benchmark::DoNotOptimize(&CreateFill(kShapeRoundedRectangle, rect, &kRadii, kNormal, true));
      benchmark::DoNotOptimize(&CreateFill(kShapeEllipse, kKnob, nullptr, kNormal, true));
      benchmark::DoNotOptimize(&CreateOutline(kShapeRectangle, rect, 1, nullptr, kNormal, false));
      benchmark::DoNotOptimize(&CreateOutline(kShapeRoundedRectangle, rect, 1, &kRadii, kNormal, true));
    }
  }
  state.SetItemsProcessed(state.iterations() * 300);
  state.counters["tick_fraction"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTickSeconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Screen)->Unit(benchmark::kMicrosecond);

}  // namespace
