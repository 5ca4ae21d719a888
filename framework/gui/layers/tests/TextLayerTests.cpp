/*
 * Builds text and text-edit layers from layer strings and checks what they parse, measure, prepare
 * and draw. The layout cases make a layer against a style that holds a font with fixed metrics,
 * put a text and sometimes an editing state on an object, then run a measure pass and an align
 * pass. The resulting state carries an ordered list of pieces, which the fixture turns back into
 * plain texts and rectangles to compare with the expected ones. The editing state, mask flag and
 * scroll view must be on the object before the passes run. With the grid font a character is 6
 * wide and a line reaches 11 above its baseline and 3 below, so the expected positions can be
 * worked out by hand.
 */
#include "framework/gui/layers/TextEditLayer.h"
#include "framework/gui/layers/TextLayer.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/ParseFunction.h"
#include "framework/gui/render/tests/FontTesting.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/gui/render/tests/MemoryBitmap.h"
#include "framework/gui/tree/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using namespace Detail;

// The helpers file texts and editing states under this key. A layer string without a value
// property reads its text from the same key, so the cases need not name one.
constexpr Key32 kEmpty{""};
constexpr Colour kRed{1, 0, 0, 1};
constexpr Colour kBlue{0, 0, 1, 1};

/// One piece of a draw list as the renderer and the font saw it: a text with
/// its pen, or a filled rectangle.
struct Seen {
  std::wstring text;
  // For a text, x is the left end and y the baseline, with width and height left at 0, so one
  // comparison serves both kinds of piece.
  Rect rect{};
  Colour colour{};
  bool isText = false;
};

// Callers wrap this in EXPECT_TRUE instead of using EXPECT_EQ: inside gtest's templates the
// operator would be looked up in the namespace of Colour, not in this unnamed one.
bool operator==(const Colour& a, const Colour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// This function hides the class of the same name for the rest of the namespace, which is why the
// tests spell out GLX::Text.
Seen Text(const std::wstring& text, float x, float baseline, const Colour& colour) {
  return {text, {x, baseline, 0, 0}, colour, true};
}
Seen Box(float x, float y, float width, float height, const Colour& colour) {
  return {L"", {x, y, width, height}, colour, false};
}

// Order counts, and numbers are compared without tolerance, which works because the grid font's
// metrics are whole numbers. The size check leaves the function on a mismatch, so the loop never
// indexes past the shorter list.
void ExpectPieces(const std::vector<Seen>& seen, const std::vector<Seen>& expected) {
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("piece " + std::to_string(i));
    EXPECT_EQ(seen[i].isText, expected[i].isText);
    EXPECT_EQ(seen[i].text, expected[i].text);
    EXPECT_EQ(seen[i].rect, expected[i].rect);
    EXPECT_TRUE(seen[i].colour == expected[i].colour);
  }
}

