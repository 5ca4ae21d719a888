/*
 * Layer text such as "CircleFill(range: 0.5)" is turned into a circle layer, aligned to an object,
 * drawn, and compared with exact geometry, transforms and colours. Control splits on the kind of
 * circle: a full disc stretches one shared graphic at draw time, while a ring or a pie has its
 * triangles built by the align pass and kept as a graphic in the layer's state. The fixture's
 * renderer records what align builds, and a disc log records what draw paints, so a test usually
 * inspects one and expects the other to stay empty. Align has to run before either the state or
 * the recorded calls are read.
 */
#include "framework/gui/layers/CircleLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/DynamicDataEx.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/ShapeLayerTesting.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CircleLayer;
using Detail::CircleProperties;
using CircleState = Detail::DynamicDataEx<System::Graphic>;

class CircleLayerTest : public ShapeLayerTest {
 protected:
  // The result refers into the layer that the reference holds, so the reference must outlive it.
  static const CircleLayer& Circle(const Reference<const Detail::Layer>& layer) {
    EXPECT_TRUE(layer->IsA<CircleLayer>());
    return static_cast<const CircleLayer&>(*layer);
  }

  /// The points one align pass of text over an object of size builds.
  std::vector<Point> Built(const std::string& text, Size size) {
    // Tests call this in loops and still expect one recorded call each time, so they count on
    // Align starting from an empty call list.
    const Reference<const Detail::Layer> layer = Make(text);
    const Reference<GLX::Object> object = NewObject(size);
    Align(*layer, *object);
    EXPECT_EQ(renderer.calls.size(), 1u);
    // A gtest ASSERT cannot be used in a function that returns a value, so the count is checked
    // with EXPECT and this return keeps calls[0] from being read in an empty list.
    if (renderer.calls.empty()) return {};
    EXPECT_EQ(renderer.calls[0].kind, System::kPrimitiveTriangles);
    EXPECT_EQ(renderer.calls[0].options, 1) << "curved geometry is multisampled";
    EXPECT_EQ(renderer.calls[0].lineWidth, 1.0f);
    return renderer.calls[0].points;
  }
};

