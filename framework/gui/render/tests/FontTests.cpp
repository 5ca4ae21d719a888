/*
 * Exercises how fonts are found and shared, which glyph a character ends up with, how tall a line
 * is, and how the atlas uploads, grows and reclaims space. Tests retrieve a font from faces or
 * from a rule, build texts through Show, and then compare widths, source rectangles or the
 * recorded atlas. Equal source rectangles within one font mean that the same glyph is shown. How
 * long a text is held matters: a full atlas takes back only the glyphs of texts that are gone, and
 * a text keeps its font alive.
 */
#include "framework/gui/render/Font.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Signal.h"
#include "framework/gui/render/FontTable.h"
#include "framework/gui/render/tests/FontTesting.h"
#include "framework/gui/render/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::Font;

// The view points at the characters of text, so text has to outlive it.
WStringView View(const std::wstring& text) { return {text.data(), static_cast<unsigned int>(text.size())}; }

Reference<Font::Text> Show(const Font& font, const std::wstring& text) {
  return Reference<Font::Text>(&font.CreateText(View(text), kOrigin, kNormal));
}

/// Where the text's first glyph is in the atlas.
Rect SourceOf(const Font::Text& text) { return TexturesOf(text).sources.at(0); }

/// A "@Font" rule as the style reader stores it.
struct RuleValues {
  // The defaults describe the same face as Face({12, 12}): a single size value stands for both
  // axes.
  std::string path = kFixtureFont;
  std::vector<float> size{12};
  std::vector<float> spacing{0};
  const char* antialias = "false";
  const char* render = "";
};

// Each value is stored under the type the reader asks for: the path as a string, size and spacing
// as arrays of floats, and antialias and render as keys.
Reference<Data::Dynamic> Rule(const RuleValues& values) {
  Reference<Data::Dynamic> rule(new (Heap{}) Data::Dynamic());
  Data::Detail::Setter<CString>::Set(*rule, "path", CString(values.path.c_str()));
  Data::Detail::Setter<Array<float>>::Set(*rule, "size", Array<float>({values.size.data(), static_cast<unsigned int>(values.size.size())}));
  Data::Detail::Setter<Array<float>>::Set(
      *rule, "spacing", Array<float>({values.spacing.data(), static_cast<unsigned int>(values.spacing.size())}));
  Data::Detail::Setter<Key32>::Set(*rule, "antialias", Key32(values.antialias));
  Data::Detail::Setter<Key32>::Set(*rule, "render", Key32(values.render));
  return rule;
}

// ---- Rules and sharing ----

struct SharingCase {
  const char* name;
  // Compared with a rule of nothing but defaults, so a row names just the value it changes.
  RuleValues other;
  bool same;
};

/// The second file holds the same bytes under another name.
const std::string kOtherName = "Other.ttf";

// Each row changes at most one value, so a failure points at the value that was ignored or wrongly
// told apart. An unknown render name counts as no name and shares the font. The table copies
// kOtherName, which therefore has to be defined above it.
const SharingCase kSharingCases[] = {
    {"SameValues", {}, true},
    {"OneSizeIsBothAxes", {.size = {12, 12}}, true},
    {"OtherPath", {.path = kOtherName}, false},
    {"OtherSize", {.size = {13}}, false},
    {"OtherHeight", {.size = {12, 13}}, false},
    {"OtherSpacing", {.spacing = {1}}, false},
    {"OtherRender", {.render = "crisp"}, false},
    {"UnknownRenderIsNone", {.render = "blurry"}, true},
    {"Antialiased", {.antialias = "true"}, false},
};

class FontSharingTest : public FontTest, public ::testing::WithParamInterface<SharingCase> {};

