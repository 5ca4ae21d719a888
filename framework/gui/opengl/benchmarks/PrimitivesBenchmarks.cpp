#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/OpenGL.h"
#include "framework/system/Renderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// Primitive lists on the display DISPLAY names (Xvfb, llvmpipe with LIBGL_ALWAYS_SOFTWARE=1), with the
// product's graphics options and either drawing path (range(0): 1 the shader path):
//
// - Frame: one frame of 300 lists on a 1280 × 800 window canvas, 200 fills of 6 to 240 points and 100
//   one-pixel lines, read back to its last pixel so that the rasteriser's work counts; "tick_share" is the
//   share of the 25 ms main-thread tick one frame takes, in real time (llvmpipe draws on threads of its own).
// - Create: CreatePrimitives of a triangle list of 10k vertices and its end, whose buffer name the next
//   one takes again; vertices per second.

namespace {

using namespace Vantor::System;
using Vantor::Reference;

constexpr double kTickSeconds = 0.025;
constexpr Size<int> kScreen{1280, 800};
constexpr unsigned int kFills = 200;
constexpr unsigned int kLines = 100;
constexpr unsigned int kFillSizes[] = {6, 12, 24, 48, 96, 240};
constexpr unsigned int kCreatedVertices = 10000;

void SetTickShare(benchmark::State& state) {
  state.counters["tick_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTickSeconds,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// The renderer of the path range(0) names and a canvas of no platform window, for the whole run; the
/// benchmark is skipped when that renderer does not start.
struct Drawing {
  explicit Drawing(benchmark::State& state) {
    const bool shaders = state.range(0) != 0;
    Common::OpenGL::Register();
    Renderer::Configuration options;
    options.Insert(kShadersOption, shaders ? 1u : 0u);
    renderer = &Renderer::Create(options);
    started = renderer->Status() &&
              ((static_cast<const Common::OpenGL&>(*renderer).flags & Common::OpenGL::kShaderFlag) != 0) == shaders;
    if (!started) {
      state.SkipWithError("no OpenGL renderer on that path (is DISPLAY set?)");
      return;
    }
    renderer->BeginAccess();
    canvas = &renderer->CreateCanvas(nullptr);
    canvas->SetSize(kScreen, 1);
  }
  ~Drawing() {
    if (started) renderer->EndAccess();
  }

  // Held first, so that the renderer and its options go before the core library does.
  Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Reference<Renderer> renderer;
  Reference<Canvas> canvas;
  bool started = false;
};

/// A fan of count / 3 triangles around the origin, radius 20.
std::vector<Point<float>> Fan(unsigned int count) {
  std::vector<Point<float>> points;
  const unsigned int triangles = count / 3;
  for (unsigned int i = 0; i < triangles; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(triangles);
    const float b = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(triangles);
    points.push_back({0, 0});
    points.push_back({20 * std::cos(a), 20 * std::sin(a)});
    points.push_back({20 * std::cos(b), 20 * std::sin(b)});
  }
  return points;
}

struct Drawn {
  Reference<Graphic> list;
  Transform transform;
};

/// The frame's lists, spread over the screen in a grid.
std::vector<Drawn> MakeFrame(Renderer& renderer) {
  std::vector<Drawn> frame;
  for (unsigned int i = 0; i < kFills; ++i) {
    const std::vector<Point<float>> fan = Fan(kFillSizes[i % std::size(kFillSizes)]);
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
  SetTickShare(state);
}
BENCHMARK(Frame)->ArgName("shaders")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void Create(benchmark::State& state) {
  const Drawing drawing(state);
  if (!drawing.started) return;
  std::vector<Point<float>> vertices;
  while (vertices.size() < kCreatedVertices) {
    const std::vector<Point<float>> fan = Fan(240);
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

}  // namespace
