/*
 * Follows grid layers from the layer string through the state and the align pass to the draw.
 * Creating a state finds the object's Grid under the layer's key or stores a default one; aligning
 * reads that grid and the view, then asks the renderer for a major and a minor build and makes the
 * labels; drawing shows both builds and the labels in the layer's colours. The build tests share a
 * recording view, which has to be set before the align pass, and a recording renderer, whose calls
 * are cleared before a pass. Line positions are in view units, so half of the view's pixel value
 * is a pixel's centre.
 */
#include "framework/gui/layers/GridLayer.h"

#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/RecordingView.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

class GridLayerTest : public HeldLibraryTest {
 protected:
  Reference<const Detail::Layer> Make(const std::string& text) { return MakeLayer(text, *mStyle); }

  // Made while the fixture is constructed, so it is there before SetUp, where GridBuildTest adds
  // the font that "font: Grid" names.
  Reference<Style> mStyle = MakeStyle();
};

// One layer string with the record it has to give. In index a font counts 1 and "dotted: true"
// counts 2, so a string with both expects 3. log holds the lines that making the layer writes,
// empty when nothing is logged.
struct GridCase {
  const char* text;
  Key32 key;
  unsigned int index;
  float colourRed, textRed, minimumSpacing, indent;
  Point textOffset;
  std::vector<std::string> log;
};

// A single colour number is taken over 255: 51 gives 0.2 and 102 gives 0.4. The text colour
// follows the line colour unless a font is given, which is why "text-colour: 102" without one
// still expects 0.2 and its text offset stays at 0. A single offset number serves both axes. A key
// needs "&" or braces before a name; a bare word leaves it empty.
TEST_F(GridLayerTest, LayerStringsGiveTheirRecordsAndVariant) {
  const GridCase cases[] = {
      {"Grid()", Key32(), 0, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(id: &ruler)", Key32("ruler"), 0, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(id: {ruler})", Key32("ruler"), 0, 1, 1, 128, 0, {0, 0}, {"{id} is deprecated"}},
      {"Grid(id: ruler)", Key32(), 0, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(id: &)", Key32(), 0, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(colour: 51; minpx: 40; indent: 3)", Key32(), 0, 0.2f, 0.2f, 40, 3, {0, 0}, {}},
      {"Grid(colour: 51; text-colour: 102; text-offset: 4)", Key32(), 0, 0.2f, 0.2f, 128, 0, {0, 0}, {}},
      {"Grid(font: none; text-colour: 102; text-offset: 4,5)", Key32(), 1, 1, 0.4f, 128, 0, {4, 5}, {}},
      {"Grid(font: none; text-offset: 4)", Key32(), 1, 1, 1, 128, 0, {4, 4}, {}},
      {"Grid(dotted: true)", Key32(), 2, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(dotted: yes)", Key32(), 0, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(dotted: true; font: none; powerfade: 1)", Key32(), 3, 1, 1, 128, 0, {0, 0}, {}},
  };
  for (const GridCase& c : cases) {
    // Opened before the layer is made, since the deprecation line is logged while the string is
    // read, and renewed for each case so that lines do not carry over.
    const LogCapture capture;
    const Reference<const Detail::Layer> layer = Make(c.text);
    // Has to stop the test on failure, because the cast below relies on the layer being a grid
    // layer.
    ASSERT_TRUE(layer->IsA<Grid::Layer>()) << c.text;
    const Grid::Layer& grid = static_cast<const Grid::Layer&>(*layer);
    const Grid::Layer::Properties& properties = grid.GetProperties();
    EXPECT_EQ(grid.GetIndex(), c.index) << c.text;
    EXPECT_TRUE(grid.NeedsState()) << c.text;
    EXPECT_EQ(properties.gridKey, c.key) << c.text;
    EXPECT_FLOAT_EQ(properties.colour.red, c.colourRed) << c.text;
    EXPECT_FLOAT_EQ(properties.textColour.red, c.textRed) << c.text;
    EXPECT_FLOAT_EQ(properties.minimumSpacing, c.minimumSpacing) << c.text;
    EXPECT_FLOAT_EQ(properties.indent, c.indent) << c.text;
    EXPECT_FLOAT_EQ(properties.textOffset.x, c.textOffset.x) << c.text;
    EXPECT_FLOAT_EQ(properties.textOffset.y, c.textOffset.y) << c.text;
    EXPECT_EQ(capture.GetLines(), c.log) << c.text;
    if (!c.log.empty()) {
      EXPECT_EQ(capture.GetTypes()[0], Debug::kLogDeprecated) << c.text;
    }
  }
}

