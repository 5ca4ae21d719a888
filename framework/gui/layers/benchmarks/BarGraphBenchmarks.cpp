// A bar graph's draw as a share of the 25 ms main-thread tick ("tick_share").
//
// DrawBarGraph: one frame's draw of one bar graph of 1,024 values over its background slots: every bar
// stretches the shared unit square for one render ("renders_per_frame", counted by a unit square that draws
// nothing, so the figure is the layer's own work) and builds nothing. "heap_calls_per_frame" and
// "framework_calls_per_frame" count the C heap and standard-allocator calls of one more frame.

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/BarGraphLayer.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kBars = 1024;

/// A unit graphic that counts its renders.
class CountedGraphic final : public System::Graphic {
 public:
  void Render(const System::Transform& transform, const Colour&) const override {
    benchmark::DoNotOptimize(transform);
    ++renders;
  }
  mutable unsigned long renders = 0;
};

void DrawBarGraph(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  CountedGraphic rectangle;
  System::Graphic* const kept = Detail::kSolidRectangle;
  Detail::kSolidRectangle = &rectangle;
  const Reference<Style> style = Testing::MakeStyle();
  const Reference<const Detail::Layer> layer =
      Testing::MakeLayer("BarGraph(value: &levels; colour: &tint; bg-colour: 40; gap: 0)", *style);
  const Reference<Object> object(new (Heap{}) Object());
  object->SetSize({1024, 96});
  Detail::BarGraphLayer::Values& values = *new (Heap{}) Detail::BarGraphLayer::Values();
  for (unsigned int i = 0; i < kBars; ++i) values.GetValue().Append(static_cast<float>(i % 97) / 96.0f);
  Data::Detail::Setter<Detail::BarGraphLayer::Values>::Set(*object, Key32("levels"), values);
  Reference<Vantor::Object> bars;
  Size natural{};
  bool remeasure = false;
  layer->OnAccommodate(*object, bars, natural, remeasure);
  float unused = 0;
  layer->OnAlign(*object, bars, unused);
  for (auto _ : state) {
    Core::Matrix matrix;
    layer->OnDraw(matrix, object->GetSize(), *bars, false);
  }
  state.counters["renders_per_frame"] =
      static_cast<double>(rectangle.renders) / static_cast<double>(state.iterations());
  Vantor::Testing::SetTickShare(state);
  Vantor::Testing::AudioThreadCounter counter;
  Core::Matrix matrix;
  layer->OnDraw(matrix, object->GetSize(), *bars, false);
  counter.Stop();
  state.counters["heap_calls_per_frame"] = counter.GetHeapCalls();
  state.counters["framework_calls_per_frame"] = counter.GetFrameworkCalls();
  Detail::kSolidRectangle = kept;
}

BENCHMARK(DrawBarGraph)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
