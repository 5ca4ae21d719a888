/*
 * Aligns border layers over a recording renderer and compares the triangles they build with
 * expected bands or with the outline helpers' own points. Align does the work: it places the
 * rectangle, picks the square or the rounded outline, and leaves the graphic and the colour in the
 * state that draw later uses. The helper Align runs that pass on a layer and an object and returns
 * the state.
 */
#include "framework/gui/layers/BorderLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/DynamicDataEx.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/ShapeLayerTesting.h"
#include "framework/gui/render/Outline.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::BorderLayer;
using Detail::BorderProperties;
using BorderState = Detail::DynamicDataEx<System::Graphic>;

class BorderLayerTest : public ShapeLayerTest {};

// Bands come in the order left, right, top, bottom, and the last two fit between the first two, so
// corners are not covered twice. Widths read left, top, right, bottom. A width of 0 still builds
// its flat band, and three numbers count as no widths, so there are 24 points in each case. A
// negative indent grows the rectangle: -2 on 50 x 30 reaches from -2 to 52 and 32.
TEST_F(BorderLayerTest, SquareBordersAreFourBandsInsideTheObject) {
  const struct {
    const char* text;
    std::vector<Box> bands;
  } cases[] = {
      {"Border(colour: 128)", {{0, 0, 1, 30}, {49, 0, 50, 30}, {1, 0, 49, 1}, {1, 29, 49, 30}}},
      {"Border(width: 2,0,2,2)", {{0, 0, 2, 30}, {48, 0, 50, 30}, {2, 0, 48, 0}, {2, 28, 48, 30}}},
      {"Border(width: 1,2,3)", {{0, 0, 0, 30}, {50, 0, 50, 30}, {0, 0, 50, 0}, {0, 30, 50, 30}}},
      {"Border(indent: -2; width: 1)", {{-2, -2, -1, 32}, {51, -2, 52, 32}, {-1, -2, 51, -1}, {-1, 31, 51, 32}}},
  };
  const Reference<GLX::Object> object = NewObject({50, 30});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Reference<const Detail::Layer> layer = Make(c.text);
    ASSERT_TRUE(layer->IsA<BorderLayer>());
    EXPECT_TRUE(layer->NeedsState());
    Align(*layer, *object);
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].kind, System::kPrimitiveTriangles);
    EXPECT_EQ(renderer.calls[0].options, 0) << "square geometry is not multisampled";
    EXPECT_EQ(renderer.calls[0].lineWidth, 1.0f);
    EXPECT_EQ(renderer.calls[0].points.size(), 24u);
    EXPECT_EQ(QuadBoxes(renderer.calls[0].points), c.bands);
  }
}

// Giving a corner at all selects the rounded path, even with radii of 0. A count of 0 in the table
// means that the number of points is not checked separately.
TEST_F(BorderLayerTest, CornersSelectTheRoundedOutlineWhateverTheirRadii) {
  const struct {
    const char* text;
    Rect rect;
    Margin widths;
    Margin radii;
    std::size_t count;
  } cases[] = {
      {"Border(width: 2; corner: 2)", {0, 0, 50, 30}, {2, 2, 2, 2}, {2, 2, 2, 2}, 0},
      {"Border(corner: 0)", {0, 0, 50, 30}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0},
      {"Border(corner: 40)", {0, 0, 50, 30}, {1, 1, 1, 1}, {40, 40, 40, 40}, 0},
      {"Border(indent: 4,0,0,0; corner: 2.5,0,2.5,0; width: 1,1,0,1; colour: 0,24;)",
       {4, 0, 46, 30},
       {1, 1, 0, 1},
       {2.5f, 0, 2.5f, 0},
       66},
  };
  const Reference<GLX::Object> object = NewObject({50, 30});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Reference<const Detail::Layer> layer = Make(c.text);
    EXPECT_TRUE(static_cast<const BorderLayer&>(*layer).GetRecord().flags & BorderLayer::kCornersGiven);
    EXPECT_LT(static_cast<const BorderLayer&>(*layer).GetIndex(), 16u) << "the corner bit is no index bit";
    Align(*layer, *object);
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].options, 1) << "rounded geometry is multisampled";
    Array<Point> expected;
    // The expected points come from the outline function itself, so this checks the rectangle,
    // widths and radii handed to it, not the shape it makes.
    Detail::AddRoundedOutline(expected, c.rect, c.widths, c.radii, kNormal);
    EXPECT_EQ(renderer.calls[0].points, PointsOf(expected));
    if (c.count) {
      EXPECT_EQ(renderer.calls[0].points.size(), c.count) << "four bands and two solid corners";
    }
  }
}

