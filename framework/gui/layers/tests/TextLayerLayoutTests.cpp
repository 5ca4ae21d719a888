/*
 * Follows the text layer from its string to its renders. A layer string becomes a record and a
 * variant index; OnAccommodate finds the object's text and measures it, OnAlign turns it into
 * positioned lines, and OnDraw renders those lines through a matrix. The font M makes one
 * MetricText per line, so layout tests read characters and positions out of the state, and drawing
 * tests read the font's list of renders. Order matters throughout: the state keeps what the last
 * measure and the last align found, and drawing uses that rather than the object's present data.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/TextLayer.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/gui/tree/Matrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// The text layer's passes over a font of fixed metrics (height 12, tail 3,
// so one line is 15 high) whose widths a case can choose, and whose
// graphics record every render.

namespace Vantor::GLX::Testing {
namespace {

using Detail::Font;
using Detail::TextLayer;

/// One render as a graphic saw it.
struct Rendered {
  // The characters of the rendered line, which tell the renders of several lines apart.
  std::wstring line;
  System::Transform transform;
  System::Colour colour;
};

/// Advances: "W" 11, "i" 1, "," 0.2, "." 3, " " 4, every other character 6.
float Advance(wchar_t c) {
  switch (c) {
    case L'W': return 11;
    case L'i': return 1;
    // The fraction lets a case reach a width that is not whole: "aaaaaai," is 36 + 1 + 0.2 = 37.2
    // and must measure 38.
    case L',': return 0.2f;
    case L'.': return 3;
    case L' ': return 4;
    default: return 6;
  }
}

// A line that keeps the characters and the pen position it was created with, so that a test can
// read the layout back without drawing. Its graphic does the recording once the line is drawn.
class MetricText final : public Font::Text {
 public:
  MetricText(WStringView text, Point pen, std::vector<Rendered>& log, bool throwing)
      : shown(text.begin(), text.end()), origin(pen) {
    // The graphic copies the characters but refers to the caller's log, so the font that owns the
    // log has to outlive any drawing of this line.
    mGraphic = *new (Heap{}) Drawn(shown, log, throwing);
  }
  // Zero for any line: the widths the layout cases expect are sums from MetricFont::GetTextWidth.
  float GetWidth() const override { return 0; }

  std::wstring shown;
  Point origin;

 private:
  class Drawn final : public System::Graphic {
   public:
    Drawn(const std::wstring& line, std::vector<Rendered>& log, bool throwing)
        : mLine(line), mLog(log), mThrowing(throwing) {}
    void Render(const System::Transform& transform, const System::Colour& colour) const override {
      // The throw comes before the entry is added, so a failed render leaves no trace in the log.
      if (mThrowing) throw std::runtime_error("render failed");
      mLog.push_back({mLine, transform, colour});
    }

   private:
    std::wstring mLine;
    std::vector<Rendered>& mLog;
    bool mThrowing;
  };
};

// A font whose results can be worked out by hand: the metrics are those passed in, and a text is
// as wide as the sum of its advances, without kerning. An ellipsis is therefore 9 wide, and
// "aaa..." is 18 + 9 = 27.
class MetricFont final : public Font {
 public:
  MetricFont(float height, float tail) : mMetrics{height, tail} {}

  HeightAndTail GetHeightAndTail() const override { return mMetrics; }
  float GetTextWidth(WStringView text) const override {
    float width = 0;
    for (wchar_t c : text) width += Advance(c);
    return width;
  }
  // The size is ignored. The throwing flag is copied into the line's graphic here, so changing it
  // later does not affect lines that already exist.
  Text& CreateText(WStringView text, Point origin, Size) const override {
    return *new (Heap{}) MetricText(text, origin, renders, throwing);
  }

  // Mutable because CreateText is const but hands this list on for writing. All lines of the font
  // append to it in the order they are rendered.
  mutable std::vector<Rendered> renders;
  bool throwing = false;

 private:
  HeightAndTail mMetrics;
};

/// A line of the state: its characters and baseline-left point.
struct Line {
  std::wstring text;
  Point at;
};
bool operator==(const Line& a, const Line& b) { return a.text == b.text && a.at == b.at; }
// Used for failure messages. Each wide character is narrowed on its own, so characters beyond one
// byte print as something else; the comparison above works on the full characters.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << std::string(line.text.begin(), line.text.end()) << " at (" << line.at.x << ", " << line.at.y << ")";
}

// Holds a style in which the name M stands for mFont. A layer string has to say "font: M" to get
// lines that record anything.
class TextLayerPassTest : public HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    PutFont(*mStyle, "M", *mFont);
  }
  void TearDown() override {
    // The display density is shared by the geometry code and not owned by the fixture. A test that
    // changed it must not hand its value on to the next one, so it goes back to 1 before the base
    // class tears down.
    Detail::InitGeometry(Detail::GetGeometryRenderer(), 1);
    HeldLibraryTest::TearDown();
  }

  Reference<const Detail::Layer> Make(const std::string& text) { return MakeLayer(text, *mStyle); }
  static const Detail::TextProperties& Record(const Reference<const Detail::Layer>& layer) {
    // An ASSERT cannot be used in a function that returns a value, so a layer of another type is
    // reported here but does not stop the cast below.
    EXPECT_TRUE(layer->IsA<TextLayer>());
    return static_cast<const TextLayer&>(*layer).GetRecord();
  }
  static TextLayer::ObjectProperties& State(Reference<Vantor::Object>& state) {
    return static_cast<TextLayer::ObjectProperties&>(*state);
  }
  static std::vector<Line> Lines(const Reference<Vantor::Object>& state) {
    std::vector<Line> lines;
    for (const Reference<Font::Text>& line : static_cast<const TextLayer::ObjectProperties&>(*state).lines) {
      // This cast holds for lines made by a MetricFont and for no others. A test of a layer
      // without that font has to count the entries in the state instead of calling this method.
      const MetricText& text = static_cast<const MetricText&>(*line);
      lines.push_back({text.shown, text.origin});
    }
    return lines;
  }

  Reference<Style> mStyle = MakeStyle();
  Reference<MetricFont> mFont{*new (Heap{}) MetricFont(12, 3)};
};

/// text as the object's text under key: plain or multi-line, with clip.
GLX::Text& Keep(GLX::Object& object, const std::wstring& text, bool multiLine, GLX::Text::Clip clip = GLX::Text::kClipNone,
                Key32 key = Key32()) {
  GLX::Text& kept = multiLine ? *new (Heap{}) MultiLineText() : *new (Heap{}) GLX::Text();
  // Set past MultiLineText's filter, so that carriage returns reach the layer.
  const_cast<WString&>(kept.GetValue()) = Wide(text);
  kept.SetClip(clip);
  // Storing under a key that is already in use replaces the text there. The returned reference
  // stays usable for as long as the object, or a state that found the text, holds it.
  Data::Detail::Setter<GLX::Text>::Set(object, key, kept);
  return kept;
}

// ---- the layer string ----

struct ParseCase {
  const char* text;
  // The variant as a sum of bits: 0x01 for insets, 0x02 for a fixed width, 0x04 for a fixed
  // height, 0x08 for a bound colour, 0x10 for upper case and 0x20 for blur. "size: 48; align:
  // bottom" fixes both sides and gives 0x02 + 0x04 = 0x06.
  unsigned int index;
  Alignment alignment;
  // The empty key stands for the object's unnamed text, and kLiteral for the text written in the
  // layer string itself.
  Key32 valueKey;
  const wchar_t* literal;
  GLX::Text::Clip clip;
  float blur;
  // Zero means that the side is not fixed, as for the width in "size: auto,17".
  float width, height;
  // An offset is kept as an inset whose opposite sides cancel: "offset: 3,1" becomes 3, 1, -3, -1.
  Margin indent;
};

constexpr Key32 kEmpty{};
constexpr Key32 kLiteral = Detail::TextLayerProperties::kLiteralKey;
constexpr Margin kNoIndent{0, 0, 0, 0};

// For blur and indent it is the presence of the property that selects the variant, not its value:
// "blur: 0" still sets 0x20, and "indent: 1,2,3", which yields no insets, still sets 0x01. Upper
// case goes by value, so "false" and "yes" both leave its bit clear. An unknown alignment becomes
// top left, unlike a missing one, which is left.
const ParseCase kParseCases[] = {
    {"Text()", 0, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(value: &desc)", 0, kAlignLeft, Key32("desc"), L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(value: &)", 0, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(value: [Enter$spcValue])", 0, kAlignLeft, kLiteral, L"[Enter Value]", GLX::Text::kClipNone, 0, 0, 0,
     kNoIndent},
    {"Text(uppercase: true)", 0x10, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(uppercase: false)", 0, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(uppercase: yes)", 0, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(blur: 0)", 0x20, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(blur: 0.125)", 0x20, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0.125f, 0, 0, kNoIndent},
    {"Text(clip: )", 0, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(clip: none)", 0, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(clip: wrap)", 0, kAlignLeft, kEmpty, L"", GLX::Text::kClipWrap, 0, 0, 0, kNoIndent},
    {"Text(clip: path)", 0, kAlignLeft, kEmpty, L"", GLX::Text::kClipPath, 0, 0, 0, kNoIndent},
    {"Text(size: auto,17)", 0x04, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 17, kNoIndent},
    {"Text(size: 48; align: bottom)", 0x06, kAlignBottom, kEmpty, L"", GLX::Text::kClipNone, 0, 48, 48, kNoIndent},
    {"Text(align: nowhere)", 0, kAlignTopLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(indent: 1,2,3)", 0x01, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(indent: 10,0,32,0)", 0x01, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, {10, 0, 32, 0}},
    {"Text(offset: 3,1)", 0x01, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, {3, 1, -3, -1}},
    {"Text(colour: &tint)", 0x08, kAlignLeft, kEmpty, L"", GLX::Text::kClipNone, 0, 0, 0, kNoIndent},
    {"Text(colour: &tint; uppercase: true; blur: 1; indent: 1; size: 2)", 0x3F, kAlignLeft, kEmpty, L"",
     GLX::Text::kClipNone, 1, 2, 2, {1, 1, 1, 1}},
};

TEST_F(TextLayerPassTest, TheLayerStringPicksTheVariantAndFillsTheProperties) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.text);
    const Reference<const Detail::Layer> layer = Make(c.text);
    ASSERT_TRUE(layer->IsA<TextLayer>());
    const TextLayer& text = static_cast<const TextLayer&>(*layer);
    EXPECT_EQ(text.GetIndex(), c.index);
    EXPECT_TRUE(layer->NeedsState()) << "every variant keeps per-object state";
    const Detail::TextProperties& p = text.GetRecord();
    EXPECT_EQ(p.alignment, c.alignment);
    EXPECT_EQ(p.textAlignment, c.alignment) << "text-align defaults to the alignment";
    EXPECT_EQ(p.valueKey, c.valueKey);
    EXPECT_EQ(std::wstring(p.value->GetValue().begin(), p.value->GetValue().end()), c.literal);
    // The literal must carry no clip of its own, since a text's clip would win over the one given
    // to the layer.
    EXPECT_EQ(p.value->GetClip(), GLX::Text::kClipNone);
    EXPECT_EQ(p.clip, c.clip);
    EXPECT_EQ(p.blur, c.blur);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.indent.left, c.indent.left);
    EXPECT_EQ(p.indent.top, c.indent.top);
    EXPECT_EQ(p.indent.right, c.indent.right);
    EXPECT_EQ(p.indent.bottom, c.indent.bottom);
  }
}

TEST_F(TextLayerPassTest, TheBracedValueIsDeprecatedButBinds) {
  // The capture has to exist before the layer is made, because the message is logged while the
  // string is read.
  const LogCapture capture;
  const Reference<const Detail::Layer> layer = Make("Text(value: {desc})");
  EXPECT_EQ(Record(layer).valueKey, Key32("desc"));
  ASSERT_EQ(capture.GetLines().size(), 1u);
  EXPECT_NE(capture.GetLines()[0].find("{id} is deprecated"), std::string::npos) << capture.GetLines()[0];
}

// Line height is height plus tail, rounded up to whole physical pixels: 14.2 at density 2 is 28.4,
// so 29 / 2 = 14.5, and at density 1 it is 15. A line-height factor is turned into extra space:
// 1.35 * 14 = 18.9 rounds to 19, which leaves 5 above the 14. A line-space given directly is kept
// unrounded, even 2.5 at density 1.
TEST_F(TextLayerPassTest, LineHeightAndSpaceSnapToPhysicalPixels) {
  const struct {
    float density, height, tail;
    const char* extra;
    float lineHeight, lineSpace;
  } cases[] = {
      {2, 11.3f, 2.9f, "", 14.5f, 0},                         // ceil(28.4) / 2
      {1, 11.3f, 2.9f, "", 15, 0},
      {1, 11, 3, "; line-height: 1.35", 14, 5},                // rint(18.9) - 14
      {2, 11, 3, "; line-height: 1.35", 14, 5},                // rint(37.8) / 2 - 14
      {1, 11, 3, "; line-height: 1.35; line-space: 9", 14, 5},  // line-height wins
      {1, 11, 3, "; line-space: 2.5", 14, 2.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.density) + std::string(c.extra));
    // The density must be set before the layer is made: the snapped values are read from the
    // record straight after Make, with no measure or align in between.
    Detail::InitGeometry(Detail::GetGeometryRenderer(), static_cast<unsigned int>(c.density));
    Reference<MetricFont> font(*new (Heap{}) MetricFont(c.height, c.tail));
    // Each case puts its own font under the same name, so the layer made next takes its metrics
    // from this one.
    PutFont(*mStyle, "Odd", *font);
    const Reference<const Detail::Layer> layer = Make(std::string("Text(font: Odd") + c.extra + ")");
    EXPECT_EQ(Record(layer).lineHeight, c.lineHeight);
    EXPECT_EQ(Record(layer).lineSpace, c.lineSpace);
  }
}

// ---- measuring and laying out ----

struct LayoutCase {
  const char* name;
  const char* layer;
  std::wstring text;
  bool multiLine;
  // The clip of the text itself; the layer's clip is part of its string. A text's clip other than
  // none takes precedence.
  GLX::Text::Clip clip;
  Size object;
  // The width is rounded up and the insets are added: "aa" with insets of 10 and 32 is 12 + 42 =
  // 54. A single line counts 15 in height without line space, even if it will wrap, while
  // multi-line text counts the full pitch for each line: 3 * 17 + 8 = 59. With autofit off the
  // width is the insets alone.
  Size measured;
  // True in the cases that wrap, whether the layer or the text asks for it, because their height
  // is known once the width is.
  bool dependsOnWidth;
  // A single line is centred in the height by default, which puts its baseline at 21 in a box of
  // 30. Multi-line text starts at the top left of the inset box even when text-align says center:
  // with insets of 4 the baselines are 4 + 12 = 16, then 33 and 50.
  std::vector<Line> lines;
  // Zero unless the text wraps. Otherwise it is lines * pitch, less the last line's tail and line
  // space, plus the vertical insets: 3 * 17 - 5 + 8 = 54. With no lines at all the formula goes
  // below zero, to -5.
  float heightRequest;
};

// In the cut cases the ellipsis takes 9 of the 30 available, and the remaining 21 hold three
// characters of 6. Cut on the left and aligned right, the resulting 27 start at 30 - 27 = 3. If
// not even one character fits beside it, the ellipsis is shown alone although it is wider than the
// box. A path drops leading parts until ".../cc", 27 wide, fits.
const LayoutCase kLayoutCases[] = {
    // (200 - 59) * 0.5 = 70.5 rounds to the even 70; (30 - 12) * 0.5 + 12 = 21.
    {"centred line 59 wide", "Text(font: M; text-align: center)", L"Waaaaaaaa", false, GLX::Text::kClipNone,
     {200, 30}, {59, 15}, false, {{L"Waaaaaaaa", {70, 21}}}, 0},
    {"centred line 57 wide", "Text(font: M; text-align: center)", L"WWWaaaa", false, GLX::Text::kClipNone,
     {200, 30}, {57, 15}, false, {{L"WWWaaaa", {72, 21}}}, 0},
    {"a width of 37.2 measures 38", "Text(font: M)", L"aaaaaai,", false, GLX::Text::kClipNone, {100, 30}, {38, 15},
     false, {{L"aaaaaai,", {0, 21}}}, 0},
    {"a width of 38 measures 38", "Text(font: M)", L"aaaaaaii", false, GLX::Text::kClipNone, {100, 30}, {38, 15},
     false, {{L"aaaaaaii", {0, 21}}}, 0},
    // The box starts at 50.5: an uncut line keeps it, a cut one rounds it.
    {"sized box uncut", "Text(font: M; size: 100,auto; align: center; text-align: left)", L"aa", false,
     GLX::Text::kClipNone, {201, 30}, {12, 15}, false, {{L"aa", {50.5f, 21}}}, 0},
    {"sized box cut right", "Text(font: M; size: 100,auto; align: center; text-align: left; clip: right)", L"aa",
     false, GLX::Text::kClipNone, {201, 30}, {12, 15}, false, {{L"aa", {50, 21}}}, 0},
    {"cut right", "Text(font: M; clip: right)", L"aaaaaaaa", false, GLX::Text::kClipNone, {30, 30}, {48, 15}, false,
     {{L"aaa...", {0, 21}}}, 0},
    {"cut left", "Text(font: M; clip: left; text-align: right)", L"abcdefgh", false, GLX::Text::kClipNone, {30, 30},
     {48, 15}, false, {{L"...fgh", {3, 21}}}, 0},
    {"too narrow for a character shows the ellipsis", "Text(font: M; clip: right)", L"aaaa", false,
     GLX::Text::kClipNone, {5, 30}, {24, 15}, false, {{L"...", {0, 21}}}, 0},
    {"too narrow, cut left", "Text(font: M; clip: left)", L"aaaa", false, GLX::Text::kClipNone, {5, 30}, {24, 15},
     false, {{L"...", {0, 21}}}, 0},
    {"path", "Text(font: M; clip: path)", L"a/b/cc", false, GLX::Text::kClipNone, {30, 30}, {36, 15}, false,
     {{L".../cc", {0, 21}}}, 0},
    // Pitch 12 + 3 + 2 = 17, block 46: (60 - 46) * 0.5 + 12 = 19.
    {"three wrapped lines", "Text(font: M; clip: wrap; line-space: 2; text-align: center; indent: 0,4)",
     L"aaaa aaaa aaaa", false, GLX::Text::kClipNone, {30, 68}, {80, 23}, true,
     {{L"aaaa", {3, 23}}, {L"aaaa", {3, 40}}, {L"aaaa", {3, 57}}}, 54},
    {"a wrapped word wider than the box starts at its left", "Text(font: M; clip: wrap; text-align: right)",
     L"aaaa", false, GLX::Text::kClipNone, {10, 30}, {24, 15}, true, {{L"aaaa", {0, 21}}}, 12},
    // -(tail + line space) plus the insets.
    {"wrapping into no width lays out nothing", "Text(font: M; clip: wrap; line-space: 2; indent: 3,0)", L"aa",
     false, GLX::Text::kClipNone, {6, 30}, {18, 15}, true, {}, -5},
    {"multi-line: CR LF, LF and the empty last line", "Text(font: M; line-space: 2; text-align: center; indent: 4)",
     L"a\r\nb\n", true, GLX::Text::kClipNone, {100, 100}, {14, 59}, false,
     {{L"a", {4, 16}}, {L"b", {4, 33}}, {L"", {4, 50}}}, 0},
    {"multi-line: a lone CR breaks", "Text(font: M)", L"ab\rc", true, GLX::Text::kClipNone, {100, 100}, {12, 30},
     false, {{L"ab", {0, 12}}, {L"c", {0, 27}}}, 0},
    {"multi-line empty", "Text(font: M; line-space: 2)", L"", true, GLX::Text::kClipNone, {100, 100}, {0, 17}, false,
     {{L"", {0, 12}}}, 0},
    {"multi-line ignores every clip", "Text(font: M; clip: wrap)", L"aaaa aaaa", true, GLX::Text::kClipRight,
     {10, 100}, {52, 15}, false, {{L"aaaa aaaa", {0, 12}}}, 0},
    {"single line keeps its line feeds", "Text(font: M)", L"a\nb", false, GLX::Text::kClipNone, {100, 30}, {18, 15},
     false, {{L"a\nb", {0, 21}}}, 0},
    {"empty single line", "Text(font: M)", L"", false, GLX::Text::kClipNone, {100, 30}, {0, 15}, false,
     {{L"", {0, 21}}}, 0},
    {"indents add to the size", "Text(font: M; indent: 10,0,32,0)", L"aa", false, GLX::Text::kClipNone, {100, 30},
     {54, 15}, false, {{L"aa", {10, 21}}}, 0},
    {"an offset's shifts cancel in the size", "Text(font: M; offset: 3)", L"aa", false, GLX::Text::kClipNone,
     {100, 30}, {12, 15}, false, {{L"aa", {3, 24}}}, 0},
    {"autofit off measures no width", "Text(font: M; autofit: false; indent: 1)", L"aa", false,
     GLX::Text::kClipNone, {100, 30}, {2, 17}, false, {{L"aa", {1, 21}}}, 0},
    // The text's own clip, when it has one, wins over the layer's.
    {"the text's cut wins over the layer's wrap", "Text(font: M; clip: wrap)", L"aaaa aaaa", false,
     GLX::Text::kClipRight, {30, 30}, {52, 15}, false, {{L"aaa...", {0, 21}}}, 0},
    // (30 - 27) * 0.5 + 12 = 13.5 rounds to the even 14.
    {"the text's wrap on a plain layer", "Text(font: M)", L"aaaa aaaa", false, GLX::Text::kClipWrap, {30, 30},
     {52, 15}, true, {{L"aaaa", {0, 14}}, {L"aaaa", {0, 29}}}, 27},
    {"a clip of no mode lays out nothing", "Text(font: M)", L"aa", false, static_cast<GLX::Text::Clip>(7), {30, 30},
     {12, 15}, false, {}, 0},
    {"upper-cased up to 255", "Text(font: M; uppercase: true)", L"a\u00e9\u00ff\u20ac", false, GLX::Text::kClipNone,
     {100, 30}, {24, 15}, false, {{L"A\u00c9\u009f\u20ac", {0, 21}}}, 0},
};

// Runs every case through one measure and one align on a fresh object and state, so that no case
// sees lines or a text left by another.
TEST_F(TextLayerPassTest, MeasureAndAlignGiveTheSizeLinesAndHeightRequest) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.name);
    const Reference<const Detail::Layer> layer = Make(c.layer);
    const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    Keep(*object, c.text, c.multiLine, c.clip);
    Reference<Vantor::Object> state(layer->CreateState(*object));
    const Passes passes = MeasureAndAlign(*layer, *object, state, c.object);
    EXPECT_EQ(passes.measured, c.measured);
    EXPECT_EQ(passes.dependsOnWidth, c.dependsOnWidth);
    EXPECT_EQ(Lines(state), c.lines);
    EXPECT_EQ(passes.heightRequest, c.heightRequest);
  }
}

TEST_F(TextLayerPassTest, WithoutAFontEveryLineIsStillAnEntry) {
  const Reference<const Detail::Layer> layer = Make("Text()");
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  Keep(*object, L"a\nb", true);
  Reference<Vantor::Object> state(layer->CreateState(*object));
  MeasureAndAlign(*layer, *object, state, {100, 30});
  // Lines() cannot be used here: with no font M in the string, the entries need not be MetricText.
  EXPECT_EQ(State(state).lines.GetSize(), 2u);
}

// A bare "&" means the object's unnamed text, just like no value at all. A key with nothing stored
// under it shows an empty line and does not fall back to the unnamed text. A value without "&" is
// shown literally, whatever the object holds.
TEST_F(TextLayerPassTest, TheTextComesFromItsKeyThenTheLiteral) {
  const struct {
    const char* layer;
    const wchar_t* shown;
  } cases[] = {
      {"Text(font: M)", L"own"},
      {"Text(font: M; value: &)", L"own"},
      {"Text(font: M; value: &desc)", L"described"},
      {"Text(font: M; value: &type)", L""},
      {"Text(font: M; value: Enter$spcValue)", L"Enter Value"},
  };
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  Keep(*object, L"own", false);
  Keep(*object, L"described", false, GLX::Text::kClipNone, Key32("desc"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    const Reference<const Detail::Layer> layer = Make(c.layer);
    Reference<Vantor::Object> state(layer->CreateState(*object));
    MeasureAndAlign(*layer, *object, state, {100, 30});
    ASSERT_EQ(Lines(state).size(), 1u);
    EXPECT_EQ(Lines(state)[0].text, c.shown);
  }
}

// Measuring looks the text up and stores a reference to it in the state; aligning works from that
// reference. A text replaced between the two passes is therefore still laid out, and the new one
// waits for the next measure. The characters themselves are read at align, so an edit in place
// shows without measuring again.
TEST_F(TextLayerPassTest, AlignLaysOutTheTextTheLastMeasureFound) {
  const Reference<const Detail::Layer> layer = Make("Text(font: M)");
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  GLX::Text& first = Keep(*object, L"first", false);
  Reference<Vantor::Object> state(layer->CreateState(*object));
  // A new state holds the shared null text until the first measure.
  EXPECT_EQ(State(state).text.Get(), Vantor::Detail::NullInstance<GLX::Text>::instance);
  Size measured{0, 0};
  bool flag = false;
  layer->OnAccommodate(*object, state, measured, flag);
  Keep(*object, L"second", false);
  object->SetSize({100, 30});
  float request = 0;
  layer->OnAlign(*object, state, request);
  ASSERT_EQ(State(state).text.Get(), &first) << "the replaced text is held by the state";
  EXPECT_EQ(Lines(state), (std::vector<Line>{{L"first", {0, 21}}}));
  // Edited in place, the same text shows its new characters at the next align.
  first.SetValue(Wide(L"edited"));
  layer->OnAlign(*object, state, request);
  EXPECT_EQ(Lines(state), (std::vector<Line>{{L"edited", {0, 21}}}));
  EXPECT_GE(State(state).lines.GetCapacity(), 1u);
}

// The upper-cased copy goes into a buffer that belongs to the library, so the object's text keeps
// its own characters for other readers. The last character is above 255 and passes through
// unchanged. Measuring alone already fills the buffer; no align is run here.
TEST_F(TextLayerPassTest, UpperCasingFillsTheCaseBufferAndLeavesTheText) {
  const Reference<const Detail::Layer> layer = Make("Text(font: M; uppercase: true)");
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  GLX::Text& text = Keep(*object, L"mix\u0101", false);
  Reference<Vantor::Object> state(layer->CreateState(*object));
  Size measured{0, 0};
  bool flag = false;
  layer->OnAccommodate(*object, state, measured, flag);
  const WString& buffer = library->caseBuffer;
  EXPECT_EQ(std::wstring(buffer.begin(), buffer.end()), L"MIX\u0101");
  EXPECT_EQ(std::wstring(text.GetValue().begin(), text.GetValue().end()), L"mix\u0101");
}

TEST_F(TextLayerPassTest, ABoundColourIsReadAtEveryAlignWithWhiteAsDefault) {
  const Reference<const Detail::Layer> layer = Make("Text(font: M; colour: &tint)");
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  Keep(*object, L"a", false);
  Reference<Vantor::Object> state(layer->CreateState(*object));
  // Cleared to transparent black first, so that the white found afterwards must have been written
  // by OnAlign and not left over from the state's creation.
  State(state).colour = {0, 0, 0, 0};
  float request = 0;
  layer->OnAlign(*object, state, request);
  EXPECT_EQ(State(state).colour.red, 1);
  EXPECT_EQ(State(state).colour.alpha, 1);
  // Asking with a transparent default gives that default back, which shows that the layer's white
  // was not stored under the key.
  EXPECT_EQ(Data::Detail::Setter<Colour>::Get(*object, Key32("tint"), Colour{}).alpha, 0)
      << "nothing is stored on the object";
  Data::Detail::Setter<Colour>::Set(*object, Key32("tint"), Colour{1, 0, 0, 0.5f});
  layer->OnAlign(*object, state, request);
  EXPECT_EQ(State(state).colour.green, 0);
  EXPECT_EQ(State(state).colour.alpha, 0.5f);
}

// ---- drawing ----

/// A layer aligned over an object with text, ready to draw.
struct Drawn {
  Reference<const Detail::Layer> layer;
  Reference<GLX::Object> object;
  Reference<Vantor::Object> state;
};

class TextLayerDrawTest : public TextLayerPassTest {
 protected:
  Drawn Lay(const std::string& layerText, const std::wstring& text, bool multiLine = false) {
    Drawn drawn{Make(layerText), Reference<GLX::Object>(new (Heap{}) GLX::Object()), {}};
    Keep(*drawn.object, text, multiLine);
    drawn.state = &drawn.layer->CreateState(*drawn.object);
    MeasureAndAlign(*drawn.layer, *drawn.object, drawn.state, {100, 40});
    // The list is emptied in place. The lines just laid out refer to this same list, so the
    // renders a test finds afterwards come from its own OnDraw calls.
    mFont->renders.clear();
    return drawn;
  }

  // Gives the fields that drawing does not need, reserved and clip, recognisable values too, so
  // that Same notices if a draw overwrites them.
  static Core::Matrix At(Point offset, Scale scale, float opacity) {
    Core::Matrix matrix;
    matrix.offset = offset;
    matrix.scale = scale;
    matrix.opacity = opacity;
    matrix.reserved = 7;
    const std::int32_t clip[4] = {1, 2, 300, 400};
    std::memcpy(matrix.clip, clip, sizeof clip);
    return matrix;
  }
  static bool Same(const Core::Matrix& a, const Core::Matrix& b) {
    // Floats are compared by their bits, so a value restored by calculation that comes back
    // slightly off counts as changed, and so does -0 for 0. Fields are compared one by one because
    // padding between them may differ, and the canvas by identity.
    return std::memcmp(&a.offset, &b.offset, sizeof a.offset) == 0 &&
           std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0 && a.reserved == b.reserved &&
           std::memcmp(&a.opacity, &b.opacity, sizeof a.opacity) == 0 && a.canvas.Get() == b.canvas.Get() &&
           std::memcmp(a.clip, b.clip, sizeof a.clip) == 0;
  }
};

// Each line is drawn 17 times: four rings of four diagonal copies, then the sharp text on top. Two
// lines make 34 renders, and all passes of the first line come before those of the second.
TEST_F(TextLayerDrawTest, TwoBlurredLinesDrawEachHaloBeforeItsSharpLine) {
  const Drawn drawn = Lay("Text(font: M; blur: 0.125; colour: 255,0,0)", L"one\ntwo", true);
  Core::Matrix matrix = At({10, 20}, {2, 3}, 1);
  const Core::Matrix before = matrix;
  drawn.layer->OnDraw(matrix, drawn.object->GetSize(), *drawn.state, false);
  EXPECT_TRUE(Same(matrix, before));
  const std::vector<Rendered>& renders = mFont->renders;
  // Stops the test on a wrong count, since the loops below index all 34 entries.
  ASSERT_EQ(renders.size(), 34u);
  // The first ring has the blur value as its opacity, and each further ring half of the one
  // before.
  const float weights[4] = {0.125f, 0.0625f, 0.03125f, 0.015625f};
  const Point directions[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (unsigned int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    const std::wstring text = line == 0 ? L"one" : L"two";
    for (unsigned int pass = 0; pass < 17; ++pass) {
      SCOPED_TRACE(pass);
      const Rendered& r = renders[line * 17 + pass];
      EXPECT_EQ(r.line, text);
      EXPECT_EQ(r.colour.red, 1);
      EXPECT_EQ(r.colour.alpha, 1);
      EXPECT_EQ(r.transform.scaleX, 2);
      EXPECT_EQ(r.transform.scaleY, 3);
      if (pass == 16) {
        EXPECT_EQ(r.transform.offsetX, 10);
        EXPECT_EQ(r.transform.offsetY, 20);
        EXPECT_EQ(r.transform.opacity, 1);
        continue;
      }
      // Ring n lies n units out, before the matrix scale is applied. Pass 5 is in ring 2 with
      // direction (-1, 1), so its offset is 10 - 2 * 2 = 6 and 20 + 2 * 3 = 26, at opacity 0.0625.
      const float ring = static_cast<float>(pass / 4 + 1);
      EXPECT_EQ(r.transform.opacity, weights[pass / 4]);
      EXPECT_EQ(r.transform.offsetX, 10 + ring * directions[pass % 4].x * 2);
      EXPECT_EQ(r.transform.offsetY, 20 + ring * directions[pass % 4].y * 3);
    }
  }
}

// The number of passes depends on whether blur is given, not on how visible the result is. The
// halo's opacity is the blur times the matrix opacity, 0.5 * 0.5 = 0.25, while the sharp line,
// rendered last, takes the matrix opacity unchanged.
TEST_F(TextLayerDrawTest, PassCountsAndOpacityFollowTheBlurFlag) {
  const struct {
    const char* layer;
    float opacity;
    unsigned int renders;
    float haloOpacity;
  } cases[] = {
      {"Text(font: M)", 1, 1, 0},
      {"Text(font: M; blur: 0)", 1, 17, 0},    // present, so drawn, at opacity 0
      {"Text(font: M; blur: 0.5)", 0, 17, 0},  // opacity 0 still issues every pass
      {"Text(font: M; blur: 0.5)", 0.5f, 17, 0.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    const Drawn drawn = Lay(c.layer, L"a");
    Core::Matrix matrix = At({0, 0}, {1, 1}, c.opacity);
    drawn.layer->OnDraw(matrix, drawn.object->GetSize(), *drawn.state, false);
    ASSERT_EQ(mFont->renders.size(), c.renders);
    EXPECT_EQ(mFont->renders.back().transform.opacity, c.opacity);
    // Without blur the first render is the sharp line itself, so there is no halo opacity to
    // compare.
    if (c.renders > 1) {
      EXPECT_EQ(mFont->renders[0].transform.opacity, c.haloOpacity);
    }
  }
}

TEST_F(TextLayerDrawTest, NoLinesDrawNothingAndLeaveTheMatrix) {
  for (const char* layerText : {"Text(font: M; clip: wrap)", "Text(font: M; clip: wrap; blur: 1)"}) {
    SCOPED_TRACE(layerText);
    Drawn drawn = Lay(layerText, L"aa");
    // Lay has already produced a line at a width of 100. Aligning again at width 0 must drop it,
    // or the draw below would still show it.
    drawn.object->SetSize({0, 40});
    float request = 0;
    drawn.layer->OnAlign(*drawn.object, drawn.state, request);
    ASSERT_EQ(State(drawn.state).lines.GetSize(), 0u);
    Core::Matrix matrix = At({5, 5}, {1, 1}, 1);
    const Core::Matrix before = matrix;
    drawn.layer->OnDraw(matrix, drawn.object->GetSize(), *drawn.state, false);
    EXPECT_TRUE(mFont->renders.empty());
    EXPECT_TRUE(Same(matrix, before));
  }
}

TEST_F(TextLayerDrawTest, ABoundColourDrawsAsTheLastAlignReadIt) {
  Drawn drawn = Lay("Text(font: M; colour: &tint)", L"a");
  // Stored after Lay has aligned, so the state still holds the default white. Drawing takes the
  // colour from the state and does not look at the object, which is why the first render is white
  // and the one after a new align is green.
  Data::Detail::Setter<Colour>::Set(*drawn.object, Key32("tint"), Colour{0, 1, 0, 1});
  Core::Matrix matrix;
  drawn.layer->OnDraw(matrix, drawn.object->GetSize(), *drawn.state, false);
  ASSERT_EQ(mFont->renders.size(), 1u);
  EXPECT_EQ(mFont->renders[0].colour.red, 1) << "white until the next align";
  float request = 0;
  drawn.layer->OnAlign(*drawn.object, drawn.state, request);
  drawn.layer->OnDraw(matrix, drawn.object->GetSize(), *drawn.state, false);
  ASSERT_EQ(mFont->renders.size(), 2u);
  EXPECT_EQ(mFont->renders[1].colour.red, 0);
  EXPECT_EQ(mFont->renders[1].colour.green, 1);
}

// Drawing may change the matrix on its way but has to restore it when a render throws. Offsets and
// scales such as 0.1 and 0.3 have no exact binary form, so undoing the changes by arithmetic could
// miss the starting bits; Same would show that.
TEST_F(TextLayerDrawTest, AThrowingRenderLeavesTheMatrixBitIdentical) {
  // Set before Lay, because each line's graphic takes the flag when the line is created during
  // align.
  mFont->throwing = true;
  for (const char* layerText : {"Text(font: M)", "Text(font: M; blur: 0.3)"}) {
    SCOPED_TRACE(layerText);
    const Drawn drawn = Lay(layerText, L"a");
    Core::Matrix matrix = At({0.1f, 0.7f}, {1.5f, 0.3f}, 0.3f);
    const Core::Matrix before = matrix;
    EXPECT_THROW(drawn.layer->OnDraw(matrix, drawn.object->GetSize(), *drawn.state, false), std::runtime_error);
    EXPECT_TRUE(Same(matrix, before));
  }
  mFont->throwing = false;
}

}  // namespace
}  // namespace Vantor::GLX::Testing
