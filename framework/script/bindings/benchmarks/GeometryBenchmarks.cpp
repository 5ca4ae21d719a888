// The script-facing shape builders (a point workspace filled by the toolkit's
// routine, then appended to a script array) against the toolkit's routine
// appending straight into a native array: 1,000 shapes a run, both targets
// cleared first and keeping their storage. "peer_ratio" is the direct call's
// time over the builder's. And a 1,000 x 1,000 ellipse at display density 2.
#include "framework/core/benchmarks/PeerRace.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/Path.h"
#include "framework/gui/render/Triangulate.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/GLXVM.h"
#include "framework/script/bindings/GeometryVM.h"
#include "framework/script/testing/ScriptHarness.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace Vantor;
using GLXVM::Points;

// Globals, because Hand and HandCorners are bound as template arguments and so must be plain
// functions that capture nothing. The script run inside Run fills both, and Run clears them at its
// end.
Reference<Points, false> gHanded;
Reference<Points, false> gCorners;
void Hand(Points& points) { gHanded = &points; }
void HandCorners(Points& points) { gCorners = &points; }

constexpr int kShapes = 1000;
const GLX::Rect kRect{2, 3, 40, 30};
const GLX::Margin kMargin{2, 3, 4, 5};
// The script in Run builds the same five points in the same order. Change both together, or the
// two sides of the polygon and path races draw different shapes.
const GLX::Point kCorners[] = {{0, 0}, {10, 0}, {12, 8}, {6, 14}, {-2, 9}};

// The two ways to append one shape. Both have to be given the same geometry for the ratio to mean
// anything.
struct Race {
  std::function<void(Points&)> builder;
  std::function<void(Array<GLX::Point>&)> toolkit;
};

/// The array a script made, cleared before every run.
void Run(benchmark::State& state, const Race& race, unsigned int density = 1) {
  // Declared before the harness so that it outlives the script's objects and context.
  GLX::Testing::HeadlessLibrary gui;
  VM::Testing::ScriptHarness harness;
  VM::TBindings& environment = harness.GetEnvironment();
  GLXVM::Bind(environment);
  VM::Detail::Bindings& registry = environment;
  VM::Bind<&Hand>(registry, VM::kGlobal, "Hand");
  VM::Bind<&HandCorners>(registry, VM::kGlobal, "HandCorners");
  // Hands over an empty array for the output and a second one with the corners. One point p is
  // changed and pushed again, so a field not set keeps its value: after (0, 0), setting only x to
  // 10 pushes (10, 0).
  harness.Source(L"main.txt",
                 "Array@GLX::Point a; Hand(a); Array@GLX::Point c; GLX::Point p;\n"
                 "p.x = 0f; p.y = 0f; c.Push(p); p.x = 10f; c.Push(p); p.x = 12f; p.y = 8f; c.Push(p);\n"
                 "p.x = 6f; p.y = 14f; c.Push(p); p.x = -2f; p.y = 9f; c.Push(p); HandCorners(c);");
  Reference<VM::Context> context = harness.BuildAndRun(L"main.txt");
  if (!context->IsValid() || !gHanded.Get()) {
    state.SkipWithError("the script did not hand its array over");
    return;
  }
  // The geometry renderer is shared by the whole process, so the density set here would carry over
  // to later benchmarks; it is set back to 1 after the race.
  GLX::Detail::InitGeometry(GLX::Detail::GetGeometryRenderer(), density);
  Points& points = *gHanded;
  Array<GLX::Point> native;
  Benchmarks::RaceAgainstPeer(
      state, 0,
      [&] {
        // Emptied at the start of each run, not at the end, so the points of the last run are
        // still there to be counted below.
        points.Resize(nullptr, 0);
        for (int i = 0; i < kShapes; ++i) race.builder(points);
        benchmark::DoNotOptimize(points.GetView());
      },
      [&] {
        native.Clear();
        for (int i = 0; i < kShapes; ++i) race.toolkit(native);
        benchmark::DoNotOptimize(native.GetData());
      });
  // The array was cleared when the last run began, so this is the output of exactly 1,000 shapes,
  // not a sum over all runs.
  state.counters["points_per_run"] = points.GetSize();
  GLX::Detail::InitGeometry(GLX::Detail::GetGeometryRenderer(), 1);
  // Dropped while the context and harness are still alive; left to static destruction, the arrays
  // would outlast both.
  gHanded = nullptr;
  gCorners = nullptr;
}

// The length is written out and has to follow the size of kCorners.
ArrayViewOfType<const GLX::Point> Corners() { return {kCorners, 5}; }