// Two ways to get a grid: the object without one ends up holding a new default grid, and the
// object with one keeps it. In both cases the state refers to the very instance the object holds,
// so later changes to that instance reach the layer.
TEST_F(GridLayerTest, StateSharesTheObjectsGridOrStoresADefaultOne) {
  const Reference<const Detail::Layer> layer = Make("Grid(id: &ruler)");
  Reference<GLX::Object> bare(new (Heap{}) GLX::Object());
  Reference<Vantor::Object> state(layer->CreateState(*bare));
  Grid* stored = Data::Detail::Setter<Grid>::Get(*bare, "ruler");
  ASSERT_NE(stored, nullptr);
  const auto& data = static_cast<const Grid::Layer::ObjectData&>(*state);
  EXPECT_EQ(data.grid.Get(), stored);
  EXPECT_FALSE(stored->GetAxis());
  EXPECT_FLOAT_EQ(stored->GetUnit(), 1);
  EXPECT_FLOAT_EQ(stored->GetOrigin(), 0);

  Reference<GLX::Object> ruled(new (Heap{}) GLX::Object());
  // The opposite axis to the default, and compared by address below, so neither a default grid nor
  // a copy would pass.
  Grid& own = *new (Heap{}) Grid(true);
  Data::Detail::Setter<Grid>::Set(*ruled, "ruler", own);
  Reference<Vantor::Object> shared(layer->CreateState(*ruled));
  EXPECT_EQ(static_cast<const Grid::Layer::ObjectData&>(*shared).grid.Get(), &own);
}

/// A grid layer's object inside a view port whose view the test sets; renderer has the builds.
class GridBuildTest : public GridLayerTest {
 protected:
  using State = Grid::Layer::ObjectData;

  // The port and the object are made here and not as member initializers because they need the
  // library, which the base's SetUp comes before. The font has to be in the style before a test
  // makes a layer that names it.
  void SetUp() override {
    GridLayerTest::SetUp();
    PutFont(*mStyle, "Grid", *mFont);
    mView->size = {1000, 50};
    mView->range = {1000, 50};
    mPort = new (Heap{}) ViewPort(*mView);
    mObject = new (Heap{}) GLX::Object();
    mObject->SetSize({1000, 50});
    // Puts the object inside the port. The align pass reaches the view through this link; an
    // object without it gets no build.
    mObject->SetParent(*mPort);
  }
  // Undoes SetUp in reverse: the object leaves its port first, both are let go next, and the
  // base's part comes last.
  void TearDown() override {
    mObject->Detach();
    mObject = nullptr;
    mPort = nullptr;
    GridLayerTest::TearDown();
  }

  /// A new state of layer for the object after one align pass; the pass's builds are in renderer.calls.
  Reference<Vantor::Object> Aligned(const Detail::Layer& layer, GLX::Object& object) {
    Reference<Vantor::Object> state(layer.CreateState(object));
    // Cleared after the state is made, so the calls left for the test come from the align pass
    // alone.
    renderer.calls.clear();
    // A value other than 0, so that a pass which reset the overdraw would be noticed.
    float overdraw = 7;
    layer.OnAlign(object, state, overdraw);
    EXPECT_EQ(overdraw, 7) << "the overdraw is left alone";
    return state;
  }

  /// The positions along the grid's axis of each line of one build's list, checked to run from start to stop.
  static std::vector<float> Lines(const RecordingRenderer::Call& call, bool vertical, float start, float stop) {
    std::vector<float> at;
    // Two neighbouring points make one line: (0.5, 0) and (0.5, 50) give the vertical line at 0.5.
    // The check on i + 1 keeps an odd last point from being read past the end.
    for (std::size_t i = 0; i + 1 < call.points.size(); i += 2) {
      const Point a = call.points[i], b = call.points[i + 1];
      at.push_back(vertical ? a.x : a.y);
      EXPECT_FLOAT_EQ(vertical ? b.x : b.y, at.back());
      EXPECT_FLOAT_EQ(vertical ? a.y : a.x, start);
      EXPECT_FLOAT_EQ(vertical ? b.y : b.x, stop);
    }
    return at;
  }

