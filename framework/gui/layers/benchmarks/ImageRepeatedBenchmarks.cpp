// The repeated image strategy as a share of the 25 ms main-thread tick ("tick_share").
//
// AlignRepeatedPanel/0: one align pass of a 1920 x 1080 panel tiled with a 32 x 32 image, 61 x 34 = 2,074
// tiles ("tiles"), on a canvas whose mesh keeps nothing: the layer's own work, the tile records in one block
// ("heap_calls_per_align": the block, the mesh and its image). /1: the same on a bitmap of the OpenGL
// renderer's shader path, which turns the records into a vertex buffer. The draw that follows is one clip
// and one render.

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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
  TileCounter counting;
  std::unique_ptr<System::Common::Testing::PictureRenderer> drawing;
  System::Canvas* canvas = &counting;
  Reference<System::Canvas> bitmap;
  if (state.range(0) == 1) {
    drawing = std::make_unique<System::Common::Testing::PictureRenderer>(true);
    if (!drawing->Started()) {
      state.SkipWithError("no OpenGL renderer on the shader path (is DISPLAY set?)");
      return;
    }
    const std::vector<unsigned char> pixels(32 * 32 * 4, 0x80);
    bitmap = &drawing->Get().CreateBitmap({32, 32, 2, 1}, pixels.data(), static_cast<unsigned int>(pixels.size()),
                                          false);
    canvas = bitmap.Get();
  }
  {
    const Reference<Style> style = Testing::MakeStyle();
    const Reference<const Detail::Layer> layer = Testing::MakeLayer("Image(image: &; fit: repeat)", *style);
    const Reference<Object> panel(new (Heap{}) Object());
    panel->SetSize({1920, 1080});
    const Reference<Detail::Image> tile(
        new (Heap{}) Detail::Image(*canvas, *Vantor::Detail::NullInstance<System::Graphic>::instance, {32, 32}));
    Data::Detail::Setter<Detail::Image>::Set(*panel, Key32(), *tile);
    Reference<Vantor::Object> data(&layer->CreateState(*panel));
    float unused = 0;
    Vantor::Testing::AudioThreadCounter counter;
    for (auto _ : state) layer->OnAlign(*panel, data, unused);
    counter.Stop();
    state.counters["heap_calls_per_align"] =
        static_cast<double>(counter.GetHeapCalls()) / static_cast<double>(state.iterations());
    if (state.range(0) == 0) state.counters["tiles"] = counting.tiles;
  }
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(AlignRepeatedPanel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
