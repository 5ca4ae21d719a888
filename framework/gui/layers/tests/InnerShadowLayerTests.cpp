/*
 * Checks the coloured triangles that inner shadow and inner glow layers hand to the renderer, and
 * how the graphic made from them is kept and drawn. The main path makes a layer from a string,
 * aligns it once in a 50 x 30 object and reads the points back from the recording renderer.
 * OnAlign puts the built graphic into the object's state, and OnDraw later renders that state. The
 * recorded calls are shared through the renderer, so they are cleared before a step whose
 * triangles are to be read.
 */
#include "framework/gui/layers/InnerShadowLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::InnerShadowLayer;
using Detail::InnerShadowProperties;
using System::ColouredPoint;

// A coloured point is a tuple with the position in slot 0 and the colour in slot 1.
Point At(const ColouredPoint& point) { return point.Get<0>(); }
const Colour& ColourOf(const ColouredPoint& point) { return point.Get<1>(); }

class InnerShadowLayerTest : public HeldLibraryTest {
 protected:
  Reference<const Detail::Layer> Make(const std::string& text) { return MakeLayer(text, *mStyle); }

  // The result refers to the layer the caller holds, so that reference has to outlive it.
  static const InnerShadowLayer& Inner(const Reference<const Detail::Layer>& layer) {
    EXPECT_TRUE(layer->IsA<InnerShadowLayer>());
    return static_cast<const InnerShadowLayer&>(*layer);
  }

  /// The bands of text aligned once in a 50 x 30 object, and the state that holds them.
  std::vector<ColouredPoint> BandsOf(const std::string& text, Reference<Vantor::Object>& state) {
    const Reference<const Detail::Layer> layer = Make(text);
    const Reference<GLX::Object> object = SizedObject({50, 30});
    state = &layer->CreateState(*object);
    EXPECT_EQ(state.Get(), &Vantor::Detail::gNullObject) << "no state before the first align";
    // Drops what earlier calls recorded, so that the points returned come from this align alone.
    renderer.colouredCalls.clear();
    // An arbitrary start value: the check after the align shows that the layer leaves overdraw as
    // it was.
    float overdraw = 7;
    layer->OnAlign(*object, state, overdraw);
    EXPECT_EQ(overdraw, 7);
    return OnlyColouredTriangles(renderer);
  }
  // For callers that want just the points: the state is released on return, while the vector keeps
  // its own points.
  std::vector<ColouredPoint> BandsOf(const std::string& text) {
    Reference<Vantor::Object> state;
    return BandsOf(text, state);
  }

  Reference<Style> mStyle = MakeStyle();
};

TEST_F(InnerShadowLayerTest, TwoWidthsGiveBandsUnderTheTopAndAboveTheBottomEdgeOnly) {
  const std::vector<ColouredPoint> bands = BandsOf("InnerShadow(width: 0,2; colour: 0,32)");
  // Two numbers mean left and right 0, top and bottom 2. A zero width gives no band, which leaves
  // two bands of two triangles, 2 * 6 = 12 points.
  ASSERT_EQ(bands.size(), 12u);
  const Colour edge{0, 0, 0, 32 / 255.0f}, clear{0, 0, 0, 0};
  for (unsigned int i = 0; i < 12; ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    const float y = At(bands[i]).y;
    // The top band covers y 0 to 2 and the bottom one 30 - 2 = 28 to 30; the colour sits on the
    // outer edge and fades to clear on the inner one.
    EXPECT_TRUE(y == 0 || y == 2 || y == 28 || y == 30) << y;
    ExpectColour(ColourOf(bands[i]), y == 0 || y == 30 ? edge : clear);
    EXPECT_TRUE(At(bands[i]).x == 0 || At(bands[i]).x == 50) << "each band spans its whole edge";
  }
  EXPECT_EQ(At(bands[0]).y, 0) << "the top band comes first";
  // The bottom band starts at its upper, clear side, because points run from a rectangle's top
  // left whichever side is coloured.
  EXPECT_EQ(At(bands[6]).y, 28);
}