  /// The major and the minor build of the last align pass, checked to be solid line lists.
  void ExpectLines(const std::vector<float>& majors, const std::vector<float>& minors, float start = 0,
                   float stop = 50, bool vertical = true) {
    // A failure here leaves this helper but not the test that called it; it guards the two indexed
    // calls below.
    ASSERT_EQ(renderer.calls.size(), 2u);
    for (const RecordingRenderer::Call& call : renderer.calls) {
      EXPECT_EQ(call.kind, System::kPrimitiveLines);
      EXPECT_EQ(call.options, 0);
      EXPECT_EQ(call.lineWidth, 1.0f);
    }
    // The major build comes first. The vectors are compared exactly, without a tolerance, so the
    // expected positions have to be the very floats that the snapping gives.
    EXPECT_EQ(Lines(renderer.calls[0], vertical, start, stop), majors) << "majors";
    EXPECT_EQ(Lines(renderer.calls[1], vertical, start, stop), minors) << "minors";
  }

  // Shares its name with the namespace Data. Data::Detail still finds the namespace in this class,
  // because a name before :: is looked up among namespaces, types and templates and passes over
  // functions.
  static const State& Data(const Reference<Vantor::Object>& state) { return static_cast<const State&>(*state); }

  Reference<GridFont> mFont{*new (Heap{}) GridFont(11, 3)};
  // Kept here as well as given to the port, so a test can change the view between two align
  // passes.
  Reference<RecordingView> mView{new (Heap{}) RecordingView()};
  /// Made once the library lives.
  Reference<ViewPort, false> mPort;
  Reference<GLX::Object, false> mObject;
};

/// The weight of minor lines when the unit's lines would lie spacing pixels apart at a step of one unit.
float Weight(float spacing) {
  // The tests pass the smallest spacing times the pixel size over the unit. For 192 the level is
  // about 7.585, the fade 0.415 and the weight 0.172; a power of two has no fraction and gives the
  // full weight 1.
  const float level = std::log2(spacing);
  // floor and not truncation, as the level can be negative: 2/3 gives -0.585, whose floor is -1,
  // so the fade is 0.585 and the weight about 0.342.
  const float fade = 1 - (level - std::floor(level));
  return fade * fade;
}

TEST_F(GridBuildTest, LinesStepInPowersOfTwoOfTheUnitSnappedToPixelCentres) {
  const struct {
    const char* text;
    float offset, range, pixel, unit;
    std::vector<float> majors, minors;
    float weight;
  } cases[] = {
      {"Grid()", 0, 1000, 1, 1, {0.5f, 256.5f, 512.5f, 768.5f}, {128.5f, 384.5f, 640.5f, 896.5f}, 1},
      // Step 256 at 1.5 units a pixel; the minors fade as 192 pixels approach 128.
      {"Grid()", 0, 1500, 1.5f, 1, {0.75f, 512.25f, 1025.25f}, {257.25f, 768.75f, 1280.25f}, Weight(192)},
      // Scrolled: the first line is the major one at or before the offset.
      {"Grid()", 300, 1000, 1, 1, {256.5f, 512.5f, 768.5f, 1024.5f, 1280.5f}, {384.5f, 640.5f, 896.5f, 1152.5f}, 1},
      // Zoomed in beyond twice the spacing: the step stays at the unit and the minors weigh fully.
      {"Grid(minpx: 4)", 0, 40, 0.25f, 10, {0.125f, 20.125f}, {10.125f, 30.125f}, 1},
      // Positions 1.5 and 4.5 pixels round to even: 2 and 4.
      {"Grid(minpx: 1)", 0, 12, 2, 3, {1, 7}, {5, 9}, Weight(2.0f / 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.offset) + ", pixel " + std::to_string(c.pixel));
    const Reference<const Detail::Layer> layer = Make(c.text);
    Grid& grid = *new (Heap{}) Grid(false);
    grid.SetUnit(c.unit, 0u);
    // Has to be stored before Aligned makes the state, which looks the grid up under the empty
    // key; otherwise a default grid with unit 1 would be used. It takes the place of the previous
    // case's grid.
    Data::Detail::Setter<Grid>::Set(*mObject, Key32(), grid);
    mView->offset = {c.offset, 0};
    mView->range = {c.range, 50};
    mView->pixel = {c.pixel, 1};
    const Reference<Vantor::Object> state = Aligned(*layer, *mObject);
    ExpectLines(c.majors, c.minors);
    EXPECT_NEAR(Data(state).minorWeight, c.weight, 1e-5f);
    EXPECT_TRUE(Data(state).labels.Empty()) << "labels need a font";
  }
}