// gtest constructs the fixture anew for each test, so a case can add fonts or child styles to
// mStyle, or change mFont, without affecting the next test.
class TextLayerTest : public HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    PutFont(*mStyle, "Grid", *mFont);
  }

  // The parser returns the layer's name and fills the table with its properties; the name's key
  // then selects the kind of layer to create. Without a style argument, fonts are looked up from
  // mStyle.
  Reference<const Layer> Make(const std::string& text, Style* style = nullptr) {
    PropertyTable table;
    const CStringView name = ParseFunction(CStringView(text.data(), static_cast<unsigned int>(text.size())), table);
    return Reference<const Layer>(Layer::Create(Key32(name), style ? *style : *mStyle, table));
  }
  // The result refers into the layer, so the caller has to keep its Reference in a local for as
  // long as it uses the result.
  static const TextEditLayer& Edit(const Reference<const Layer>& layer) {
    EXPECT_TRUE(layer->IsA<TextEditLayer>());
    return static_cast<const TextEditLayer&>(*layer);
  }

  /// An object showing text under the empty key.
  static Reference<GLX::Object> Showing(const std::wstring& text, bool multiLine) {
    Reference<GLX::Object> object(*new (Heap{}) GLX::Object());
    GLX::Text& shown = multiLine ? *new (Heap{}) MultiLineText() : *new (Heap{}) GLX::Text();
    shown.SetValue(Wide(text));
    Data::Detail::Setter<GLX::Text>::Set(*object, kEmpty, shown);
    return object;
  }
  /// An editing state over the object's text, filed under the empty key.
  static EditableTextState& Editing(GLX::Object& object, unsigned short caret, bool shown, unsigned short start = 0,
                                    unsigned short length = 0) {
    // The object must already hold a text, because the state is built over it: call Showing first.
    // Caret and selection count characters from the start of the whole text, line breaks included,
    // so in "ab\ncd" position 3 is the start of the second line.
    EditableTextState& state =
        *new (Heap{}) EditableTextState(*Data::Detail::Setter<GLX::Text>::Get(object, kEmpty));
    state.caret = caret;
    state.caretShown = shown ? 1 : 0;
    state.selectionStart = start;
    state.selectionLength = length;
    Data::Detail::Setter<EditableTextState>::Set(object, kEmpty, state);
    return state;
  }

  /// The object's state after a measure and an align pass at size.
  static Reference<Vantor::Object> Lay(const Layer& layer, GLX::Object& object, Size size) {
    // Runs the same sequence as MeasureAndAlign but also creates the state and drops the measured
    // values. Each call starts from a new state, so nothing prepared by an earlier pass carries
    // over.
    Reference<Vantor::Object> state(layer.CreateState(object));
    Size needed{0, 0};
    bool flag = false;
    layer.OnAccommodate(object, state, needed, flag);
    object.SetSize(size);
    float unused = 0;
    layer.OnAlign(object, state, unused);
    return state;
  }

  /// The pieces of a state, read back from the font's texts and the
  /// renderer's primitive lists.
  std::vector<Seen> Pieces(const Vantor::Object& state) const {
    std::vector<Seen> seen;
    for (const TextEditLayer::ObjectState::Piece& piece : static_cast<const TextEditLayer::ObjectState&>(state).pieces) {
      // Only texts of the grid font can be read back this way. The test with a real font looks at
      // the raw pieces instead, as its texts are of another class.
      if (piece.owner->IsA<GridText>()) {
        const GridText& text = static_cast<const GridText&>(*piece.owner);
        seen.push_back(Text(text.shown, text.origin.x, text.origin.y, piece.colour));
        continue;
      }
      // The rectangle starts as zeros, so a piece whose graphic has no recorded points shows up as
      // an empty box in the comparison instead of being dropped.
      seen.push_back(Box(0, 0, 0, 0, piece.colour));
      for (const RecordingRenderer::Call& call : renderer.calls) {
        if (call.graphic != piece.graphic || call.points.empty()) continue;
        // The box is the smallest one around the recorded points, so the order of the corners
        // doesn't matter: points (6,-3), (12,-3), (12,17) and (6,17) give x 6, y -3, width 6 and
        // height 20.
        Point low = call.points[0], high = call.points[0];
        for (const Point& p : call.points) {
          low = {std::min(low.x, p.x), std::min(low.y, p.y)};
          high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        seen.back().rect = {low.x, low.y, high.x - low.x, high.y - low.y};
      }
    }
    return seen;
  }

  Reference<Style> mStyle = MakeStyle();
  /// Line height 14 at density 1.
  Reference<GridFont> mFont{*new (Heap{}) GridFont(11, 3)};
};

// ---- properties ----

struct PropertiesCase {
  const char* text;
  // The font comes in as an argument because the table is built outside the fixture, where the
  // lambdas can't reach mFont.
  std::function<void(const TextLayerProperties&, const Font& grid)> check;
};

