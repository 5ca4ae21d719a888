/*
 * Measures and aligns box grid layers over a recording renderer and checks the line or dot
 * geometry they build. Measure finds or makes a record in the object's data and hands it out as
 * the state; align builds the lines into that record, and draw uses them in the layer's own
 * colour. The record also holds a bound cell and the size last built for, so grids that find the
 * same record share lines, and a rebuild needs a new size, a new cell or another measure. Aligning
 * without measuring does nothing.
 */
#include "framework/gui/layers/BoxGridLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/ShapeLayerTesting.h"
#include "framework/gui/layers/tests/UnitGraphics.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::BoxGridLayer;
using Detail::BoxGridProperties;
using Record = BoxGridLayer::DynamicData;

/// A line list's segments as (x0, y0, x1, y1).
struct Segment {
  float x0, y0, x1, y1;
  friend bool operator==(const Segment&, const Segment&) = default;
};

// Points are taken in pairs, as a line list is drawn. A last point without a partner is dropped,
// so a test that cares about an odd count has to check the number of points.
std::vector<Segment> SegmentsOf(const std::vector<Point>& points) {
  std::vector<Segment> segments;
  for (std::size_t i = 0; i + 1 < points.size(); i += 2)
    segments.push_back({points[i].x, points[i].y, points[i + 1].x, points[i + 1].y});
  return segments;
}

class BoxGridLayerTest : public ShapeLayerTest {
 protected:
  /// The state a measure pass leaves for layer on object: the object's
  /// record. The size and the flag of the pass are left alone.
  static Reference<Vantor::Object> Measure(const Detail::Layer& layer, GLX::Object& object) {
    EXPECT_TRUE(layer.NeedsState());
    // CreateState yields the shared null object here; the pass below replaces it with the record,
    // so the reference returned differs from the one created.
    Reference<Vantor::Object> state(layer.CreateState(object));
    EXPECT_EQ(state.Get(), &Vantor::Detail::gNullObject) << "the record comes with the measure pass";
    // Two different nonzero numbers, so that a size overwritten or with its sides swapped is
    // noticed.
    Size needed{3, 4};
    bool flag = false;
    layer.OnAccommodate(object, state, needed, flag);
    EXPECT_EQ(needed.width, 3);
    EXPECT_EQ(needed.height, 4);
    EXPECT_FALSE(flag);
    return state;
  }

  /// The builds of one align pass of layer after a measure pass.
  void MeasureAndAlign(const Detail::Layer& layer, GLX::Object& object, Reference<Vantor::Object>& state) {
    // Whatever was recorded before align is dropped, so that the calls afterwards are the builds
    // of this one pass.
    state = Measure(layer, object);
    renderer.calls.clear();
    float overdraw = 7;
    layer.OnAlign(object, state, overdraw);
    EXPECT_EQ(overdraw, 7) << "the overdraw is left alone";
  }

  /// The points of text's grid over an object of size, built as kind.
  std::vector<Point> Built(const std::string& text, Size size, System::Primitive kind = System::kPrimitiveLines) {
    const Reference<const Detail::Layer> layer = Make(text);
    const Reference<GLX::Object> object = NewObject(size);
    Reference<Vantor::Object> state;
    MeasureAndAlign(*layer, *object, state);
    EXPECT_EQ(renderer.calls.size(), 1u);
    // The expectation above does not stop the function, and reading the first call of an empty
    // list would be undefined behaviour.
    if (renderer.calls.empty()) return {};
    EXPECT_EQ(renderer.calls[0].kind, kind);
    EXPECT_EQ(renderer.calls[0].options, 0);
    EXPECT_EQ(renderer.calls[0].lineWidth, 1.0f);
    EXPECT_EQ(static_cast<const Record&>(*state).graphic.Get(), renderer.calls[0].graphic);
    // The points are copied out, since the layer, the object and the state end with this function.
    return renderer.calls[0].points;
  }
};

