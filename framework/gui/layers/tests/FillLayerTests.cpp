/*
 * Fill layers are made from text or straight from the implementation table, aligned to an object,
 * drawn, and checked against logged draws and recorded geometry. A fill without corners stretches
 * a shared unit rectangle over its area when drawn. One with corners builds triangles at align and
 * keeps the resulting graphic in its state, and a bound colour is also resolved at align and kept
 * there. State is therefore created first, aligned next and drawn last, except for fills with a
 * literal colour and square corners, which can be drawn with the null object as state.
 */
#include "framework/gui/layers/FillLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/DynamicDataEx.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/ShapeLayerTesting.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/Fill.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::FillLayer;
using Detail::FillProperties;
using FillState = Detail::DynamicDataEx<System::Graphic>;

class FillLayerTest : public ShapeLayerTest {
 protected:
  // The returned reference borrows from the layer, which the caller must keep alive.
  static const FillLayer& Fill(const Reference<const Detail::Layer>& layer) {
    EXPECT_TRUE(layer->IsA<FillLayer>());
    return static_cast<const FillLayer&>(*layer);
  }
};

TEST_F(FillLayerTest, APlainFillIsVariantZeroAndPaintsTheObjectWhite) {
  LoggedUnitGraphics graphics;
  const Reference<const Detail::Layer> layer = Make("Fill()");
  EXPECT_EQ(Fill(layer).GetIndex(), 0u);
  EXPECT_FALSE(layer->NeedsState()) << "its renderer never calls CreateState";
  Core::Matrix matrix = PlacedMatrix();
  layer->OnDraw(matrix, {40, 10}, Vantor::Detail::gNullObject, false);
  ASSERT_EQ(graphics.draws.size(), 1u);
  EXPECT_EQ(graphics.draws[0].graphic, &graphics.rectangle);
  ExpectTransform(graphics.draws[0].transform, {7, 9, 40 * 1.5f, 10 * 2, 3, 0.5f});
  // ExpectTransform does not compare the reserved field, so it is checked separately to show that
  // it passes through the draw unchanged.
  EXPECT_EQ(graphics.draws[0].transform.reserved, 3);
  ExpectColour(graphics.draws[0].colour, kWhite);
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

// Five flag bits give 32 entries. Entries 0 to 7 differ in placement and keep no state, 8 to 15
// add a bound colour, and 16 to 31 have corners and build geometry.
TEST_F(FillLayerTest, EveryEntryKeepsStateAndDrawsAsItsFlagsSay) {
  static_assert(std::size(Detail::kImplementations<FillLayer>) == 32);
  LoggedUnitGraphics graphics;
  const Size size{100, 20};
  const Colour bound{0.9f, 0.8f, 0.7f, 0.6f};
  const Reference<GLX::Object> object = NewObject(size);
  Data::Detail::Setter<Colour>::Set(*object, Key32("tint"), bound);
  for (unsigned int index = 0; index < 32; ++index) {
    SCOPED_TRACE("entry " + std::to_string(index));
    FillProperties record;
    SetSampleProperties(record, index, kAlignBottom);
    // Four different radii make a swap of any two corners show in the points.
    record.corners = {2, 3, 4, 1};
    const Reference<const Detail::Layer> layer(Detail::kImplementations<FillLayer>[index](record));
    EXPECT_EQ(Fill(layer).GetIndex(), index);
    EXPECT_EQ(layer->NeedsState(), index >= 8);
    // Entries below 8 never create a state, so the null object stands in and *state stays valid
    // for the draw.
    Reference<Vantor::Object> state(Vantor::Detail::gNullObject);
    renderer.calls.clear();
    if (layer->NeedsState()) {
      state = &layer->CreateState(*object);
      // Starting from 7 instead of 0 shows that align leaves the caller's overdraw alone; a layer
      // that reset it to 0 would otherwise go unnoticed.
      float overdraw = 7;
      layer->OnAlign(*object, state, overdraw);
      EXPECT_EQ(overdraw, 7);
    }
    const bool rounded = index & FillLayer::kCornersGiven;
    ASSERT_EQ(renderer.calls.size(), rounded ? 1u : 0u) << "only a rounded fill builds at align";
    graphics.draws.clear();
    Core::Matrix matrix = PlacedMatrix();
    // The last argument alternates with the index, while the expected transform and colour do not
    // depend on it.
    layer->OnDraw(matrix, size, *state, index & 1);
    EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
    const Colour colour = (index & 8) ? bound : record.colour;
    if (rounded) {
      EXPECT_TRUE(graphics.draws.empty()) << "a rounded fill draws its own graphic";
      Array<Point> expected;
      Detail::AddRoundedFill(expected, Detail::MakeRectOf(size, record), record.corners, kNormal);
      EXPECT_EQ(renderer.calls[0].points, std::vector<Point>(expected.begin(), expected.end()));
      // The graphic kept in the state must be the one the renderer returned for this align, as
      // that is what the draw uses.
      EXPECT_EQ(static_cast<const FillState&>(*state).graphic.Get(), renderer.calls[0].graphic);
      continue;
    }
    ASSERT_EQ(graphics.draws.size(), 1u);
    const Rect rect = Detail::MakeRectOf(size, record);
    // The layer's rectangle is scaled first and then moved: a rectangle at x = 10 would land at 7
    // + 10 × 1.5 = 22.
    ExpectTransform(graphics.draws[0].transform,
                    {7 + rect.x * 1.5f, 9 + rect.y * 2, rect.width * 1.5f, rect.height * 2, 3, 0.5f});
    ExpectColour(graphics.draws[0].colour, colour);
  }
}

// This differs from circle layers, where a missing bound colour becomes black and is stored in the
// object. Here the object must stay without entries.
TEST_F(FillLayerTest, AMissingBoundColourDrawsWhiteAndStoresNothing) {
  LoggedUnitGraphics graphics;
  const Reference<const Detail::Layer> layer = Make("Fill(colour: &c)");
  const Reference<GLX::Object> object = NewObject({10, 10});
  Reference<Vantor::Object> state(layer->CreateState(*object));
  // The state's colour is wiped before the align, so the white drawn later has to come from the
  // align pass and not from the state's initial value.
  static_cast<FillState&>(*state).colour = {0, 0, 0, 0};
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  EXPECT_EQ(object->GetEntries().GetSize(), 0u);
  Core::Matrix matrix;
  layer->OnDraw(matrix, object->GetSize(), *state, false);
  ASSERT_EQ(graphics.draws.size(), 1u);
  ExpectColour(graphics.draws[0].colour, kWhite);
}

// The geometry depends on the object's size, so a second align at 60 by 30 must build again
// instead of keeping the 40 by 20 shape. The literal colour sets no flag, which leaves the index
// at the corner bit 0x10 alone.
TEST_F(FillLayerTest, ARoundedFillIsRebuiltAtEveryAlignAndLetsTheOldGraphicGo) {
  const Reference<const Detail::Layer> layer = Make("Fill(corner: 2; colour: 255,128)");
  EXPECT_EQ(Fill(layer).GetIndex(), 0x10u);
  ExpectRebuiltAtEachAlign(*layer, *NewObject({40, 20}), {60, 30});
  ASSERT_EQ(renderer.calls.size(), 2u);
  for (unsigned int i = 0; i < 2; ++i) {
    const auto& call = renderer.calls[i];
    EXPECT_EQ(call.kind, System::kPrimitiveTriangles);
    EXPECT_EQ(call.options, 1) << "rounded geometry is multisampled";
    EXPECT_EQ(call.lineWidth, 1.0f);
    Array<Point> expected;
    // Without an indent the rectangle starts at the origin and covers the object, and the single
    // "corner: 2" applies to all four corners.
    Detail::AddRoundedFill(expected, {0, 0, i ? 60.0f : 40.0f, i ? 30.0f : 20.0f}, {2, 2, 2, 2}, kNormal);
    EXPECT_EQ(call.points, std::vector<Point>(expected.begin(), expected.end()));
  }
}

TEST_F(FillLayerTest, AThrowingGraphicLeavesTheMatrixAsItWasAndPassesTheErrorOn) {
  LoggedUnitGraphics graphics;
  graphics.rectangle.throws = true;
  // Placement options and a literal colour keep this entry stateless, so the null object will do,
  // while the rectangle to draw still differs from the object's own.
  const Reference<const Detail::Layer> layer = Make("Fill(indent: 2; size: 4; align: center; colour: 9)");
  Core::Matrix matrix = PlacedMatrix();
  EXPECT_THROW(layer->OnDraw(matrix, {50, 50}, Vantor::Detail::gNullObject, false), std::runtime_error);
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

}  // namespace
}  // namespace Vantor::GLX::Testing
