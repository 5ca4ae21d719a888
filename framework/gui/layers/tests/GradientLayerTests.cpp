/*
 * Checks gradient layers, made from text or straight from the table of entries, against the
 * coloured primitives that the fixture's renderer records. A plain gradient gets its graphic once,
 * while the layer is made, and a draw merely places and scales it. A rounded one builds its
 * triangles in the align pass, from the object's size, and keeps the graphic in its state. Tests
 * empty the list of recorded calls before they make a layer, so that index 0 is that layer's own
 * call.
 */
#include "framework/gui/layers/GradientLayer.h"

#include "framework/gui/layers/DynamicDataEx.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/ShapeLayerTesting.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/render/Fill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::GradientLayer;
using GradientState = Detail::DynamicDataEx<System::Graphic>;

const Point& PointOf(const System::ColouredPoint& vertex) { return vertex.Get<0>(); }
const Colour& ColourOf(const System::ColouredPoint& vertex) { return vertex.Get<1>(); }

class GradientLayerTest : public ShapeLayerTest {
 protected:
  // The result refers into the layer, so the caller has to keep the layer alive while using it.
  static const GradientLayer& Gradient(const Reference<const Detail::Layer>& layer) {
    EXPECT_TRUE(layer->IsA<GradientLayer>());
    return static_cast<const GradientLayer&>(*layer);
  }
};