// Each string must start with "TextEdit", since the test cuts off those eight characters to make
// the matching Text layer.
const PropertiesCase kPropertiesCases[] = {
    {"TextEdit()",
     [](const TextLayerProperties& p, const Font&) {
       EXPECT_EQ(p.lineHeight, 0) << "the null font has no height";
       EXPECT_EQ(p.font.Get(), Vantor::Detail::NullInstance<Font>::instance);
       EXPECT_EQ(p.valueKey, kEmpty);
       EXPECT_EQ(p.alignment, kAlignLeft);
       EXPECT_EQ(p.textAlignment, kAlignLeft);
     }},
    {"TextEdit(font: Grid; line-height: 1)", [](const TextLayerProperties& p, const Font& grid) {
       EXPECT_EQ(p.font.Get(), &grid);
       EXPECT_EQ(p.measureFont.Get(), &grid);
       EXPECT_EQ(p.lineHeight, 14);
       // Line space is what line-height adds to the font's own 11 + 3 = 14: a factor of 1 adds
       // nothing, and 1.5 adds half of 14, which is 7.
       EXPECT_EQ(p.lineSpace, 0);
     }},
    {"TextEdit(font: Grid; line-height: 1.5)", [](const TextLayerProperties& p, const Font&) { EXPECT_EQ(p.lineSpace, 7); }},
    {"TextEdit(font: Grid; line-height: 1.5; line-space: 3)",
     [](const TextLayerProperties& p, const Font&) { EXPECT_EQ(p.lineSpace, 7) << "line-height wins"; }},
    {"TextEdit(font: Grid; line-space: 3)", [](const TextLayerProperties& p, const Font&) { EXPECT_EQ(p.lineSpace, 3); }},
    {"TextEdit(font: Grid; autofit: false)",
     [](const TextLayerProperties& p, const Font& grid) {
       EXPECT_EQ(p.font.Get(), &grid);
       // Turning autofit off replaces only the font used for measuring widths. The text is still
       // drawn with the grid font, and its line height still counts.
       EXPECT_EQ(p.measureFont.Get(), Vantor::Detail::NullInstance<Font>::instance);
     }},
    {"TextEdit(font: Grid; autofit: true)",
     [](const TextLayerProperties& p, const Font& grid) { EXPECT_EQ(p.measureFont.Get(), &grid); }},
    {"TextEdit(align: right; text-align: nowhere)",
     [](const TextLayerProperties& p, const Font&) {
       EXPECT_EQ(p.alignment, kAlignRight) << "align is read without a size";
       // An unknown text-align word gives top-left. Only when the property is absent does the text
       // take over the layer's own align, as the next case shows.
       EXPECT_EQ(p.textAlignment, kAlignTopLeft);
     }},
    {"TextEdit(align: right)", [](const TextLayerProperties& p, const Font&) { EXPECT_EQ(p.textAlignment, kAlignRight); }},
    {"TextEdit(size: 10; align: bottom; text-align: top)",
     [](const TextLayerProperties& p, const Font&) {
       EXPECT_EQ(p.alignment, kAlignBottom);
       EXPECT_EQ(p.textAlignment, kAlignTop);
     }},
    {"TextEdit(value: two$spcwords)",
     [](const TextLayerProperties& p, const Font&) {
       // A value without a leading & is a literal kept in the layer itself, marked by this special
       // key; in it, $spc stands for a space.
       EXPECT_EQ(p.valueKey, TextLayerProperties::kLiteralKey);
       EXPECT_EQ(std::wstring(p.value->GetValue().begin(), p.value->GetValue().end()), L"two words");
       EXPECT_EQ(p.value->GetClip(), GLX::Text::kClipNone);
     }},
    {"TextEdit(value: &)", [](const TextLayerProperties& p, const Font&) { EXPECT_EQ(p.valueKey, kEmpty); }},
    {"TextEdit(value: &label)", [](const TextLayerProperties& p, const Font&) { EXPECT_EQ(p.valueKey, Key32("label")); }},
};

// Every string runs twice, once as TextEdit and once as Text, with the same check, so a change to
// property parsing has to hold for both kinds of layer.
TEST_F(TextLayerTest, PropertiesFollowTheLayerString) {
  for (const PropertiesCase& c : kPropertiesCases) {
    SCOPED_TRACE(c.text);
    const Reference<const Layer> layer = Make(c.text);
    c.check(Edit(layer).GetProperties(), *mFont);
    std::string asText = std::string("Text") + (c.text + 8);
    const Reference<const Layer> text = Make(asText);
    ASSERT_TRUE(text->IsA<TextLayer>());
    c.check(static_cast<const TextLayer&>(*text).GetRecord(), *mFont);
  }
}

TEST_F(TextLayerTest, AMissingFontIsLoggedAndGivesTheNullFont) {
  // The capture has to exist before the layer is made, or the message would go past it.
  const LogCapture capture;
  const Reference<const Layer> layer = Make("TextEdit(font: Absent)");
  EXPECT_EQ(Edit(layer).GetProperties().font.Get(), Vantor::Detail::NullInstance<Font>::instance);
  ASSERT_EQ(capture.GetLines().size(), 1u);
  EXPECT_EQ(capture.GetLines()[0], "Text(): Missing font Absent");
  EXPECT_EQ(capture.GetTypes()[0], 2);
}

