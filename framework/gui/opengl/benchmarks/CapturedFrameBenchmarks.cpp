#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/benchmarks/BenchmarkRenderer.h"
#include "framework/gui/opengl/linux/Canvas.h"
#include "framework/system/linux/App.h"
#include "framework/system/linux/View.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

// One frame of an editor-sized window canvas (985 x 712, the product's
// graphics options, anti-aliased, on the display DISPLAY names) with a
// screen recorder capturing the window (range(0) 1) or not (0): captured, the
// frame is drawn off screen and copied onto the window with the mark. The
// frame is drawn whole (range(1) 0) or, as most frames are, in a part of
// 200 x 100 (1), which alone is copied. "tick_share" is the share of the
// 25 ms main-thread tick a frame takes, in real time; the captured run
// against the other is what capturing costs the GUI thread each frame.

namespace {

using namespace Vantor::System;
using Common::Benchmarks::Fan;
using Vantor::Reference;

constexpr Size<int> kWindow{985, 712};
constexpr unsigned int kFills = 100;

void CapturedFrame(benchmark::State& state) {
  const bool captured = state.range(0) != 0;
  const bool inPart = state.range(1) != 0;
  Linux::App& app = Linux::App::Aquire();
  app.Retain();
  {
    const Common::Benchmarks::BenchmarkRenderer drawing(state, true, true);
    if (!drawing.started) {
      app.Release();
      return;
    }
    const Reference<Window> window = Window::Create(kWindowStyleTitled, false);
    window->SetRect(0, 0, kWindow.width, kWindow.height);
    window->SetDisplayMode(kWindowNormal);
    auto& view = *static_cast<Linux::View*>(window->GetSystemWindow());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!view.IsMapped() && std::chrono::steady_clock::now() < deadline) app.Poll();
    Reference<Canvas> canvas(&drawing.renderer->CreateCanvas(window->GetSystemWindow()));
    canvas->SetSize(kWindow, 1);
    std::vector<Reference<Graphic>> fills;
    const std::vector<Point<float>> fan = Fan(96, 20);
    for (unsigned int i = 0; i < kFills; ++i)
      fills.push_back(&drawing.renderer->CreatePrimitives(kPrimitiveTriangles,
                                                           {fan.data(), static_cast<unsigned int>(fan.size())}, 1, 1));
    const auto frame = [&] {
      canvas->SetCurrent();
      if (inPart) canvas->SetClip(400, 300, 200, 100);
      drawing.renderer->Clear(Colour{0.1f, 0.1f, 0.1f, 1});
      for (unsigned int i = 0; i < kFills; ++i)
        fills[i]->Render(Transform{static_cast<float>(30 + (i % 20) * 48), static_cast<float>(30 + (i / 20) * 48), 1,
                                   1, 0, 1},
                         Colour{0.2f, 0.6f, 0.9f, 1});
      canvas->Flush();
      // Waits for the rasteriser: the read needs every pixel presented before it.
      unsigned char pixel[3] = {};
      Common::gl.glReadPixels(kWindow.width - 1, 0, 1, 1, Common::GL::kRGB, Common::GL::kUnsignedByte, pixel);
      benchmark::DoNotOptimize(pixel);
    };
    // The first frame makes the canvas the view's frame source, which a capture then reaches; the next one,
    // whole, fills the copy.
    canvas->SetCurrent();
    canvas->Flush();
    bool on = captured;
    window->OnSetProperty2(Vantor::Address::Of<bool>(kCapturingProperty), &on);
    canvas->TakeLostFrame();
    canvas->SetCurrent();
    canvas->Flush();
    for (auto _ : state) frame();
    on = false;
    window->OnSetProperty2(Vantor::Address::Of<bool>(kCapturingProperty), &on);
    Vantor::Testing::SetTickShare(state);
  }
  app.Release();
}
BENCHMARK(CapturedFrame)
    ->ArgNames({"captured", "in_part"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
