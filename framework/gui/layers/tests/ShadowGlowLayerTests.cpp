/*
 * Aligns shadow and glow layers and checks the coloured triangles they hand to a recording
 * renderer. An align finds the layer's rectangle, builds a ring of four bands and four corner fans
 * inside it, and fades from an inner colour to the same colour with no alpha. The mesh becomes the
 * layer's state itself, or a member of a larger state when the colour is bound to a key; a draw
 * renders that mesh. Many checks index the mesh directly, so they depend on the order bands, fans,
 * fill.
 */
#include "framework/gui/layers/ShadowGlowLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::ShadowGlowLayer;
using Detail::ShadowGlowProperties;
using System::ColouredPoint;

// The inner and outer colours differ in alpha alone, so the shadow fades without changing its hue.
constexpr Colour kInner{0, 0, 0, 128 / 255.0f};
constexpr Colour kOuter{0, 0, 0, 0};

// Four bands of two triangles make 24 points, and a fan of seven triangles makes 21. A ring is
// thus 24 + 4 * 21 = 108 points, and a fill adds 6 for 114.
constexpr unsigned int kBandPoints = 24;
constexpr unsigned int kFanPoints = 21;

Point At(const ColouredPoint& point) { return point.Get<0>(); }
const Colour& ColourOf(const ColouredPoint& point) { return point.Get<1>(); }

void ExpectPoint(const ColouredPoint& point, Point at, const Colour& colour) {
  EXPECT_FLOAT_EQ(At(point).x, at.x);
  EXPECT_FLOAT_EQ(At(point).y, at.y);
  ExpectColour(ColourOf(point), colour);
}

void ExpectMargin(const Margin& actual, const Margin& expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.bottom, expected.bottom);
}

/// The bounds of a list of points.
Rect Bounds(const std::vector<ColouredPoint>& points) {
  // The first point seeds all four limits, so the list must not be empty.
  float left = At(points[0]).x, top = At(points[0]).y, right = left, bottom = top;
  for (const ColouredPoint& point : points) {
    left = std::min(left, At(point).x), right = std::max(right, At(point).x);
    top = std::min(top, At(point).y), bottom = std::max(bottom, At(point).y);
  }
  return {left, top, right - left, bottom - top};
}

class ShadowGlowLayerTest : public HeldLibraryTest {
 protected:
  Reference<const Detail::Layer> Make(const std::string& text) { return MakeLayer(text, *mStyle); }

  static const ShadowGlowLayer& Shadow(const Reference<const Detail::Layer>& layer) {
    EXPECT_TRUE(layer->IsA<ShadowGlowLayer>());
    return static_cast<const ShadowGlowLayer&>(*layer);
  }

  /// The mesh layer aligns in object.
  std::vector<ColouredPoint> Align(const Detail::Layer& layer, GLX::Object& object, Reference<Vantor::Object>& state) {
    // Old meshes are dropped first, so that index 0 of the recorded calls is the mesh of this
    // align.
    renderer.colouredCalls.clear();
    // An arbitrary start value shows that these layers leave the overdraw sum as they found it.
    float overdraw = 7;
    layer.OnAlign(object, state, overdraw);
    EXPECT_EQ(overdraw, 7);
    return OnlyColouredTriangles(renderer);
  }

  /// The mesh of text aligned once in an object of size.
  std::vector<ColouredPoint> MeshOf(const std::string& text, Size size) {
    const Reference<const Detail::Layer> layer = Make(text);
    const Reference<GLX::Object> object = SizedObject(size);
    Reference<Vantor::Object> state(layer->CreateState(*object));
    return Align(*layer, *object, state);
  }

  Reference<Style> mStyle = MakeStyle();
};