// A line stands at the near edge plus a multiple of the cell plus 0.5, columns before rows. The
// far edge gets none: 96 with a cell of 32 has lines at 32.5 and 64.5. With an indent of 4 on 100
// units the box ends at 96, so lines stop at 95.5, and the last one that fits is 4 + 90 + 0.5 =
// 94.5.
TEST_F(BoxGridLayerTest, InnerLinesLieOneCellApartOnPixelCentresWithoutABorder) {
  const struct {
    const char* text;
    Size size;
    std::vector<Segment> lines;
  } cases[] = {
      {"BoxGrid()", {96, 64}, {{32.5f, 0.5f, 32.5f, 64.5f}, {64.5f, 0.5f, 64.5f, 64.5f}, {0.5f, 32.5f, 96.5f, 32.5f}}},
      {"BoxGrid(colour: 200)",
       {100, 50},
       {{32.5f, 0.5f, 32.5f, 50.5f},
        {64.5f, 0.5f, 64.5f, 50.5f},
        {96.5f, 0.5f, 96.5f, 50.5f},
        {0.5f, 32.5f, 100.5f, 32.5f}}},
      {"BoxGrid(indent: 4; cell: 30)",
       {100, 100},
       {{34.5f, 4.5f, 34.5f, 95.5f},
        {64.5f, 4.5f, 64.5f, 95.5f},
        {94.5f, 4.5f, 94.5f, 95.5f},
        {4.5f, 34.5f, 95.5f, 34.5f},
        {4.5f, 64.5f, 95.5f, 64.5f},
        {4.5f, 94.5f, 95.5f, 94.5f}}},
      // Indented lines end one unit shorter than plain ones, even at an indent of 0.
      {"BoxGrid(indent: 0; cell: 40,30)", {80, 60}, {{40.5f, 0.5f, 40.5f, 59.5f}, {0.5f, 30.5f, 79.5f, 30.5f}}},
      {"BoxGrid(indent: 1,2,3,4; cell: 10,20)",
       {30, 50},
       {{11.5f, 2.5f, 11.5f, 45.5f},
        {21.5f, 2.5f, 21.5f, 45.5f},
        {1.5f, 22.5f, 26.5f, 22.5f},
        {1.5f, 42.5f, 26.5f, 42.5f}}},
      {"BoxGrid(cell: 100)", {96, 64}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SegmentsOf(Built(c.text, c.size)), c.lines);
  }
}

// The dots replace the line: a column of 64 units holds 64 / 2 = 32 of them, from 0.5 on. Columns
// come first, so the row starts at index 64.
TEST_F(BoxGridLayerTest, DottedLinesAreADotEveryTwoUnitsDrawnAsPoints) {
  const std::vector<Point> points = Built("BoxGrid(cell: 32; dotted: true)", {96, 64}, System::kPrimitivePoints);
  ASSERT_EQ(points.size(), 32u + 32u + 48u) << "two columns of 32 dots, one row of 48";
  for (unsigned int i = 0; i < 32; ++i) {
    EXPECT_EQ(points[i].x, 32.5f);
    EXPECT_EQ(points[i].y, 0.5f + 2 * i);
  }
  EXPECT_EQ(points[64].x, 0.5f);
  EXPECT_EQ(points[64].y, 32.5f);
  for (const char* text : {"BoxGrid(dotted: True)", "BoxGrid(dotted: 1)", "BoxGrid(dotted: yes)"}) {
    SCOPED_TRACE(text);
    // Two columns and one row of the default cell, with two end points each.
    EXPECT_EQ(Built(text, {96, 64}).size(), 6u) << "only the exact text makes dots";
  }
}