// Sixteen entries are run with 32 flag sets. The low four bits pick the entry; bit 16 selects the
// rounded outline at run time from the record's flags, and bit 8 takes the colour from the object
// instead of the record.
TEST_F(BorderLayerTest, EveryEntryDrawsItsOutlineInTheStatesColour) {
  static_assert(std::size(Detail::kImplementations<BorderLayer>) == 16);
  const Size size{100, 20};
  const Colour bound{0.9f, 0.8f, 0.7f, 0.6f};
  const Reference<GLX::Object> object = NewObject(size);
  Data::Detail::Setter<Colour>::Set(*object, Key32("tint"), bound);
  for (unsigned int index = 0; index < 32; ++index) {
    SCOPED_TRACE("flags " + std::to_string(index));
    BorderProperties record;
    SetSampleProperties(record, index, kAlignBottom);
    // Four different widths, so that two sides swapped on the way to the outline would change the
    // points.
    record.widths = {1, 2, 3, 4};
    record.corners = {2, 3, 1, 2};
    const Reference<const Detail::Layer> layer(Detail::kImplementations<BorderLayer>[index & 15](record));
    EXPECT_EQ(static_cast<const BorderLayer&>(*layer).GetIndex(), index & 15);
    EXPECT_TRUE(layer->NeedsState());
    const Reference<Vantor::Object> state = Align(*layer, *object);
    ASSERT_EQ(renderer.calls.size(), 1u);
    Array<Point> expected;
    const Rect rect = Detail::MakeRectOf(size, record);
    if (index & 16)
      Detail::AddRoundedOutline(expected, rect, record.widths, record.corners, kNormal);
    else
      Detail::AddRectOutline(expected, rect, record.widths, kNormal);
    EXPECT_EQ(renderer.calls[0].points, PointsOf(expected));
    const BorderState& data = static_cast<const BorderState&>(*state);
    EXPECT_EQ(data.graphic.Get(), renderer.calls[0].graphic);
    ExpectColour(data.colour, (index & 8) ? bound : record.colour);
    Core::Matrix matrix = PlacedMatrix();
    // The size given here differs from the one aligned to: the outline is already built, and the
    // draw must leave the matrix as it was.
    layer->OnDraw(matrix, {1, 1}, *state, false);
    EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
  }
}

TEST_F(BorderLayerTest, AMissingBoundColourDrawsWhiteAndStoresNothing) {
  const Reference<const Detail::Layer> layer = Make("Border(colour: &edge)");
  EXPECT_EQ(static_cast<const BorderLayer&>(*layer).GetIndex(), 8u);
  const Reference<GLX::Object> object = NewObject({10, 10});
  Reference<Vantor::Object> state(layer->CreateState(*object));
  // The colour is first set to transparent black, so finding white afterwards proves that align
  // wrote it and that it was not just the initial value.
  static_cast<BorderState&>(*state).colour = {0, 0, 0, 0};
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  EXPECT_EQ(object->GetEntries().GetSize(), 0u);
  ExpectColour(static_cast<const BorderState&>(*state).colour, kWhite);
}

// The second box is the right band. With an object 60 wide and a border of 2 it starts at 58,
// which it would not do if the first outline had been kept.
TEST_F(BorderLayerTest, EachAlignRebuildsTheOutlineAndLetsTheOldOneGo) {
  const Reference<const Detail::Layer> layer = Make("Border(width: 2)");
  ExpectRebuiltAtEachAlign(*layer, *NewObject({40, 20}), {60, 30});
  ASSERT_EQ(renderer.calls.size(), 2u);
  EXPECT_EQ(QuadBoxes(renderer.calls[1].points)[1], (Box{58, 0, 60, 30})) << "the second follows the new size";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
