/*
 * Runs bar graph layers through measure, align and draw, and compares the sizes, transforms,
 * colours and background geometry that come out. Measure makes the state from the bar array it
 * finds; align works out the pitch, the colour and the background; draw stretches a unit square
 * for a bar and reads the array as it is at that moment. The passes have to run in that order,
 * because a state that measure did not make builds and draws nothing. The fixture's graphics log
 * receives the bars drawn, while the inherited renderer records the geometry that align builds.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/BarGraphLayer.h"
#include "framework/gui/layers/DynamicDataEx.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/ShapeLayerTesting.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::BarGraphLayer;
using Values = BarGraphLayer::Values;

// Bar values that cannot give a finite length; the cases below expect such bars to be skipped
// without closing up the row.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// The bar graph's layers over logged unit graphics: a measure pass, an
/// align pass and a draw, as the stateful renderer runs them.
class BarGraphLayerTest : public ShapeLayerTest {
 protected:
  // The logged graphics come up after the base fixture and go down before it, so their lifetime
  // lies inside that of the renderer and the other things the base provides.
  void SetUp() override {
    ShapeLayerTest::SetUp();
    graphics.emplace();
  }
  void TearDown() override {
    graphics.reset();
    ShapeLayerTest::TearDown();
  }

  /// A new array of bars, stored in object's data under key.
  static Array<float>& SetBars(GLX::Object& object, const std::vector<float>& bars, Key32 key = Key32()) {
    // The returned array is the one inside the stored value, not a copy. A test that keeps the
    // reference can append bars later and see how align and draw react without another measure
    // pass.
    Values& values = *new (Heap{}) Values();
    for (float bar : bars) values.GetValue().Append(bar);
    Data::Detail::Setter<Values>::Set(object, key, values);
    return values.GetValue();
  }
  // Gives null when nothing is stored under key, which tests use to tell a missing array from an
  // empty one.
  static Values* FindBars(GLX::Object& object, Key32 key = Key32()) {
    return Data::Detail::Setter<Values>::Get(object, key);
  }

  /// One measure pass from the size given; the size after it.
  static Size Measure(const Detail::Layer& layer, GLX::Object& object, Reference<Vantor::Object>& state,
                      Size size = {}) {
    // The size passed in matters: a layer without autofit has to hand it back untouched, so
    // callers that check this pass something other than 0 x 0.
    bool flag = false;
    layer.OnAccommodate(object, state, size, flag);
    EXPECT_FALSE(flag) << "the measure flag is left alone";
    return size;
  }
  static void AlignOnce(const Detail::Layer& layer, GLX::Object& object, Reference<Vantor::Object>& state) {
    // An arbitrary nonzero value, so that a write of 0 by the align pass would show up as well.
    float unused = 5;
    layer.OnAlign(object, state, unused);
    EXPECT_EQ(unused, 5);
  }
  /// The draws of one draw pass under matrix.
  std::vector<RenderLog::Draw> Draw(const Detail::Layer& layer, GLX::Object& object, Vantor::Object& state,
                                    Core::Matrix matrix = {}) {
    // The log is emptied first, so the result holds this pass alone. The matrix is taken by value:
    // whatever the draw does to it stays in here, and the one test about restoring it calls OnDraw
    // directly.
    graphics->draws.clear();
    layer.OnDraw(matrix, object.GetSize(), state, true);
    return graphics->draws;
  }
  /// Measure, align, draw: the bars drawn, as rectangles of the object.
  std::vector<Rect> Run(const std::string& text, Size size, const std::vector<float>& bars) {
    // The state starts out empty and is filled by the measure pass. The draw uses the default
    // matrix, so the logged transforms can be read directly as rectangles in the object's units.
    const Reference<const Detail::Layer> layer = Make(text);
    const Reference<GLX::Object> object = NewObject(size);
    SetBars(*object, bars);
    Reference<Vantor::Object> state;
    Measure(*layer, *object, state);
    AlignOnce(*layer, *object, state);
    return Rects(Draw(*layer, *object, *state));
  }
  // A unit square's transform has its corner in the offset and its extent in the scale. A bar that
  // grows the other way therefore appears as a negative width or height, and is not normalised
  // here.
  static std::vector<Rect> Rects(const std::vector<RenderLog::Draw>& draws) {
    std::vector<Rect> rects;
    for (const RenderLog::Draw& draw : draws)
      rects.push_back({draw.transform.offsetX, draw.transform.offsetY, draw.transform.scaleX, draw.transform.scaleY});
    return rects;
  }
  // A failed type check is reported but does not stop the test, and the cast follows regardless.
  // Call it with a state that a measure pass has made.
  static const BarGraphLayer::ObjectData& DataOf(const Reference<Vantor::Object>& state) {
    EXPECT_TRUE(state->IsA<BarGraphLayer::ObjectData>());
    return static_cast<const BarGraphLayer::ObjectData&>(*state);
  }

  // Optional so that SetUp decides when it is built, after the base fixture, and TearDown when it
  // is destroyed, instead of the fixture's constructor and destructor.
  std::optional<LoggedUnitGraphics> graphics;
};

// Three bars in 100 units give 33.33 each, cut to a pitch of 33; the default gap of 1 leaves bars
// 32 wide at 0, 33 and 66. Heights are the value times 40, so 0.5 is 20 high and starts at 40 - 20
// = 20.
TEST_F(BarGraphLayerTest, BarsStandAtWholeUnitStepsAndRiseFromTheBottomEdge) {
  const Reference<const Detail::Layer> layer = Make("BarGraph(colour: 9)");
  const Reference<GLX::Object> object = NewObject({100, 40});
  SetBars(*object, {0.5f, 0.25f, 1});
  Reference<Vantor::Object> state;
  Measure(*layer, *object, state);
  EXPECT_EQ(DataOf(state).inverseCount, 1.0f / 3.0f);
  AlignOnce(*layer, *object, state);
  EXPECT_EQ(DataOf(state).pitch, 33) << "the last unit of the row stays empty";
  const std::vector<RenderLog::Draw> draws = Draw(*layer, *object, *state, PlacedMatrix());
  const Rect expected[] = {{0, 20, 32, 20}, {33, 30, 32, 10}, {66, 0, 32, 40}};
  ASSERT_EQ(draws.size(), 3u);
  // The bar's rectangle goes through the placed matrix: its corner is scaled and then moved by the
  // matrix offset, its extent is scaled only. The opacity passes through unchanged.
  const Core::Matrix placed = PlacedMatrix();
  for (unsigned int i = 0; i < 3; ++i) {
    const Rect& r = expected[i];
    EXPECT_EQ(draws[i].graphic, &graphics->rectangle);
    ExpectTransform(draws[i].transform, {placed.offset.x + r.x * placed.scale.x, placed.offset.y + r.y * placed.scale.y,
                                         r.width * placed.scale.x, r.height * placed.scale.y, 3, placed.opacity});
    EXPECT_EQ(draws[i].transform.reserved, 3) << "the draw state is carried";
    ExpectColour(draws[i].colour, {9 / 255.0f, 9 / 255.0f, 9 / 255.0f, 1});
  }
}

// One row of bars: the layer's text, the object's size, the values, and the rectangles expected in
// object units. A skipped bar has no entry in drawn, so the two lists may differ in length.
struct BarCase {
  const char* name;
  const char* layer;
  Size size;
  std::vector<float> bars;
  std::vector<Rect> drawn;
};

// Lets a failing case show its layer text; without this, GoogleTest would print the struct as raw
// bytes.
void PrintTo(const BarCase& bars, std::ostream* out) { *out << bars.layer; }

class BarGraphBarsTest : public BarGraphLayerTest, public ::testing::WithParamInterface<BarCase> {};

// Comparing the whole list checks the number and order of the draws along with their rectangles,
// so a bar too many fails just as a misplaced one does.
TEST_P(BarGraphBarsTest, EachBarIsOneStretchedUnitSquare) {
  EXPECT_EQ(Run(GetParam().layer, GetParam().size, GetParam().bars), GetParam().drawn);
}

// Halves round to the even number: 0.5 of 5 is 2.5 and becomes 2, 0.5 of 7 is 3.5 and becomes 4.
// In the aligned case an indent of 2 leaves 46 x 26, and a 20 x 10 box at its bottom right starts
// at 28,18. Three bars in 2 units get a pitch of 0, and less the gap a width of -1. In the last
// case 1e38 times 10 overflows a float; the four skipped bars keep their places, so the sixth
// still stands at 5 * 10 = 50.
INSTANTIATE_TEST_SUITE_P(
    Rows, BarGraphBarsTest,
    ::testing::Values(
        BarCase{"HalfAcrossFiveRoundsDownToEven", "BarGraph()", {10, 5}, {0.5f}, {{0, 3, 9, 2}}},
        BarCase{"HalfAcrossSevenRoundsUpToEven", "BarGraph()", {10, 7}, {0.5f}, {{0, 3, 9, 4}}},
        BarCase{"ANegativeValueHangsBelowTheBase", "BarGraph()", {10, 10}, {-0.5f}, {{0, 15, 9, -5}}},
        BarCase{"AValueAboveOneRisesPastTheTop", "BarGraph()", {10, 10}, {1.5f}, {{0, -5, 9, 15}}},
        BarCase{"DownTheYAxisFromTheLeftEdge", "BarGraph(axis: y)", {5, 20}, {0.5f, 1}, {{0, 0, 2, 9}, {0, 10, 5, 9}}},
        BarCase{"ANegativeValueAlongYLiesLeftOfTheEdge", "BarGraph(axis: y)", {10, 10}, {-0.3f}, {{0, 0, -3, 9}}},
        BarCase{"AnyOtherAxisTextIsX", "BarGraph(axis: Y)", {20, 10}, {1, 1}, {{0, 0, 9, 10}, {10, 0, 9, 10}}},
        BarCase{"TheGapAfterEachBar", "BarGraph(gap: 3)", {30, 10}, {1, 0.5f}, {{0, 0, 12, 10}, {15, 5, 12, 5}}},
        BarCase{"AnAlignedBoxInsideTheIndent",
                "BarGraph(indent: 2; size: 20,10; align: bottom-right; gap: 0)",
                {50, 30},
                {1, 0.5f},
                {{28, 18, 10, 10}, {38, 23, 10, 5}}},
        BarCase{"AnIndentedRowAlongY",
                "BarGraph(axis: y; indent: 1,4; gap: 0)",
                {12, 28},
                {1, 0.5f},
                {{1, 4, 10, 10}, {1, 14, 5, 10}}},
        BarCase{"ARowShorterThanTheBarsStacksThemAtTheNearEdge",
                "BarGraph()",
                {2, 10},
                {1, 1, 1},
                {{0, 0, -1, 10}, {0, 0, -1, 10}, {0, 0, -1, 10}}},
        // Lengths that are not finite once scaled used to reach the renderer.
        BarCase{"BarsOfNoFiniteLengthAreLeftOut",
                "BarGraph()",
                {60, 10},
                {0.5f, kNaN, kInfinity, -kInfinity, 1e38f, 1},
                {{0, 5, 9, 5}, {50, 0, 9, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A bars count of 0 means that no array is stored at all, not that an empty one is. The natural
// size is what the measure pass leaves in the size it was given.
struct FitCase {
  const char* name;
  const char* layer;
  unsigned int bars;
  Size natural;
};

class BarGraphFitTest : public BarGraphLayerTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(BarGraphFitTest, TheMeasurePassAsksForRoomForEveryBar) {
  const Reference<const Detail::Layer> layer = Make(GetParam().layer);
  // The object is 1 x 1 and the incoming size 7 x 7. Neither matches a fitted result, so a size
  // copied from the object or left unwritten is noticed.
  const Reference<GLX::Object> object = NewObject({1, 1});
  if (GetParam().bars) SetBars(*object, std::vector<float>(GetParam().bars, 0.5f));
  Reference<Vantor::Object> state;
  EXPECT_EQ(Measure(*layer, *object, state, {7, 7}), GetParam().natural);
}

// Along the axis a bar asks for its width plus the gap, both 1 by default: 4 * (3 + 1) = 16, and 3
// * (1 + 2) = 9 down y. A larger given length wins, as 40 does over 4 * 2 = 8. Indents are added
// on both sides, so 10 x 6 with indents of 1 and 2 becomes 12 x 10. Only the exact text "true"
// turns fitting on.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BarGraphFitTest,
    ::testing::Values(FitCase{"GapAndWidthPerBar", "BarGraph(autofit: true; width: 3)", 4, {16, 0}},
                      FitCase{"DownTheYAxis", "BarGraph(autofit: true; axis: y; gap: 2)", 3, {0, 9}},
                      FitCase{"AtLeastTheGivenLength", "BarGraph(autofit: true; size: 40,6)", 4, {40, 6}},
                      FitCase{"NoArrayGivesTheGivenSizeAndTheIndents",
                              "BarGraph(autofit: true; size: 10,6; indent: 1,2)",
                              0,
                              {12, 10}},
                      FitCase{"AutoLeavesAnAxisAtZero", "BarGraph(autofit: true; size: auto,5)", 2, {4, 5}},
                      FitCase{"WithoutAutofitTheSizeIsLeftAlone", "BarGraph(width: 3)", 4, {7, 7}},
                      FitCase{"OnlyExactlyTrueFits", "BarGraph(autofit: True; width: 3)", 4, {7, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// The array is found under the bound key, but the state itself is stored under the default one.
// Code that looks for either has to use the matching key.
TEST_F(BarGraphLayerTest, EachMeasureStoresANewStateOverTheArrayItFinds) {
  const Reference<const Detail::Layer> layer = Make("BarGraph(value: &bars)");
  const Reference<GLX::Object> object = NewObject({40, 10});
  EXPECT_EQ(&layer->CreateState(*object), &Vantor::Detail::gNullObject) << "the measure pass makes the state";
  Array<float>& bars = SetBars(*object, {1, 1}, Key32("bars"));
  Reference<Vantor::Object> state;
  Measure(*layer, *object, state);
  const Reference<Vantor::Object> first = state;
  EXPECT_EQ(Data::Detail::Setter<BarGraphLayer::ObjectData>::Get(*object, Key32()), first.Get());
  EXPECT_EQ(&DataOf(first).values->GetValue(), &bars);
  // Until an align pass builds one, the background is the shared null graphic rather than a null
  // pointer.
  EXPECT_EQ(DataOf(first).background.Get(), Vantor::Detail::NullInstance<System::Graphic>::instance);
  // A second measure makes a new state and drops the old one from both the object and the caller's
  // reference. A reference kept from an earlier pass, like first, goes on pointing at the outdated
  // state.
  Measure(*layer, *object, state);
  EXPECT_NE(state.Get(), first.Get());
  EXPECT_EQ(Data::Detail::Setter<BarGraphLayer::ObjectData>::Get(*object, Key32()), state.Get()) << "replaced";
  EXPECT_EQ(first->GetRetainCount(), 1u) << "only the test holds the first one now";
}

// With no array under the key, measure stores an empty one there, so later code always finds
// something to append to.
TEST_F(BarGraphLayerTest, WithoutAnArrayAnEmptyOneIsStoredAndNothingDrawn) {
  const Reference<const Detail::Layer> layer = Make("BarGraph(value: &bars; bg-colour: 40)");
  const Reference<GLX::Object> object = NewObject({40, 10});
  Reference<Vantor::Object> state;
  Measure(*layer, *object, state);
  Values* stored = FindBars(*object, Key32("bars"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetValue().GetSize(), 0u);
  EXPECT_EQ(DataOf(state).values.Get(), stored);
  // The reciprocal is 1 for no bars, which avoids a division by zero. The pitch is then the whole
  // row of 40, and the bar appended below has room even without another measure.
  EXPECT_EQ(DataOf(state).inverseCount, 1);
  renderer.calls.clear();
  AlignOnce(*layer, *object, state);
  ASSERT_EQ(renderer.calls.size(), 1u) << "the background of no points";
  EXPECT_TRUE(renderer.calls[0].points.empty());
  EXPECT_EQ(DataOf(state).background.Get(), renderer.calls[0].graphic);
  EXPECT_TRUE(Draw(*layer, *object, *state).empty());
  // The state refers to the stored array itself, so an append is seen by the very next draw.
  stored->GetValue().Append(1);
  EXPECT_EQ(Draw(*layer, *object, *state).size(), 1u) << "a client filling the stored array is seen";
}

// Without the ampersand the text after value names no key. The layer falls back to the default
// key, where the bar was put, and must not create an array under "bars".
TEST_F(BarGraphLayerTest, ValueWithoutABindingReadsTheEmptyName) {
  const Reference<GLX::Object> object = NewObject({40, 10});
  SetBars(*object, {1}, Key32());
  const Reference<const Detail::Layer> layer = Make("BarGraph(value: bars)");
  Reference<Vantor::Object> state;
  Measure(*layer, *object, state);
  AlignOnce(*layer, *object, state);
  EXPECT_EQ(Draw(*layer, *object, *state).size(), 1u);
  EXPECT_EQ(FindBars(*object, Key32("bars")), nullptr);
}

// stored says whether the object has the tint before the passes, storedAfter whether it is found
// there once align has run.
struct ColourCase {
  const char* name;
  const char* layer;
  bool stored;
  Colour drawn;
  bool storedAfter;
};

class BarGraphColourTest : public BarGraphLayerTest, public ::testing::WithParamInterface<ColourCase> {};

// Measure, align and draw run once for a single full bar, so there is exactly one logged colour to
// compare.
TEST_P(BarGraphColourTest, TheBoundColourIsReadAtEachAlign) {
  const ColourCase& colour = GetParam();
  const Reference<GLX::Object> object = colour.stored ? TintedObject({20, 10}) : NewObject({20, 10});
  SetBars(*object, {1});
  const Reference<const Detail::Layer> layer = Make(colour.layer);
  Reference<Vantor::Object> state;
  Measure(*layer, *object, state);
  AlignOnce(*layer, *object, state);
  const std::vector<RenderLog::Draw> draws = Draw(*layer, *object, *state);
  ASSERT_EQ(draws.size(), 1u);
  ExpectColour(draws[0].colour, colour.drawn);
  // A fallback with an alpha of 0, which none of the cases draws. Getting it back means that
  // nothing is stored under the key, even in the case whose literal colour is also red.
  constexpr Colour kAbsent{1, 0, 0, 0};
  const Colour found = Data::Detail::Setter<Colour>::Get(*object, Key32("tint"), kAbsent);
  if (colour.storedAfter)
    ExpectColour(found, colour.drawn);
  else
    ExpectColour(found, kAbsent);
}

// A missing bound colour depends on the background: without one it becomes black and is written
// into the object, with one it is white and the object stays as it was. A colour already stored is
// used and kept in both settings.
INSTANTIATE_TEST_SUITE_P(
    Colours, BarGraphColourTest,
    ::testing::Values(ColourCase{"AbsentIsStoredBlack", "BarGraph(colour: &tint)", false, kBlack, true},
                      ColourCase{"AbsentWithABackgroundIsWhiteAndNotStored", "BarGraph(colour: &tint; bg-colour: 20)",
                                 false, kWhite, false},
                      ColourCase{"Found", "BarGraph(colour: &tint)", true, kSampleTint, true},
                      ColourCase{"FoundWithABackground", "BarGraph(colour: &tint; bg-colour: 20)", true, kSampleTint,
                                 true},
                      ColourCase{"ALiteralIsTheLayers", "BarGraph(colour: 255,0,0)", false, {1, 0, 0, 1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Four bars in 100 units have a pitch of 25, and a gap of 2 leaves slots 23 wide. Slots span the
// full 40 units of height whatever the value, so the bar of 0 has one too.
TEST_F(BarGraphLayerTest, ABackgroundSlotPerBarIsBuiltAtAlignAndDrawnFirst) {
  const Reference<const Detail::Layer> layer = Make("BarGraph(bg-colour: 10,20,30; gap: 2; colour: 5)");
  const Reference<GLX::Object> object = NewObject({100, 40});
  SetBars(*object, {1, 0.5f, 0, 0.25f});
  Reference<Vantor::Object> state;
  Measure(*layer, *object, state);
  renderer.calls.clear();
  AlignOnce(*layer, *object, state);
  ASSERT_EQ(renderer.calls.size(), 1u);
  const RecordingRenderer::Call& slots = renderer.calls[0];
  EXPECT_EQ(slots.kind, System::kPrimitiveTriangles);
  EXPECT_EQ(slots.options, 0);
  EXPECT_EQ(slots.lineWidth, 1.0f);
  EXPECT_EQ(slots.points.size(), 24u) << "six points per bar";
  EXPECT_EQ(QuadBoxes(slots.points),
            (std::vector<Box>{{0, 0, 23, 40}, {25, 0, 48, 40}, {50, 0, 73, 40}, {75, 0, 98, 40}}));

  // The recorded background is swapped for a log that writes to the same list as the unit square.
  // That puts the background and the bars in one sequence, so their order can be checked.
  RenderLog logged(graphics->draws);
  auto& data = const_cast<BarGraphLayer::ObjectData&>(DataOf(state));
  data.background = Reference<System::Graphic>(logged);
  const std::vector<RenderLog::Draw> draws = Draw(*layer, *object, *state, PlacedMatrix());
  // One background and four bars: a bar of value 0 is still drawn, with no height.
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[0].graphic, &logged) << "the background first";
  ExpectTransform(draws[0].transform, Detail::TransformOf(PlacedMatrix()));
  ExpectColour(draws[0].colour, {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1});
  for (unsigned int i = 1; i < 5; ++i) EXPECT_EQ(draws[i].graphic, &graphics->rectangle);
  // The state outlives the log, which is a local of this test. The reference has to be let go
  // here, or the state would keep pointing at a destroyed graphic.
  data.background = Reference<System::Graphic>();
}

// The indent of 2 leaves a box of 26 x 40 at 2,2. Two bars get a pitch of 20 and, less the gap of
// 1, slots 19 high: 2 to 21 and 22 to 41.
TEST_F(BarGraphLayerTest, BackgroundSlotsAlongYSpanTheBoxWidth) {
  const Reference<const Detail::Layer> layer = Make("BarGraph(axis: y; bg-colour: 1; indent: 2)");
  const Reference<GLX::Object> object = NewObject({30, 44});
  SetBars(*object, {1, 1});
  Reference<Vantor::Object> state;
  Measure(*layer, *object, state);
  renderer.calls.clear();
  AlignOnce(*layer, *object, state);
  ASSERT_EQ(renderer.calls.size(), 1u);
  EXPECT_EQ(QuadBoxes(renderer.calls[0].points), (std::vector<Box>{{2, 2, 28, 21}, {2, 22, 28, 41}}));
}

// Pitch, slots and bars take their count at three different moments. Measured with two bars, the
// pitch stays 20 / 2 = 10, so the third and fourth bars stand at 20 and 30, outside an object 20
// wide.
TEST_F(BarGraphLayerTest, BarsAppendedWithoutAMeasureRunPastTheBox) {
  const Reference<const Detail::Layer> layer = Make("BarGraph(bg-colour: 1)");
  const Reference<GLX::Object> object = NewObject({20, 10});
  Array<float>& bars = SetBars(*object, {1, 1});
  Reference<Vantor::Object> state;
  Measure(*layer, *object, state);
  bars.Append(1);
  renderer.calls.clear();
  AlignOnce(*layer, *object, state);
  EXPECT_EQ(DataOf(state).pitch, 10) << "the pitch of the measured count";
  ASSERT_EQ(renderer.calls.size(), 1u);
  EXPECT_EQ(renderer.calls[0].points.size(), 18u) << "the slots of the count at align";
  bars.Append(1);
  const std::vector<Rect> drawn = Rects(Draw(*layer, *object, *state));
  EXPECT_EQ(drawn, (std::vector<Rect>{{0, 0, 9, 10}, {10, 0, 9, 10}, {20, 0, 9, 10}, {30, 0, 9, 10}}))
      << "the bars of the count at draw";
}

// An object aligned and drawn before it was ever measured holds the shared
// null object as its state, which used to be taken for the bar graph's.
TEST_F(BarGraphLayerTest, AStateNotMadeByTheMeasurePassBuildsAndDrawsNothing) {
  // The second text adds a background and the other axis, so the check on the state's type is
  // exercised on both colour paths and both directions.
  for (const char* text : {"BarGraph(colour: &tint)", "BarGraph(colour: &tint; bg-colour: 1; axis: y)"}) {
    SCOPED_TRACE(text);
    const Reference<const Detail::Layer> layer = Make(text);
    const Reference<GLX::Object> object = NewObject({20, 10});
    SetBars(*object, {1, 1});
    // A real state, but of another layer type. Unlike the null object it is an ordinary allocated
    // object, so testing for the null object alone would let it through.
    const Reference<Vantor::Object> other(new (Heap{})
                                              Detail::DynamicDataEx<System::Graphic>(Detail::LayerProperties()));
    for (const Reference<Vantor::Object>& start : {Reference<Vantor::Object>(layer->CreateState(*object)), other}) {
      Reference<Vantor::Object> state = start;
      renderer.calls.clear();
      AlignOnce(*layer, *object, state);
      EXPECT_EQ(state.Get(), start.Get());
      EXPECT_TRUE(renderer.calls.empty());
      // With a proper state the first layer would have stored black under this key. Its absence
      // shows that align stops before it looks up the colour.
      EXPECT_EQ(Data::Detail::Setter<ObjectOf<Colour>>::Get(*object, Key32("tint")), nullptr) << "nothing stored";
      EXPECT_TRUE(Draw(*layer, *object, *state).empty());
    }
  }
}

// The draw changes the matrix while it places bars, so it has to restore it on the way out even
// when a graphic throws. Otherwise whatever is drawn next with that matrix would be shifted.
TEST_F(BarGraphLayerTest, AThrowingRenderLeavesTheMatrixAsItWasAndPassesTheErrorOn) {
  const Reference<const Detail::Layer> layer = Make("BarGraph()");
  const Reference<GLX::Object> object = NewObject({20, 10});
  SetBars(*object, {1, 1});
  Reference<Vantor::Object> state;
  Measure(*layer, *object, state);
  AlignOnce(*layer, *object, state);
  graphics->rectangle.throws = true;
  Core::Matrix matrix = PlacedMatrix();
  EXPECT_THROW(layer->OnDraw(matrix, object->GetSize(), *state, false), std::runtime_error);
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

// A row of 1024 units for 1024 bars gives a pitch of 1, and the gap leaves a width of 0. Such bars
// are still drawn, which the count at the end relies on.
TEST_F(BarGraphLayerTest, DrawingAThousandBarsTouchesNoHeap) {
  const Reference<const Detail::Layer> layer = Make("BarGraph(bg-colour: 1; colour: &tint)");
  const Reference<GLX::Object> object = NewObject({1024, 64});
  SetBars(*object, std::vector<float>(1024, 0.5f));
  Reference<Vantor::Object> state;
  Measure(*layer, *object, state);
  AlignOnce(*layer, *object, state);
  // The log needs room for four frames up front; growing the vector while the counter runs would
  // be counted as heap calls of the draw.
  graphics->draws.reserve(4 * 1024);
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int frame = 0; frame < 4; ++frame) {
    Core::Matrix matrix;
    layer->OnDraw(matrix, object->GetSize(), *state, false);
  }
  // Counting ends before the expectations, so that nothing they allocate is added. The background
  // went to the recorder's graphic and not to this log, hence 1024 draws a frame.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(graphics->draws.size(), 4u * 1024u);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