// A cell of 0 or below never moved the line position past the far edge, so these builds used to loop for
// ever; a tiny cell built a million lines.
TEST_F(BoxGridLayerTest, AnAxisWithoutAFinitePositiveCellHasNoLinesAndAnAxisAtMostAFewThousand) {
  // For line cases the two counts are lines, for the dotted one they are already dots: in 100
  // units a line has 50. A cell of 25 gives 3 lines, at 25, 50 and 75. An axis is judged by
  // itself, so 0,25 still has rows. Three numbers, or 1e39, which a float cannot hold, leave no
  // usable cell.
  const struct {
    const char* text;
    std::size_t columns, rows;
  } cases[] = {
      {"BoxGrid(cell: 0)", 0, 0},
      {"BoxGrid(cell: -8)", 0, 0},
      {"BoxGrid(cell: 1,2,3)", 0, 0},
      {"BoxGrid(cell: 0,25)", 0, 3},
      {"BoxGrid(cell: 25,-1)", 3, 0},
      {"BoxGrid(cell: 1e39,25)", 0, 3},
      {"BoxGrid(cell: nan)", 0, 0},
      {"BoxGrid(cell: 0.001)", BoxGridLayer::kMaxLines, BoxGridLayer::kMaxLines},
      {"BoxGrid(cell: 0.001; dotted: true)", BoxGridLayer::kMaxLines * 50, BoxGridLayer::kMaxLines * 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    const bool dotted = text.find("dotted") != std::string::npos;
    const std::vector<Point> points =
        Built(c.text, {100, 100}, dotted ? System::kPrimitivePoints : System::kPrimitiveLines);
    // A line takes two points and a dot one, which is why the factor changes with the kind.
    EXPECT_EQ(points.size(), (c.columns + c.rows) * (dotted ? 1 : 2));
  }
}

// A bound cell is read from the record at align, not from the layer's text. Until someone sets it
// the build has no points, but it still happens and is remembered for that size.
TEST_F(BoxGridLayerTest, ABoundCellComesFromTheObjectsRecordAndIsNoCellUntilSet) {
  const Reference<const Detail::Layer> layer = Make("BoxGrid(cell: &boxes)");
  EXPECT_EQ(static_cast<const BoxGridLayer&>(*layer).GetIndex(), 2u);
  const Reference<GLX::Object> object = NewObject({64, 64});
  Reference<Vantor::Object> state;
  MeasureAndAlign(*layer, *object, state);
  ASSERT_EQ(renderer.calls.size(), 1u);
  EXPECT_TRUE(renderer.calls[0].points.empty()) << "the record's cell starts at 0 x 0";
  EXPECT_EQ(state.Get(), Data::Detail::Setter<Record>::Get(*object, Key32("boxes")));
  // Setting the cell has to make the record forget the size it was built for. The object stays 64
  // x 64, so align would otherwise take the empty lines for current.
  BoxGridLayer::SetCell(*object, Key32("boxes"), {20, 40});
  renderer.calls.clear();
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  ASSERT_EQ(renderer.calls.size(), 1u) << "a new cell rebuilds at the same size";
  EXPECT_EQ(SegmentsOf(renderer.calls[0].points), (std::vector<Segment>{{20.5f, 0.5f, 20.5f, 64.5f},
                                                                        {40.5f, 0.5f, 40.5f, 64.5f},
                                                                        {60.5f, 0.5f, 60.5f, 64.5f},
                                                                        {0.5f, 40.5f, 64.5f, 40.5f}}));
}

// SetCell makes the record if there is none, and the measure pass must then use that one. A second
// record would leave the grid with a cell of 0 x 0. The indent of 2 puts the first column at 2 +
// 24 + 0.5 = 26.5, and the next, at 50, lies beyond the box.
TEST_F(BoxGridLayerTest, ACellSetBeforeTheFirstMeasureIsTheOneTheGridFinds) {
  const Reference<const Detail::Layer> layer = Make("BoxGrid(indent: 2; cell: &)");
  const Reference<GLX::Object> object = NewObject({50, 30});
  BoxGridLayer::SetCell(*object, Key32(), {24, 12});
  EXPECT_EQ(object->GetEntries().GetSize(), 1u);
  Reference<Vantor::Object> state;
  MeasureAndAlign(*layer, *object, state);
  EXPECT_EQ(object->GetEntries().GetSize(), 1u) << "the measure pass finds the record";
  ASSERT_EQ(renderer.calls.size(), 1u);
  EXPECT_EQ(
      SegmentsOf(renderer.calls[0].points),
      (std::vector<Segment>{{26.5f, 2.5f, 26.5f, 27.5f}, {2.5f, 14.5f, 47.5f, 14.5f}, {2.5f, 26.5f, 47.5f, 26.5f}}));
}

TEST_F(BoxGridLayerTest, LinesAreRebuiltOnlyForANewSizeOrAfterAMeasure) {
  const Reference<const Detail::Layer> layer = Make("BoxGrid(cell: 10)");
  const Reference<GLX::Object> object = NewObject({40, 40});
  Reference<Vantor::Object> state;
  MeasureAndAlign(*layer, *object, state);
  ASSERT_EQ(renderer.calls.size(), 1u);
  // A plain pointer on purpose: a counted reference would keep the retain count above 0 and hide
  // whether the record lets the old lines go.
  const System::Graphic* first = renderer.calls[0].graphic;
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  EXPECT_EQ(renderer.calls.size(), 1u) << "the same size builds nothing";
  // Changing one side is enough, as both are compared with the size of the last build.
  object->SetSize({40, 50});
  layer->OnAlign(*object, state, overdraw);
  ASSERT_EQ(renderer.calls.size(), 2u);
  EXPECT_EQ(first->GetRetainCount(), 0u) << "the old lines are let go";
  Size needed{0, 0};
  bool flag = false;
  layer->OnAccommodate(*object, state, needed, flag);
  // The size is the same as before, so this build is due to the measure pass alone, which clears
  // the remembered size.
  layer->OnAlign(*object, state, overdraw);
  EXPECT_EQ(renderer.calls.size(), 3u) << "a measure pass asks for a build";
  // An object of 0 x 0 matches the cleared size: nothing is ever built for it.
  const Reference<GLX::Object> empty = NewObject({0, 0});
  MeasureAndAlign(*layer, *empty, state);
  EXPECT_TRUE(renderer.calls.empty());
  EXPECT_EQ(static_cast<const Record&>(*state).graphic.Get(), Vantor::Detail::NullInstance<System::Graphic>::instance);
}

// Aligned without being measured, the state is the null object, not the record: nothing may treat it as one.
TEST_F(BoxGridLayerTest, AnObjectAlignedWithoutBeingMeasuredBuildsAndDrawsNothing) {
  // The four entries differ in how they get indent and cell, and each has to check the state for
  // itself, in align as well as in draw.
  for (unsigned int index = 0; index < 4; ++index) {
    SCOPED_TRACE("entry " + std::to_string(index));
    BoxGridProperties record;
    const Reference<const Detail::Layer> layer(Detail::kImplementations<BoxGridLayer>[index](record));
    const Reference<GLX::Object> object = NewObject({64, 64});
    Reference<Vantor::Object> state(layer->CreateState(*object));
    renderer.calls.clear();
    float overdraw = 0;
    layer->OnAlign(*object, state, overdraw);
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(state.Get(), &Vantor::Detail::gNullObject);
    Core::Matrix matrix = PlacedMatrix();
    layer->OnDraw(matrix, object->GetSize(), *state, false);
    // Neither pass may make the record on its own; that is left to the measure pass and SetCell.
    EXPECT_EQ(object->GetEntries().GetSize(), 0u);
  }
}

/// A record's graphic pointed at a render log while it lives.
struct LoggedGrid {
  // The record refers to a member of this object. The destructor takes that reference back before
  // the members are destroyed, so the record has to outlive the LoggedGrid and must not be rebuilt
  // meanwhile.
  explicit LoggedGrid(Record& record) : record(record), lines(draws) { record.graphic = &lines; }
  ~LoggedGrid() { record.graphic = Reference<System::Graphic>(); }
  LoggedGrid(const LoggedGrid&) = delete;
  LoggedGrid& operator=(const LoggedGrid&) = delete;

  Record& record;
  // Declared before lines, which is constructed with it and writes to it; the order of the two
  // members has to stay.
  std::vector<RenderLog::Draw> draws;
  RenderLog lines;
};

// With no key in either text, both measure passes find the same record. Whichever grid aligns
// first decides the geometry for both: here a cell of 32 in 64 units, one column and one row, thus
// 4 points. The cell of 8 and the dots of the second are not used, but its colour is.
TEST_F(BoxGridLayerTest, TwoGridsOfOneKeyShareTheLinesOfTheFirstAlignedEachInItsColour) {
  const Reference<const Detail::Layer> coarse = Make("BoxGrid(cell: 32; colour: 255,0,0)");
  const Reference<const Detail::Layer> fine = Make("BoxGrid(cell: 8; colour: 0,0,255; dotted: true)");
  const Reference<GLX::Object> object = NewObject({64, 64});
  Reference<Vantor::Object> coarseState = Measure(*coarse, *object);
  Reference<Vantor::Object> fineState = Measure(*fine, *object);
  EXPECT_EQ(coarseState.Get(), fineState.Get());
  EXPECT_EQ(object->GetEntries().GetSize(), 1u);
  renderer.calls.clear();
  float overdraw = 0;
  coarse->OnAlign(*object, coarseState, overdraw);
  fine->OnAlign(*object, fineState, overdraw);
  ASSERT_EQ(renderer.calls.size(), 1u) << "the second finds the lines built";
  EXPECT_EQ(renderer.calls[0].kind, System::kPrimitiveLines);
  EXPECT_EQ(renderer.calls[0].points.size(), 4u);
  // Attached after both aligns, because a build would replace the log in the record with new
  // lines.
  LoggedGrid logged(static_cast<Record&>(*coarseState));
  Core::Matrix matrix = PlacedMatrix();
  coarse->OnDraw(matrix, {64, 64}, *coarseState, false);
  fine->OnDraw(matrix, {64, 64}, *fineState, true);
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix())) << "no clip, no move";
  ASSERT_EQ(logged.draws.size(), 2u);
  for (const RenderLog::Draw& draw : logged.draws) {
    EXPECT_EQ(draw.graphic, &logged.lines);
    ExpectTransform(draw.transform, {7, 9, 1.5f, 2, 3, 0.5f});
  }
  ExpectColour(logged.draws[0].colour, {1, 0, 0, 1});
  ExpectColour(logged.draws[1].colour, {0, 0, 1, 1});
}

