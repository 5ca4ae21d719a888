#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/benchmarks/BenchmarkRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// Texture graphics on the display DISPLAY names (Xvfb, llvmpipe with LIBGL_ALWAYS_SOFTWARE=1), either
// drawing path (range(0): 1 the shader path), as text draws glyphs out of one 512 × 512 atlas:
//
// - Glyphs: one frame of 2,000 glyph-sized regions (8 × 12) on a 1280 × 800 canvas, drawn as one texture
//   graphic of 2,000 regions (range(1) 1) or as 2,000 graphics of one region each (range(1) 0), read back
//   to its last pixel; "tick_share" is one frame's share of the 25 ms main-thread tick, in real time.
// - Build: CreateTextures of 2,000 regions and the texture's end, whose buffer name the next takes again;
//   regions per second.

namespace {

using namespace Vantor::System;
using Vantor::Reference;

constexpr Size<int> kScreen{1280, 800};
constexpr Size<int> kAtlas{512, 512};
constexpr unsigned int kGlyphs = 2000;
constexpr float kGlyphWidth = 8;
constexpr float kGlyphHeight = 12;

/// The atlas cell and the screen place of every glyph, in text rows.
struct GlyphRuns {
  GlyphRuns() {
    for (unsigned int i = 0; i < kGlyphs; ++i) {
      const auto cell = static_cast<float>(i % 64);
      sources.push_back({cell * kGlyphWidth, static_cast<float>(i % 42) * kGlyphHeight, kGlyphWidth, kGlyphHeight});
      targets.push_back({static_cast<float>(i % 150) * kGlyphWidth, static_cast<float>(i / 150) * kGlyphHeight * 2,
                         kGlyphWidth, kGlyphHeight});
    }
  }
  std::vector<Rect<float>> sources;
  std::vector<Rect<float>> targets;
};

/// The renderer of the path range(0) names, a canvas of no platform window and the atlas, for the whole run.
struct Drawing : Common::Benchmarks::BenchmarkRenderer {
  explicit Drawing(benchmark::State& state) : BenchmarkRenderer(state, state.range(0) != 0) {
    if (!started) return;
    canvas = &renderer->CreateCanvas(nullptr);
    canvas->SetSize(kScreen, 1);
    renderer->BeginAccess();
    atlas = &renderer->CreateBitmap(true, false);
    atlas->SetSize(kAtlas, 1);
    const std::vector<unsigned char> pixels(static_cast<std::size_t>(kAtlas.width) * kAtlas.height * 4, 0xC0);
    atlas->Write(BitmapInfo{kAtlas.width, kAtlas.height, 2, 1},
                 {pixels.data(), static_cast<unsigned int>(pixels.size())});
  }

  Reference<Canvas> canvas;
  Reference<Canvas> atlas;
};

void Glyphs(benchmark::State& state) {
  const Drawing drawing(state);
  if (!drawing.started) return;
  const GlyphRuns glyphs;
  std::vector<Reference<Graphic>> graphics;
  if (state.range(1)) {
    graphics.emplace_back(&drawing.atlas->CreateTextures(glyphs.sources.data(), glyphs.targets.data(), kGlyphs));
  } else {
    for (unsigned int i = 0; i < kGlyphs; ++i)
      graphics.emplace_back(&drawing.atlas->CreateTextures(&glyphs.sources[i], &glyphs.targets[i], 1));
  }
  const Colour ink{0.1f, 0.1f, 0.1f, 1};
  unsigned char pixel[3] = {};
  for (auto _ : state) {
    drawing.canvas->SetCurrent();
    drawing.renderer->Clear(Colour{1, 1, 1, 1});
    for (const Reference<Graphic>& graphic : graphics) graphic->Render(Transform{}, ink);
    drawing.canvas->Flush();
    // Waits for the rasteriser: the read needs every pixel drawn before it.
    Common::gl.glReadPixels(kScreen.width - 1, 0, 1, 1, Common::GL::kRGB, Common::GL::kUnsignedByte, pixel);
    benchmark::DoNotOptimize(pixel);
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(Glyphs)
    ->ArgNames({"shaders", "one_graphic"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void Build(benchmark::State& state) {
  const Drawing drawing(state);
  if (!drawing.started) return;
  const GlyphRuns glyphs;
  for (auto _ : state) {
    const Reference<Graphic> texture(
        &drawing.atlas->CreateTextures(glyphs.sources.data(), glyphs.targets.data(), kGlyphs));
    benchmark::DoNotOptimize(texture.Get());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kGlyphs);
}
BENCHMARK(Build)->ArgName("shaders")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
