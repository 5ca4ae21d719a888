// The repeated image strategy as a share of the 25 ms main-thread tick ("tick_share").
//
// AlignRepeatedPanel: one align pass of a 1920 x 1080 panel tiled with a 32 x 32 image, 61 x 34 = 2,074
// tiles ("tiles"), on a canvas whose mesh keeps nothing: the layer's own work, the tile records in one
// block ("framework_calls_per_align": the block taken and given back, the mesh image made and the last one
// let go). The draw that follows is one clip and one render.

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>


namespace Vantor::GLX {
namespace {

/// A mesh that draws nothing.
class EmptyMesh final : public System::Graphic {
 public:
  void Render(const System::Transform&, const Colour&) const override {}
};

/// A canvas whose meshes cost one small object, counting the tiles asked of it.
class TileCounter final : public System::Canvas {
 public:
  bool SetSize(const System::Size<int>&, int) override { return true; }
  const System::Size<int>& GetSize() const override { return mSize; }
  int GetPixelDensity() const override { return 1; }
  void Write(const System::BitmapInfo&, const ArrayViewOfType<const unsigned char>&) override {}
  void SetCurrent() override {}
  void Flush() override {}
  void SetClip(int, int, int, int) override {}
  System::Graphic& CreateTextures(const Rect* sources, const Rect* targets, unsigned int count) const override {
    benchmark::DoNotOptimize(sources[count - 1]);
    benchmark::DoNotOptimize(targets[count - 1]);
    tiles = count;
    return *new (Heap{}) EmptyMesh();
  }
  System::ExportedBitmap ExportBitmap() const override { return {}; }
  const System::Size<float>& GetPixelSize() const override { return mPixelSize; }

  mutable unsigned int tiles = 0;

 private:
  System::Size<int> mSize{32, 32};
  System::Size<float> mPixelSize{1, 1};
};

void AlignRepeatedPanel(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  TileCounter canvas;
  {
    const Reference<Style> style = Testing::MakeStyle();
    const Reference<const Detail::Layer> layer = Testing::MakeLayer("Image(image: &; fit: repeat)", *style);
    const Reference<Object> panel(new (Heap{}) Object());
    panel->SetSize({1920, 1080});
    const Reference<Detail::Image> tile(
        new (Heap{}) Detail::Image(canvas, *Vantor::Detail::NullInstance<System::Graphic>::instance, {32, 32}));
    Data::Detail::Setter<Detail::Image>::Set(*panel, Key32(), *tile);
    Reference<Vantor::Object> data(&layer->CreateState(*panel));
    float unused = 0;
    Vantor::Testing::AudioThreadCounter counter;
    for (auto _ : state) layer->OnAlign(*panel, data, unused);
    counter.Stop();
    const double aligns = static_cast<double>(state.iterations());
    state.counters["framework_calls_per_align"] = static_cast<double>(counter.GetFrameworkCalls()) / aligns;
    state.counters["heap_calls_per_align"] = static_cast<double>(counter.GetHeapCalls()) / aligns;
    state.counters["tiles"] = canvas.tiles;
  }
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(AlignRepeatedPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