TEST_F(TextLayerTest, FontsAreFoundInAncestorStyles) {
  // The child holds no font of its own. Filing it in mStyle makes mStyle its ancestor, so this has
  // to happen before the layer is made with the child as its style.
  Reference<Style> child = MakeStyle();
  Reference<Vantor::Object> stored(*child);
  mStyle->OnStoreObject(Address::Of<Style>(Key32("Child")), stored);
  const Reference<const Layer> layer = Make("TextEdit(font: Grid)", child.Get());
  EXPECT_EQ(Edit(layer).GetProperties().font.Get(), mFont.Get());
}

// The quarter is taken of the font's height plus the line space, then rounded, and the caret top
// lies that much above the font's height. With line space 3, (11 + 3) / 4 = 3.5 rounds to the even
// 4, so the top is -(11 + 4) = -15.
TEST_F(TextLayerTest, CaretMetricsSnapAQuarterOfHeightAndSpacingHalvesToEven) {
  const struct {
    const char* text;
    float top;
    float height;
  } cases[] = {
      {"TextEdit(font: Grid)", -14, 20},                // quarter 2.75 -> 3
      {"TextEdit(font: Grid; line-space: 3)", -15, 21},  // quarter 3.5 -> 4
      {"TextEdit(font: Grid; line-space: 1)", -14, 20},  // quarter 3 exactly
  };
  for (const auto& c : cases) {
    const Reference<const Layer> layer = Make(c.text);
    EXPECT_EQ(Edit(layer).GetCaretTop(), c.top) << c.text;
    EXPECT_EQ(Edit(layer).GetCaretHeight(), c.height) << c.text;
  }
}

TEST_F(TextLayerTest, EditColoursDefaultAndFollowTheString) {
  const Reference<const Layer> plain = Make("TextEdit()");
  EXPECT_TRUE(Edit(plain).GetEditColour() == kWhite);
  EXPECT_TRUE(Edit(plain).GetSelectionColour() == kWhite);
  EXPECT_TRUE(Edit(plain).GetSelectedTextColour() == kBlack);
  // Components run from 0 to 255 in the string and from 0 to 1 in the layer, and alpha is 1 when
  // only three are given. Red and blue are used because the defaults are white and black.
  const Reference<const Layer> set =
      Make("TextEdit(colour: 255,0,0; selection-colour: 0,0,255; selected-text-colour: 255,0,0)");
  EXPECT_TRUE(Edit(set).GetEditColour() == kRed);
  EXPECT_TRUE(Edit(set).GetSelectionColour() == kBlue);
  EXPECT_TRUE(Edit(set).GetSelectedTextColour() == kRed);
}