TEST_F(CircleLayerTest, APlainDiscStretchesTheSharedMultisampledDiscAndKeepsNoState) {
  LoggedDiscs discs;
  const Reference<const Detail::Layer> layer = Make("CircleFill()");
  // Index 16 is the fill bit 0x10 alone: no bound colour (8), no range bits (0x20, 0x40) and no
  // placement bits.
  EXPECT_EQ(Circle(layer).GetIndex(), 16u);
  EXPECT_FALSE(layer->NeedsState()) << "its renderer never calls CreateState";
  // The matrix moves by (7, 9) and scales by 1.5 and 2, so a 40 by 10 object must come out as a 60
  // by 20 disc at (7, 9).
  Core::Matrix matrix = PlacedMatrix();
  layer->OnDraw(matrix, {40, 10}, Vantor::Detail::gNullObject, false);
  ASSERT_EQ(discs.draws.size(), 1u);
  EXPECT_EQ(discs.draws[0].graphic, &discs.multisampled);
  ExpectTransform(discs.draws[0].transform, {7, 9, 40 * 1.5f, 10 * 2, 3, 0.5f});
  ExpectColour(discs.draws[0].colour, kWhite);
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

TEST_F(CircleLayerTest, AThrowingDiscLeavesTheMatrixAsItWas) {
  LoggedDiscs discs;
  discs.multisampled.throws = true;
  // The indent, size and alignment make the disc's rectangle differ from the object's, so drawing
  // needs a transform other than the caller's. The exception then tests that the caller's matrix
  // is intact on the error path too.
  const Reference<const Detail::Layer> layer = Make("CircleFill(indent: 2; size: 4; align: center)");
  Core::Matrix matrix = PlacedMatrix();
  EXPECT_THROW(layer->OnDraw(matrix, {50, 50}, Vantor::Detail::gNullObject, false), std::runtime_error);
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

// In a 20 by 20 object the outer edge has radius 10, so a width of 3 puts the inner edge at 7 and
// the centre line at 8.5. The 480 points are 80 segments × 2 triangles × 3 corners, and 0.01 of
// slack absorbs float rounding.
TEST_F(CircleLayerTest, ARingOfWidthThreeIsABandFromRadiusSevenToTen) {
  const std::vector<Point> points = Built("Circle(width: 3)", {20, 20});
  EXPECT_EQ(points.size(), 480u) << "80 segments of the centre line, two triangles each";
  for (const Point& p : points) {
    const float distance = std::hypot(p.x - 10, p.y - 10);
    EXPECT_GE(distance, 6.99f) << p.x << ", " << p.y;
    EXPECT_LE(distance, 10.01f) << p.x << ", " << p.y;
  }
}

// Half a turn clockwise from the bottom passes the left side and ends at the top, so x stays at or
// below 10. Starting a quarter turn later sweeps from left over the top to right, so y does
// instead. Starts of 1.25 and -0.75 differ from 0.25 by whole turns and must give the same half.
TEST_F(CircleLayerTest, PieStartsAndRangesAreTurnsClockwiseFromTheBottom) {
  const struct {
    const char* text;
    bool leftHalf;
  } cases[] = {
      {"CircleFill(range: 0.5)", true},
      {"CircleFill(range: 0.5; start: 0.25)", false},
      {"CircleFill(range: 0.5; start: 1.25)", false},
      {"CircleFill(range: 0.5; start: -0.75)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<Point> points = Built(c.text, {20, 20});
    EXPECT_EQ(points.size(), 120u) << "40 triangles for half a turn";
    for (const Point& p : points) EXPECT_LE(c.leftHalf ? p.x : p.y, 10.0001f) << p.x << ", " << p.y;
  }
}

// A filled segment is one triangle, so points divided by 3 gives the segments: 960 is 320, 480 is
// 160 and 240 is 80. Doubling the scale at 256 doubles them, while 100 at scale 1 and 64 at scale
// 2 both get 80, the count a 20 by 20 circle has as well.
TEST_F(CircleLayerTest, SegmentsGrowWithTheSizeOnScreen) {
  const struct {
    unsigned int scale;
    Size size;
    std::size_t points;
  } cases[] = {{2, {256, 256}, 960}, {1, {256, 256}, 480}, {1, {100, 100}, 240}, {2, {64, 64}, 240}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width) + " at scale " + std::to_string(c.scale));
    // The density applies while this object lives, so it must be in place before the align inside
    // Built.
    const Density density(c.scale);
    EXPECT_EQ(Built("CircleFill(range: 1)", c.size).size(), c.points);
  }
}

TEST_F(CircleLayerTest, ABoundRangeFollowsTheObjectsValueFromItsNextAlign) {
  const Reference<const Detail::Layer> layer = Make("CircleFill(range: 0.75; range-mod: &)");
  // 0x70 joins the fill bit 0x10 with the two range bits, 0x40 being the one that marks a bound
  // range.
  EXPECT_EQ(Circle(layer).GetIndex(), 0x70u);
  const Reference<GLX::Object> object = NewObject({20, 20});
  Reference<Vantor::Object> state = Align(*layer, *object);
  Value* value = Data::Detail::Setter<Value>::Get(*object, Key32());
  ASSERT_NE(value, nullptr) << "a default value is stored under the empty name";
  EXPECT_EQ(value->minimum, 0);
  EXPECT_EQ(value->maximum, 1);
  EXPECT_EQ(value->normalisedValue, 0);
  // A zero range still hands the renderer one call, with no points in it, so later code can count
  // on a call per align.
  ASSERT_EQ(renderer.calls.size(), 1u);
  EXPECT_TRUE(renderer.calls[0].points.empty()) << "a zero value draws nothing";
  // The literal range is multiplied by the normalised value: 0.75 × 0.5 = 0.375 of a turn, which
  // is 30 of 80 segments, or 90 points.
  value->value = value->normalisedValue = 0.5f;
  // OnAlign is called directly here to reuse the same state, so the earlier call is cleared by
  // hand; otherwise calls[0] would still be the empty one.
  renderer.calls.clear();
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  ASSERT_EQ(renderer.calls.size(), 1u);
  EXPECT_EQ(renderer.calls[0].points.size(), 90u) << "0.375 of a turn";
  EXPECT_EQ(object->GetEntries().GetSize(), 1u) << "the same value is found again";
}

// A range that is infinite or not a number must end as an empty list, and a huge finite one must
// stop at a fixed segment count, or the point array would grow with the number in the text.
TEST_F(CircleLayerTest, NonFiniteOrHugeRangesStayBounded) {
  const Reference<const Detail::Layer> bound = Make("Circle(range-mod: &level)");
  const Reference<GLX::Object> object = NewObject({30, 30});
  for (const float normalised : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(normalised);
    // A Value over a range of zero width holds such a normalised value.
    Reference<Value> value(new (Heap{}) Value());
    value->normalisedValue = normalised;
    Data::Detail::Setter<Value>::Set(*object, Key32("level"), *value);
    Align(*bound, *object);
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_TRUE(renderer.calls[0].points.empty());
  }
  for (const char* text : {"CircleFill(range: 1000000000)", "Circle(range: 1000000000)", "CircleFill(range: 1000)"}) {
    SCOPED_TRACE(text);
    // The limit is sized for a ring, which takes 6 points per segment: 6 × 8192 = 49152. A fill
    // takes 3 per segment and so stays at half of that.
    EXPECT_LE(Built(text, {256, 256}).size(), 6u * 8192) << "one arc stops at 8192 segments";
  }
}

// With an empty name the colour falls back to the layer's literal and the object gains no entry. A
// name the object lacks gives black and adds that black to the object, so aligning changes the
// object.
TEST_F(CircleLayerTest, BoundColoursTakeTheLiteralForTheEmptyNameAndStoreBlackWhenMissing) {
  const struct {
    const char* text;
    Colour drawn;
    std::size_t stored;
  } cases[] = {
      {"CircleFill(colour: &)", kWhite, 0},
      {"CircleFill(colour: {})", kWhite, 0},
      {"CircleFill(colour: &missing)", kBlack, 1},
      {"Circle(colour: &missing; range: 0.5)", kBlack, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LoggedDiscs discs;
    const Reference<const Detail::Layer> layer = Make(c.text);
    EXPECT_TRUE(layer->NeedsState());
    const Reference<GLX::Object> object = NewObject({20, 20});
    const Reference<Vantor::Object> state = Align(*layer, *object);
    EXPECT_EQ(object->GetEntries().GetSize(), c.stored);
    if (c.stored) {
      // White is passed as the fallback, so reading black proves that an entry was really stored.
      ExpectColour(Data::Detail::Setter<Colour>::Get(*object, Key32("missing"), kWhite), kBlack);
    }
    ExpectColour(static_cast<const CircleState&>(*state).colour, c.drawn);
  }
}

// The table has one implementation for each combination of seven flag bits, 128 in all. Each is
// built straight from a record, without parsing text, so combinations are covered whether or not
// text can express them.
TEST_F(CircleLayerTest, EveryEntryKeepsStateAndDrawsAsItsFlagsSay) {
  static_assert(std::size(Detail::kImplementations<CircleLayer>) == 128);
  LoggedDiscs discs;
  const Size size{100, 20};
  const Colour bound{0.9f, 0.8f, 0.7f, 0.6f};
  const Reference<GLX::Object> object = NewObject(size);
  Data::Detail::Setter<Colour>::Set(*object, Key32("tint"), bound);
  Reference<Value> value(new (Heap{}) Value());
  value->normalisedValue = 0.5f;
  Data::Detail::Setter<Value>::Set(*object, Key32("level"), *value);
  for (unsigned int index = 0; index < 128; ++index) {
    SCOPED_TRACE("entry " + std::to_string(index));
    CircleProperties record;
    SetSampleProperties(record, index, kAlignBottom);
    record.start = 0.125f;
    record.range = 0.75f;
    record.rangeKey = Key32("level");
    record.lineWidth = 2;
    const Reference<const Detail::Layer> layer(Detail::kImplementations<CircleLayer>[index](record));
    EXPECT_EQ(Circle(layer).GetIndex(), index);
    // Entries 16 to 31 are plain discs. Of these, 16 to 23 take a literal colour and need no
    // state; 24 to 31 keep state for the bound colour but still build no geometry.
    const bool plainDisc = (index & 0x70) == 0x10;
    EXPECT_EQ(layer->NeedsState(), !(plainDisc && !(index & 8)));
    const Reference<Vantor::Object> state = Align(*layer, *object);
    ASSERT_EQ(renderer.calls.size(), (plainDisc || !layer->NeedsState()) ? 0u : 1u) << "discs build nothing";
    const Rect rect = Detail::MakeRectOf(size, record);
    if (!renderer.calls.empty()) {
      // The object's "level" is 0.5, so entries with 0x40 sweep 0.375 of a turn and the others
      // 0.75. Start and range are expected in built entries even where 0x20 is clear.
      const float range = record.range * ((index & 0x40) ? 0.5f : 1.0f);
      Array<Point> expected;
      if (index & 0x10)
        Detail::AddPieFill(expected, rect, record.start, range);
      else
        Detail::AddPieOutline(expected, rect, record.lineWidth, record.start, range, kNormal);
      EXPECT_EQ(renderer.calls[0].points, PointsOf(expected));
      // The state must hold the very graphic the renderer handed back, since drawing takes it from
      // there.
      EXPECT_EQ(static_cast<const CircleState&>(*state).graphic.Get(), renderer.calls[0].graphic);
    }
    // The log lasts across the whole loop, so it is emptied to leave just this entry's draw.
    discs.draws.clear();
    Core::Matrix matrix = PlacedMatrix();
    layer->OnDraw(matrix, size, *state, false);
    EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
    if (!plainDisc) {
      EXPECT_TRUE(discs.draws.empty()) << "a built circle draws its own graphic";
      continue;
    }
    ASSERT_EQ(discs.draws.size(), 1u);
    EXPECT_EQ(discs.draws[0].graphic, &discs.multisampled);
    ExpectTransform(discs.draws[0].transform,
                    {7 + rect.x * 1.5f, 9 + rect.y * 2, rect.width * 1.5f, rect.height * 2, 3, 0.5f});
    ExpectColour(discs.draws[0].colour, (index & 8) ? bound : record.colour);
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