TEST_F(GridBuildTest, ZoomingOutFadesTheMinorLinesThenTheFormerMajorsBecomeFullMinors) {
  const Reference<const Detail::Layer> layer = Make("Grid()");
  Reference<Vantor::Object> state(layer->CreateState(*mObject));
  // Aligns one state again and again, as a zooming view would, where Aligned would make a new
  // state. The range grows with the pixel size so that 1000 pixels stay in view and the step
  // changes through the zoom alone.
  const auto align = [&](float pixel) {
    mView->pixel = {pixel, 1};
    mView->range = {1000 * pixel, 50};
    renderer.calls.clear();
    float overdraw = 0;
    layer->OnAlign(*mObject, state, overdraw);
    EXPECT_EQ(renderer.calls.size(), 2u);
  };
  float weight = 1;
  // The bound lies between 1.9 and 2, so the rounding error gathered by adding 0.1 cannot let in a
  // pass at 2, where the step is about to double.
  for (float pixel = 1.1f; pixel < 1.95f; pixel += 0.1f) {
    SCOPED_TRACE(pixel);
    align(pixel);
    EXPECT_LT(Data(state).minorWeight, weight) << "minors 256 units apart fade as they near 128 pixels";
    weight = Data(state).minorWeight;
    EXPECT_FLOAT_EQ(renderer.calls[1].points[0].x, std::nearbyint(256 / pixel) * pixel + 0.5f * pixel);
  }
  // At pixel 1.9 the smallest spacing is 128 x 1.9 = 243.2 units, just under 256, and the weight
  // is about 0.0055. At 2.02 it is 258.56, the step becomes 512 and the weight jumps back to about
  // 0.97.
  EXPECT_LT(weight, 0.01f);
  // Copied because the next align clears the calls.
  const std::vector<Point> majors = renderer.calls[0].points;
  align(2.02f);
  EXPECT_GT(Data(state).minorWeight, 0.95f) << "the step doubled";
  // Every second former major line, at odd multiples of 512, is now a minor one.
  ASSERT_GE(renderer.calls[1].points.size(), 2u);
  EXPECT_FLOAT_EQ(renderer.calls[1].points[0].x, std::nearbyint(512 / 2.02f) * 2.02f + 0.5f * 2.02f);
  // Two points a line, so index 2 is where the second major line starts.
  EXPECT_NEAR(majors[2].x, 512, 1) << "a major line before";
}

// The indent counts pixels: 4 pixels of 0.5 units take 2 units off each end, from 0 to 50 down to
// 2 to 48. Inverting the view moves both ends by one pixel, 0.5, and leaves the length alone. With
// 500 pixels as the smallest spacing the step is 512, so one major and one minor line fall within
// 1000.
TEST_F(GridBuildTest, LinesStopShortByTheIndentInPixelsAndMoveDownAPixelOnAnInvertedView) {
  const Reference<const Detail::Layer> layer = Make("Grid(indent: 4; minpx: 500)");
  mView->pixel = {1, 0.5f};
  (void)Aligned(*layer, *mObject);
  ExpectLines({0.5f}, {512.5f}, 2, 48);
  mView->inversion.y = true;
  (void)Aligned(*layer, *mObject);
  ExpectLines({0.5f}, {512.5f}, 2.5f, 48.5f);
}