TEST_P(FontSharingTest, EqualRulesShareOneFontAndAnyChangeMakesAnother) {
  // The copy goes into the pool under the other name, so that path resolves without a file of its
  // own. The two fonts then differ in their path alone and not in their bytes, which shows that
  // the path is part of what identifies a font.
  Reference<Detail::FontData> copy(new (Heap{}) Detail::FontData(Data().GetValue()));
  mPool->InsertToken(Wide(kOtherName).GetView(), 0, Vantor::Detail::TypeIndexOf<Detail::FontData>(), *copy);
  Font* first = Font::Retrieve(*Rule({}));
  Font* second = Font::Retrieve(*Rule(GetParam().other));
  // Without these two checks a pair of failed retrievals would both be the null font and pass as
  // shared.
  ASSERT_NE(first, &NullFont());
  ASSERT_NE(second, &NullFont());
  EXPECT_EQ(first == second, GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(Rules, FontSharingTest, ::testing::ValuesIn(kSharingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontTest, RuleIsReadIntoTheFaceItDescribes) {
  Font::FaceDesc face = Face({12.25f, 12.5f});
  face.spacing = 0.5f;
  face.mode = 4;
  face.antialias = true;
  Font& described = Retrieve({face});
  // Getting the same font back proves that every value was read as described: "lcd-v" is mode 4,
  // and of the two spacings only the first counts, since the 9 changes nothing.
  EXPECT_EQ(Font::Retrieve(*Rule({.size = {12.25f, 12.5f}, .spacing = {0.5f, 9}, .antialias = "true", .render = "lcd-v"})),
            &described);
}

TEST_F(FontTest, FallbackFacesFollowTheRulesOwn) {
  Reference<Data::Dynamic> fallback = Rule({.size = {9}});
  Reference<Data::Dynamic> rule = Rule({});
  Data::Detail::Setter<Array<Reference<Data::Dynamic>>>::Set(*rule, "fallback", Array<Reference<Data::Dynamic>>({fallback}));
  // Built from explicit faces in the expected order, 12 points before 9; the rule can only return
  // this font if its own face comes first.
  Font& expected = Retrieve({Face({12, 12}), Face({9, 9})});
  EXPECT_EQ(Font::Retrieve(*rule), &expected);
}

TEST_F(FontTest, RuleWithoutPathIsTheNullFont) {
  Reference<Data::Dynamic> rule = Rule({.path = ""});
  EXPECT_EQ(Font::Retrieve(*rule), &NullFont());
  EXPECT_EQ(Font::Retrieve({}), &NullFont());
  // A rule without a path leaves no entry in the table, unlike a path that fails to open.
  EXPECT_EQ(Detail::GetFontTable().GetSize(), 0u);
}

TEST_F(FontTest, FileThatDoesNotOpenKeepsTheNullFontUnderItsFaces) {
  Reference<Data::Dynamic> rule = Rule({.path = TestData("no such font.ttf")});
  EXPECT_EQ(Font::Retrieve(*rule), &NullFont());
  EXPECT_EQ(Font::Retrieve(*rule), &NullFont());
  // The failure is stored under its faces: two retrievals leave one entry, and the second finds it
  // there.
  EXPECT_EQ(Detail::GetFontTable().GetSize(), 1u);
}

TEST_F(FontTest, FaceThatDoesNotOpenIsDropped) {
  // The script exists and can be read but is no font, so it is the opening of the face that fails
  // and not that of the file.
  Font::FaceDesc broken = Face({12, 12}, TestData("font_reference.py"));
  Font& both = Retrieve({broken, Face({12, 12})});
  Font& alone = Retrieve({Face({12, 12})});
  ASSERT_NE(&both, &NullFont());
  // The dropped face still counts towards the font's identity, so the two are separate fonts
  // although they measure alike.
  EXPECT_NE(&both, &alone);
  EXPECT_EQ(both.GetHeightAndTail().height, alone.GetHeightAndTail().height);
  EXPECT_EQ(both.GetTextWidth(L"Kerf"), alone.GetTextWidth(L"Kerf"));
}

// ---- Glyphs ----

TEST_F(FontTest, TabIsFourSpacesWideAndShowsNothing) {
  const Font& font = Retrieve({Face({12, 12})});
  EXPECT_EQ(font.GetTextWidth(L"\t"), 4 * font.GetTextWidth(L" "));
  const Reference<Font::Text> tab = Show(font, L"\t");
  EXPECT_EQ(tab->GetWidth(), font.GetTextWidth(L"\t"));
  // A tab still has a quad, of no size, whereas an empty text has none at all.
  EXPECT_EQ(SourceOf(*tab).width, 0);
  EXPECT_EQ(SourceOf(*tab).height, 0);
}

TEST_F(FontTest, EmptyTextHasNoWidthAndNoQuads) {
  const Font& font = Retrieve({Face({12, 12})});
  const Reference<Font::Text> empty = Show(font, L"");
  EXPECT_EQ(empty->GetWidth(), 0);
  EXPECT_EQ(font.GetTextWidth(L""), 0);
  EXPECT_TRUE(TexturesOf(*empty).sources.empty());
}

TEST_F(FontTest, CharacterNoFaceHasShowsTheReplacementCharacter) {
  const Font& font = Retrieve({Face({12, 12})});
  const Reference<Font::Text> kanji = Show(font, L"\x4E00");
  const Reference<Font::Text> replacement = Show(font, L"\xFFFD");
  // The same place in the atlas means the same glyph, so the kanji is not merely drawn alike but
  // shares the replacement's entry.
  EXPECT_EQ(SourceOf(*kanji), SourceOf(*replacement));
  EXPECT_EQ(kanji->GetWidth(), replacement->GetWidth());
}

/// A font of boxes: 'A', 'y', and the stand-ins it has, each of its own
/// advance, at 10 pixels to the em.
struct MissingCase {
  const char* name;
  std::vector<wchar_t> candidates;
  /// The stand-in expected; 0 for none.
  wchar_t shown;
};

// Each row lacks the first candidate of the row above, so the table walks down the order of
// preference one step at a time.
const MissingCase kMissingCases[] = {
    {"ReplacementCharacterFirst", {0xFFFD, 0x25AF, 0x25A1, L'?'}, 0xFFFD},
    {"ThenTheVerticalRectangle", {0x25AF, 0x25A1, L'?'}, 0x25AF},
    {"ThenTheWhiteSquare", {0x25A1, L'?'}, 0x25A1},
    {"ThenTheQuestionMark", {L'?'}, L'?'},
    {"NoneAdvancesByFourAndShowsNothing", {}, 0},
};

class MissingGlyphTest : public FontTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingGlyphTest, CharacterNoFaceHasShowsTheBestStandIn) {
  // 'A' and 'y' are there for the line's height and tail; the missing character is 'Z', which no
  // row contains.
  std::vector<Box> boxes = {{L'A', 700, 0, 600}, {L'y', 500, 200, 600}};
  int advance = 700;
  for (const wchar_t candidate : GetParam().candidates) boxes.push_back({candidate, 700, 0, advance += 100});
  const BoxFont boxFont(boxes);
  const Font& font = Retrieve({Face({10, 10}, boxFont.path)});
  ASSERT_NE(&font, &NullFont());
  const Reference<Font::Text> missing = Show(font, L"Z");
  if (GetParam().shown == 0) {
    EXPECT_EQ(missing->GetWidth(), 4.0f);
    EXPECT_EQ(SourceOf(*missing), Rect{});
    EXPECT_EQ(TexturesOf(*missing).targets.at(0), Rect{});
    return;
  }
  const Reference<Font::Text> shown = Show(font, std::wstring(1, GetParam().shown));
  EXPECT_EQ(SourceOf(*missing), SourceOf(*shown));
  EXPECT_EQ(missing->GetWidth(), shown->GetWidth());
}

INSTANTIATE_TEST_SUITE_P(StandIns, MissingGlyphTest, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontTest, GlyphTallerThanTheAtlasIsCutAtTheBottomAndLogged) {
  // 10 pixels to the em: the line of 'A' and 'y' is 9 high, the atlas 16, so
  // 14 rows are free; U+0141 is 25 rows high.
  const BoxFont boxFont({{L'A', 700, 0, 600}, {L'y', 500, 200, 600}, {L'?', 700, 0, 600}, {0x141, 2500, 0, 600}});
  const Font& font = Retrieve({Face({10, 10}, boxFont.path)});
  // Has to exist before Show, which loads the glyph and thereby logs the clipping.
  const LogCapture log;
  const Reference<Font::Text> tall = Show(font, L"\x141");
  EXPECT_EQ(LastAtlas().size.height, 16);
  EXPECT_EQ(SourceOf(*tall).height, 14);
  // The 11 is the number of rows cut off: 25 less the 14 that fit.
  EXPECT_EQ(log.GetLines(), std::vector<std::string>{"font clipped A 11"});
}

// ---- Line metrics ----

/// A font of boxes whose Japanese punctuation probes (U+3014 above, U+301D
/// below the baseline) are much taller than its Western ones.
struct RangeCase {
  const char* name;
  // Without a fallback the East Asian font is the only face; with one it comes second, behind the
  // Western font.
  bool withFallback;
  bool bothProbes;
  int atlasHeight;
};

// At 10 pixels to the em the Western line is 7 + 2 (atlas 16); the
// punctuation adds 30 above and 10 below (a line of 41, atlas 64).
const RangeCase kRangeCases[] = {
    {"SingleFaceMeasuresTheWesternProbesOnly", false, true, 16},
    {"FallbackListMeasuresEastAsianRanges", true, true, 64},
    {"RangeNeedsBothProbesInOneFace", true, false, 16},
};

class RangeTest : public FontTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, AtlasIsAsTallAsTheLinesItsFacesMeasure) {
  const BoxFont western({{L'A', 700, 0, 600}, {L'y', 500, 200, 600}, {L'?', 700, 0, 600}});
  std::vector<Box> asian = {{L'A', 700, 0, 600}, {L'y', 500, 200, 600}, {L'?', 700, 0, 600}, {0x3014, 3000, 0, 1000}};
  // Leaving out U+301D leaves the range with one probe, and the tall U+3014 must then not raise
  // the line.
  if (GetParam().bothProbes) asian.push_back({0x301D, 0, 1000, 1000});
  const BoxFont eastAsian(asian);
  std::vector<Font::FaceDesc> faces = {Face({10, 10}, GetParam().withFallback ? western.path : eastAsian.path)};
  if (GetParam().withFallback) faces.push_back(Face({10, 10}, eastAsian.path));
  const Font& font = Retrieve(faces);
  EXPECT_EQ(LastAtlas().size.height, GetParam().atlasHeight);
  // The first face alone gives the line's height and tail.
  EXPECT_EQ(font.GetHeightAndTail().height, 7);
  EXPECT_EQ(font.GetHeightAndTail().tail, 2);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The atlas ----

TEST_F(FontTest, PixelsAreUploadedAndSignalledOnlyAfterTheyChanged) {
  const Font& font = Retrieve({Face({12, 12})});
  unsigned int notified = 0;
  // Connected before the first text, so that the notification of the first upload is counted too.
  SignalListener<> listener(const_cast<Font&>(font), [&notified] { ++notified; });
  MemoryBitmap& atlas = LastAtlas();
  const Reference<Font::Text> first = Show(font, L"ab");
  EXPECT_EQ(atlas.uploads.size(), 1u);
  EXPECT_EQ(notified, 1u);
  // Both characters are in the atlas already, in whatever order they are shown, so nothing changes
  // and nothing is uploaded.
  const Reference<Font::Text> again = Show(font, L"ba");
  font.GetTextWidth(L"a");
  EXPECT_EQ(atlas.uploads.size(), 1u);
  EXPECT_EQ(notified, 1u);
  // Measuring loads the glyph; the next build uploads it.
  font.GetTextWidth(L"c");
  EXPECT_EQ(atlas.uploads.size(), 1u);
  // The text needs only 'a', yet the upload happens, because 'c' changed the pixels: what counts
  // is the atlas's state and not the text's own glyphs.
  const Reference<Font::Text> third = Show(font, L"a");
  EXPECT_EQ(atlas.uploads.size(), 2u);
  EXPECT_EQ(notified, 2u);
}

// Consecutive characters from first on: (0x100, 3) gives U+0100, U+0101 and U+0102.
std::wstring Characters(wchar_t first, unsigned int count) {
  std::wstring characters;
  for (unsigned int i = 0; i < count; ++i) characters += static_cast<wchar_t>(first + i);
  return characters;
}

// The fault this guards: a build that took each glyph's rectangle as it
// loaded it kept the rectangles of the glyphs loaded before a growth, which
// the growth's repacking had moved; and a text linked before its build was
// rebuilt half made inside it.
TEST_F(FontTest, TextWhoseGlyphsGrowTheAtlasTwiceShowsEachGlyphWhereItNowIs) {
  const Font& font = Retrieve({Face({12, 12})});
  const std::wstring text = Characters(0x100, 150);
  const Reference<Font::Text> shown = Show(font, text);
  const MemoryBitmap& atlas = LastAtlas();
  EXPECT_EQ(atlas.size.width, 2048);
  EXPECT_EQ(atlas.sizings, 3u) << "512, 1024, 2048";

  // The same face as the font's: 12 points are 768 in 26.6, at 72 dots per inch for density 1,
  // without autohinting.
  const ReferenceGlyphs reference = LoadReference(kFixtureFont, 768, 768, 72, 0x8000, text);
  const MemoryBitmap::Upload& pixels = atlas.GetLastUpload();
  const RecordedTextures& drawn = TexturesOf(*shown);
  ASSERT_EQ(drawn.sources.size(), text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const ReferenceGlyph& glyph = reference.at(text[i]);
    const int column = static_cast<int>(drawn.sources[i].x);
    bool same = drawn.sources[i].width == static_cast<float>(glyph.width);
    // Glyphs start at atlas row 1, and a row is 2048 pixels of two bytes, alpha second: the first
    // row of a glyph at column 5 starts at byte (2048 + 5) * 2 + 1 = 4107. Both loops stop at the
    // first difference, so a misplaced glyph fails once and not once a pixel.
    for (unsigned int row = 0; same && row < glyph.rows; ++row)
      for (unsigned int x = 0; same && x < glyph.width; ++x)
        same = pixels.bytes[((1 + row) * 2048 + column + x) * 2 + 1] == glyph.coverage[row * glyph.width + x];
    EXPECT_TRUE(same) << "character U+" << std::hex << static_cast<unsigned int>(text[i]);
  }
}

TEST_F(FontTest, TabKeepsItsFourSpacesWhenTheAtlasIsRepacked) {
  const Font& font = Retrieve({Face({12, 12})});
  const Reference<Font::Text> tab = Show(font, L"\t");
  const float before = tab->GetWidth();
  const Reference<Font::Text> many = Show(font, Characters(0x100, 150));
  // Makes sure the atlas did grow; otherwise the unchanged tab would prove nothing.
  ASSERT_GT(LastAtlas().sizings, 1u);
  EXPECT_EQ(tab->GetWidth(), before);
  EXPECT_EQ(font.GetTextWidth(L"\t"), 4 * font.GetTextWidth(L" "));
}

TEST_F(FontTest, FullAtlasReclaimsTheGlyphsOfTextsThatWentAndNeverPassesTwoThousandColumns) {
  // Glyphs of 64 pixels: the first growth already gives 2048 columns.
  const Font& font = Retrieve({Face({64, 64})});
  // Held throughout, so its glyph keeps its place in the atlas and can be compared with later
  // ones.
  const Reference<Font::Text> replacement = Show(font, L"\xFFFD");
  std::vector<Reference<Font::Text>> texts;
  wchar_t next = 0x100;
  for (; next < 0x250; ++next) {
    // Every text is kept, so no glyph can be reclaimed. Once the atlas is full the next character
    // shows the replacement, and that ends the loop.
    texts.push_back(Show(font, std::wstring(1, next)));
    if (SourceOf(*texts.back()) == SourceOf(*replacement)) break;
  }
  ASSERT_LT(next, 0x250) << "the atlas never filled";
  // Letting the texts go is what makes their glyphs reclaimable; the fresh characters below fit
  // only because of it.
  texts.clear();
  for (wchar_t fresh = next + 1; fresh < next + 21; ++fresh)
    EXPECT_NE(SourceOf(*Show(font, std::wstring(1, fresh))), SourceOf(*replacement)) << "U+" << std::hex << int(fresh);
  EXPECT_EQ(LastAtlas().size.width, 2048);
  // Still one sizing after 20 more characters: the room came from reclaimed glyphs and not from
  // growth.
  EXPECT_EQ(LastAtlas().sizings, 1u);
}

TEST_F(FontTest, FontOutlivesTheTableWhileATextHoldsIt) {
  Reference<Font::Text> text;
  {
    const Font& font = Retrieve({Face({12, 12})});
    text = Show(font, L"Kerf");
  }
  const float width = text->GetWidth();
  // Drops the table's hold on the font; from here on only the text keeps it.
  Detail::ReleaseFonts();
  EXPECT_EQ(text->GetWidth(), width);
  // Takes a reference of its own, so the count can still be read after the font is gone.
  const Reference<MemoryBitmap, false> atlas(&LastAtlas());
  EXPECT_EQ(atlas->GetRetainCount(), 3u) << "the renderer's, the font's and this test's";
  text = nullptr;
  EXPECT_EQ(atlas->GetRetainCount(), 2u) << "the font went with its last text";
  // Leaves the storage created, as TearDown finds it after the other tests.
  Detail::CreateFonts(*mPool);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