// Bit 1 of the index turns the indent on, bit 2 takes the cell from the object's record. Both
// cells are filled in, 20 in the layer and 25 in the record, so the first column shows which one
// was used.
TEST_F(BoxGridLayerTest, EveryEntryTakesItsIndentAndCellAsItsFlagsSay) {
  static_assert(std::size(Detail::kImplementations<BoxGridLayer>) == 4);
  const Reference<GLX::Object> object = NewObject({60, 40});
  BoxGridLayer::SetCell(*object, Key32("grid"), {25, 15});
  for (unsigned int index = 0; index < 4; ++index) {
    SCOPED_TRACE("entry " + std::to_string(index));
    BoxGridProperties record;
    SetSampleProperties(record, index, kAlignBottom);
    record.cellKey = Key32("grid");
    record.cell = {20, 10};
    const Reference<const Detail::Layer> layer(Detail::kImplementations<BoxGridLayer>[index](record));
    EXPECT_EQ(static_cast<const BoxGridLayer&>(*layer).GetIndex(), index);
    Reference<Vantor::Object> state;
    // The object is shared by the four rounds. Measuring first asks for a new build, even when a
    // round finds a record that an earlier one has already built for this size.
    MeasureAndAlign(*layer, *object, state);
    ASSERT_EQ(renderer.calls.size(), 1u);
    const std::vector<Segment> lines = SegmentsOf(renderer.calls[0].points);
    ASSERT_FALSE(lines.empty());
    // The sample indent is left 3, top 2, right 5, bottom 4.
    const Segment expected = (index & 1) ? Segment{3.5f + ((index & 2) ? 25 : 20), 2.5f, 0, 35.5f}
                                         : Segment{0.5f + ((index & 2) ? 25 : 20), 0.5f, 0, 40.5f};
    EXPECT_EQ(lines[0].x0, expected.x0);
    EXPECT_EQ(lines[0].y0, expected.y0);
    EXPECT_EQ(lines[0].y1, expected.y1);
    // Lives for one round, so the record is free of the log again before the next entry builds
    // into it.
    LoggedGrid logged(static_cast<Record&>(*state));
    Core::Matrix matrix = PlacedMatrix();
    layer->OnDraw(matrix, object->GetSize(), *state, false);
    ASSERT_EQ(logged.draws.size(), 1u);
    ExpectColour(logged.draws[0].colour, record.colour);
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