// Two pixels of 0.5 units make a distance of 1, so an object 10 high gets dots at 0 to 9 and none
// at its end. Across the line the dots sit on the pixel centre, 0.5, as solid lines do; along it
// they start at 0 itself.
TEST_F(GridBuildTest, ADottedGridHasADotEveryTwoPixelsAlongEachLine) {
  const Reference<const Detail::Layer> layer = Make("Grid(dotted: true; minpx: 400)");
  mObject->SetSize({1000, 10});
  mView->pixel = {1, 0.5f};
  (void)Aligned(*layer, *mObject);
  ASSERT_EQ(renderer.calls.size(), 2u);
  const std::vector<Point> dots = {{0.5f, 0}, {0.5f, 1}, {0.5f, 2}, {0.5f, 3}, {0.5f, 4},
                                   {0.5f, 5}, {0.5f, 6}, {0.5f, 7}, {0.5f, 8}, {0.5f, 9}};
  EXPECT_EQ(renderer.calls[0].kind, System::kPrimitivePoints);
  EXPECT_EQ(renderer.calls[0].options, 0);
  EXPECT_EQ(renderer.calls[0].points, dots);
  EXPECT_EQ(renderer.calls[1].kind, System::kPrimitivePoints);
  EXPECT_EQ(renderer.calls[1].points.size(), 10u);
}

// The text offset counts pixels from the line and from the view's bottom edge. Upright, that edge
// is at 20 + 40 = 60 and 5 pixels of 2 units lead to 50; inverted, the bottom is at 20, the label
// goes to 30, and the negative height scale turns the text over so that it reads upright.
TEST_F(GridBuildTest, VerticalLinesAreLabelledAlongTheBottomOfTheViewUprightWhenItIsInverted) {
  const Reference<const Detail::Layer> layer = Make("Grid(font: Grid; minpx: 256; text-offset: 4,5)");
  mView->offset = {0, 20};
  mView->range = {1000, 40};
  mView->pixel = {1, 2};
  const struct {
    bool inverted;
    float y, scaleY;
  } cases[] = {{false, 20 + 40 - 5 * 2, 2}, {true, 20 + 5 * 2, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inverted);
    mView->inversion.y = c.inverted;
    const Reference<Vantor::Object> state = Aligned(*layer, *mObject);
    const State& data = Data(state);
    ASSERT_EQ(data.labels.GetSize(), 4u);
    const wchar_t* texts[] = {L"0", L"256", L"512", L"768"};
    for (unsigned int i = 0; i < 4; ++i) {
      const auto& text = static_cast<const GridText&>(*data.labels[i].text);
      EXPECT_EQ(text.shown, texts[i]);
      // Major and minor labels alternate in one list, and the parity tells them apart: 0 for the
      // major, 1 for the minor.
      EXPECT_EQ(data.labels[i].parity, i % 2);
      EXPECT_EQ(data.labels[i].graphic.Get(), &text.GetGraphic());
      // Labels start from the line's unsnapped position, without the half pixel that the lines
      // get.
      EXPECT_FLOAT_EQ(text.origin.x, 256.0f * i + 4);
      EXPECT_FLOAT_EQ(text.origin.y, c.y);
      EXPECT_FLOAT_EQ(text.scale.width, 1);
      EXPECT_FLOAT_EQ(text.scale.height, c.scaleY);
    }
  }
}

// The axis flag true gives lines across the width, spaced by the vertical pixel size. The view's
// horizontal offset of 300 does not shift their ends, which follow the object's width of 100. A
// font is named, so the missing labels come from the axis.
TEST_F(GridBuildTest, HorizontalLinesRunAcrossTheWidthAndHaveNoLabels) {
  const Reference<const Detail::Layer> layer = Make("Grid(font: Grid; minpx: 20; indent: 1)");
  Grid& grid = *new (Heap{}) Grid(true);
  Data::Detail::Setter<Grid>::Set(*mObject, Key32(), grid);
  mObject->SetSize({100, 80});
  mView->offset = {300, 0};
  mView->range = {100, 80};
  mView->pixel = {0.5f, 1};
  mView->inversion.x = true;
  const Reference<Vantor::Object> state = Aligned(*layer, *mObject);
  // Step 32; the ends stop half a unit (one pixel) short and move by the x flag's pixel.
  ExpectLines({0.5f, 64.5f}, {32.5f}, 0.5f + 0.5f, 100 - 0.5f + 0.5f, false);
  EXPECT_TRUE(Data(state).labels.Empty());
}

