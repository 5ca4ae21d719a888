/*
 * Checks that TriFill strings build triangle layers which draw one library triangle stretched onto
 * a box inside the object. Layers come from a parsed string or straight from the implementation
 * table, and a RenderLog put in the triangle's place records the transform and colour of each
 * draw. A literal colour is drawn from the record with no state. A bound colour travels from the
 * object through CreateState and OnAlign into the state, which OnDraw then reads, so a change on
 * the object shows only after another align pass.
 */
#include "framework/gui/layers/TriangleLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::TriangleLayer;
using Detail::TriangleProperties;
using TriangleState = ObjectOf<Detail::LayerProperties>;

// Builds layers from strings and swaps their triangle for a log. gtest constructs a new fixture
// for each test, so no test sees another's style.
class TriangleLayerTest : public HeldLibraryTest {
 protected:
  Reference<const Detail::Layer> Make(const std::string& text) { return MakeLayer(text, *mStyle); }

  // The result is a plain reference that keeps nothing alive: the caller's layer must outlast its
  // use.
  static const TriangleLayer& Triangle(const Reference<const Detail::Layer>& layer) {
    EXPECT_TRUE(layer->IsA<TriangleLayer>());
    return static_cast<const TriangleLayer&>(*layer);
  }

  /// The layer's entry made again from its record with the triangle drawn into a log, so that its draws show.
  static Reference<const Detail::Layer> Logged(const TriangleLayer& layer, RenderLog& log) {
    // Works on a copy of the record, so the layer passed in keeps its own triangle. Indexing the
    // table with the same GetIndex() picks the entry with the same flags.
    TriangleProperties record = layer.GetRecord();
    // The new layer refers to the caller's log, so the log has to be declared before the layer and
    // thus destroyed after it.
    record.triangle = &log;
    return Reference<const Detail::Layer>(Detail::kImplementations<TriangleLayer>[layer.GetIndex()](record));
  }

  Reference<Style> mStyle = MakeStyle();
};