TEST_F(ShadowGlowLayerTest, AShadowOfNoArgumentsRingsTheObjectFromTranslucentBlackToClear) {
  const std::vector<ColouredPoint> mesh = MeshOf("Shadow()", {50, 30});
  ASSERT_EQ(mesh.size(), 108u);
  // The left band runs from y 4 to 26 because the fans cover the corners. Its points at x 0 are
  // clear and those at x 4 carry the inner colour, which gives the fade across the band.
  const Point band[6] = {{0, 4}, {0, 26}, {4, 4}, {4, 4}, {4, 26}, {0, 26}};
  const Colour* colours[6] = {&kOuter, &kOuter, &kInner, &kInner, &kInner, &kOuter};
  for (unsigned int i = 0; i < 6; ++i) ExpectPoint(mesh[i], band[i], *colours[i]);
  // The right, top and bottom bands in turn.
  ExpectPoint(mesh[6], {46, 4}, kInner);
  ExpectPoint(mesh[10], {50, 26}, kOuter);
  ExpectPoint(mesh[12], {4, 0}, kOuter);
  ExpectPoint(mesh[16], {46, 4}, kInner);
  ExpectPoint(mesh[18], {4, 26}, kInner);
  ExpectPoint(mesh[22], {46, 30}, kOuter);
  // The top-left fan starts at the top edge and steps by pi/14.
  ExpectPoint(mesh[24], {4, 0}, kOuter);
  ExpectPoint(mesh[25], {4, 4}, kInner);
  // A rim point is the centre plus the sine and cosine of its angle times the width. The angle pi
  // gives (4, 0), and one step further gives about (3.11, 0.10).
  const float next = 3.1415927f + 0.22439948f;
  EXPECT_NEAR(At(mesh[26]).x, 4 + std::sin(next) * 4, 1e-5);
  EXPECT_NEAR(At(mesh[26]).y, 4 + std::cos(next) * 4, 1e-5);
  ExpectColour(ColourOf(mesh[26]), kOuter);
  EXPECT_FLOAT_EQ(At(mesh[27]).x, At(mesh[26]).x) << "each step starts where the last ended";
  // The bounds equal the object, so without an offset or indent the shadow lies within it.
  EXPECT_EQ(Bounds(mesh), (Rect{0, 0, 50, 30}));
}

TEST_F(ShadowGlowLayerTest, EachFanSweepsAQuarterTurnFromOneSideToTheNext) {
  const std::vector<ColouredPoint> mesh = MeshOf("Shadow()", {50, 30});
  ASSERT_EQ(mesh.size(), 108u);
  struct Fan {
    Point centre, first, last;
  };
  // The fans come as top left, top right, bottom left and bottom right, each turning the same way
  // round its inner corner.
  const Fan fans[4] = {{{4, 4}, {4, 0}, {0, 4}},
                       {{46, 4}, {50, 4}, {46, 0}},
                       {{4, 26}, {0, 26}, {4, 30}},
                       {{46, 26}, {46, 30}, {50, 26}}};
  for (unsigned int f = 0; f < 4; ++f) {
    SCOPED_TRACE("fan " + std::to_string(f));
    // The third fan, for example, starts at 24 + 2 * 21 = 66.
    const unsigned int start = kBandPoints + f * kFanPoints;
    EXPECT_NEAR(At(mesh[start]).x, fans[f].first.x, 1e-5);
    EXPECT_NEAR(At(mesh[start]).y, fans[f].first.y, 1e-5);
    EXPECT_NEAR(At(mesh[start + kFanPoints - 1]).x, fans[f].last.x, 1e-4);
    EXPECT_NEAR(At(mesh[start + kFanPoints - 1]).y, fans[f].last.y, 1e-4);
    // Each triangle is a rim point, the centre and the next rim point, so only the middle one has
    // the inner colour.
    for (unsigned int i = start; i < start + kFanPoints; i += 3) {
      ExpectPoint(mesh[i + 1], fans[f].centre, kInner);
      ExpectColour(ColourOf(mesh[i]), kOuter);
      ExpectColour(ColourOf(mesh[i + 2]), kOuter);
      // Roundness 1: the rim is the ellipse of radii (4, 4).
      const float dx = (At(mesh[i]).x - fans[f].centre.x) / 4, dy = (At(mesh[i]).y - fans[f].centre.y) / 4;
      EXPECT_NEAR(dx * dx + dy * dy, 1, 1e-5);
    }
  }
}