// A line's value is its position plus the origin: position 200 has value 0 and is major, 328 has
// value 128 and is minor. The major line at 200 is built although the view starts at 300, so the
// label list starts with it and index 1 is the one at 328.
TEST_F(GridBuildTest, WithAnOriginTheLinesFallOnMultiplesOfTheStepFromTheOrigin) {
  const Reference<const Detail::Layer> layer = Make("Grid(font: Grid)");
  Grid& grid = *new (Heap{}) Grid(false);
  grid.SetOrigin(-200);
  Data::Detail::Setter<Grid>::Set(*mObject, Key32(), grid);
  mView->offset = {300, 0};
  const Reference<Vantor::Object> state = Aligned(*layer, *mObject);
  // The first visible line, at 328 (value 128), is there although the origin is negative.
  ExpectLines({200.5f, 456.5f, 712.5f, 968.5f, 1224.5f}, {328.5f, 584.5f, 840.5f, 1096.5f});
  ASSERT_GE(Data(state).labels.GetSize(), 2u);
  EXPECT_EQ(static_cast<const GridText&>(*Data(state).labels[1].text).shown, L"128");
}

TEST_F(GridBuildTest, WhatTheProgramChangesInTheGridShowsAtTheNextAlign) {
  const Reference<const Detail::Layer> layer = Make("Grid(font: Grid)");
  Reference<Vantor::Object> state = Aligned(*layer, *mObject);
  const auto labelText = [&](unsigned int i) {
    return static_cast<const GridText&>(*Data(state).labels[i].text).shown;
  };
  ASSERT_EQ(Data(state).labels.GetSize(), 8u);
  EXPECT_EQ(labelText(1), L"128");
  // The test set no grid, so this is the default one stored when the state was made, and the state
  // refers to the same instance.
  Grid* grid = Data::Detail::Setter<Grid>::Get(*mObject, Key32());
  ASSERT_NE(grid, nullptr);
  // The second argument sets the decimals of the labels: with 1 the label reads "192.0", with 0 it
  // would have none.
  grid->SetUnit(3, 1u);
  renderer.calls.clear();
  float overdraw = 0;
  layer->OnAlign(*mObject, state, overdraw);
  // Units of 3: the step is 3 x 64 = 192.
  ExpectLines({0.5f, 384.5f, 768.5f}, {192.5f, 576.5f, 960.5f});
  ASSERT_EQ(Data(state).labels.GetSize(), 6u);
  EXPECT_EQ(labelText(1), L"192.0");
}

// First an object without a parent, whose state keeps the null graphics it began with, then one
// that had a build and loses its view, whose graphics and labels stay as they were.
TEST_F(GridBuildTest, OutsideAViewPortNothingIsBuiltAndTheStateStays) {
  const Reference<const Detail::Layer> layer = Make("Grid(font: Grid)");
  const Reference<GLX::Object> outside(new (Heap{}) GLX::Object());
  outside->SetSize({1000, 50});
  Reference<Vantor::Object> state = Aligned(*layer, *outside);
  EXPECT_TRUE(renderer.calls.empty());
  EXPECT_EQ(Data(state).lines[0].Get(), Vantor::Detail::NullInstance<System::Graphic>::instance);
  EXPECT_TRUE(Data(state).labels.Empty());

  // A view port whose view is as large as the null view's counts as none: the last build stays.
  state = Aligned(*layer, *mObject);
  // Only compared by address: a new build would put another graphic into the state.
  const System::Graphic* built = Data(state).lines[0].Get();
  mView->size = kLarge;
  renderer.calls.clear();
  float overdraw = 0;
  layer->OnAlign(*mObject, state, overdraw);
  EXPECT_TRUE(renderer.calls.empty());
  EXPECT_EQ(Data(state).lines[0].Get(), built);
  EXPECT_EQ(Data(state).labels.GetSize(), 8u);
}

