/*
 * Checks how Line layer strings turn into records and how those records turn into a single graphic
 * per draw. Parsing yields a table for the position and a record whose flags pick one of 256
 * routines in that table; FromTable makes a layer from the two without a string. A layer with a
 * bound colour or offset goes through CreateState, OnAlign and OnDraw in that order, while the
 * others draw with the null object. LoggedUnitGraphics has to exist before a draw, as it collects
 * the draws that are compared with worked numbers or with DrawByFlags.
 */
#include "framework/gui/layers/LineLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/MakeRect.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::LayerProperties;
using Detail::LineLayer;
using Detail::LineProperties;

class LineLayerTest : public HeldLibraryTest {
 protected:
  Reference<const Detail::Layer> Make(const std::string& text) { return MakeLayer(text, *mStyle); }

  const LineLayer& Line(const Reference<const Detail::Layer>& layer) {
    EXPECT_TRUE(layer->IsA<LineLayer>());
    return static_cast<const LineLayer&>(*layer);
  }

  /// The layer of text as a display of scale 2 makes it: a hairline half a
  /// unit thick, a quarter unit inside its edge.
  Reference<const Detail::Layer> MakeAtScaleTwo(const std::string& text) {
    const Reference<const Detail::Layer> layer = Make(text);
    const LineLayer& parsed = Line(layer);
    LineProperties record = parsed.GetRecord();
    // A given width is in units and stays the same on any display; only the hairline depends on
    // the scale. At scale 2 a pixel is 1 / 2 = 0.5 units and its middle lies 0.25 inside the edge,
    // which is the negative direction at the far edge.
    if (!(record.flags & LineLayer::kWidthGiven)) {
      record.lineWidth = 0.5f;
      record.shift = parsed.GetTable() == LineLayer::kFar ? -0.25f : 0.25f;
    }
    return FromTable(parsed.GetTable(), record);
  }

  // Builds a layer without parsing: table picks one of three arrays of maker functions and
  // record.flags is the index into it. The arrays have 256 entries, so flags must stay below 256.
  // A table that is neither kNear nor kCentre reads the kFar array.
  static Reference<const Detail::Layer> FromTable(unsigned int table, const LineProperties& record) {
    const auto& entries = table == LineLayer::kNear     ? Detail::kImplementations<LineLayer, LineLayer::kNear>
                          : table == LineLayer::kCentre ? Detail::kImplementations<LineLayer, LineLayer::kCentre>
                                                        : Detail::kImplementations<LineLayer, LineLayer::kFar>;
    return Reference<const Detail::Layer>(entries[record.flags](record));
  }

  Reference<GLX::Object> NewObject(Size size) {
    Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    object->SetSize(size);
    return object;
  }

  Reference<Style> mStyle = MakeStyle();
};

// What one string must parse to. Where pixelWide is set, lineWidth is not looked at and the width
// must be one screen pixel of the display the test runs on.
struct ParseCase {
  const char* text;
  unsigned int table;
  // The bits as the cases show them: 0x01 indent or fixed offset, 0x06 size, 0x08 bound colour,
  // 0x10 axis y, 0x20 width, 0x40 dotted, 0x80 bound offset.
  unsigned int flags;
  bool pixelWide;  // else lineWidth
  float lineWidth;
  float shiftPixels;  // the shift in screen pixels
  Margin indent;
  Colour colour;
  Key32 colourKey, offsetKey;
  std::vector<std::string> log;
};

