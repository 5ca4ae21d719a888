// Drawing one frame of a cached object with 1,000 children, each filled in its background colour by a shared
// standard renderer: with the redraw flag (the cache is filled again) and without it (the steady frame, one
// textured rectangle). "tick_share" is the share of the 25 ms main-thread tick the frame takes; "heap_calls"
// counts the heap calls of one frame.

#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/style/StyleTables.h"
#include "framework/gui/style/tests/QuietCanvas.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/AudioThreadCounter.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

constexpr double kTickSeconds = 0.025;
constexpr unsigned int kChildren = 1000;
/// Visible, background colour and both layer lists, drawn through a cache.
constexpr unsigned int kCachedIndex = 0xB9;

/// A styled object whose layout applies no style: it keeps what it was given.
class Leaf final : public GLX::Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
};

/// The cached root, aligned and drawn once, over its children.
class Scene {
 public:
  Scene() {
    Detail::CStyle::Block& block = mStyle->Edit();
    block.hasColour = 1;
    block.opacity = 0.5f;
    block.rendererFlags = Detail::CStyle::kRendererColour | Detail::CStyle::kRendererBackground |
                          Detail::CStyle::kRendererForeground | Detail::CStyle::kRendererTexture;
    mRoot->SetRect({0, 0, 1000, 40});
    // The table entry itself: the headless renderer cannot render to a texture.
    mRoot->SetRenderer(Detail::kCreateRendererTable[kCachedIndex](*mStyle, *mRoot), 0);
    for (unsigned int i = 0; i < kChildren; ++i) {
      GLX::Object& child = *new (Heap{}) Leaf();
      child.SetParent(*mRoot);
      child.SetRect({static_cast<float>(i), static_cast<float>(i % 40), 1, 1});
      child.SetRenderer(mStyle->CreateRenderer(child), 0);
    }
    mRoot->GetRenderer().OnAlign(*mRoot, mRoot->GetLayoutData());
    mMatrix.canvas = mCanvas.Get();
    mMatrix.clip[2] = 1280;
    mMatrix.clip[3] = 800;
    Draw(true);
  }

  void Draw(bool redraw) { mRoot->GetRenderer().OnDraw(mMatrix, *mRoot, redraw); }

 private:
  Reference<Detail::CStyleImpl> mStyle{new (Heap{}) Detail::CStyleImpl()};
  Reference<GLX::Object> mRoot{new (Heap{}) Leaf()};
  Reference<Testing::QuietCanvas> mCanvas{new (Heap{}) Testing::QuietCanvas({1280, 800})};
  Core::Matrix mMatrix;
};

void CachedFrame(benchmark::State& state) {
  const bool redraw = state.range(0) != 0;
  Testing::HeadlessLibrary headless;
  {
    Scene scene;
    for (auto _ : state) scene.Draw(redraw);
    Vantor::Testing::AudioThreadCounter counter;
    scene.Draw(redraw);
    counter.Stop();
    state.counters["heap_calls"] = counter.GetHeapCalls();
  }
  state.counters["tick_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTickSeconds,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(CachedFrame)->ArgName("redraw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
