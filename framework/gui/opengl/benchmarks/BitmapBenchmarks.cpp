#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/benchmarks/BenchmarkRenderer.h"

#include <benchmark/benchmark.h>

#include <vector>

// Snapshots: drawing into an offscreen bitmap through a pooled render buffer, on the shader path with
// framebuffer objects, as the cached renderer draws a view. One pass is SetSize, SetCurrent, Clear, 50
// fills of 6 to 240 points over the bitmap and Flush, which copies the drawing into the texture; the pass
// waits for the copy by reading one pixel of the texture back. range(0) is the side in drawing units
// (256 or 1024), range(1) the pixel density (1 or 2); "tick_share" is one pass's share of the 25 ms
// main-thread tick, in real time. After the first pass the pool holds the render buffer, so a pass makes
// no GL object.
//
// BitmapCycle: 10,000 bitmaps made and ended in turn; "texture_names_made" counts the GL's glGenTextures names, 1
// when only the first bitmap found the pool empty.

namespace {

using namespace Vantor::System;
using Common::Benchmarks::Fan;
using Vantor::Reference;

constexpr unsigned int kLists = 50;
constexpr unsigned int kFillSizes[] = {6, 12, 24, 48, 96, 240};

void Snapshot(benchmark::State& state) {
  const Common::Benchmarks::BenchmarkRenderer drawing(state, true, true);
  if (!drawing.started) return;
  const int side = static_cast<int>(state.range(0));
  const int density = static_cast<int>(state.range(1));
  const float radius = static_cast<float>(side) / 16;
  std::vector<Reference<Graphic>> lists;
  std::vector<Transform> places;
  for (unsigned int i = 0; i < kLists; ++i) {
    const std::vector<Point<float>> fan = Fan(kFillSizes[i % std::size(kFillSizes)], radius);
    lists.emplace_back(&drawing.renderer->CreatePrimitives(kPrimitiveTriangles,
                                                           {fan.data(), static_cast<unsigned int>(fan.size())}, 0, 1));
    places.push_back(
        {radius * static_cast<float>(1 + 2 * (i % 8)), radius * static_cast<float>(1 + 2 * (i / 8)), 1, 1, 0, 1});
  }
  const Reference<Canvas> bitmap(&drawing.renderer->CreateBitmap(true, false));
  const auto& opengl = static_cast<const Common::OpenGL&>(*drawing.renderer);
  const Colour fill{0.2f, 0.6f, 0.9f, 1};
  unsigned char pixel[4] = {};
  for (auto _ : state) {
    bitmap->SetSize({side, side}, density);
    bitmap->SetCurrent();
    drawing.renderer->Clear(Colour{0, 0, 0, 0});
    for (unsigned int i = 0; i < kLists; ++i) lists[i]->Render(places[i], fill);
    bitmap->Flush();
    // The renderer's own framebuffer holds the texture as its colour after Flush.
    Common::gl.glBindFramebuffer(Common::GL::kReadFramebuffer, opengl.ownFramebuffer);
    Common::gl.glReadPixels(0, 0, 1, 1, Common::GL::kRGBA, Common::GL::kUnsignedByte, pixel);
    benchmark::DoNotOptimize(pixel);
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(Snapshot)
    ->ArgNames({"side", "density"})
    ->ArgsProduct({{256, 1024}, {1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BitmapCycle(benchmark::State& state) {
  const Common::Benchmarks::BenchmarkRenderer drawing(state, true);
  if (!drawing.started) return;
  const Common::Benchmarks::NameCounter names(static_cast<Common::OpenGL&>(*drawing.renderer).textureNames);
  for (auto _ : state) {
    const Reference<Canvas> bitmap(&drawing.renderer->CreateBitmap(true, false));
    benchmark::DoNotOptimize(bitmap.Get());
  }
  state.counters["texture_names_made"] = names.GetMade();
}
BENCHMARK(BitmapCycle)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