TEST_F(InnerShadowLayerTest, WidthsSayWhichEdgesHaveBandsAndWhere) {
  struct Case {
    const char* text;
    unsigned int points;
  };
  // Widths take one, two or four numbers; three or five give no bands at all. A band adds 6
  // points, so 0,0,0,3 gives just the bottom one and 2,0 the left and right ones. Without a width
  // there are four bands.
  const Case cases[] = {
      {"InnerShadow(width: 24; colour: 48)", 24}, {"InnerShadow()", 24},           {"InnerGlow()", 24},
      {"InnerShadow(width: 1,2,3)", 0},           {"InnerShadow(width: 0)", 0},     {"InnerShadow(width: 0,0,0,3)", 6},
      {"InnerShadow(width: 1,2,3,4,5)", 0},       {"InnerShadow(width: 2,0)", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(BandsOf(c.text).size(), c.points) << c.text;
}

TEST_F(InnerShadowLayerTest, BandsRunLeftRightTopBottomFromTheColouredEdgeInwards) {
  // The numbers are left, top, right and bottom, but the bands come as left, right, top, bottom,
  // starting at points 0, 6, 12 and 18. The right band has width 3 and so begins at 50 - 3 = 47;
  // the bottom one has 4 and begins at 30 - 4 = 26.
  const std::vector<ColouredPoint> bands = BandsOf("InnerGlow(width: 1,2,3,4)");
  ASSERT_EQ(bands.size(), 24u);
  const Colour glow{1, 1, 1, 128 / 255.0f}, clear{1, 1, 1, 0};
  struct Corner {
    unsigned int point;
    Point at;
    const Colour* colour;
  };
  // Each band's first and fifth points, (x0, y0) and (x1, y1) of its rectangle.
  const Corner corners[] = {
      {0, {0, 0}, &glow},   {4, {1, 30}, &clear},  {6, {47, 0}, &clear},  {10, {50, 30}, &glow},
      {12, {0, 0}, &glow},  {16, {50, 2}, &clear}, {18, {0, 26}, &clear}, {22, {50, 30}, &glow},
  };
  for (const Corner& corner : corners) {
    SCOPED_TRACE("point " + std::to_string(corner.point));
    EXPECT_EQ(At(bands[corner.point]), corner.at);
    ExpectColour(ColourOf(bands[corner.point]), *corner.colour);
  }
}

TEST_F(InnerShadowLayerTest, ANegativeWidthLaysItsBandOutsideAndANanWidthNone) {
  const std::vector<ColouredPoint> outside = BandsOf("InnerShadow(width: -2,0,0,0)");
  ASSERT_EQ(outside.size(), 6u);
  EXPECT_EQ(At(outside[0]), (Point{0, 0}));
  ExpectColour(ColourOf(outside[0]), {0, 0, 0, 128 / 255.0f});
  // The left band runs from x 0 to -2: the coloured side stays on the object's edge and the clear
  // side moves outwards.
  EXPECT_EQ(At(outside[4]), (Point{-2, 30}));
  InnerShadowProperties record;
  // The record is filled directly and goes to CreateGraphic without a layer. NaN on the left and
  // bottom and 0 on the right leave the top band alone.
  record.widths = {std::numeric_limits<float>::quiet_NaN(), 2, 0, std::numeric_limits<float>::quiet_NaN()};
  renderer.colouredCalls.clear();
  Reference<System::Graphic> graphic(InnerShadowLayer::CreateGraphic(record, {0, 0, 50, 30}));
  const std::vector<ColouredPoint> top = OnlyColouredTriangles(renderer);
  ASSERT_EQ(top.size(), 6u);
  EXPECT_EQ(At(top[4]), (Point{50, 2}));
}

TEST_F(InnerShadowLayerTest, ABoundColourIsNotReadAndTheKindsDefaultIsDrawn) {
  const Reference<const Detail::Layer> layer = Make("InnerShadow(colour: &c)");
  // The bound colour sets no index bit, so the layer does not become another implementation for
  // it.
  EXPECT_EQ(Inner(layer).GetIndex(), 0u);
  const std::vector<ColouredPoint> bands = BandsOf("InnerShadow(colour: &c)");
  ASSERT_EQ(bands.size(), 24u);
  ExpectColour(ColourOf(bands[0]), {0, 0, 0, 128 / 255.0f});
}

TEST_F(InnerShadowLayerTest, EveryEntryKeepsItsBandsAsItsStateInsideTheRectangleOfItsFlags) {
  // Pins the loop bound below to the size of the table: three flag bits make 8 entries.
  static_assert(std::size(Detail::kImplementations<InnerShadowLayer>) == 8);
  const Size size{100, 40};
  const Reference<GLX::Object> object = SizedObject(size);
  for (unsigned int index = 0; index < 8; ++index) {
    SCOPED_TRACE("entry " + std::to_string(index));
    InnerShadowProperties record;
    SetSampleProperties(record, index, kAlignBottomRight);
    // Set after the sample properties so that these widths stand. With four widths above zero the
    // point count is 24 for each entry.
    record.widths = {1, 2, 3, 2};
    const Reference<const Detail::Layer> layer(Detail::kImplementations<InnerShadowLayer>[index](record));
    EXPECT_EQ(Inner(layer).GetIndex(), index);
    EXPECT_TRUE(layer->NeedsState());
    Reference<Vantor::Object> state(layer->CreateState(*object));
    renderer.colouredCalls.clear();
    float overdraw = 0;
    layer->OnAlign(*object, state, overdraw);
    const System::Graphic* built = renderer.colouredCalls.empty() ? nullptr : renderer.colouredCalls[0].graphic;
    const std::vector<ColouredPoint> bands = OnlyColouredTriangles(renderer);
    ASSERT_EQ(bands.size(), 24u);
    const Rect rect = Detail::MakeRectOf(size, record);
    // Point 0 is the top left of the left band and point 22 the bottom right of the bottom band,
    // so the two together span the whole rectangle.
    EXPECT_EQ(At(bands[0]), (Point{rect.x, rect.y}));
    EXPECT_EQ(At(bands[22]), (Point{rect.x + rect.width, rect.y + rect.height}));
    EXPECT_EQ(state.Get(), built);
    // The state is the one owner of the graphic; the layer keeps no reference of its own.
    EXPECT_EQ(built->GetRetainCount(), 1u);
  }
}

TEST_F(InnerShadowLayerTest, ADrawRendersTheBandsInWhiteAndNothingBeforeTheFirstAlign) {
  std::vector<RenderLog::Draw> draws;
  // Passed to OnDraw as the state, where it writes its draws into the vector above.
  RenderLog bands(draws);
  const Reference<const Detail::Layer> layer = Make("InnerGlow()");
  Core::Matrix matrix = PlacedMatrix();
  // The null object is the state an object has before its first align.
  layer->OnDraw(matrix, {50, 30}, Vantor::Detail::gNullObject, false);
  EXPECT_TRUE(draws.empty());
  layer->OnDraw(matrix, {50, 30}, bands, false);
  ASSERT_EQ(draws.size(), 1u);
  ExpectTransform(draws[0].transform, {7, 9, 1.5f, 2, 3, 0.5f});
  ExpectColour(draws[0].colour, kWhite);
  // The matrix is passed in as an lvalue, so this makes sure the draw leaves it bit for bit as it
  // was.
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

}  // namespace
}  // namespace Vantor::GLX::Testing