TEST_F(ShadowGlowLayerTest, RoundnessZeroPutsTheRimOnTheCornerSquareBarTheBevel) {
  // Roundness 1,0: the left corners round, the right ones square.
  const std::vector<ColouredPoint> mesh = MeshOf("Shadow(roundness: 0,1)", {50, 30});
  ASSERT_EQ(mesh.size(), 108u);
  const Point centres[4] = {{4, 4}, {46, 4}, {4, 26}, {46, 26}};
  for (unsigned int f = 0; f < 4; ++f) {
    SCOPED_TRACE("fan " + std::to_string(f));
    // Fans 0 and 2 are the left corners, which take the first number, 0; fans 1 and 3 on the right
    // take the 1 and keep their round rim.
    const bool square = f == 0 || f == 2;
    const unsigned int start = kBandPoints + f * kFanPoints;
    for (unsigned int i = start; i < start + kFanPoints; i += 3) {
      const float dx = std::fabs(At(mesh[i]).x - centres[f].x), dy = std::fabs(At(mesh[i]).y - centres[f].y);
      // A point on the square has at least one of its distances equal to the full width of 4.
      // Seven equal steps put the 45 degree corner in the middle of the fourth, so the check asks
      // for the sides and not for a point on the corner itself.
      if (square)
        EXPECT_TRUE(dx == 4 || dy == 4) << "rim (" << dx << ", " << dy << ") off the corner square";
      else
        EXPECT_NEAR(dx * dx + dy * dy, 16, 1e-4);
    }
  }
}

TEST_F(ShadowGlowLayerTest, FillAddsTheInnerRectangleInTheInnerColourOnlyForTheExactWordTrue) {
  // The fill comes after the ring, so its two triangles are points 108 to 113 and the ring's
  // indices stay as they were.
  const std::vector<ColouredPoint> filled = MeshOf("Shadow(fill: true)", {50, 30});
  ASSERT_EQ(filled.size(), 114u);
  const Point inner[6] = {{4, 4}, {4, 26}, {46, 4}, {46, 4}, {46, 26}, {4, 26}};
  for (unsigned int i = 0; i < 6; ++i) ExpectPoint(filled[108 + i], inner[i], kInner);
  // The comparison is by exact spelling: another case or another word for yes leaves the ring
  // unfilled and raises no error.
  for (const char* text : {"Shadow(fill: True)", "Shadow(fill: yes)", "Shadow(fill: 1)"})
    EXPECT_EQ(MeshOf(text, {50, 30}).size(), 108u) << text;
}

TEST_F(ShadowGlowLayerTest, ALowObjectShrinksTheTopAndBottomWidthsSoThatTheyMeet) {
  // Widths of 4 at top and bottom need 8, but the object is 6 high, so each becomes 3.
  const std::vector<ColouredPoint> low = MeshOf("Shadow()", {50, 6});
  ASSERT_EQ(low.size(), 108u);
  // The left band now starts and ends at y 3, so its triangles have no height but are still in the
  // mesh.
  ExpectPoint(low[0], {0, 3}, kOuter);
  ExpectPoint(low[1], {0, 3}, kOuter);
  ExpectPoint(low[12], {4, 0}, kOuter);
  ExpectPoint(low[13], {4, 3}, kInner);
  ExpectPoint(low[22], {46, 6}, kOuter);
  // A narrow one is not corrected: its side bands cross.
  const std::vector<ColouredPoint> narrow = MeshOf("Shadow()", {6, 30});
  ASSERT_EQ(narrow.size(), 108u);
  // The left band's inner edge is at 4 and the right one's at 6 - 4 = 2, so they overlap.
  ExpectPoint(narrow[2], {4, 4}, kInner);
  ExpectPoint(narrow[6], {2, 4}, kInner);
}

