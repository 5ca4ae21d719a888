// Image layers as shares of the 25 ms main-thread tick ("tick_share").
//
// AlignAndDrawImages: one frame's align and draw pass over 2,000 objects, each with a centred icon tinted by
// a bound colour (the common strategy) and a cover-fitted picture clipped to its indent (the fitted
// strategy): every layer renders once ("renders_per_layer"), and with the colours stored neither pass
// allocates ("heap_calls_per_frame").

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/tests/MemoryBitmap.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kObjects = 2000;

/// An image's graphic that counts its renders.
class CountedGraphic final : public System::Graphic {
 public:
  void Render(const System::Transform& transform, const Colour&) const override {
    benchmark::DoNotOptimize(transform);
    ++renders;
  }
  mutable unsigned long renders = 0;
};

struct Drawn {
  Reference<Object> object;
  Reference<Vantor::Object> icon;
  Reference<Vantor::Object> picture;
};

void AlignAndDrawImages(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  CountedGraphic graphic;
  Testing::MemoryBitmap canvas(true, false);
  {
    const Reference<Style> style = Testing::MakeStyle();
    Reference<Detail::ImageSet> set(new (Heap{}) Detail::ImageSet());
    const Reference<const Detail::Image> icon(
        new (Heap{}) Detail::Image(*Vantor::Detail::NullInstance<System::Canvas>::instance, graphic, {16, 16}));
    set->GetValue().Insert(Key32("play"), icon);
    Reference<Vantor::Object> stored(std::move(set));
    style->OnStoreObject(Address(RunTimeTypeIndex<Detail::ImageSet>::value, Key32("icons")), stored);
    const Reference<const Detail::Layer> icons =
        Testing::MakeLayer("Image(id: icons; frame: play; align: center; colour: &tint)", *style);
    const Reference<const Detail::Layer> pictures =
        Testing::MakeLayer("Image(image: &; fit: cover; indent: 4; align: center)", *style);
    std::vector<Drawn> drawn(kObjects);
    float unused = 0;
    for (unsigned int i = 0; i < kObjects; ++i) {
      Drawn& item = drawn[i];
      item.object = new (Heap{}) Object();
      item.object->SetSize({120.0f + static_cast<float>(i % 7), 60});
      Data::Detail::Setter<Detail::Image>::Set(*item.object, Key32(), const_cast<Detail::Image&>(*icon));
      item.icon = &icons->CreateState(*item.object);
      item.picture = &pictures->CreateState(*item.object);
      // Stores the bound colour once, as an object's first align does.
      icons->OnAlign(*item.object, item.icon, unused);
    }
    // The recording canvas keeps every clip: room for a frame's, so that only the layers could allocate.
    canvas.clips.reserve(2 * kObjects);
    Vantor::Testing::AudioThreadCounter counter;
    for (auto _ : state) {
      for (unsigned int i = 0; i < kObjects; ++i) {
        Drawn& item = drawn[i];
        icons->OnAlign(*item.object, item.icon, unused);
        pictures->OnAlign(*item.object, item.picture, unused);
        Core::Matrix matrix;
        matrix.offset = {static_cast<float>(i % 10) * 128, static_cast<float>(i / 10) * 64};
        matrix.canvas = &canvas;
        matrix.clip[2] = 1280, matrix.clip[3] = 12800;
        icons->OnDraw(matrix, item.object->GetSize(), *item.icon, false);
        pictures->OnDraw(matrix, item.object->GetSize(), *item.picture, false);
      }
      canvas.clips.clear();
    }
    counter.Stop();
    const double frames = static_cast<double>(state.iterations());
    state.counters["renders_per_layer"] = static_cast<double>(graphic.renders) / (2.0 * kObjects * frames);
    state.counters["heap_calls_per_frame"] = static_cast<double>(counter.GetHeapCalls()) / frames;
  }
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(AlignAndDrawImages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::GLX