void BM_RectFill(benchmark::State& state) {
  Run(state, {[](Points& p) { GLXVM::AddRectFill(p, kRect); },
              [](Array<GLX::Point>& a) { GLX::Detail::AddRectFill(a, kRect); }});
}
void BM_RectOutline(benchmark::State& state) {
  // The script builder takes the margin before the rectangle, the toolkit the rectangle before the
  // margin. The toolkit calls also name kNormal wherever the routine takes it.
  Run(state, {[](Points& p) { GLXVM::AddRectOutline(p, kMargin, kRect); },
              [](Array<GLX::Point>& a) { GLX::Detail::AddRectOutline(a, kRect, kMargin, GLX::kNormal); }});
}
void BM_RoundedFill(benchmark::State& state) {
  Run(state, {[](Points& p) { GLXVM::AddRoundedFill(p, kRect, kMargin); },
              [](Array<GLX::Point>& a) { GLX::Detail::AddRoundedFill(a, kRect, kMargin, GLX::kNormal); }});
}
void BM_RoundedOutline(benchmark::State& state) {
  const GLX::Margin widths{2, 2, 2, 2};
  // Capturing widths by reference is fine because Run finishes both lambdas before it returns.
  // Here the builder's order is widths, rectangle, corners against the toolkit's rectangle,
  // widths, corners.
  Run(state, {[&](Points& p) { GLXVM::AddRoundedOutline(p, widths, kRect, kMargin); },
              [&](Array<GLX::Point>& a) { GLX::Detail::AddRoundedOutline(a, kRect, widths, kMargin, GLX::kNormal); }});
}
void BM_EllipseFill(benchmark::State& state) {
  Run(state, {[](Points& p) { GLXVM::AddEllipseFill(p, kRect); },
              [](Array<GLX::Point>& a) { GLX::Detail::AddEllipseFill(a, kRect); }});
}
void BM_EllipseOutline(benchmark::State& state) {
  Run(state, {[](Points& p) { GLXVM::AddEllipseOutline(p, 2, kRect); },
              [](Array<GLX::Point>& a) { GLX::Detail::AddEllipseOutline(a, kRect, 2, GLX::kNormal); }});
}
void BM_PieFill(benchmark::State& state) {
  Run(state, {[](Points& p) { GLXVM::AddPieFill(p, kRect, 0.25f, 0.6f); },
              [](Array<GLX::Point>& a) { GLX::Detail::AddPieFill(a, kRect, 0.25f, 0.6f); }});
}
void BM_PieOutline(benchmark::State& state) {
  Run(state, {[](Points& p) { GLXVM::AddPieOutline(p, 2, kRect, 0.25f, 0.6f); },
              [](Array<GLX::Point>& a) { GLX::Detail::AddPieOutline(a, kRect, 2, 0.25f, 0.6f, GLX::kNormal); }});
}
void BM_PolygonFill(benchmark::State& state) {
  // gCorners is read inside the lambda, at call time: it is still empty when this Race is built
  // and gets its array only once Run has executed the script.
  Run(state, {[](Points& p) { GLXVM::AddPolygonFill(p, *gCorners); },
              [](Array<GLX::Point>& a) { GLX::Detail::AddPolygonFill(a, Corners()); }});
}
void BM_Path(benchmark::State& state) {
  // The arguments are swapped between the two: the builder's 2, 1 corresponds to the toolkit's
  // true, 2, with the 1 standing for true.
  Run(state, {[](Points& p) { GLXVM::AddPath(p, 2, 1, *gCorners); },
              [](Array<GLX::Point>& a) { GLX::Detail::AddPath(a, Corners(), true, 2, GLX::kNormal); }});
}
// The only benchmark that passes a density. Run hands the 2 to InitGeometry before the race, so
// both sides build the ellipse under it.
void BM_LargeEllipseAtDensity2(benchmark::State& state) {
  const GLX::Rect large{0, 0, 1000, 1000};
  Run(state,
      {[&](Points& p) { GLXVM::AddEllipseFill(p, large); },
       [&](Array<GLX::Point>& a) { GLX::Detail::AddEllipseFill(a, large); }},
      2);
}

// Run leaves the timing to RaceAgainstPeer, hence manual time on all of these.
BENCHMARK(BM_RectFill)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectOutline)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundedFill)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundedOutline)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EllipseFill)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EllipseOutline)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PieFill)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PieOutline)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PolygonFill)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Path)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeEllipseAtDensity2)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
