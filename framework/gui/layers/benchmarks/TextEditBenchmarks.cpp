// Laying out a long text in a scrolling edit field: 10,000 lines of which 30 are in view, with a selection
// and the caret on a visible line. Only the visible lines get prepared texts, so one layout costs the walk
// over the line breaks plus 30 lines. "tick_share" is the share of the 25 ms main-thread tick one layout
// takes.

#include "framework/gui/layers/TextEditLayer.h"
#include "framework/gui/layers/benchmarks/LayerBenchmarks.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/ParseFunction.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Vantor::GLX {
namespace {

constexpr unsigned int kLines = 10000;
constexpr unsigned int kVisible = 30;
constexpr Key32 kEmpty{""};

void AlignLongTextWithFewLinesVisible(benchmark::State& state) {
  Testing::HeadlessLibrary headless;
  Reference<Style> style = Testing::MakeStyle();
  Testing::PutFont(*style, "Grid", *new (Heap{}) Testing::GridFont(11, 3));
  const std::string text = "TextEdit(font: Grid; text-align: top-left)";
  Detail::PropertyTable table;
  const CStringView name = Detail::ParseFunction(CStringView(text.data(), static_cast<unsigned int>(text.size())), table);
  const Reference<const Detail::Layer> layer(Detail::Layer::Create(Key32(name), *style, table));

  std::wstring lines;
  for (unsigned int i = 0; i < kLines; ++i) lines += L"line " + std::to_wstring(i) + L" of the long text\n";
  Reference<GLX::Object> object(*new (Heap{}) GLX::Object());
  MultiLineText& shown = *new (Heap{}) MultiLineText();
  shown.SetValue(Testing::Wide(lines));
  Data::Detail::Setter<GLX::Text>::Set(*object, kEmpty, shown);
  EditableTextState& editing = *new (Heap{}) EditableTextState(shown);
  Data::Detail::Setter<EditableTextState>::Set(*object, kEmpty, editing);
  Testing::RecordingView& view = *new (Heap{}) Testing::RecordingView();
  Data::Detail::Setter<ViewPortView>::Set(*object, kEmpty, view);

  const float advance = 14;
  const float top = advance * (kLines / 2);
  view.SetView({0, top}, {400, advance * (kVisible - 1)});
  const unsigned short middle = static_cast<unsigned short>(shown.GetValue().GetSize() / 2);
  editing.caret = middle;
  editing.caretShown = 1;
  editing.selectionStart = static_cast<unsigned short>(middle - 40);
  editing.selectionLength = 80;

  Reference<Vantor::Object> layerState(layer->CreateState(*object));
  Size needed{0, 0};
  bool flag = false;
  layer->OnAccommodate(*object, layerState, needed, flag);
  object->SetSize(needed);
  float unused = 0;
  for (auto _ : state) {
    layer->OnAlign(*object, layerState, unused);
    benchmark::DoNotOptimize(layerState.Get());
  }
  state.counters["pieces"] =
      static_cast<double>(static_cast<const Detail::TextEditLayer::ObjectState&>(*layerState).pieces.GetSize());
  Vantor::Testing::SetTickShare(state);
}

BENCHMARK(AlignLongTextWithFewLinesVisible)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::GLX
