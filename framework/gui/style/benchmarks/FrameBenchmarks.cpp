// Drawing one frame of a window's tree of 1,000 and 5,000 objects through the style renderers: panels of
// nine leaves under one root, half of the objects drawn by stateful renderers (a layer keeping per-object
// state), a background colour and layers on every object, every third panel clipping and every fourth
// ordering its leaves by z-index. The frame is steady: nothing changed since the last one. "tick_share" is
// the share of the 25 ms main-thread tick the frame takes; "heap_calls" counts the heap calls of one frame.

#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/style/tests/QuietCanvas.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kLeavesPerPanel = 9;

/// A layer that draws nothing, with or without a state per object.
class QuietLayer final : public Detail::Layer {
 public:
  explicit QuietLayer(bool stateful) : Layer(stateful) {}
  Vantor::Object& CreateState(GLX::Object&) const override { return *new (Heap{}) ObjectOf<int>(0); }
  void OnDraw(Core::Matrix&, const Size&, Vantor::Object&, bool) const override {}
};

/// A styled object whose layout applies no style: it keeps what it was given.
class Leaf final : public GLX::Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
};

Reference<Detail::CStyleImpl> MakeStyle(const QuietLayer& background, const QuietLayer& foreground) {
  Reference<Detail::CStyleImpl> style(new (Heap{}) Detail::CStyleImpl());
  Detail::CStyle::Block& block = style->Edit();
  block.hasColour = 1;
  block.rendererFlags = Detail::CStyle::kRendererColour | Detail::CStyle::kRendererBackground |
                        Detail::CStyle::kRendererForeground;
  if (background.NeedsState() || foreground.NeedsState()) block.rendererFlags |= Detail::CStyle::kRendererState;
  style->EditLayers(0).Append(Reference<const Detail::Layer>(background));
  style->EditLayers(1).Append(Reference<const Detail::Layer>(foreground));
  return style;
}

/// The tree of about count objects, each with its renderer installed and aligned.
class Scene {
 public:
  explicit Scene(unsigned int count) {
    Reference<QuietLayer> plain(new (Heap{}) QuietLayer(false));
    Reference<QuietLayer> stateful(new (Heap{}) QuietLayer(true));
    mStyles[0] = MakeStyle(*plain, *plain);
    mStyles[1] = MakeStyle(*stateful, *plain);
    Install(*mRoot, 0, 0);
    unsigned int made = 1;
    for (unsigned int panel = 0; made < count; ++panel) {
      GLX::Object& group = *new (Heap{}) Leaf();
      group.SetParent(*mRoot);
      group.SetRect({static_cast<float>(panel % 40) * 30, static_cast<float>(panel / 40) * 30, 28, 28});
      group.EnableClip(panel % 3 == 0);
      Install(group, made++, 0);
      for (unsigned int leaf = 0; leaf < kLeavesPerPanel && made < count; ++leaf) {
        GLX::Object& child = *new (Heap{}) Leaf();
        child.SetParent(group);
        child.SetRect({static_cast<float>(leaf) * 3, 0, 3, 3});
        Install(child, made++, panel % 4 == 0 ? static_cast<signed char>(leaf % 3) : 0);
      }
    }
    Align(*mRoot);
    mMatrix.canvas = mCanvas.Get();
    mMatrix.clip[2] = 1280;
    mMatrix.clip[3] = 800;
    Draw();  // the standard renderers' z-order lists are made in the first frame
  }

  void Draw() { mRoot->GetRenderer().OnDraw(mMatrix, *mRoot, false); }

 private:
  /// Every other object stateful.
  void Install(GLX::Object& object, unsigned int number, signed char zIndex) {
    object.SetRenderer(mStyles[number & 1]->CreateRenderer(object), zIndex);
  }
  /// The align pass the refresh would run, which sets up the stateful drawing.
  static void Align(Core::Object& node) {
    node.GetRenderer().OnAlign(node, node.GetLayoutData());
    for (Core::Object* child = node.GetLast(); child; child = child->GetPrevious()) Align(*child);
  }

  Reference<Detail::CStyleImpl> mStyles[2];
  Reference<GLX::Object> mRoot{new (Heap{}) Leaf()};
  Reference<Testing::QuietCanvas> mCanvas{new (Heap{}) Testing::QuietCanvas({1280, 800})};
  Core::Matrix mMatrix;
};

void SteadyFrame(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  {
    Scene scene(static_cast<unsigned int>(state.range(0)));
    for (auto _ : state) scene.Draw();
    Vantor::Testing::AudioThreadCounter counter;
    scene.Draw();
    counter.Stop();
    state.counters["heap_calls"] = counter.GetHeapCalls();
  }
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(SteadyFrame)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
