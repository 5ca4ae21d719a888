#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/benchmarks/BenchmarkRenderer.h"

#include <benchmark/benchmark.h>

#include <vector>

// Primitive lists on the display DISPLAY names (Xvfb, llvmpipe with LIBGL_ALWAYS_SOFTWARE=1), with the
// product's graphics options and either drawing path (range(0): 1 the shader path):
//
// - Frame: one frame of 300 lists on a 1280 × 800 window canvas, 200 fills of 6 to 240 points and 100
//   one-pixel lines, read back to its last pixel so that the rasteriser's work counts; "tick_share" is the
//   share of the 25 ms main-thread tick one frame takes, in real time (llvmpipe draws on threads of its own).
// - Create: CreatePrimitives of a triangle list of 10k vertices and its end, whose buffer name the next
//   one takes again; vertices per second.
// - ListCycle: 10,000 lists of one triangle made and ended in turn; "buffer_names_made" counts the GL's
//   glGenBuffers names, 1 when only the first list found the pool empty.

namespace {

using namespace Vantor::System;
using Common::Benchmarks::Fan;
using Vantor::Reference;

constexpr Size<int> kScreen{1280, 800};
constexpr unsigned int kFills = 200;
constexpr unsigned int kLines = 100;
constexpr unsigned int kFillSizes[] = {6, 12, 24, 48, 96, 240};
constexpr unsigned int kCreatedVertices = 10000;
constexpr float kFanRadius = 20;

/// The renderer of the path range(0) names and a canvas of no platform window, for the whole run.
struct Drawing : Common::Benchmarks::BenchmarkRenderer {
  explicit Drawing(benchmark::State& state) : BenchmarkRenderer(state, state.range(0) != 0) {
    if (!started) return;
    canvas = &renderer->CreateCanvas(nullptr);
    canvas->SetSize(kScreen, 1);
  }

  Reference<Canvas> canvas;
};

struct Drawn {
  Reference<Graphic> list;
  Transform transform;
};

/// The frame's lists, spread over the screen in a grid.
std::vector<Drawn> MakeFrame(Renderer& renderer) {
  std::vector<Drawn> frame;
  for (unsigned int i = 0; i < kFills; ++i) {
    const std::vector<Point<float>> fan = Fan(kFillSizes[i % std::size(kFillSizes)], kFanRadius);
    const Transform placed{static_cast<float>(30 + (i % 25) * 50), static_cast<float>(30 + (i / 25) * 50), 1, 1, 0, 1};
    frame.push_back(
        {&renderer.CreatePrimitives(kPrimitiveTriangles, {fan.data(), static_cast<unsigned int>(fan.size())}, 0, 1),
         placed});
  }
  const Point<float> line[] = {{0, 0.5f}, {1, 0.5f}};
  for (unsigned int i = 0; i < kLines; ++i)
    frame.push_back({&renderer.CreatePrimitives(kPrimitiveLines, {line, 2}, 0, 1),
                     Transform{10, static_cast<float>(4 + i * 8), static_cast<float>(kScreen.width - 20), 1, 0, 1}});
  return frame;
}

void Frame(benchmark::State& state) {
  const Drawing drawing(state);
  if (!drawing.started) return;
  const std::vector<Drawn> frame = MakeFrame(*drawing.renderer);
  const Colour fill{0.2f, 0.6f, 0.9f, 1};
  unsigned char pixel[3] = {};
  for (auto _ : state) {
    drawing.canvas->SetCurrent();
    drawing.renderer->Clear(Colour{0, 0, 0, 1});
    for (const Drawn& drawn : frame) drawn.list->Render(drawn.transform, fill);
    drawing.canvas->Flush();
    // Waits for the rasteriser: the read needs every pixel drawn before it.
    Common::gl.glReadPixels(kScreen.width - 1, 0, 1, 1, Common::GL::kRGB, Common::GL::kUnsignedByte, pixel);
    benchmark::DoNotOptimize(pixel);
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(Frame)->ArgName("shaders")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void Create(benchmark::State& state) {
  const Drawing drawing(state);
  if (!drawing.started) return;
  std::vector<Point<float>> vertices;
  while (vertices.size() < kCreatedVertices) {
    const std::vector<Point<float>> fan = Fan(240, kFanRadius);
    vertices.insert(vertices.end(), fan.begin(), fan.end());
  }
  vertices.resize(kCreatedVertices - kCreatedVertices % 3);
  const Vantor::ArrayViewOfType<const Point<float>> view(vertices.data(), static_cast<unsigned int>(vertices.size()));
  for (auto _ : state) {
    const Reference<Graphic> list(&drawing.renderer->CreatePrimitives(kPrimitiveTriangles, view, 0, 1));
    benchmark::DoNotOptimize(list.Get());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * view.GetSize());
}
BENCHMARK(Create)->ArgName("shaders")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void ListCycle(benchmark::State& state) {
  const Drawing drawing(state);
  if (!drawing.started) return;
  const Point<float> triangle[] = {{0, 0}, {1, 0}, {0, 1}};
  const Common::Benchmarks::NameCounter names(static_cast<Common::OpenGL&>(*drawing.renderer).bufferNames);
  for (auto _ : state) {
    const Reference<Graphic> list(&drawing.renderer->CreatePrimitives(kPrimitiveTriangles, {triangle, 3}, 0, 1));
    benchmark::DoNotOptimize(list.Get());
  }
  state.counters["buffer_names_made"] = names.GetMade();
}
BENCHMARK(ListCycle)->ArgName("shaders")->Arg(0)->Arg(1)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
