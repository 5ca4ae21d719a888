/*
 * Checks that drawing layers over and over makes no heap calls once they are set up. Each test
 * turns layer strings into layers, creates and aligns their states against one object, and only
 * then starts an AudioThreadCounter around eight frames of OnDraw. That order is needed because
 * the set-up may allocate and would spoil the count. The counter is stopped before the checks, so
 * that their own work stays outside it too.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/layers/GraphicLayer.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/RecordingView.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::GLX::Testing {
namespace {

class LayerDrawHeapTest : public HeldLibraryTest {
 protected:
  Reference<Style> mStyle = MakeStyle();
};

TEST_F(LayerDrawHeapTest, PlainFillsAndLinesDrawWithoutTouchingTheHeap) {
  LoggedUnitGraphics graphics;
  // The log must not grow while the counter runs, as a push past its capacity would be a heap
  // call. 4 layers times 8 frames make 32 draws, well within 64.
  graphics.draws.reserve(64);
  const Reference<const Detail::Layer> layers[] = {
      MakeLayer("Fill(indent: 2; colour: 242)", *mStyle),
      MakeLayer("Line(axis: y; position: far; dotted: true; colour: 224)", *mStyle),
      MakeLayer("Line(width: 2; position: center; offset: &o; colour: &c)", *mStyle),
      MakeLayer("Fill(colour: &c; size: 4; align: center)", *mStyle),
  };
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  object->SetSize({50, 20});
  std::vector<Reference<Vantor::Object>> states;
  for (const auto& layer : layers) {
    // A layer without state gets the shared null object as a filler, so that states[i] still
    // belongs to layers[i] and can be dereferenced in the drawing loop.
    states.emplace_back(layer->NeedsState() ? layer->CreateState(*object) : Vantor::Detail::gNullObject);
    float overdraw = 0;
    if (layer->NeedsState()) layer->OnAlign(*object, states.back(), overdraw);
  }
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int frame = 0; frame < 8; ++frame) {
    Core::Matrix matrix;
    for (unsigned int i = 0; i < 4; ++i) layers[i]->OnDraw(matrix, object->GetSize(), *states[i], false);
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(graphics.draws.size(), 32u) << "one render per layer and draw";
}

TEST_F(LayerDrawHeapTest, TextLayersReplayTheirLinesWithoutTouchingTheHeap) {
  PutFont(*mStyle, "Grid", *new (Heap{}) GridFont(12, 3));
  const Reference<const Detail::Layer> layers[] = {
      MakeLayer("Text(font: Grid; clip: wrap)", *mStyle),
      MakeLayer("Text(font: Grid; blur: 0.125; colour: &c; uppercase: true)", *mStyle),
  };
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  MultiLineText& text = *new (Heap{}) MultiLineText();
  text.SetValue(Wide(L"two\nlines"));
  Data::Detail::Setter<GLX::Text>::Set(*object, Key32(), text);
  std::vector<Reference<Vantor::Object>> states;
  for (const auto& layer : layers) {
    states.emplace_back(layer->CreateState(*object));
    // Measuring and aligning run ahead of the counter, so that the frames below only draw text
    // already laid out for 50 by 40 units.
    MeasureAndAlign(*layer, *object, states.back(), {50, 40});
  }
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int frame = 0; frame < 8; ++frame) {
    Core::Matrix matrix;
    for (unsigned int i = 0; i < 2; ++i) layers[i]->OnDraw(matrix, object->GetSize(), *states[i], false);
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
}

// The masked gradient is left out: the recording renderer writes its masks down.
TEST_F(LayerDrawHeapTest, GraphicAndGridLayersDrawWithoutTouchingTheHeap) {
  PutFont(*mStyle, "Grid", *new (Heap{}) GridFont(12, 3));
  std::vector<RenderLog::Draw> draws;
  draws.reserve(64);
  // picture writes into draws, which is declared first and so outlives it. Both Graphic layers end
  // up here: one through the graphic set on the object, the other through the redraw function.
  RenderLog picture(draws);
  const Reference<const Detail::Layer> layers[] = {
      MakeLayer("Graphic(offset: 1,2; colour: &c)", *mStyle),
      MakeLayer("Graphic(onredraw: &)", *mStyle),
      MakeLayer("Grid(font: Grid; dotted: true)", *mStyle),
  };
  Reference<RecordingView> view(new (Heap{}) RecordingView());
  view->size = view->range = {500, 20};
  Reference<ViewPort> port(new (Heap{}) ViewPort(*view));
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  object->SetSize({500, 20});
  object->SetParent(*port);
  Data::Detail::Setter<System::Graphic>::Set(*object, Key32(), picture);
  // The lambda captures picture by reference, so picture has to live as long as the object can
  // call it; it is declared before the object and destroyed after it.
  SetGraphicLayerRedrawFn(*object, [&picture](GLX::Object&) -> System::Graphic& { return picture; }, Key32());
  std::vector<Reference<Vantor::Object>> states;
  for (const auto& layer : layers) {
    states.emplace_back(layer->CreateState(*object));
    float overdraw = 0;
    layer->OnAlign(*object, states.back(), overdraw);
  }
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int frame = 0; frame < 8; ++frame) {
    Core::Matrix matrix;
    // Refreshed every frame, so the redraw function runs at every draw.
    for (unsigned int i = 0; i < 3; ++i) layers[i]->OnDraw(matrix, object->GetSize(), *states[i], true);
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  // The Grid layer adds nothing to this log: 2 Graphic layers times 8 frames make the 16.
  EXPECT_EQ(draws.size(), 16u) << "the offset and the redrawn graphic, once a frame each";
  // The states are let go while the object still has its parent, and the object leaves port before
  // the local references run out.
  states.clear();
  object->Detach();
}

}  // namespace
}  // namespace Vantor::GLX::Testing