TEST_F(ShadowGlowLayerTest, TheDefaultIndentCountsOnlyWithAnOffsetAndNoIndent) {
  struct Case {
    const char* text;
    Rect bounds;
  };
  // With an offset and no indent, a shadow grows by 2 on each side and a glow by 8 before the
  // shift. Shadow(offset: 1) in 50 by 30 thus becomes 54 by 34 at -2 + 1 = -1. A written indent
  // replaces the default: 3 leaves 44 by 24, moved from 3 to 4.
  const Case cases[] = {
      {"Shadow()", {0, 0, 50, 30}},
      {"Shadow(offset: 1)", {-1, -1, 54, 34}},
      {"Glow(offset: 0,2)", {-8, -6, 66, 46}},
      {"Shadow(indent: 3; offset: 1)", {4, 4, 44, 24}},
      {"Shadow(indent: -4)", {-4, -4, 58, 38}},
      {"Glow(align: center; size: 14)", {18, 8, 14, 14}},
  };
  for (const Case& c : cases) EXPECT_EQ(Bounds(MeshOf(c.text, {50, 30})), c.bounds) << c.text;
}

TEST_F(ShadowGlowLayerTest, ParsersGiveWidthsAndRoundnessAsWrittenOrZeroForAListTheyCannotTake) {
  struct Case {
    const char* text;
    Margin widths;
    Margin roundness;
  };
  // Without a width, half the size serves as the width on each side, so 10,6 gives 5 and 3 and
  // auto counts as 0. A written width wins over that. Two numbers are horizontal then vertical;
  // three or five give zeros on all sides, not the default.
  const Case cases[] = {
      {"Glow(align: center; size: 14)", {7, 7, 7, 7}, {1, 1, 1, 1}},
      {"Shadow(size: 10,6)", {5, 3, 5, 3}, {1, 1, 1, 1}},
      {"Shadow(size: auto)", {0, 0, 0, 0}, {1, 1, 1, 1}},
      {"Shadow(size: 10,auto)", {5, 0, 5, 0}, {1, 1, 1, 1}},
      {"Shadow(size: 10; width: 2,3)", {2, 3, 2, 3}, {1, 1, 1, 1}},
      {"Glow(width: 1,2,3)", {0, 0, 0, 0}, {1, 1, 1, 1}},
      {"Glow(width: 1,2,3,4,5)", {0, 0, 0, 0}, {1, 1, 1, 1}},
      {"Shadow(roundness: 1,2,3)", {4, 4, 4, 4}, {0, 0, 0, 0}},
      {"Shadow(roundness: 1,0)", {4, 4, 4, 4}, {1, 0, 1, 0}},
      {"Glow(roundness: 0.5)", {8, 8, 8, 8}, {0.5f, 0.5f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Reference<const Detail::Layer> layer = Make(c.text);
    const ShadowGlowProperties& record = Shadow(layer).GetRecord();
    ExpectMargin(record.widths, c.widths);
    ExpectMargin(record.roundness, c.roundness);
  }
  const std::vector<ColouredPoint> empty = MeshOf("Glow(width: 1,2,3)", {50, 30});
  // Zero widths still give the full number of points, with flat triangles, so the layout does not
  // depend on them.
  ASSERT_EQ(empty.size(), 108u);
  EXPECT_EQ(At(empty[0]).x, At(empty[2]).x) << "a band of width 0";
}

TEST_F(ShadowGlowLayerTest, EveryEntryKeepsStateAndRingsTheRectangleOfItsFlags) {
  // Sixteen entries are the three placement flags and bit 8, which binds the colour to a key.
  static_assert(std::size(Detail::kImplementations<ShadowGlowLayer>) == 16);
  const Size size{100, 40};
  const Reference<GLX::Object> object = TintedObject(size);
  for (unsigned int index = 0; index < 16; ++index) {
    SCOPED_TRACE("entry " + std::to_string(index));
    ShadowGlowProperties record;
    SetSampleProperties(record, index, kAlignBottomRight);
    // The record is not parsed here, so the clear edge colour has to be derived from the main
    // colour by hand.
    record.edge = {record.colour.red, record.colour.green, record.colour.blue, 0};
    // Left and right differ so that a mix-up of the two sides can affect the mesh.
    record.widths = {1, 2, 3, 2};
    const Reference<const Detail::Layer> layer(Detail::kImplementations<ShadowGlowLayer>[index](record));
    EXPECT_EQ(Shadow(layer).GetIndex(), index);
    EXPECT_TRUE(layer->NeedsState());
    Reference<Vantor::Object> state(layer->CreateState(*object));
    // An entry with a bound colour needs a state object from the start to keep its colours in. The
    // others have no state until an align puts the mesh there.
    if (index & 8)
      EXPECT_NE(state.Get(), &Vantor::Detail::gNullObject);
    else
      EXPECT_EQ(state.Get(), &Vantor::Detail::gNullObject) << "the state is the mesh, none yet";
    const std::vector<ColouredPoint> mesh = Align(*layer, *object, state);
    ASSERT_EQ(mesh.size(), 108u);
    // The ring must fill exactly the rectangle MakeRectOf gives for the same record.
    EXPECT_EQ(Bounds(mesh), Detail::MakeRectOf(size, record));
    const Colour& inner = (index & 8) ? kSampleTint : record.colour;
    ExpectColour(ColourOf(mesh[2]), inner);
    ExpectColour(ColourOf(mesh[0]), {inner.red, inner.green, inner.blue, 0});
    const System::Graphic* built = renderer.colouredCalls[0].graphic;
    if (index & 8)
      EXPECT_EQ(static_cast<const ShadowGlowLayer::ObjectData&>(*state).graphic.Get(), built);
    else
      EXPECT_EQ(state.Get(), built);
  }
}

TEST_F(ShadowGlowLayerTest, ABoundColourIsReadAtEveryAlignWhiteWhenMissingAndNeverStored) {
  const Reference<const Detail::Layer> layer = Make("Shadow(colour: &c; fill: true)");
  // The index is 8 alone: the text gives no indent, width or height, and a fill has no entry of
  // its own.
  EXPECT_EQ(Shadow(layer).GetIndex(), 8u);
  const Reference<GLX::Object> object = SizedObject({50, 30});
  Reference<Vantor::Object> state(layer->CreateState(*object));
  // The reference is read after two more aligns, so these must update the state and not replace
  // it.
  const auto& data = static_cast<const ShadowGlowLayer::ObjectData&>(*state);
  EXPECT_EQ(data.graphic.Get(), Vantor::Detail::NullInstance<System::Graphic>::instance);
  std::vector<ColouredPoint> mesh = Align(*layer, *object, state);
  ASSERT_EQ(mesh.size(), 114u);
  ExpectColour(ColourOf(mesh[0]), {1, 1, 1, 0});
  // The last point belongs to the fill and has the inner colour with its alpha.
  ExpectColour(ColourOf(mesh[113]), kWhite);
  EXPECT_EQ(object->GetEntries().GetSize(), 0u);
  Data::Detail::Setter<Colour>::Set(*object, Key32("c"), {1, 0.5f, 0, 0.25f});
  mesh = Align(*layer, *object, state);
  ASSERT_EQ(mesh.size(), 114u);
  // The edge keeps red, green and blue of the bound colour and drops its alpha of 0.25 to 0.
  ExpectColour(ColourOf(mesh[0]), {1, 0.5f, 0, 0});
  ExpectColour(ColourOf(mesh[113]), {1, 0.5f, 0, 0.25f});
  ExpectColour(data.colour, {1, 0.5f, 0, 0.25f});
  ExpectColour(data.edge, {1, 0.5f, 0, 0});
}

TEST_F(ShadowGlowLayerTest, ARealignLetsTheOldMeshGoAndTheStateLetsTheLastGo) {
  // The two texts cover both kinds of state: the mesh itself, and an object that holds the mesh.
  for (const char* text : {"Shadow()", "Glow(colour: &c)"}) {
    SCOPED_TRACE(text);
    const Reference<const Detail::Layer> layer = Make(text);
    const Reference<GLX::Object> object = SizedObject({50, 30});
    Reference<Vantor::Object> state(layer->CreateState(*object));
    Align(*layer, *object, state);
    const System::Graphic* first = renderer.colouredCalls[0].graphic;
    object->SetSize({60, 30});
    EXPECT_EQ(Bounds(Align(*layer, *object, state)).width, 60);
    const System::Graphic* second = renderer.colouredCalls[0].graphic;
    // The state was the only holder, so swapping in the second mesh leaves the first with no hold.
    EXPECT_EQ(first->GetRetainCount(), 0u);
    EXPECT_EQ(second->GetRetainCount(), 1u);
    state = Reference<Vantor::Object>(Vantor::Detail::gNullObject);
    EXPECT_EQ(second->GetRetainCount(), 0u);
  }
}

TEST_F(ShadowGlowLayerTest, ADrawRendersTheMeshInWhiteAndNothingBeforeTheFirstAlign) {
  std::vector<RenderLog::Draw> draws;
  // The log is declared before the state that will point at it, so it is destroyed after that
  // state.
  RenderLog mesh(draws);
  const Reference<const Detail::Layer> plain = Make("Shadow()");
  const Reference<const Detail::Layer> bound = Make("Shadow(colour: &c)");
  const Reference<GLX::Object> object = SizedObject({50, 30});
  Core::Matrix matrix = PlacedMatrix();
  // Both layers are drawn with states that were never aligned, which must be accepted and render
  // nothing.
  plain->OnDraw(matrix, object->GetSize(), plain->CreateState(*object), false);
  Reference<Vantor::Object> data(bound->CreateState(*object));
  bound->OnDraw(matrix, object->GetSize(), *data, false);
  EXPECT_TRUE(draws.empty());
  // Without a bound colour the state is the graphic, so the log is passed directly; the bound
  // layer finds it through its state's member.
  plain->OnDraw(matrix, object->GetSize(), mesh, false);
  static_cast<ShadowGlowLayer::ObjectData&>(*data).graphic = &mesh;
  bound->OnDraw(matrix, object->GetSize(), *data, false);
  ASSERT_EQ(draws.size(), 2u);
  for (const RenderLog::Draw& draw : draws) {
    ExpectTransform(draw.transform, {7, 9, 1.5f, 2, 3, 0.5f});
    // The points already carry the shadow's colours, so the mesh is rendered with plain white.
    ExpectColour(draw.colour, kWhite);
  }
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

TEST_F(ShadowGlowLayerTest, RealigningTouchesTheHeapOnlyForItsNewGraphics) {
  // The null renderer makes no graphics, so what is left is the layers' own work.
  System::Renderer& geometry = Detail::GetGeometryRenderer();
  // The renderer and density are shared by all layers, so both are read before the switch and put
  // back once the counting is over.
  const auto density = static_cast<unsigned int>(Detail::GetDensityFactor());
  Detail::InitGeometry(*Vantor::Detail::NullInstance<System::Renderer>::instance, 1);
  const Reference<const Detail::Layer> layers[] = {Make("Shadow(fill: true)"), Make("Glow(colour: &c)"),
                                                   Make("InnerShadow(width: 0,2)")};
  std::vector<Reference<GLX::Object>> objects;
  std::vector<Reference<Vantor::Object>> states;
  // Objects of different widths take turns on three layers, so buffers are reused between meshes
  // of different shape and not just for one repeated mesh.
  for (unsigned int i = 0; i < 12; ++i) {
    objects.push_back(SizedObject({40.0f + i, 20}));
    states.emplace_back(layers[i % 3]->CreateState(*objects.back()));
  }
  const auto frame = [&] {
    float overdraw = 0;
    for (unsigned int i = 0; i < 12; ++i) layers[i % 3]->OnAlign(*objects[i], states[i], overdraw);
  };
  frame();
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int i = 0; i < 8; ++i) frame();
  counter.Stop();
  // The old renderer returns after the counter has stopped, so that setting it up is not counted,
  // and before the expectations are evaluated.
  Detail::InitGeometry(geometry, density);
  EXPECT_EQ(counter.GetHeapCalls(), 0u) << "the workspaces have grown in the first frame";
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
