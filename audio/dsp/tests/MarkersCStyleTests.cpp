/*
 * Checks how style keys become a compiled MarkersCStyle and which rectangles that style then draws
 * for a marker layer. The first half builds styles from key lists and reads their fields. The
 * second half paints a layer with fixed edges, draws it through a known matrix and compares the
 * logged unit graphics, in order, with pieces given in content units. A drawable is chosen by an
 * index whose low four bits stand for fill, cursor, exclude and loop, and trim lines follow
 * whatever those bits are. Layout has to be settled before Paint, since it would replace the
 * painted edges.
 */
#include "audio/dsp/MarkersCStyle.h"

#include "audio/dsp/tests/DisplayTesting.h"
#include "audio/dsp/tests/MarkersTesting.h"
#include "audio/dsp/tests/SampleDisplayFixture.h"

#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace DSP {
namespace {

namespace GLX = Vantor::GLX;
using GLX::Colour;
using GLX::Testing::RenderLog;
using Testing::StyleOf;
using Vantor::Reference;

// One step of an 8-bit colour channel, so expected colours can be written with the same 0 to 255
// numbers as the style keys.
constexpr float kLevel = 1.0f / 255.0f;

// The comparison allows a few units in the last place, because n × kLevel and a channel converted
// another way may round differently.
void ExpectColour(const Colour& actual, const Colour& expected) {
  EXPECT_FLOAT_EQ(actual.red, expected.red);
  EXPECT_FLOAT_EQ(actual.green, expected.green);
  EXPECT_FLOAT_EQ(actual.blue, expected.blue);
  EXPECT_FLOAT_EQ(actual.alpha, expected.alpha);
}

class MarkersCStyleTest : public Testing::SampleDisplayTest {};

TEST_F(MarkersCStyleTest, TheLibrarysDefaultDefinesNoPiecesAndZeroWidths) {
  const MarkersCStyle& style = MarkersCStyle::GetDefault();
  EXPECT_EQ(style.flags, 0);
  // A style without a shading holds the shared null graphic rather than a null pointer.
  EXPECT_EQ(style.excludeGraphic.Get(), Vantor::Detail::NullInstance<Vantor::System::Graphic>::instance);
  for (float value : {style.cursorWidth, style.cursorIndent, style.trimWidth, style.trimIndent, style.loopWidth,
                      style.loopIndent})
    EXPECT_EQ(value, 0.0f);
  for (const Colour* colour : {&style.fillColour, &style.cursorColour, &style.trimColour, &style.loopColour,
                               &style.loopFillColour})
    ExpectColour(*colour, GLX::kBlack);
}

TEST_F(MarkersCStyleTest, AStyleWithoutMarkerKeysSetsOnlyTheLoopBitAndATwoPixelCursor) {
  const MarkersCStyle style(*StyleOf({{"trim-width", {3}}, {"cursor-width", {5}}, {"loop-width", {4}}}));
  // The loop bit is set for a compiled style even with no loop colour; its width of 0 then keeps
  // the edges from showing. Only the library's default style has no bits at all.
  EXPECT_EQ(style.flags, MarkersCStyle::kLoop);
  EXPECT_EQ(style.cursorWidth, 2.0f) << "cursor-width is read only beside cursor-colour";
  EXPECT_EQ(style.trimWidth, 0.0f) << "trim-width is read only beside trim-colour";
  EXPECT_EQ(style.loopWidth, 0.0f);
  EXPECT_EQ(style.excludeGraphic.Get(), Vantor::Detail::NullInstance<Vantor::System::Graphic>::instance);
}

TEST_F(MarkersCStyleTest, ColoursTakeTheLow8BitsOfOneToFourNumbers) {
  // One number is a grey, two are grey and alpha, three are red, green and blue, and four add
  // alpha; where alpha is not given it is 1. Fractions are dropped before the low bits are taken:
  // 300.9 becomes 300, and 300 - 256 = 44. Likewise 256 gives 0 and -1 gives 255. Floats just
  // above 2^32 lie 512 apart, so their low eight bits are zero. Five numbers match no form and
  // leave opaque black.
  const struct {
    std::vector<float> numbers;
    Colour colour;
  } cases[] = {
      {{255}, {1, 1, 1, 1}},
      {{255, 48}, {1, 1, 1, 48 * kLevel}},
      {{230, 255, 4}, {230 * kLevel, 1, 4 * kLevel, 1}},
      {{72, 72, 65, 120}, {72 * kLevel, 72 * kLevel, 65 * kLevel, 120 * kLevel}},
      {{256}, {0, 0, 0, 1}},
      {{-1}, {1, 1, 1, 1}},
      {{300.9f, 1.5f}, {44 * kLevel, 44 * kLevel, 44 * kLevel, 1 * kLevel}},
      // A cast to int would overflow on these; they still cut to their low bits
      // (the second is 2^32 + 256 as a float).
      {{1e10f, 4294967551.0f}, {0, 0, 0, 0}},
      {{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}, {0, 0, 0, 0}},
      {{1, 2, 3, 4, 5}, {0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.numbers));
    const MarkersCStyle style(*StyleOf({{"fill", c.numbers}}));
    EXPECT_EQ(style.flags, MarkersCStyle::kFill | MarkersCStyle::kLoop) << "five numbers still set the flag";
    ExpectColour(style.fillColour, c.colour);
  }
}

TEST_F(MarkersCStyleTest, KeysPresentWithoutTheirSizesTakeOnePixelAndNoInset) {
  const MarkersCStyle style(*StyleOf({{"cursor-colour", {255}}, {"loop-colour", {255, 128}}, {"trim-colour", {9}}}));
  // A trim colour sets no bit of its own. Trim lines are drawn for every index, and their width
  // alone decides whether they can be seen.
  EXPECT_EQ(style.flags, MarkersCStyle::kCursor | MarkersCStyle::kLoop);
  EXPECT_EQ(style.cursorWidth, 1.0f);
  EXPECT_EQ(style.cursorIndent, 0.0f);
  EXPECT_EQ(style.loopWidth, 1.0f);
  EXPECT_EQ(style.loopIndent, 0.0f);
  ExpectColour(style.loopFillColour, GLX::kBlack);
  EXPECT_EQ(style.trimWidth, 1.0f);
  EXPECT_EQ(style.trimIndent, 0.0f);
  ExpectColour(style.trimColour, {9 * kLevel, 9 * kLevel, 9 * kLevel, 1});
}

TEST_F(MarkersCStyleTest, TheProductsMarkersAndTrimBlocksCompile) {
  const MarkersCStyle markers(*StyleOf({{"trim-width", {3}},
                                        {"trim-colour", {230, 255, 4}},
                                        {"loop-colour", {255, 128}},
                                        {"loop-fill", {255, 48}},
                                        {"loop-width", {3}},
                                        {"loop-indent", {2}},
                                        {"cursor-colour", {255}},
                                        {"cursor-width", {3}},
                                        {"cursor-indent", {2}}}));
  // Neither fill nor an exclude key is given, so those two bits stay clear although the trim has a
  // colour and a width.
  EXPECT_EQ(markers.flags, MarkersCStyle::kCursor | MarkersCStyle::kLoop);
  EXPECT_EQ(markers.trimWidth, 3.0f);
  EXPECT_EQ(markers.trimIndent, 0.0f);
  ExpectColour(markers.loopColour, {1, 1, 1, 128 * kLevel});
  ExpectColour(markers.loopFillColour, {1, 1, 1, 48 * kLevel});
  EXPECT_EQ(markers.loopWidth, 3.0f);
  EXPECT_EQ(markers.loopIndent, 2.0f);
  ExpectColour(markers.cursorColour, GLX::kWhite);
  EXPECT_EQ(markers.cursorWidth, 3.0f);
  EXPECT_EQ(markers.cursorIndent, 2.0f);

  const MarkersCStyle trim(*StyleOf({{"trim-width", {3}}, {"exclude-to", {43, 43, 38, 120}},
                                     {"exclude-from", {72, 72, 65, 120}}}));
  // Either exclude-from or a flat exclude sets the bit; the width is ignored here because this
  // block has no trim-colour.
  EXPECT_EQ(trim.flags, MarkersCStyle::kExclude | MarkersCStyle::kLoop);
  EXPECT_EQ(trim.trimWidth, 0.0f) << "no trim lines until the state that gives trim-colour";
  const MarkersCStyle active(*StyleOf({{"trim-width", {3}}, {"trim-colour", {255}}}));
  EXPECT_EQ(active.trimWidth, 3.0f);
  ExpectColour(active.trimColour, GLX::kWhite);
}

TEST_F(MarkersCStyleTest, TheExcludeGradientRunsFromToAtTheBottomToFromAtTheTop) {
  const struct {
    const char* name;
    Testing::StyleValues values;
    Colour bottom, top;
  } cases[] = {
      {"from and to", {{"exclude-from", {72, 72, 65, 120}}, {"exclude-to", {43, 43, 38, 120}}},
       {43 * kLevel, 43 * kLevel, 38 * kLevel, 120 * kLevel}, {72 * kLevel, 72 * kLevel, 65 * kLevel, 120 * kLevel}},
      {"from alone shades to opaque black", {{"exclude-from", {255}}}, GLX::kBlack, GLX::kWhite},
      {"flat", {{"exclude", {10, 20, 30}}}, {10 * kLevel, 20 * kLevel, 30 * kLevel, 1},
       {10 * kLevel, 20 * kLevel, 30 * kLevel, 1}},
      {"from wins over flat", {{"exclude-from", {255}}, {"exclude", {10}}}, GLX::kBlack, GLX::kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Building a style records its shading in the fixture's renderer, so the list is emptied for
    // each case to leave exactly one call.
    renderer.colouredCalls.clear();
    const MarkersCStyle style(*StyleOf(c.values));
    EXPECT_EQ(style.flags & MarkersCStyle::kExclude, MarkersCStyle::kExclude);
    ASSERT_EQ(renderer.colouredCalls.size(), 1u);
    const auto& call = renderer.colouredCalls[0];
    EXPECT_EQ(call.kind, Vantor::System::kPrimitiveTriangles);
    EXPECT_EQ(call.options, 0);
    EXPECT_EQ(call.lineWidth, 1.0f);
    EXPECT_EQ(style.excludeGraphic.Get(), call.graphic);
    // Two triangles of three points on the unit square, later stretched to each shaded area by the
    // draw's transform.
    ASSERT_EQ(call.points.size(), 6u);
    for (const auto& point : call.points) {
      const GLX::Point& at = point.template Get<0>();
      EXPECT_TRUE(at.x == 0 || at.x == 1);
      // The height picks the expected colour below, so a value between 0 and 1 has to end the test
      // rather than be compared with the top colour.
      ASSERT_TRUE(at.y == 0 || at.y == 1);
      ExpectColour(point.template Get<1>(), at.y == 0 ? c.bottom : c.top);
    }
  }
}

TEST_F(MarkersCStyleTest, AStyleNodeIsCompiledOnceAndKeepsItsCompiledStyle) {
  const Reference<GLX::Style> node = StyleOf({{"fill", {255}}});
  const Reference<const MarkersCStyle> first = MarkersCStyle::Of(*node);
  const Reference<const MarkersCStyle> second = MarkersCStyle::Of(*node);
  EXPECT_EQ(first.Get(), second.Get());
  // The compiled style is stored on the node itself under this key, which is how the second call
  // finds it. The key must match the one the style class uses.
  EXPECT_EQ(Vantor::Data::Detail::Setter<MarkersCStyle>::Get(*node, Vantor::Key32(0xAA4845B9u)), first.Get());
  EXPECT_EQ(first->flags, MarkersCStyle::kFill | MarkersCStyle::kLoop);
}

/// One rectangle of the layer in content units, and what it is drawn with.
struct Piece {
  // Compared by address, so a piece names the exact rectangle or shading object that has to be
  // drawn.
  const Vantor::System::Graphic* graphic;
  float x0, y0, x1, y1;
  Colour colour;
};

/// The unit graphics a draw goes through and the shadings it logs.
struct DrawLogs {
  // Declared before shade, which is constructed with a reference to this member's list. Sharing
  // one list is what lets a test check the order between rectangles and shadings.
  GLX::Testing::LoggedUnitGraphics graphics;
  RenderLog shade{graphics.draws};
};

/// A marker layer in a view port whose view shows frames 50 to 450 across
/// 200 pixels (2 frames a pixel) and y 0 to 2 across 100 (0.02 a pixel),
/// drawn through a matrix that records every rectangle and shading.
class MarkersDrawTest : public MarkersCStyleTest {
 protected:
  void SetUp() override {
    MarkersCStyleTest::SetUp();
    // GUI objects are made once the GUI library runs.
    port = new (Vantor::Heap{}) GLX::ViewPort(*view);
    content = new (Vantor::Heap{}) GLX::Object();
    // Moved from the display's content into a view the test sets.
    layer = new (Vantor::Heap{}) Testing::PaintedMarkers(*display);
    logs.emplace();
    port->SetContent(*content);
    layer->SetParent(*content);
    Settle();
    // The scale turns content units into pixels for the view that Settle shows: 200 pixels over
    // 400 frames is 0.5, and 100 pixels over a height of 2 is 50. The offset and opacity are
    // arbitrary but not neutral, so a draw that ignores them fails.
    matrix.offset = {10, 20};
    matrix.scale = {0.5f, 50};
    matrix.opacity = 0.5f;
  }
  void TearDown() override {
    // The layer's style holds the logged shading.
    layer = nullptr;
    content = nullptr;
    port = nullptr;
    logs.reset();
    MarkersCStyleTest::TearDown();
  }

  /// Lays the port out, then puts back the view and the content's height
  /// its layout chose. Paint after it.
  void Settle() {
    // This refresh has to come before Show and SetSize, because the port's layout picks a view and
    // a content height of its own and would overwrite them.
    GLX::Core::Object::Internal::Refresh(*port);
    view->Show(50, 400, {200, 100}, 2);
    content->SetSize({1000, kHeight});
    // The layer's own align runs now, so the edges painted next stay.
    GLX::Core::Object::Internal::Refresh(*content);
  }

  /// The product's blocks merged, so every piece is defined, with a trim
  /// inset of its own and the shading logged.
  Reference<MarkersCStyle> FullStyle() {
    Reference<MarkersCStyle> style(new (Vantor::Heap{}) MarkersCStyle(*StyleOf({{"fill", {255, 40}},
                                                                                {"cursor-colour", {255}},
                                                                                {"cursor-width", {3}},
                                                                                {"cursor-indent", {2}},
                                                                                {"exclude-from", {72, 72, 65, 120}},
                                                                                {"exclude-to", {43, 43, 38, 120}},
                                                                                {"loop-colour", {255, 128}},
                                                                                {"loop-fill", {255, 48}},
                                                                                {"loop-width", {3}},
                                                                                {"loop-indent", {2}},
                                                                                {"trim-colour", {230, 255, 4}},
                                                                                {"trim-width", {3}},
                                                                                {"trim-indent", {1}}})));
    // The compiled gradient would not appear in the log, so it is swapped for a graphic that
    // records its draws in the same list as the rectangles.
    style->excludeGraphic = &logs->shade;
    return style;
  }

  void Draw(unsigned int index) {
    // Each draw starts with an empty list, so what ExpectDraws sees belongs to the latest index
    // only.
    logs->graphics.draws.clear();
    MarkersCStyle::GetDrawable(index).OnDraw(matrix, *layer, false);
  }

  void ExpectDraws(const std::vector<Piece>& pieces, float opacity = 0.5f) const {
    // Fatal, since the loop indexes both lists together. It leaves only this helper, not the
    // calling test.
    ASSERT_EQ(logs->graphics.draws.size(), pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      SCOPED_TRACE("piece " + std::to_string(i));
      const RenderLog::Draw& draw = logs->graphics.draws[i];
      const Piece& piece = pieces[i];
      EXPECT_EQ(draw.graphic, piece.graphic);
      // The expected transform is the matrix applied to the piece. A fill from 100 to 300 and 0.04
      // to 1.96 starts at x 10 + 50 = 60 and y 20 + 2 = 22, and is 100 wide and 96 high.
      EXPECT_NEAR(draw.transform.offsetX, 10 + piece.x0 * 0.5f, 1e-4);
      EXPECT_NEAR(draw.transform.offsetY, 20 + piece.y0 * 50, 1e-4);
      EXPECT_NEAR(draw.transform.scaleX, (piece.x1 - piece.x0) * 0.5f, 1e-4);
      EXPECT_NEAR(draw.transform.scaleY, (piece.y1 - piece.y0) * 50, 1e-4);
      EXPECT_FLOAT_EQ(draw.transform.opacity, opacity);
      ExpectColour(draw.colour, piece.colour);
    }
  }

  static constexpr float kHeight = 2;

  Reference<Testing::ZoomView> view{new (Vantor::Heap{}) Testing::ZoomView()};
  Reference<GLX::ViewPort, false> port;
  Reference<GLX::Object, false> content;
  Reference<Testing::PaintedMarkers, false> layer;
  GLX::Core::Matrix matrix;
  /// The unit rectangle and a shading that log their draws in one list.
  /// Made after the library, which publishes its own unit logs->graphics.
  std::optional<DrawLogs> logs;
};

TEST_F(MarkersDrawTest, EachOfTheSixteenMembersDrawsItsPiecesInOrderThenTheTrimLines) {
  const Reference<MarkersCStyle> style = FullStyle();
  // The four numbers are trim start, trim end, loop start and loop end in frames, followed by the
  // cursor position. The same edges serve most draw tests, so their pieces can be compared.
  layer->Paint(*style, {100, 300, 150, 250}, 200);
  const auto* box = &logs->graphics.rectangle;
  const Colour fill{1, 1, 1, 40 * kLevel}, loop{1, 1, 1, 128 * kLevel}, loopFill{1, 1, 1, 48 * kLevel};
  const Colour trim{230 * kLevel, 1, 4 * kLevel, 1};
  // Widths are 3 pixels of 2 frames; insets 2 (1 for the trim) pixels of 0.02.
  const std::vector<Piece> pieces[4] = {
      {{box, 100, 0.04f, 300, 1.96f, fill}},
      {{box, 200, 0.04f, 206, 1.96f, GLX::kWhite}},
      {{&logs->shade, 50, 0, 100, 2, GLX::kWhite}, {&logs->shade, 300, 0, 450, 2, GLX::kWhite}},
      {{box, 150, 0.04f, 250, 1.96f, loopFill},
       {box, 150, 0.04f, 156, 1.96f, loop},
       {box, 244, 0.04f, 250, 1.96f, loop}},
  };
  const std::vector<Piece> trimLines{{box, 100, 0.02f, 106, 1.98f, trim}, {box, 294, 0.02f, 300, 1.98f, trim}};
  for (unsigned int index = 0; index < 16; ++index) {
    SCOPED_TRACE("member " + std::to_string(index));
    std::vector<Piece> expected;
    // Lower bits are drawn first, so the loop covers the fill and the cursor. Index 5 is binary
    // 0101: one fill, two shades and the two trim lines make five draws, while index 0 leaves the
    // trim lines alone.
    for (unsigned int bit = 0; bit < 4; ++bit)
      if (index & (1u << bit)) expected.insert(expected.end(), pieces[bit].begin(), pieces[bit].end());
    expected.insert(expected.end(), trimLines.begin(), trimLines.end());
    Draw(index);
    ExpectDraws(expected);
  }
  // The template arguments follow the bit order from the lowest up, so 5 = 1 + 4 means fill and
  // exclude.
  EXPECT_EQ(&MarkersCStyle::GetDrawable(5), (&MarkersCStyle::GetDrawable<true, false, true, false>()));
  EXPECT_EQ(&MarkersCStyle::GetDrawable(16 + 5), &MarkersCStyle::GetDrawable(5)) << "bits above the loop are ignored";
}

TEST_F(MarkersDrawTest, TheMatrixComesBackAsItWasAndTheLayersOpacityScalesTheDraw) {
  layer->SetStyle(*StyleOf({{"opacity", {0.5f}}}));
  // The new opacity reaches the layer's layout data through a refresh. Settling comes before Paint
  // so that it does not replace the painted edges.
  Settle();
  const Reference<MarkersCStyle> style = FullStyle();
  layer->Paint(*style, {100, 300, 150, 250}, 200);
  ASSERT_FLOAT_EQ(layer->GetLayoutData().cstyle->GetBlock().opacity, 0.5f);
  Draw(15);
  // OnDraw changes the matrix it is given while it works, so a caller that goes on drawing with it
  // relies on these three being put back.
  EXPECT_EQ(matrix.offset, (GLX::Point{10, 20}));
  EXPECT_EQ(matrix.scale, (GLX::Scale{0.5f, 50}));
  EXPECT_EQ(matrix.opacity, 0.5f);
  ASSERT_FALSE(logs->graphics.draws.empty());
  // The layer's opacity multiplies the matrix's: 0.5 × 0.5 = 0.25, for each piece including the
  // shading and the trim lines.
  for (const RenderLog::Draw& draw : logs->graphics.draws) EXPECT_FLOAT_EQ(draw.transform.opacity, 0.25f);
}

TEST_F(MarkersDrawTest, TheProductsMarkersBlockDrawsTrimLinesALoopOverItsFillAndTheCursor) {
  const Reference<GLX::Style> node = StyleOf({{"trim-width", {3}},
                                              {"trim-colour", {230, 255, 4}},
                                              {"loop-colour", {255, 128}},
                                              {"loop-fill", {255, 48}},
                                              {"loop-width", {3}},
                                              {"loop-indent", {2}},
                                              {"cursor-colour", {255}},
                                              {"cursor-width", {3}},
                                              {"cursor-indent", {2}},
                                              {"fill", {255, 40}}});
  const Reference<const MarkersCStyle> style = MarkersCStyle::Of(*node);
  layer->Paint(*style, {100, 300, 150, 250}, 200);
  // The layer allows fill, cursor and exclude, and shows the loop.
  Draw(style->flags & 15u);
  const auto* box = &logs->graphics.rectangle;
  const Colour loop{1, 1, 1, 128 * kLevel}, trim{230 * kLevel, 1, 4 * kLevel, 1};
  ExpectDraws({{box, 100, 0.04f, 300, 1.96f, {1, 1, 1, 40 * kLevel}},
               {box, 200, 0.04f, 206, 1.96f, GLX::kWhite},
               {box, 150, 0.04f, 250, 1.96f, {1, 1, 1, 48 * kLevel}},
               {box, 150, 0.04f, 156, 1.96f, loop},
               {box, 244, 0.04f, 250, 1.96f, loop},
               {box, 100, 0, 106, 2, trim},
               {box, 294, 0, 300, 2, trim}});
}

TEST_F(MarkersDrawTest, TheTrimBlockShadesOutsideTheTrimAndShowsWhiteLinesOnlyWhenActive) {
  for (bool active : {false, true}) {
    SCOPED_TRACE(active ? "Active" : "plain");
    Reference<MarkersCStyle> style(new (Vantor::Heap{}) MarkersCStyle(
        *StyleOf({{"trim-width", {3}}, {"exclude-to", {43, 43, 38, 120}}, {"exclude-from", {72, 72, 65, 120}}})));
    if (active)
      style = new (Vantor::Heap{}) MarkersCStyle(*StyleOf({{"trim-width", {3}},
                                                           {"exclude-to", {43, 43, 38, 120}},
                                                           {"exclude-from", {72, 72, 65, 120}},
                                                           {"trim-colour", {255}}}));
    style->excludeGraphic = &logs->shade;
    layer->Paint(*style, {100, 300, 150, 250}, 200);
    // A layer with its loop hidden.
    Draw(style->flags & 7u);
    const auto* box = &logs->graphics.rectangle;
    // Three pixels of two frames each when active. Without a trim colour the width is 0, yet both
    // lines are still drawn, as black rectangles of no width, so the list has four entries either
    // way.
    const float width = active ? 6 : 0;
    const Colour lines = active ? GLX::kWhite : GLX::kBlack;
    ExpectDraws({{&logs->shade, 50, 0, 100, 2, GLX::kWhite},
                 {&logs->shade, 300, 0, 450, 2, GLX::kWhite},
                 {box, 100, 0, 100 + width, 2, lines},
                 {box, 300 - width, 0, 300, 2, lines}});
  }
}

// What lies out of view used to be drawn there (a shade of negative width,
// the cursor parked far left), and widened the place the layer drew, which
// its next change drew again.
TEST_F(MarkersDrawTest, WhatLiesOutOfViewIsNotDrawn) {
  const Reference<MarkersCStyle> style = FullStyle();
  const auto* box = &logs->graphics.rectangle;
  const Colour trim{230 * kLevel, 1, 4 * kLevel, 1};
  const struct {
    const char* name;
    unsigned int flags;
    float trimStart, trimEnd, cursor;
    // The view spans 50 to 450. A trim starting at 20 would give a left shade of 20 - 50 = -30
    // frames and one ending at 480 a right shade of 450 - 480 = -30, so each is left out; a trim
    // from 50 to 450 leaves two empty shades. A cursor at 450 begins where the view ends. One at
    // 45 reaches 51, just inside, and is drawn whole rather than cut at the edge.
    std::vector<Piece> pieces;
  } kCases[] = {
      {"a trim starting left of the view", MarkersCStyle::kExclude, 20, 300, 200,
       {{&logs->shade, 300, 0, 450, 2, GLX::kWhite}}},
      {"a trim ending right of the view", MarkersCStyle::kExclude, 100, 480, 200,
       {{&logs->shade, 50, 0, 100, 2, GLX::kWhite}}},
      {"a trim over the whole view", MarkersCStyle::kExclude, 50, 450, 200, {}},
      {"the cursor left of the view", MarkersCStyle::kCursor, 100, 300, -10000, {}},
      {"the cursor right of the view", MarkersCStyle::kCursor, 100, 300, 450, {}},
      {"the cursor's last pixel in view", MarkersCStyle::kCursor, 100, 300, 45,
       {{box, 45, 0.04f, 51, 1.96f, GLX::kWhite}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    layer->Paint(*style, {c.trimStart, c.trimEnd, 150, 250}, c.cursor);
    Draw(c.flags);
    std::vector<Piece> pieces = c.pieces;
    // The trim lines come last, drawn whatever the view shows.
    pieces.push_back({box, c.trimStart, 0.02f, c.trimStart + 6, 1.98f, trim});
    pieces.push_back({box, c.trimEnd - 6, 0.02f, c.trimEnd, 1.98f, trim});
    ExpectDraws(pieces);
  }
}

TEST_F(MarkersDrawTest, TheDefaultStyleDrawsNothingVisible) {
  layer->Paint(MarkersCStyle::GetDefault(), {100, 300, 150, 250}, 200);
  // The layer allows fill, cursor and exclude; the default style defines none.
  Draw(MarkersCStyle::GetDefault().flags & 7u);
  ASSERT_EQ(logs->graphics.draws.size(), 2u);
  // The default style has no bits, so just the two trim lines are drawn, and its trim width of 0
  // makes them invisible.
  for (const RenderLog::Draw& draw : logs->graphics.draws) EXPECT_EQ(draw.transform.scaleX, 0.0f);
}

TEST_F(MarkersDrawTest, ACursorWithoutAWidthIsOnePixelWideFromItsPosition) {
  const Reference<MarkersCStyle> style(new (Vantor::Heap{}) MarkersCStyle(*StyleOf({{"cursor-colour", {255}}})));
  layer->Paint(*style, {100, 300, 150, 250}, 201);
  Draw(MarkersCStyle::kCursor);
  // The cursor comes first, followed by two trim lines of zero width.
  ASSERT_EQ(logs->graphics.draws.size(), 3u);
  // The odd frame 201 falls on 110.5, which shows that the position is not rounded to a whole
  // pixel.
  EXPECT_FLOAT_EQ(logs->graphics.draws[0].transform.offsetX, 10 + 201 * 0.5f);
  EXPECT_FLOAT_EQ(logs->graphics.draws[0].transform.scaleX, 2 * 0.5f) << "one pixel of two frames";
  EXPECT_FLOAT_EQ(logs->graphics.draws[0].transform.scaleY, kHeight * 50);
}

TEST_F(MarkersDrawTest, AFillWithoutALoopIndentSpansTheFullHeight) {
  const Reference<MarkersCStyle> style(
      new (Vantor::Heap{}) MarkersCStyle(*StyleOf({{"fill", {255}}, {"loop-colour", {255}}})));
  layer->Paint(*style, {100, 300, 150, 250}, 200);
  Draw(MarkersCStyle::kFill);
  ASSERT_EQ(logs->graphics.draws.size(), 3u);
  // The loop colour is present without a loop-indent, so the fill's inset is 0 and it runs from y
  // 20 over 2 × 50 = 100 pixels.
  EXPECT_FLOAT_EQ(logs->graphics.draws[0].transform.offsetY, 20);
  EXPECT_FLOAT_EQ(logs->graphics.draws[0].transform.scaleY, kHeight * 50);
}

TEST_F(MarkersDrawTest, DrawingAllocatesNothing) {
  const Reference<MarkersCStyle> style = FullStyle();
  layer->Paint(*style, {100, 300, 150, 250}, 200);
  // Clearing a vector keeps its capacity. The fullest index, 15, logs nine draws, so the recording
  // never has to grow this list while allocations are counted.
  logs->graphics.draws.reserve(64);
  // The first round makes the drawables and lays out what the content had pending.
  for (unsigned int index = 0; index < 16; ++index) Draw(index);
  // The recording renderer writes down each graphics access; that log is the test's, not the draw's.
  renderer.events.reserve(renderer.events.size() + 256);
  // Counting starts here, so the reserves and the warm-up round have to come before it.
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int index = 0; index < 16; ++index) {
    logs->graphics.draws.clear();
    MarkersCStyle::GetDrawable(index).OnDraw(matrix, *layer, false);
  }
  // Stopped before the checks, so that nothing the test library does in them is counted.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
}

}  // namespace
}  // namespace DSP
