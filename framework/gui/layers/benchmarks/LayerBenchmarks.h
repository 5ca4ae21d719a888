#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/system/Canvas.h"
#include "framework/system/Renderer.h"
#include "framework/testing/TickShare.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <functional>
#include <memory>

// What the layers' benchmarks share: the share of the main thread's tick a repetition takes, the renderer
// the layers' geometry goes to, and the heap in use.

namespace Vantor::GLX::Benchmarks {

/// Bytes of the C heap in use.
inline std::size_t HeapInUse() { return mallinfo2().uordblks; }

/// While it lives, the geometry of a GUI library made before it goes to the renderer range(0) names: 0 the
/// null renderer, which makes nothing (the layers' own work alone), 1 the OpenGL renderer on the shader path,
/// on the display DISPLAY names, which uploads every list. The benchmark is skipped when that renderer does
/// not start; the null renderer takes the geometry again at the end.
class GeometryRenderer {
 public:
  explicit GeometryRenderer(benchmark::State& state) {
    if (state.range(0) == 0) {
      Detail::InitGeometry(Null(), 1);
      return;
    }
    mDrawing = std::make_unique<System::Common::Testing::PictureRenderer>(true);
    started = mDrawing->Started();
    if (!started) {
      state.SkipWithError("no OpenGL renderer on the shader path (is DISPLAY set?)");
      return;
    }
    Detail::InitGeometry(mDrawing->Get(), 1);
  }
  ~GeometryRenderer() { Detail::InitGeometry(Null(), 1); }
  GeometryRenderer(const GeometryRenderer&) = delete;
  GeometryRenderer& operator=(const GeometryRenderer&) = delete;

  /// Runs body with a small window canvas of the OpenGL renderer current, so that what it renders is drawn
  /// (a body that draws frames makes the canvas current and flushes it for each, and leaves it current);
  /// with the null renderer, over the null canvas.
  void Drawing(const std::function<void(System::Canvas&)>& body) {
    if (!mDrawing) return body(*Vantor::Detail::NullInstance<System::Canvas>::instance);
    mDrawing->Draw(64, 64, {0, 0, 0, 1}, body);
  }

  bool started = true;

 private:
  static System::Renderer& Null() { return *Vantor::Detail::NullInstance<System::Renderer>::instance; }

  std::unique_ptr<System::Common::Testing::PictureRenderer> mDrawing;
};

}  // namespace Vantor::GLX::Benchmarks