TEST_F(GradientLayerTest, APlainGradientStretchesItsPrebuiltUnitSquareInWhite) {
  renderer.colouredCalls.clear();
  const Reference<const Detail::Layer> layer = Make("Gradient(from: 20,0; to: 20; indent: 2)");
  EXPECT_EQ(Gradient(layer).GetIndex(), 1u);
  EXPECT_FALSE(layer->NeedsState()) << "never aligned";
  ASSERT_EQ(renderer.colouredCalls.size(), 1u) << "built once, by the parser";
  const auto& prebuilt = renderer.colouredCalls[0];
  EXPECT_EQ(prebuilt.options, 0);
  ASSERT_EQ(prebuilt.points.size(), 6u);
  // The text's "20,0" is grey 20 with alpha 0, while the lone "20" of the end colour comes out
  // opaque.
  const Colour from{20 / 255.0f, 20 / 255.0f, 20 / 255.0f, 0};
  const Colour to{20 / 255.0f, 20 / 255.0f, 20 / 255.0f, 1};
  // Six vertices make the two triangles of the square. Without an axis in the text the colour runs
  // along x, so the vertices at x = 0 carry the start colour and the others the end colour.
  for (const System::ColouredPoint& vertex : prebuilt.points) {
    SCOPED_TRACE(std::to_string(PointOf(vertex).x) + ", " + std::to_string(PointOf(vertex).y));
    ExpectColour(ColourOf(vertex), PointOf(vertex).x == 0 ? from : to);
  }
  EXPECT_EQ(Gradient(layer).GetRecord().graphic.Get(), prebuilt.graphic);
  EXPECT_EQ(prebuilt.graphic->GetRetainCount(), 1u) << "held by the layer alone";

  // The recording renderer's graphics draw nothing: the same entry made with a logging graphic shows
  // how the prebuilt one is drawn.
  std::vector<RenderLog::Draw> draws;
  // Declared before the record and the layer that hold it, so that it is destroyed after them.
  RenderLog log(draws);
  Core::Matrix matrix = PlacedMatrix();
  Detail::GradientProperties record = Gradient(layer).GetRecord();
  record.graphic = &log;
  const Reference<const Detail::Layer> logged(Detail::kImplementations<GradientLayer>[1](record));
  // The layer needs no state, so the null object stands in for one.
  logged->OnDraw(matrix, {40, 10}, Vantor::Detail::gNullObject, false);
  ASSERT_EQ(draws.size(), 1u);
  // The indent of 2 on each side turns 40 by 10 into 36 by 6 at (2, 2). Under the matrix that is
  // the origin (7 + 3, 9 + 4) = (10, 13) and the scale (54, 12).
  ExpectTransform(draws[0].transform, {7 + 2 * 1.5f, 9 + 2 * 2, 36 * 1.5f, 6 * 2, 3, 0.5f});
  ExpectColour(draws[0].colour, kWhite);
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

TEST_F(GradientLayerTest, TheLayerLetsItsPrebuiltGraphicGoWhenItDies) {
  renderer.colouredCalls.clear();
  Reference<const Detail::Layer> layer = Make("Gradient(axis: y; from: 0; to: 255)");
  ASSERT_EQ(renderer.colouredCalls.size(), 1u);
  // A plain pointer adds nothing to the retain count, so the counts below are those of the layer.
  const System::Graphic* graphic = renderer.colouredCalls[0].graphic;
  EXPECT_EQ(graphic->GetRetainCount(), 1u);
  layer = Reference<const Detail::Layer>(Detail::g_nulllayer);
  EXPECT_EQ(graphic->GetRetainCount(), 0u);
}

TEST_F(GradientLayerTest, RoundedVerticesTakeTheirColourFromTheirPlaceAlongTheAxis) {
  // Each rect is the object's size less the indents, for example 20 - 2 - 4 = 14 high from y = 2.
  // The negative right indent widens 40 to 52.
  const struct {
    const char* text;
    Size size;
    Rect rect;
    bool vertical;
  } cases[] = {
      {"Gradient(corner: 2; from: 0; to: 255)", {40, 20}, {0, 0, 40, 20}, false},
      {"Gradient(corner: 3,1; axis: y; from: 0; to: 255; indent: 0,2,0,4)", {40, 20}, {0, 2, 40, 14}, true},
      {"Gradient(corner: 2; indent: 0,0,-12,0; from: 0; to: 255)", {40, 20}, {0, 0, 52, 20}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    renderer.colouredCalls.clear();
    const Reference<const Detail::Layer> layer = Make(c.text);
    EXPECT_TRUE(renderer.colouredCalls.empty()) << "nothing is prebuilt for a rounded gradient";
    EXPECT_TRUE(layer->NeedsState());
    const Reference<GLX::Object> object = NewObject(c.size);
    const Reference<Vantor::Object> state = Align(*layer, *object);
    ASSERT_EQ(renderer.colouredCalls.size(), 1u);
    const auto& call = renderer.colouredCalls[0];
    EXPECT_EQ(call.kind, System::kPrimitiveTriangles);
    EXPECT_EQ(call.options, 1) << "rounded geometry is multisampled";
    Array<Point> expected;
    // The expected outline comes from the fill's own geometry function, so what is tested here is
    // the order of the points and their colours, not the shape of the curve.
    Detail::AddRoundedFill(expected, c.rect, Gradient(layer).GetRecord().corners, kNormal);
    ASSERT_EQ(call.points.size(), expected.GetSize());
    for (std::size_t i = 0; i < call.points.size(); ++i) {
      const Point& p = PointOf(call.points[i]);
      EXPECT_EQ(p, expected[static_cast<unsigned int>(i)]);
      // In the vertical case a point at y = 9 gives (9 - 2) / 14 = 0.5, measured from the indented
      // rect and not from the object's edge.
      const float t = c.vertical ? (p.y - c.rect.y) / c.rect.height : (p.x - c.rect.x) / c.rect.width;
      ExpectColour(ColourOf(call.points[i]), {t, t, t, 1});
    }
    EXPECT_EQ(static_cast<const GradientState&>(*state).graphic.Get(), call.graphic);
  }
}

TEST_F(GradientLayerTest, AnAxisShorterThanOneUnitDividesByOne) {
  Array<Point> points;
  points.Append(Point{0, 1});
  points.Append(Point{0, 1.5f});
  points.Append(Point{0, 3});
  Array<System::ColouredPoint> coloured;
  // The rect is 0.5 high, so the divisor becomes 1: y = 1.5 gives (1.5 - 1) / 1 = 0.5 and y = 3
  // gives 2. Alpha stays 1 because both end colours are opaque.
  Detail::ApplyGradient(coloured, kBlack, kWhite, true, points, {0, 1, 10, 0.5f});
  ASSERT_EQ(coloured.GetSize(), 3u);
  ExpectColour(ColourOf(coloured[0]), kBlack);
  // The far edge stops half way; a point beyond it is not clamped.
  ExpectColour(ColourOf(coloured[1]), {0.5f, 0.5f, 0.5f, 1});
  ExpectColour(ColourOf(coloured[2]), {2, 2, 2, 1});
  Array<System::ColouredPoint> none;
  // No points in means no vertices out.
  Detail::ApplyGradient(none, kBlack, kWhite, true, Array<Point>(), {0, 0, 1, 1});
  EXPECT_EQ(none.GetSize(), 0u);
}

TEST_F(GradientLayerTest, EveryEntryNeedsStateExactlyWhenRounded) {
  for (unsigned int index = 0; index < 16; ++index) {
    SCOPED_TRACE("entry " + std::to_string(index));
    Detail::GradientProperties record;
    SetSampleProperties(record, index, kAlignBottom);
    const Reference<const Detail::Layer> layer(Detail::kImplementations<GradientLayer>[index](record));
    EXPECT_EQ(Gradient(layer).GetIndex(), index);
    // The upper eight entries are the rounded ones, whose geometry depends on the object's size.
    EXPECT_EQ(layer->NeedsState(), index >= 8);
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
