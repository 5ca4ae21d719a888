// Text layers as shares of the 25 ms main-thread tick ("tick_share"), over a font of fixed advances whose
// line graphics draw nothing, so the layer's own work is what is timed.
//
// DrawTextObjects: one frame's draw of 500 labels of two lines each, range(0) 1 with "blur: 0.125" (17
// renders a line instead of 1). A draw only replays the lines of the last align: "heap_calls" counts the
// heap calls of the timed frames, and is 0.
//
// AlignWrappedParagraphs: one align pass over 1,000 paragraphs of 40 words wrapped to 200 units, each
// rebuilding its lines.

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/benchmarks/LayerBenchmarks.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/AudioThreadCounter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kLabels = 500;
constexpr unsigned int kParagraphs = 1000;
constexpr unsigned int kWords = 40;

struct Shown {
  Reference<Object> object;
  Reference<Vantor::Object> state;
};

/// objects of size showing text under the empty key, measured and aligned by layer.
std::vector<Shown> Show(const Detail::Layer& layer, unsigned int count, Size size, const std::wstring& text,
                        bool multiLine) {
  std::vector<Shown> shown;
  for (unsigned int i = 0; i < count; ++i) {
    Shown item{Reference<Object>(new (Heap{}) Object()), {}};
    GLX::Text& kept = multiLine ? *new (Heap{}) MultiLineText() : *new (Heap{}) GLX::Text();
    kept.SetValue(Testing::Wide(text + std::to_wstring(i)));
    Data::Detail::Setter<GLX::Text>::Set(*item.object, Key32(), kept);
    item.state = &layer.CreateState(*item.object);
    Testing::MeasureAndAlign(layer, *item.object, item.state, size);
    shown.push_back(item);
  }
  return shown;
}

void DrawTextObjects(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Reference<Style> style = Testing::MakeStyle();
  Testing::PutFont(*style, "Grid", *new (Heap{}) Testing::GridFont(12, 3));
  const Reference<const Detail::Layer> layer = Testing::MakeLayer(
      state.range(0) ? "Text(font: Grid; blur: 0.125; colour: 224)" : "Text(font: Grid; colour: 224)", *style);
  const std::vector<Shown> labels = Show(*layer, kLabels, {120, 36}, L"Label\nnumber ", true);
  Vantor::Testing::AudioThreadCounter counter;
  for (auto _ : state) {
    for (unsigned int i = 0; i < kLabels; ++i) {
      Core::Matrix matrix;
      matrix.offset = {static_cast<float>(i % 10) * 120, static_cast<float>(i / 10) * 36};
      layer->OnDraw(matrix, labels[i].object->GetSize(), *labels[i].state, false);
    }
  }
  counter.Stop();
  state.counters["heap_calls"] = counter.GetHeapCalls();
  Vantor::Testing::SetTickShare(state);
}

void AlignWrappedParagraphs(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  const Reference<Style> style = Testing::MakeStyle();
  Testing::PutFont(*style, "Grid", *new (Heap{}) Testing::GridFont(12, 3));
  const Reference<const Detail::Layer> layer =
      Testing::MakeLayer("Text(font: Grid; clip: wrap; text-align: center; line-space: 2)", *style);
  std::wstring paragraph;
  for (unsigned int word = 0; word < kWords; ++word) paragraph += word % 3 ? L"word " : L"longer ";
  std::vector<Shown> paragraphs = Show(*layer, kParagraphs, {200, 120}, paragraph, false);
  for (auto _ : state) {
    for (Shown& shown : paragraphs) {
      float request = 0;
      layer->OnAlign(*shown.object, shown.state, request);
      benchmark::DoNotOptimize(request);
    }
  }
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(DrawTextObjects)->ArgName("blur")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(AlignWrappedParagraphs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantor::GLX
