/*
 * Builds slider layers from their strings and checks what they hold and build, without drawing:
 * the points OnAlign hands to the recording renderer, the record made from the string, and the
 * Value a state shares with its object. For the points, the state is created first, the case's
 * numbers are written into the object's Value, and OnAlign turns them into one coloured call.
 * Bounds then folds that call's points back into the rectangles of bar and thumb.
 */
#include "framework/gui/layers/SliderLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/tests/StyleValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Vantor::GLX::Testing {
namespace {

using Detail::SliderLayer;

class SliderLayerTest : public HeldLibraryTest {
 protected:
  Reference<const Detail::Layer> Make(const std::string& text) { return MakeLayer(text, *mStyle); }

  Reference<Style> mStyle = MakeStyle();
};

/// The bounds of points [first, first + count) of a coloured list.
Rect Bounds(const RecordingRenderer::ColouredCall& call, unsigned int first, unsigned int count) {
  // The box starts inside out, so that the first point replaces all four limits.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (unsigned int i = first; i < first + count; ++i) {
    const auto& point = call.data[i].Get<0>();
    x0 = std::min(x0, point.x), y0 = std::min(y0, point.y);
    x1 = std::max(x1, point.x), y1 = std::max(y1, point.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

struct SliderCase {
  const char* name;
  const char* text;
  Size size;
  bool yAxis;
  float origin, value;
  Rect bar;    // bounds of the first six points
  bool thumb;  // six more points
  Rect thumbRect;
};

// The bar runs between origin and value, and the thumb is one unit thick at the value's end. Half
// of 100 gives a bar from 0 to 50 and a thumb at 49. For 0.33 of 10 the bar snaps to 3 while the
// thumb keeps 3.3 - 1 = 2.3.
TEST_F(SliderLayerTest, AlignBuildsTheBarAndThumbOfTheValue) {
  const SliderCase cases[] = {
      {"half along x", "Slider(colour: 255)", {100, 20}, false, 0, 0.5f, {0, 0, 50, 20}, true, {49, 0, 1, 20}},
      {"half along y grows up", "Slider(colour: 255)", {20, 100}, true, 0, 0.5f, {0, 50, 20, 50}, true,
       {0, 50, 20, 1}},
      {"below a bipolar origin", "Slider(colour: 255)", {100, 20}, false, 0.5f, 0.25f, {25, 0, 25, 20}, true,
       {25, 0, 1, 20}},
      {"clear thumb", "Slider(colour: 255,255,255,0)", {100, 20}, false, 0, 0.5f, {0, 0, 50, 20}, false, {}},
      {"indented", "Slider(indent: 4; colour: 255)", {108, 28}, false, 0, 0.5f, {4, 4, 50, 20}, true,
       {53, 4, 1, 20}},
      {"pixel snap", "Slider(colour: 255)", {10, 10}, false, 0, 0.33f, {0, 0, 3, 10}, true, {2.3f, 0, 1, 10}},
  };
  for (const SliderCase& c : cases) {
    const Reference<const Detail::Layer> layer = Make(c.text);
    Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    object->SetSize(c.size);
    // Bit 0 carries the axis; the other layout flags stay as they were.
    object->GetLayoutData().layout_flags = static_cast<unsigned char>((object->GetLayoutData().layout_flags & ~1) | c.yAxis);
    Reference<Vantor::Object> state(layer->CreateState(*object));
    // The test stored no Value itself, yet expects one after CreateState. Its numbers must be in
    // place before OnAlign reads them.
    Value* value = Data::Detail::Setter<Value>::Get(*object, Key32());
    ASSERT_NE(value, nullptr) << c.name;
    value->normalisedOrigin = c.origin;
    value->normalisedValue = c.value;
    renderer.colouredCalls.clear();
    float unused = 0;
    layer->OnAlign(*object, state, unused);
    ASSERT_EQ(renderer.colouredCalls.size(), 1u) << c.name;
    const auto& call = renderer.colouredCalls[0];
    ASSERT_EQ(call.count, c.thumb ? 12u : 6u) << c.name;
    const Rect bar = Bounds(call, 0, 6);
    EXPECT_FLOAT_EQ(bar.x, c.bar.x) << c.name;
    EXPECT_FLOAT_EQ(bar.y, c.bar.y) << c.name;
    EXPECT_FLOAT_EQ(bar.width, c.bar.width) << c.name;
    EXPECT_FLOAT_EQ(bar.height, c.bar.height) << c.name;
    EXPECT_EQ(static_cast<const SliderLayer::ObjectData&>(*state).graphic.Get(), call.graphic) << c.name;
    // A clear thumb adds no points, so there is nothing past the first six to read.
    if (!c.thumb) continue;
    const Rect thumb = Bounds(call, 6, 6);
    // A tolerance is needed where the thumb's edge is a fraction: 3.3 - 1 is not exact in float.
    EXPECT_NEAR(thumb.x, c.thumbRect.x, 1e-5f) << c.name;
    EXPECT_FLOAT_EQ(thumb.y, c.thumbRect.y) << c.name;
    EXPECT_NEAR(thumb.width, c.thumbRect.width, 1e-5f) << c.name;
    EXPECT_FLOAT_EQ(thumb.height, c.thumbRect.height) << c.name;
  }
}

TEST_F(SliderLayerTest, FillColoursComeFromFillColourGradientOrThumb) {
  struct Case {
    const char* text;
    bool indent;
    float fromRed, toRed;
    bool vertical;
  };
  const Case cases[] = {
      {"Slider(indent: 4; fill-colour: 230,255,4; colour: 230,255,4)", true, 230 / 255.0f, 230 / 255.0f, false},
      {"Slider(from: 51; to: 102; axis: y; colour: 0)", false, 0.2f, 0.4f, true},
      {"Slider(from: 51; axis: x)", false, 0.2f, 1, false},
      {"Slider(colour: 153)", false, 0.6f, 0.6f, false},
  };
  for (const Case& c : cases) {
    const Reference<const Detail::Layer> layer = Make(c.text);
    ASSERT_TRUE(layer->IsA<SliderLayer>()) << c.text;
    EXPECT_TRUE(layer->NeedsState());
    EXPECT_EQ(dynamic_cast<const SliderLayer::Implementation<true>*>(layer.Get()) != nullptr, c.indent) << c.text;
    const auto& record = static_cast<const SliderLayer&>(*layer).GetRecord();
    EXPECT_FLOAT_EQ(record.fillFrom.red, c.fromRed) << c.text;
    EXPECT_FLOAT_EQ(record.fillTo.red, c.toRed) << c.text;
    EXPECT_EQ(record.vertical, c.vertical) << c.text;
  }
}

// The Value is stored before the state is created, and the state must hold that very object, not a
// copy, so that later changes to it reach the slider.
TEST_F(SliderLayerTest, StateSharesAStoredValue) {
  const Reference<const Detail::Layer> layer = Make("Slider()");
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  Value& own = *new (Heap{}) Value();
  Data::Detail::Setter<Value>::Set(*object, Key32(), own);
  Reference<Vantor::Object> state(layer->CreateState(*object));
  EXPECT_EQ(static_cast<const SliderLayer::ObjectData&>(*state).value.Get(), &own);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