// "minpx: 0" used to ask for a line per unit, and a negative unit for a step that never reached the end.
TEST_F(GridBuildTest, ABuildIsBoundedWhateverTheSpacingAndUnit) {
  // points is the sum over the major and the minor build. At unit 1 the range of a million would
  // hold a million lines, and kMaxLines bounds both builds together. A solid line takes 2 points;
  // a dotted one, 50 high with a dot every 2 pixels, takes 25. A unit of 0 or below, or a negative
  // spacing, gives two empty builds.
  const struct {
    const char* text;
    float unit;
    std::size_t points;
  } cases[] = {
      {"Grid(minpx: 0)", 1, 2 * Grid::Layer::kMaxLines},
      {"Grid(minpx: 0; dotted: true)", 1, Grid::Layer::kMaxLines * 25},
      {"Grid()", -1, 0},
      {"Grid()", 0, 0},
      {"Grid(minpx: -5)", 1, 0},
  };
  mView->range = {1e6f, 50};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " unit " + std::to_string(c.unit));
    const Reference<const Detail::Layer> layer = Make(c.text);
    Grid& grid = *new (Heap{}) Grid(false);
    grid.SetUnit(c.unit, 0u);
    Data::Detail::Setter<Grid>::Set(*mObject, Key32(), grid);
    const auto began = std::chrono::steady_clock::now();
    (void)Aligned(*layer, *mObject);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << "prompt";
    ASSERT_EQ(renderer.calls.size(), 2u);
    EXPECT_EQ(renderer.calls[0].points.size() + renderer.calls[1].points.size(), c.points);
  }
}

TEST_F(GridBuildTest, MinorLinesAndLabelsDrawAtTheMinorWeight) {
  const Reference<const Detail::Layer> layer =
      Make("Grid(colour: 93,81,72,192; text-colour: 10,20,30,200; font: Grid; minpx: 256)");
  mView->pixel = {1.5f, 1};
  Reference<Vantor::Object> state = Aligned(*layer, *mObject);
  State& data = static_cast<State&>(*state);
  // The spacing is 256 x 1.5 = 384 units, which gives a fade weight of about 0.172; times the line
  // colour's alpha of 192 / 255 that is about 0.130.
  const float weight = Weight(384) * 192 / 255.0f;
  EXPECT_NEAR(data.minorWeight, weight, 1e-5f);
  std::vector<RenderLog::Draw> draws;
  RenderLog major(draws), minor(draws), majorLabel(draws), minorLabel(draws);
  // Puts logs in place of the built graphics. They share one list, so draws shows the order across
  // all four.
  data.lines[0] = &major;
  data.lines[1] = &minor;
  ASSERT_EQ(data.labels.GetSize(), 2u);
  data.labels[0].graphic = &majorLabel;
  data.labels[1].graphic = &minorLabel;
  Core::Matrix matrix = PlacedMatrix();
  layer->OnDraw(matrix, {1000, 50}, *state, false);
  ASSERT_EQ(draws.size(), 4u);
  const Colour line{93 / 255.0f, 81 / 255.0f, 72 / 255.0f, 192 / 255.0f};
  const Colour text{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 200 / 255.0f};
  // Lines come before labels, so text lies on top, and in both pairs the major part comes before
  // the minor.
  const System::Graphic* order[] = {&major, &minor, &majorLabel, &minorLabel};
  const Colour colours[] = {line,
                            {line.red, line.green, line.blue, line.alpha * weight},
                            text,
                            {text.red, text.green, text.blue, text.alpha * weight}};
  for (unsigned int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(draws[i].graphic, order[i]);
    ExpectColour(draws[i].colour, colours[i]);
    ExpectTransform(draws[i].transform, {7, 9, 1.5f, 2, 3, 0.5f});
  }
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
  // The state was declared before the logs and outlives them, so its references have to let go of
  // these stack objects before the scope ends.
  data.lines[0] = Vantor::Detail::NullInstance<System::Graphic>::instance;
  data.lines[1] = Vantor::Detail::NullInstance<System::Graphic>::instance;
  data.ClearLabels();
}

}  // namespace
}  // namespace Vantor::GLX::Testing