TEST_F(TriangleLayerTest, LayerStringsPickTheirTriangleAndStretchItOntoTheirBox) {
  struct Case {
    const char* text;
    Size size;
    // The direction the string should resolve to, which selects the library triangle; the string's
    // "align" places the box instead.
    Alignment triangle;
    // In object units, before the matrix is applied.
    Rect box;
    Colour colour;
  };
  // Levels of 0 to 255 become 0 to 1. One number gives an opaque grey; a second one is the alpha,
  // as in "255,160".
  const float grey64 = 64 / 255.0f, grey128 = 128 / 255.0f;
  // In the first case a 6 by 4 box at the right of 100 by 20 with indent 9,0 starts at x = 100 - 9
  // - 6 = 85 and is centred at y = (20 - 4) / 2 = 8. Without a size the box fills the object less
  // its indent, so "align" has nothing to move. A missing or unknown direction falls back to top.
  const Case cases[] = {
      {"TriFill(size: 6,4; colour: 64; align: right; indent: 9,0; direction: bottom)", {100, 20}, kAlignBottom,
       {85, 8, 6, 4}, {grey64, grey64, grey64, 1}},
      {"TriFill(indent: 12,0,0,0; direction: left; size: 4,8.5; align: left; colour: 255,160)", {100, 20},
       kAlignLeft, {12, 5.75f, 4, 8.5f}, {1, 1, 1, 160 / 255.0f}},
      {"TriFill()", {100, 20}, kAlignTop, {0, 0, 100, 20}, kWhite},
      {"TriFill(direction: center)", {100, 20}, kAlignCentre, {0, 0, 100, 20}, kWhite},
      {"TriFill(direction: sideways)", {100, 20}, kAlignTop, {0, 0, 100, 20}, kWhite},
      {"TriFill(direction: top-left; colour: 128)", {10, 10}, kAlignTopLeft, {0, 0, 10, 10},
       {grey128, grey128, grey128, 1}},
      // "width" is not a triangle's: the box is the object less the indent.
      {"TriFill(indent: 10,12;colour: 128; width: 2; direction: bottom)", {100, 40}, kAlignBottom,
       {10, 12, 80, 16}, {grey128, grey128, grey128, 1}},
      {"TriFill(size: 6,4; indent: 3)", {100, 20}, kAlignTop, {3, 3, 6, 4}, kWhite},
      {"TriFill(align: center)", {100, 20}, kAlignTop, {0, 0, 100, 20}, kWhite},
      {"TriFill(size: 8)", {100, 20}, kAlignTop, {0, 0, 8, 8}, kWhite},
      {"TriFill(size: 8,auto; indent: 2)", {100, 20}, kAlignTop, {2, 2, 8, 16}, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Reference<const Detail::Layer> layer = Make(c.text);
    const TriangleLayer& triangle = Triangle(layer);
    // Compares addresses: the layer must use the library's shared triangle, not an equal one.
    EXPECT_EQ(triangle.GetRecord().triangle.Get(), &library->GetTriangle(c.triangle));
    EXPECT_FALSE(layer->NeedsState()) << "a literal colour keeps no state";
    std::vector<RenderLog::Draw> draws;
    RenderLog log(draws);
    const Reference<const Detail::Layer> logged = Logged(triangle, log);
    Core::Matrix matrix = PlacedMatrix();
    logged->OnDraw(matrix, c.size, Vantor::Detail::gNullObject, false);
    ASSERT_EQ(draws.size(), 1u);
    // The box is scaled by 1.5 and 2, then moved by 7 and 9. For the first case x = 7 + 85 * 1.5 =
    // 134.5 and y = 9 + 8 * 2 = 25, with a drawn size of 9 by 8.
    ExpectTransform(draws[0].transform, {7 + c.box.x * 1.5f, 9 + c.box.y * 2, c.box.width * 1.5f,
                                         c.box.height * 2, 3, 0.5f});
    ExpectColour(draws[0].colour, c.colour);
    EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
  }
}

TEST_F(TriangleLayerTest, EveryEntryDrawsAsItsFlagsSayAndOnlyFilledOnesShowTheTriangle) {
  // Ties the loop bound below to the table, so a change in the number of entries stops the build
  // rather than leaving some untested.
  static_assert(std::size(Detail::kImplementations<TriangleLayer>) == 32);
  std::vector<RenderLog::Draw> draws;
  RenderLog log(draws);
  const Size size{100, 20};
  const Reference<GLX::Object> object = TintedObject(size);
  for (unsigned int index = 0; index < 32; ++index) {
    SCOPED_TRACE("entry " + std::to_string(index));
    TriangleProperties record;
    SetSampleProperties(record, index, kAlignBottomRight);
    record.triangle = &log;
    const Reference<const Detail::Layer> layer(Detail::kImplementations<TriangleLayer>[index](record));
    EXPECT_EQ(Triangle(layer).GetIndex(), index);
    // Bit 8 marks a colour read from the state; the same bit selects the expected colour at the
    // end of the loop.
    EXPECT_EQ(layer->NeedsState(), (index & 8) != 0);
    Reference<Vantor::Object> state(Vantor::Detail::gNullObject);
    if (layer->NeedsState()) {
      state = &layer->CreateState(*object);
      // An arbitrary nonzero value, so that both a reset and an addition by OnAlign would show.
      float overdraw = 7;
      layer->OnAlign(*object, state, overdraw);
      EXPECT_EQ(overdraw, 7);
    }
    // The log is shared by all 32 entries, so draws of earlier ones must go before counting.
    draws.clear();
    Core::Matrix matrix = PlacedMatrix();
    layer->OnDraw(matrix, size, *state, false);
    EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
    if (!(index & TriangleLayer::kFilled)) {
      EXPECT_TRUE(draws.empty()) << "an entry without the filled bit renders the null graphic";
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    const Rect rect = Detail::MakeRectOf(size, record);
    ExpectTransform(draws[0].transform,
                    {7 + rect.x * 1.5f, 9 + rect.y * 2, rect.width * 1.5f, rect.height * 2, 3, 0.5f});
    ExpectColour(draws[0].colour, (index & 8) ? kSampleTint : record.colour);
  }
}

TEST_F(TriangleLayerTest, AMissingBoundColourIsStoredAsOpaqueBlackWhichLaterSetsChange) {
  std::vector<RenderLog::Draw> draws;
  RenderLog log(draws);
  // The layer made from the string lives to the end of this statement, long enough for Logged to
  // copy its record.
  const Reference<const Detail::Layer> layer = Logged(Triangle(Make("TriFill(colour: &c; size: 4)")), log);
  ASSERT_TRUE(layer->NeedsState());
  const Reference<GLX::Object> object = SizedObject({10, 10});
  Reference<Vantor::Object> state(layer->CreateState(*object));
  Core::Matrix matrix;
  // Drawn before any align pass, so this shows the colour a new state starts with: white.
  layer->OnDraw(matrix, object->GetSize(), *state, false);
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  ObjectOf<Colour>* stored = Data::Detail::Setter<ObjectOf<Colour>>::Get(*object, Key32("c"));
  ASSERT_NE(stored, nullptr) << "the align pass stores the colour it had to make";
  ExpectColour(stored->GetValue(), kBlack);
  layer->OnDraw(matrix, object->GetSize(), *state, false);
  // Changes only the object's value. The next draw is still black because the state keeps the
  // colour of the last align pass; the draw after the second OnAlign is red.
  stored->GetValue() = {1, 0, 0, 1};
  layer->OnDraw(matrix, object->GetSize(), *state, false);
  layer->OnAlign(*object, state, overdraw);
  layer->OnDraw(matrix, object->GetSize(), *state, false);
  EXPECT_EQ(Data::Detail::Setter<ObjectOf<Colour>>::Get(*object, Key32("c")), stored) << "the same box is kept";
  ASSERT_EQ(draws.size(), 4u);
  ExpectColour(draws[0].colour, kWhite);
  ExpectColour(draws[1].colour, kBlack);
  ExpectColour(draws[2].colour, kBlack);
  ExpectColour(draws[3].colour, {1, 0, 0, 1});
}

TEST_F(TriangleLayerTest, ALoneAmpersandBindsTheObjectsUnnamedColour) {
  const Reference<const Detail::Layer> layer = Make("TriFill(colour: &)");
  const Reference<GLX::Object> object = SizedObject({10, 10});
  // The empty key is what "&" without a name refers to. As the colour is already there, OnAlign
  // adds no entry.
  Data::Detail::Setter<Colour>::Set(*object, Key32(), {0, 1, 0, 1});
  Reference<Vantor::Object> state(layer->CreateState(*object));
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  ExpectColour(static_cast<const TriangleState&>(*state).colour, {0, 1, 0, 1});
  EXPECT_EQ(object->GetEntries().GetSize(), 1u) << "nothing else is stored";
}

TEST_F(TriangleLayerTest, TheLayerHoldsItsTriangleUntilItGoes) {
  System::Graphic& shared = library->GetTriangle(kAlignRight);
  // Taken before the layer exists and compared relatively, so other holders of the shared triangle
  // don't matter.
  const unsigned int before = shared.GetRetainCount();
  Reference<const Detail::Layer> layer = Make("TriFill(direction: right)");
  EXPECT_EQ(shared.GetRetainCount(), before + 1);
  // Replacing the only reference destroys the layer, and its record gives up the triangle.
  layer = Reference<const Detail::Layer>(Detail::g_nulllayer);
  EXPECT_EQ(shared.GetRetainCount(), before);
}

TEST_F(TriangleLayerTest, AThrowingRenderLeavesTheMatrixAsItWasAndPassesTheErrorOn) {
  std::vector<RenderLog::Draw> draws;
  RenderLog log(draws);
  log.throws = true;
  // The box is smaller than the object and set off from its corner, so a box transform left in the
  // matrix after the throw would fail the bit comparison.
  const Reference<const Detail::Layer> layer =
      Logged(Triangle(Make("TriFill(size: 6,4; align: center; indent: 2; direction: bottom)")), log);
  Core::Matrix matrix = PlacedMatrix();
  EXPECT_THROW(layer->OnDraw(matrix, {50, 20}, Vantor::Detail::gNullObject, false), std::runtime_error);
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

}  // namespace
}  // namespace Vantor::GLX::Testing