// The index is a set of bits that add up: blur with indent gives 0x21, and uppercase alone gives
// 0x10. The word true is matched by case, so True sets nothing. An unknown clip word falls back to
// no clipping, while clip right or left changes the record but not the index.
TEST_F(TextLayerTest, TextFeatureIndexComesFromPresenceUppercaseAndBlur) {
  const struct {
    const char* text;
    unsigned int index;
    GLX::Text::Clip clip;
    float blur;
  } cases[] = {
      {"Text(uppercase: true)", 0x10, GLX::Text::kClipNone, 0},
      {"Text(uppercase: True)", 0x00, GLX::Text::kClipNone, 0},
      {"Text(blur: 2.5; indent: 1)", 0x21, GLX::Text::kClipNone, 2.5f},
      {"Text(clip: wrap; size: 4,5)", 0x06, GLX::Text::kClipWrap, 0},
      {"Text(clip: right)", 0, GLX::Text::kClipRight, 0},
      {"Text(clip: left)", 0, GLX::Text::kClipLeft, 0},
      {"Text(clip: path; colour: &tint; uppercase: true; blur: 1)", 0x38, GLX::Text::kClipPath, 1},
      {"Text(clip: sideways)", 0, GLX::Text::kClipNone, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Reference<const Layer> layer = Make(c.text);
    ASSERT_TRUE(layer->IsA<TextLayer>());
    const auto& text = static_cast<const TextLayer&>(*layer);
    EXPECT_EQ(text.GetIndex(), c.index);
    EXPECT_EQ(text.GetRecord().clip, c.clip);
    EXPECT_EQ(text.GetRecord().blur, c.blur);
  }
}

// ---- measuring ----

struct AccommodateCase {
  const char* layer;
  std::wstring text;
  bool multiLine;
  GLX::Text::Clip clip;
  Size size;
  bool dependsOnWidth;
};

// Width is that of the widest line and height is the number of lines times 14 plus line space,
// with the indent added on both sides: "abc" with indent 2,1 needs 18 + 4 by 14 + 2. Line space
// counts after the last line too, so two lines at space 2 need 2 * 16 = 32. A final break opens an
// empty line. CR LF is one break, but LF CR is two, which makes "a\n\rb" three lines and 42 high.
// Only the wrapping text reports that its height depends on the width.
const AccommodateCase kAccommodateCases[] = {
    {"TextEdit(font: Grid)", L"abc", false, GLX::Text::kClipNone, {18, 14}, false},
    {"TextEdit(font: Grid; indent: 2,1)", L"abc", false, GLX::Text::kClipNone, {22, 16}, false},
    {"TextEdit()", L"abc", false, GLX::Text::kClipNone, {0, 0}, false},
    {"TextEdit(font: Grid; autofit: false)", L"abc", false, GLX::Text::kClipNone, {0, 14}, false},
    {"TextEdit(font: Grid)", L"a b", false, GLX::Text::kClipWrap, {18, 14}, true},
    {"TextEdit(font: Grid)", L"ab\ncde", true, GLX::Text::kClipNone, {18, 28}, false},
    {"TextEdit(font: Grid)", L"ab", true, GLX::Text::kClipNone, {12, 14}, false},
    {"TextEdit(font: Grid)", L"ab\n", true, GLX::Text::kClipNone, {12, 28}, false},
    {"TextEdit(font: Grid)", L"", true, GLX::Text::kClipNone, {0, 14}, false},
    {"TextEdit(font: Grid)", L"a\r\nb", true, GLX::Text::kClipNone, {6, 28}, false},
    {"TextEdit(font: Grid)", L"a\rb", true, GLX::Text::kClipNone, {6, 28}, false},
    {"TextEdit(font: Grid)", L"a\n\rb", true, GLX::Text::kClipNone, {6, 42}, false},
    {"TextEdit(font: Grid; line-space: 2)", L"a\nb", true, GLX::Text::kClipNone, {6, 32}, false},
    {"TextEdit(font: Grid; autofit: false)", L"abc\nd", true, GLX::Text::kClipNone, {0, 28}, false},
};

TEST_F(TextLayerTest, NaturalSizeCountsEveryLineAndTheIndent) {
  for (const AccommodateCase& c : kAccommodateCases) {
    SCOPED_TRACE(std::string(c.layer) + " " + std::to_string(c.text.size()) + " characters");
    const Reference<const Layer> layer = Make(c.layer);
    Reference<GLX::Object> object = Showing(L"", c.multiLine);
    // CR must reach the layer, so the text is set past MultiLineText's filter.
    GLX::Text& text = *Data::Detail::Setter<GLX::Text>::Get(*object, kEmpty);
    const_cast<WString&>(text.GetValue()) = Wide(c.text);
    text.SetClip(c.clip);
    Reference<Vantor::Object> state(layer->CreateState(*object));
    Size needed{0, 0};
    bool flag = false;
    layer->OnAccommodate(*object, state, needed, flag);
    EXPECT_EQ(needed, c.size);
    EXPECT_EQ(flag, c.dependsOnWidth);
    EXPECT_EQ(static_cast<const TextEditLayer::ObjectState&>(*state).accommodated, 1);
  }
}

TEST_F(TextLayerTest, CreatingStateFilesTheLayerAndFontChangesRealign) {
  const Reference<const Layer> layer = Make("TextEdit(font: Grid)");
  Reference<GLX::Object> object = Showing(L"abc", false);
  Reference<Vantor::Object> state(layer->CreateState(*object));
  // Creating the state has a side effect: the layer files itself on the object under the text's
  // key.
  EXPECT_EQ(Data::Detail::Setter<TextEditLayer>::Get(*object, kEmpty), layer.Get());
  Size needed{0, 0};
  bool flag = false;
  layer->OnAccommodate(*object, state, needed, flag);
  // Measuring hooks the state's listener into the font's list, which is how Notify reaches the
  // object.
  EXPECT_EQ(static_cast<const TextEditLayer::ObjectState&>(*state).listener.GetList(), mFont.Get());
  // Checking that the bit is clear beforehand proves that Notify sets it, not the set-up or the
  // measuring.
  ASSERT_EQ(object->GetDirtyBits() & Core::Object::kDirtyRealign, 0);
  mFont->Notify();
  EXPECT_NE(object->GetDirtyBits() & Core::Object::kDirtyRealign, 0);
}

// ---- the draw list ----

TEST_F(TextLayerTest, ASelectionOverTwoLinesHighlightsEachPartSeparately) {
  const Reference<const Layer> layer =
      Make("TextEdit(font: Grid; text-align: top-left; colour: 255,0,0; selection-colour: 0,0,255)");
  Reference<GLX::Object> object = Showing(L"ab\ncd", true);
  // Three characters from position 1 cover b, the line break and c, so the selection ends at 4,
  // just before d.
  Editing(*object, 0, false, 1, 3);
  const Reference<Vantor::Object> state = Lay(*layer, *object, {100, 40});
  // Each selected line is split into the text before, the highlight, the selected text and the
  // text after, and empty parts stay in the list. The highlight comes before its text so that the
  // text is drawn over it. The break takes no width, so the first box is only 6 wide. A box starts
  // 14 above its baseline, the caret top: 11 - 14 = -3 and 25 - 14 = 11.
  ExpectPieces(Pieces(*state), {Text(L"a", 0, 11, kRed), Box(6, -3, 6, 20, kBlue), Text(L"b", 6, 11, kBlack),
                                Text(L"", 12, 11, kRed), Text(L"", 0, 25, kRed), Box(0, 11, 6, 20, kBlue),
                                Text(L"c", 0, 25, kBlack), Text(L"d", 6, 25, kRed)});
}

// Position 2 in "ab\ncd" is the end of the first line, because lines are searched from the top and
// a line's end belongs to it. Position 3, after the break, is the first one that falls in the
// second line. The caret is one unit wide and lies x = 6 times the characters before it in its
// line.
TEST_F(TextLayerTest, TheCaretLiesInTheFirstLineThatHoldsItsPosition) {
  const struct {
    std::wstring text;
    bool multiLine;
    unsigned short caret;
    Rect rect;
  } cases[] = {
      {L"abc", false, 3, {18, -3, 1, 20}},     // after the last character
      {L"ab\ncd", true, 5, {12, 11, 1, 20}},   // end of the last line
      {L"ab\ncd", true, 2, {12, -3, 1, 20}},   // end of the first line, not the start of the next
      {L"ab\ncd", true, 3, {0, 11, 1, 20}},    // start of the second line
      {L"ab\r\ncd", true, 0, {0, -3, 1, 20}},  // a pair is one break
  };
  const Reference<const Layer> layer = Make("TextEdit(font: Grid; text-align: top-left)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caret);
    Reference<GLX::Object> object = Showing(c.text, c.multiLine);
    Editing(*object, c.caret, true);
    const std::vector<Seen> seen = Pieces(*Lay(*layer, *object, {100, 40}));
    ASSERT_FALSE(seen.empty());
    // The caret is the last piece in the list, after all the texts and highlights.
    EXPECT_FALSE(seen.back().isText);
    EXPECT_EQ(seen.back().rect, c.rect);
  }
}

// Each line of a centred text was placed by the width of the whole text, so every line of a long one started
// left of the box, and the lines hung from the middle: the text showed nothing.
TEST_F(TextLayerTest, EachLineOfAlignedLinesIsPlacedByItsOwnWidthAndTheLinesAsOneBlock) {
  // "ab" is 12 wide and "cdef" 24, so centred in 100 they start at 44 and 38, and right-aligned at
  // 88 and 76. The block is 11 + 14 = 25 high, which leaves out the last line's tail. At the
  // bottom the first baseline is 40 - 25 + 11 = 26; in the middle it is 7.5 + 11 = 18.5, which
  // comes out as 18. Plain left is centred vertically too, unlike top-left.
  const struct {
    const char* layer;
    float x0, x1, baseline0;
  } cases[] = {
      // A block of two lines, 11 + 14 high, in a box of 100 x 40.
      {"TextEdit(font: Grid; text-align: center)", 44, 38, 18},
      {"TextEdit(font: Grid; text-align: top-left)", 0, 0, 11},
      {"TextEdit(font: Grid; text-align: bottom-right)", 88, 76, 26},
      {"TextEdit(font: Grid; text-align: left)", 0, 0, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    const Reference<const Layer> layer = Make(c.layer);
    Reference<GLX::Object> object = Showing(L"ab\ncdef", true);
    // Position 7 is the end of "cdef": three characters of the first line with its break, then
    // four more. The caret therefore has to follow the second line's own offset, at x1 + 24.
    Editing(*object, 7, true);
    ExpectPieces(Pieces(*Lay(*layer, *object, {100, 40})),
                 {Text(L"ab", c.x0, c.baseline0, kWhite), Text(L"cdef", c.x1, c.baseline0 + 14, kWhite),
                  Box(c.x1 + 24, c.baseline0 + 14 - 14, 1, 20, kWhite)});
  }
}

TEST_F(TextLayerTest, AHiddenCaretAddsNoPiece) {
  const Reference<const Layer> layer = Make("TextEdit(font: Grid; text-align: top-left)");
  Reference<GLX::Object> object = Showing(L"abc", false);
  // With the caret hidden and a selection of length 0, the line stays in one piece and no
  // highlight is added.
  Editing(*object, 1, false);
  ExpectPieces(Pieces(*Lay(*layer, *object, {100, 40})), {Text(L"abc", 0, 11, kWhite)});
}

TEST_F(TextLayerTest, MaskingShowsBlackCirclesWithSelectionAndCaretInPlace) {
  const Reference<const Layer> layer = Make("TextEdit(font: Grid; text-align: top-left)");
  Reference<GLX::Object> object = Showing(L"hello", false);
  Data::Detail::Setter<bool>::Set(*object, Key32("text-mask"), true);
  Editing(*object, 5, true, 1, 2);
  // Each character becomes one circle, as wide as any other character in this font, so the
  // positions are those of the plain text: one before the selection, two inside it from 6 to 18
  // and two after it, with the caret at 5 * 6 = 30.
  ExpectPieces(Pieces(*Lay(*layer, *object, {100, 40})),
               {Text(L"\u25CF", 0, 11, kWhite), Box(6, -3, 12, 20, kWhite), Text(L"\u25CF\u25CF", 6, 11, kBlack),
                Text(L"\u25CF\u25CF", 18, 11, kWhite), Box(30, -3, 1, 20, kWhite)});
  // A longer text next grows the one mask string.
  Reference<GLX::Object> longer = Showing(L"secret words", false);
  Data::Detail::Setter<bool>::Set(*longer, Key32("text-mask"), true);
  ExpectPieces(Pieces(*Lay(*layer, *longer, {100, 40})), {Text(std::wstring(12, L'\u25CF'), 0, 11, kWhite)});
}

TEST_F(TextLayerTest, OnlyLinesInsideTheViewArePrepared) {
  const Reference<const Layer> layer = Make("TextEdit(font: Grid; text-align: top-left)");
  Reference<GLX::Object> object = Showing(L"0\n1\n2\n3\n4\n5\n6\n7\n8\n9", true);
  RecordingView& view = *new (Heap{}) RecordingView();
  Data::Detail::Setter<ViewPortView>::Set(*object, kEmpty, view);
  // Baselines at 11, 25, 39...: from 28 down 14 + 28 the baselines 39, 53 and 67.
  view.SetView({0, 28}, {100, 28});
  // A line is prepared when its baseline lies below the view's top and no further down than top +
  // range + one line advance, here between 28 and 70. The baseline at 25 is too high and the one
  // at 81 too low.
  ExpectPieces(Pieces(*Lay(*layer, *object, {100, 140})),
               {Text(L"2", 0, 39, kWhite), Text(L"3", 0, 53, kWhite), Text(L"4", 0, 67, kWhite)});
  // With no range one line advance shows; a baseline on the view's top is out.
  view.SetView({0, 11}, {100, 0});
  ExpectPieces(Pieces(*Lay(*layer, *object, {100, 140})), {Text(L"1", 0, 25, kWhite)});
}

TEST_F(TextLayerTest, ALiteralValueIsShownWithoutObjectText) {
  const Reference<const Layer> layer = Make("TextEdit(font: Grid; text-align: top-left; value: two$spcwords)");
  Reference<GLX::Object> object(*new (Heap{}) GLX::Object());
  // The object holds no text at all, so both passes have to work from the value kept in the layer.
  ExpectPieces(Pieces(*Lay(*layer, *object, {100, 40})), {Text(L"two words", 0, 11, kWhite)});
}

TEST_F(TextLayerTest, WithoutFontNothingIsWideOrTall) {
  const Reference<const Layer> layer = Make("TextEdit(text-align: top-left)");
  Reference<GLX::Object> object = Showing(L"abc", false);
  // The caret sits after three characters, yet its x is 0 because the null font gives them no
  // width.
  Editing(*object, 3, true);
  // The baseline sits on the top edge, so no line is inside: only the caret.
  ExpectPieces(Pieces(*Lay(*layer, *object, {100, 40})), {Box(0, 0, 1, 0, kWhite)});
}

TEST_F(TextLayerTest, TheFixtureFontsLinesArePreparedAsGlyphQuadsOfItsAtlas) {
  {
    // The lock lasts only for this block, so it is released before the font file is read.
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    File::CreateStandardLocator()->Attach(lock, false);
  }
  Font::FaceDesc face;
  face.data = RetrieveBlob(*mPool, Testing::Wide(kFixtureFont).GetView());
  face.size = {12, 12};
  Font& font = *Font::Retrieve({&face, 1});
  ASSERT_NE(&font, Vantor::Detail::NullInstance<Font>::instance);
  PutFont(*mStyle, "Sans", font);
  const Reference<const Layer> layer = Make("TextEdit(font: Sans; text-align: top-left)");
  const Font::HeightAndTail metrics = font.GetHeightAndTail();
  EXPECT_EQ(Edit(layer).GetProperties().lineHeight, std::ceil(metrics.height + metrics.tail));
  Reference<GLX::Object> object = Showing(L"Ab\nAcd", true);
  const Reference<Vantor::Object> state = Lay(*layer, *object, {200, 60});
  const auto& pieces = static_cast<const TextEditLayer::ObjectState&>(*state).pieces;
  // There is no editing state, hence no highlight or caret: just one piece for each line.
  ASSERT_EQ(pieces.GetSize(), 2u);
  const RecordedTextures& first = TexturesOf(static_cast<const Font::Text&>(*pieces[0].owner));
  const RecordedTextures& second = TexturesOf(static_cast<const Font::Text&>(*pieces[1].owner));
  // One quad is recorded for each glyph: two for "Ab" and three for "Acd". Both lines start with
  // A, so the first quads are the same glyph and their y values can be compared directly.
  EXPECT_EQ(first.targets.size(), 2u);
  EXPECT_EQ(second.targets.size(), 3u);
  EXPECT_EQ(second.targets[0].y - first.targets[0].y, Edit(layer).GetProperties().lineHeight)
      << "the second line's A sits one line below the first's";
}

// ---- drawing ----

TEST_F(TextLayerTest, DrawingClipsToTheWidenedBoxAndRestoresTheClipAlsoOnThrow) {
  const struct {
    bool throwing;
    std::int32_t clip[4];
    // The 30 x 10 box at scale 2 and offset 10,20 covers x 10 to 70 and y 20 to 40. It is widened
    // by 8 pixels on the left and right only, giving x 2 to 78, and then cut to the matrix's clip:
    // with edges 5, 25, 50, 30 that leaves 45 x 5.
    System::Rect<int> set;
  } cases[] = {
      {false, {0, 0, 100, 100}, {2, 20, 76, 20}},
      {false, {5, 25, 50, 30}, {5, 25, 45, 5}},
      {true, {0, 0, 100, 100}, {2, 20, 76, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.throwing);
    // The flag must be set before the layout, since a text copies it from the font when it is
    // created. Setting it just before OnDraw would have no effect.
    mFont->throwing = c.throwing;
    const Reference<const Layer> layer = Make("TextEdit(font: Grid)");
    Reference<GLX::Object> object = Showing(L"abc", false);
    const Reference<Vantor::Object> state = Lay(*layer, *object, {30, 10});
    MemoryBitmap& canvas = *new (Heap{}) MemoryBitmap(false, false);
    Core::Matrix matrix;
    matrix.canvas = canvas;
    matrix.offset = {10, 20};
    matrix.scale = {2, 2};
    std::copy(std::begin(c.clip), std::end(c.clip), matrix.clip);
    if (c.throwing)
      EXPECT_THROW(layer->OnDraw(matrix, {30, 10}, *state, false), std::runtime_error);
    else
      layer->OnDraw(matrix, {30, 10}, *state, false);
    // One call sets the clip and one puts it back, also when drawing throws.
    ASSERT_EQ(canvas.clips.size(), 2u);
    EXPECT_EQ(canvas.clips[0], c.set);
    // The matrix stores its clip as left, top, right and bottom edges, while the canvas takes a
    // position and a size, hence the subtractions.
    EXPECT_EQ(canvas.clips[1], (System::Rect<int>{c.clip[0], c.clip[1], c.clip[2] - c.clip[0], c.clip[3] - c.clip[1]}));
  }
  mFont->throwing = false;
}

}  // namespace
}  // namespace Vantor::GLX::Testing