TEST_F(LineLayerTest, ParsingFollowsItsStepsInOrder) {
  const Colour white = kWhite;
  const Colour grey160{160 / 255.0f, 160 / 255.0f, 160 / 255.0f, 1};
  // Words are matched exactly and an unknown one leaves the default: "axis: Y" sets no axis bit,
  // and "centre" stays in table 0 where "center" selects table 1. A fixed offset becomes an indent
  // that moves the rectangle without resizing it, so "offset: 3" gives {3, 3, -3, -3}. A bound
  // offset only stores its key and can stand beside an indent.
  const ParseCase cases[] = {
      {"Line(colour: 255,56)", 0, 0, true, 0, 0.5f, {}, {1, 1, 1, 56 / 255.0f}, Key32(), Key32(), {}},
      {"Line()", 0, 0, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(dotted: false)", 0, 0x40, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(axis: x)", 0, 0, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(axis: Y)", 0, 0, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(axis: y)", 0, 0x10, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(position: center)", 1, 0, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(position: centre)", 0, 0, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(position: left)", 0, 0, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(position: near)", 0, 0, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(position: far)", 2, 0, true, 0, -0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(position: far; width: 1)", 2, 0x20, false, 1, 0, {}, white, Key32(), Key32(), {}},
      {"Line(indent: 3,5; position: left; colour: 160; width: 2)", 0, 0x21, false, 2, 0, {3, 5, 3, 5}, grey160,
       Key32(), Key32(), {}},
      {"Line(offset: 3)", 0, 0x01, true, 0, 0.5f, {3, 3, -3, -3}, white, Key32(), Key32(), {}},
      {"Line(offset: 2,0)", 0, 0x01, true, 0, 0.5f, {2, 0, -2, 0}, white, Key32(), Key32(), {}},
      {"Line(offset: &shift)", 0, 0x81, true, 0, 0.5f, {}, white, Key32(), Key32("shift"), {}},
      {"Line(offset: &bar2; indent: 1)", 0, 0x81, true, 0, 0.5f, {1, 1, 1, 1}, white, Key32(), Key32("bar2"), {}},
      {"Line(offset: {bar})", 0, 0x81, true, 0, 0.5f, {}, white, Key32(), Key32("bar"), {"{id} is deprecated"}},
      {"Line(colour: &)", 0, 0x08, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(colour: {name})", 0, 0x08, true, 0, 0.5f, {}, white, Key32("name"), Key32(), {"{id} is deprecated"}},
      {"Line(colour: {})", 0, 0x08, true, 0, 0.5f, {}, white, Key32(), Key32(), {"{id} is deprecated"}},
      {"Line(size: 10)", 0, 0x06, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
      {"Line(align: right)", 0, 0, true, 0, 0.5f, {}, white, Key32(), Key32(), {}},
  };
  // The expected hairline depends on the display: at scale 2 pixel is 0.5, so a shiftPixels of
  // -0.5 becomes a shift of -0.25.
  const float pixel = 1 / library->GetMaxDensityFactor();
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const LogCapture capture;
    const Reference<const Detail::Layer> layer = Make(c.text);
    const LineLayer& line = Line(layer);
    const LineProperties& record = line.GetRecord();
    EXPECT_EQ(line.GetTable(), c.table);
    EXPECT_EQ(line.GetIndex(), c.flags);
    EXPECT_EQ(record.flags, c.flags);
    // Just a bound colour (0x08) or a bound offset (0x80) makes a line need state; the mask 0x88
    // is the two together.
    EXPECT_EQ(static_cast<const Detail::Layer&>(line).NeedsState(), (c.flags & 0x88) != 0);
    EXPECT_FLOAT_EQ(record.lineWidth, c.pixelWide ? pixel : c.lineWidth);
    EXPECT_FLOAT_EQ(record.shift, c.shiftPixels * pixel);
    EXPECT_EQ(record.indent.left, c.indent.left);
    EXPECT_EQ(record.indent.top, c.indent.top);
    EXPECT_EQ(record.indent.right, c.indent.right);
    EXPECT_EQ(record.indent.bottom, c.indent.bottom);
    EXPECT_EQ(record.alignment, 0u);
    ExpectColour(record.colour, c.colour);
    EXPECT_EQ(record.colourKey, c.colourKey);
    EXPECT_EQ(record.offsetKey, c.offsetKey);
    EXPECT_EQ(capture.GetLines(), c.log);
    if (!c.log.empty()) {
      EXPECT_EQ(capture.GetTypes()[0], Debug::kLogDeprecated);
    }
  }
}

TEST_F(LineLayerTest, WorkedExamplesPlaceTheUnitGraphicsAtDisplayScaleTwo) {
  LoggedUnitGraphics graphics;
  Core::Matrix matrix = PlacedMatrix();
  MakeAtScaleTwo("Line(axis: y; position: far; colour: 224)")->OnDraw(matrix, {100, 20}, Vantor::Detail::gNullObject,
                                                                      false);
  MakeAtScaleTwo("Line(indent: 3,5; position: left; colour: 160; width: 2)")
      ->OnDraw(matrix, {100, 20}, Vantor::Detail::gNullObject, false);
  ASSERT_EQ(graphics.draws.size(), 2u);
  EXPECT_EQ(graphics.draws[0].graphic, &graphics.hline);
  // PlacedMatrix moves by (7, 9), scales by (1.5, 2) and carries opacity 0.5. The far line sits at
  // 20 - 0.25 = 19.75 and lands at 9 + 39.5 = 48.5. Its height is 1 * 2 and not 0.5 * 2, because a
  // hairline's graphic counts as one unit thick whatever lineWidth says.
  ExpectTransform(graphics.draws[0].transform, {7, 9 + 19.75f * 2, 100 * 1.5f, 2, 0, 0.5f});
  ExpectColour(graphics.draws[0].colour, {224 / 255.0f, 224 / 255.0f, 224 / 255.0f, 1});
  EXPECT_EQ(graphics.draws[1].graphic, &graphics.rectangle);
  // The indent leaves a height of 20 - 2 * 5 = 10 units. A given width takes the rectangle
  // graphic, which starts right at the indented edge with no pixel shift.
  ExpectTransform(graphics.draws[1].transform, {7 + 3 * 1.5f, 9 + 5 * 2, 2 * 1.5f, 10 * 2, 0, 0.5f});
}

struct EdgeCase {
  const char* text;
  System::Transform expected;
};

TEST_F(LineLayerTest, LengthsAndThicknessesReachTheGraphicUnclamped) {
  // A graphic is drawn even for a zero or negative length. In the first case the indent takes 15
  // from top and bottom, so the height is 20 - 30 = -10. In the third, 10 units centred in 100 run
  // from 45 to 55, and the line lies at 55 - 0.25 = 54.75. In the fourth, the offset moves the
  // rectangle to 4..104 and the bar starts at 104 - 3 = 101.
  const EdgeCase cases[] = {
      {"Line(indent: 0,15; colour: 1)", {7 + 0.25f * 1.5f, 9 + 15 * 2, 1.5f, -10 * 2, 0, 0.5f}},
      {"Line(width: 0; colour: 1)", {7, 9, 0, 20 * 2, 0, 0.5f}},
      {"Line(position: far; size: 10; align: center; colour: 1)", {7 + 54.75f * 1.5f, 9 + 5 * 2, 1.5f, 10 * 2, 0, 0.5f}},
      {"Line(position: far; width: 3; offset: 4; colour: 1)", {7 + 101 * 1.5f, 9 + 4 * 2, 3 * 1.5f, 20 * 2, 0, 0.5f}},
      {"Line(position: center; axis: y; colour: 1)", {7, 9 + 10.25f * 2, 100 * 1.5f, 2, 0, 0.5f}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.text);
    LoggedUnitGraphics graphics;
    Core::Matrix matrix = PlacedMatrix();
    MakeAtScaleTwo(c.text)->OnDraw(matrix, {100, 20}, Vantor::Detail::gNullObject, false);
    ASSERT_EQ(graphics.draws.size(), 1u);
    ExpectTransform(graphics.draws[0].transform, c.expected);
  }
}

/// What entry index of table draws, worked out from its flags as they run.
struct ReferenceDraw {
  const System::Graphic* graphic;
  System::Transform transform;
  Colour colour;
};

// Recomputes a draw with plain branches on the index bits, as an independent answer to hold
// against the table's routine. It works along the axis the position is measured on: a and e are
// the rectangle's start and length there, and at is where the line goes. These become x and y only
// at the end, so both axes share the same arithmetic.
ReferenceDraw DrawByFlags(const LoggedUnitGraphics& graphics, unsigned int table, unsigned int index,
                          const LineProperties& record, const Colour& bound, float offset, const Core::Matrix& m,
                          Size size) {
  const bool axisY = index & 0x10, bar = index & 0x20, dotted = index & 0x40;
  const Rect rect = Detail::MakeRectOf(size, record);
  const float a = axisY ? rect.y : rect.x, e = axisY ? rect.height : rect.width;
  const float d = (index & 0x80) ? offset : 0;
  float at = 0;
  // In the far table a bar is pulled back by its own width so that it ends at the far edge: a = 0,
  // e = 100, width 3 and d = 2.5 give 99.5. In the other tables it starts at a + d. A bar does not
  // use record.shift.
  if (bar) {
    at = table == LineLayer::kFar ? a + e - record.lineWidth + d : a + d;
  } else {
    const float along = table == LineLayer::kNear ? 0 : (table == LineLayer::kCentre ? e / 2 : e);
    at = a + along + record.shift + d;
  }
  const float across = bar ? record.lineWidth : 1;
  ReferenceDraw draw;
  const System::Graphic* line = axisY ? (dotted ? &graphics.hlineDotted : &graphics.hline)
                                       : (dotted ? &graphics.vlineDotted : &graphics.vline);
  draw.graphic = bar ? &graphics.rectangle : line;
  const float x = axisY ? rect.x : at, y = axisY ? at : rect.y;
  const float width = axisY ? rect.width : across, height = axisY ? across : rect.height;
  draw.transform = {m.offset.x + x * m.scale.x, m.offset.y + y * m.scale.y, m.scale.x * width, m.scale.y * height, 0,
                    m.opacity};
  draw.colour = (index & 0x08) ? bound : record.colour;
  return draw;
}

TEST_F(LineLayerTest, EveryEntryOfTheThreeTablesDrawsAsItsFlagsSay) {
  static_assert(std::size(Detail::kImplementations<LineLayer, LineLayer::kNear>) == 256);
  static_assert(std::size(Detail::kImplementations<LineLayer, LineLayer::kFar>) == 256);
  // A set drops repeated function pointers, so 3 * 256 = 768 members mean that no two entries
  // share a routine.
  std::set<Detail::LineLayer::Binder<0>::Function> entries;
  for (const auto* table : {Detail::kImplementations<LineLayer, LineLayer::kNear>,
                            Detail::kImplementations<LineLayer, LineLayer::kCentre>,
                            Detail::kImplementations<LineLayer, LineLayer::kFar>})
    entries.insert(table, table + 256);
  EXPECT_EQ(entries.size(), 768u) << "every position and index has its own routine";
  LoggedUnitGraphics graphics;
  const Size size{100, 20};
  const Colour bound{0.9f, 0.8f, 0.7f, 0.6f};
  const Reference<GLX::Object> object = NewObject(size);
  // Both values are on the object before OnAlign looks for them. The loop sets the offset key
  // itself, but leaves the colour key to SetSampleProperties, so the name used for the colour has
  // to match the one set there.
  Data::Detail::Setter<float>::Set(*object, Key32("across"), 2.5f);
  Data::Detail::Setter<Colour>::Set(*object, Key32("tint"), bound);
  for (unsigned int table : {LineLayer::kNear, LineLayer::kCentre, LineLayer::kFar}) {
    for (unsigned int index = 0; index < 256; ++index) {
      SCOPED_TRACE("table " + std::to_string(table) + " entry " + std::to_string(index));
      LineProperties record;
      SetSampleProperties(record, index, kAlignRight);
      record.offsetKey = Key32("across");
      record.lineWidth = 3;
      record.shift = table == LineLayer::kFar ? -0.25f : 0.25f;
      const Reference<const Detail::Layer> layer = FromTable(table, record);
      EXPECT_EQ(Line(layer).GetIndex(), index);
      EXPECT_EQ(layer->NeedsState(), (index & 0x08) || (index & 0x80));
      Reference<Vantor::Object> state(Vantor::Detail::gNullObject);
      if (layer->NeedsState()) {
        state = &layer->CreateState(*object);
        // Starts at 7 instead of 0, so that OnAlign writing a 0 would show up as well.
        float overdraw = 7;
        layer->OnAlign(*object, state, overdraw);
        EXPECT_EQ(overdraw, 7) << "a line needs no overdraw";
      }
      graphics.draws.clear();
      Core::Matrix matrix = PlacedMatrix();
      const Core::Matrix entry = PlacedMatrix();
      layer->OnDraw(matrix, size, *state, false);
      // The last argument makes no difference to a line: both draws must match the same expected
      // values and leave the matrix bit for bit as it was.
      layer->OnDraw(matrix, size, *state, true);
      EXPECT_TRUE(SameTransformBits(matrix, entry));
      ASSERT_EQ(graphics.draws.size(), 2u);
      const ReferenceDraw expected = DrawByFlags(graphics, table, index, record, bound, 2.5f, entry, size);
      for (const RenderLog::Draw& draw : graphics.draws) {
        EXPECT_EQ(draw.graphic, expected.graphic);
        ExpectTransform(draw.transform, expected.transform);
        ExpectColour(draw.colour, expected.colour);
      }
    }
  }
}

TEST_F(LineLayerTest, AlignStoresBlackAndZeroWhereTheObjectHasNone) {
  LoggedUnitGraphics graphics;
  const Reference<const Detail::Layer> layer = Make("Line(colour: &c)");
  const Reference<GLX::Object> object = NewObject({10, 10});
  Reference<Vantor::Object> state(layer->CreateState(*object));
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  // OnAlign has written a value for the missing name into the object itself, so it can be read
  // back by its key.
  ObjectOf<Colour>* colour = Data::Detail::Setter<ObjectOf<Colour>>::Get(*object, Key32("c"));
  ASSERT_NE(colour, nullptr);
  ExpectColour(colour->GetValue(), {0, 0, 0, 1});
  ObjectOf<float>* offset = Data::Detail::Setter<ObjectOf<float>>::Get(*object, Key32());
  ASSERT_NE(offset, nullptr) << "the unused offset binding stores its float too";
  EXPECT_EQ(offset->GetValue(), 0.0f);
  Core::Matrix matrix;
  layer->OnDraw(matrix, object->GetSize(), *state, false);
  ASSERT_EQ(graphics.draws.size(), 1u);
  ExpectColour(graphics.draws[0].colour, {0, 0, 0, 1});

  // Changes the stored colour in place. A draw uses the copy taken by the last OnAlign, so the
  // next one is still black and only the draw after another OnAlign turns red.
  colour->GetValue() = {1, 0, 0, 1};
  layer->OnDraw(matrix, object->GetSize(), *state, false);
  {
    SCOPED_TRACE("the colour is copied at align only");
    ExpectColour(graphics.draws[1].colour, {0, 0, 0, 1});
  }
  layer->OnAlign(*object, state, overdraw);
  layer->OnDraw(matrix, object->GetSize(), *state, false);
  ExpectColour(graphics.draws[2].colour, {1, 0, 0, 1});
}

TEST_F(LineLayerTest, ABoundOffsetChangedInPlaceMovesTheLineAtTheNextDraw) {
  LoggedUnitGraphics graphics;
  const Reference<const Detail::Layer> layer = Make("Line(offset: &o; width: 2; colour: 9)");
  const Reference<GLX::Object> object = NewObject({40, 10});
  Data::Detail::Setter<float>::Set(*object, Key32("o"), 2.5f);
  Reference<Vantor::Object> state(layer->CreateState(*object));
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  Core::Matrix matrix;
  layer->OnDraw(matrix, object->GetSize(), *state, false);
  // No OnAlign follows this change: unlike the colour, the offset takes effect at the next draw.
  // The rectangle starts at 0, so offsetX is the offset itself, first 2.5 and then -1.
  Data::Detail::Setter<float>::Set(*object, Key32("o"), -1.0f);
  layer->OnDraw(matrix, object->GetSize(), *state, false);
  ASSERT_EQ(graphics.draws.size(), 2u);
  EXPECT_FLOAT_EQ(graphics.draws[0].transform.offsetX, 2.5f);
  EXPECT_FLOAT_EQ(graphics.draws[1].transform.offsetX, -1.0f);
  ObjectOf<Colour>* colour = Data::Detail::Setter<ObjectOf<Colour>>::Get(*object, Key32());
  ASSERT_NE(colour, nullptr) << "the unused colour binding stores black under the empty name";
  // The black stored by the unused binding must not reach the draw: without the bound colour bit,
  // the record's own 9 / 255 is used.
  ExpectColour(graphics.draws[0].colour, {9 / 255.0f, 9 / 255.0f, 9 / 255.0f, 1});
}

TEST_F(LineLayerTest, AThrowingGraphicLeavesTheMatrixAsItWasAndPassesTheErrorOn) {
  LoggedUnitGraphics graphics;
  // Both throw because the two strings take different graphics: the hairline draws vline and the
  // bar draws rectangle.
  graphics.vline.throws = graphics.rectangle.throws = true;
  for (const char* text : {"Line(colour: 1)", "Line(width: 3; position: far; indent: 2)"}) {
    SCOPED_TRACE(text);
    const Reference<const Detail::Layer> layer = Make(text);
    Core::Matrix matrix = PlacedMatrix();
    matrix.reserved = 0x1234;
    // A second matrix built the same way shows what the first held before the draw, since OnDraw
    // gets a matrix it can change and must hand it back unchanged even when it throws.
    Core::Matrix entry = PlacedMatrix();
    entry.reserved = 0x1234;
    EXPECT_THROW(layer->OnDraw(matrix, {50, 50}, Vantor::Detail::gNullObject, false), std::runtime_error);
    EXPECT_TRUE(SameTransformBits(matrix, entry));
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
