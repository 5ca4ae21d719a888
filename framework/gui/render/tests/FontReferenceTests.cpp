/*
 * Runs a table of face configurations through the font and through FreeType and compares the two,
 * glyph by glyph. Each test restarts the fonts at the case's density, retrieves the case's face,
 * and loads the same characters as reference glyphs. The reference counts device pixels, so its
 * numbers are divided by the density before they meet the font's logical units. UseDensity has to
 * run before Make, because it releases the existing fonts and creates their storage anew.
 */
#include "framework/gui/render/Font.h"
#include "framework/gui/render/tests/FontTesting.h"

#include <gtest/gtest.h>

#include <string>

// The font against FreeType driven by python3-freetype at the same size,
// resolution and load flags: line metrics, widths, the atlas's pixels and
// every rectangle of a text, at densities 1 and 2.

namespace Vantor::GLX::Testing {
namespace {

struct ReferenceCase {
  const char* name;
  unsigned int density;
  Size size;
  unsigned char mode;
  bool antialias;
  /// What FreeType must be asked for: the size in 26.6 points and the load
  /// flags (target << 16 | force-autohint 0x20 or no-autohint 0x8000).
  long width;
  long height;
  unsigned int flags;
};

// Expected sizes are points times 64: 12.25 gives 784 and 12.5 gives 800. Two rows pin how zeros
// resolve: both axes zero mean one point (64, 64), and a single zero axis takes the other's value,
// so {0, 10} gives 640 on both.
const ReferenceCase kReferenceCases[] = {
    {"Plain", 1, {12, 12}, 0, false, 768, 768, 0x8000},
    {"PlainAtDensityTwo", 2, {12, 12}, 0, false, 768, 768, 0x8000},
    {"QuarterPoints", 1, {12.25f, 12.5f}, 0, false, 784, 800, 0x8000},
    {"QuarterPointsAtDensityTwo", 2, {12.25f, 12.5f}, 0, false, 784, 800, 0x8000},
    {"NoSizeIsOnePoint", 1, {0, 0}, 0, false, 64, 64, 0x8000},
    {"ZeroAxisTakesTheOther", 1, {0, 10}, 0, false, 640, 640, 0x8000},
    {"SmoothForcesAutohint", 1, {11, 11}, 1, true, 704, 704, 0x10020},
    {"CrispAtDensityTwo", 2, {9, 9}, 2, false, 576, 576, 0x28000},
    {"Lcd", 1, {13, 13}, 3, true, 832, 832, 0x30020},
    {"LcdVertical", 2, {10, 10}, 4, false, 640, 640, 0x48000},
};

// Includes a space, which advances without ink, and a 'g', which reaches below the baseline.
const std::wstring kShown = L"Kerf Hg!";

/// Whether the atlas holds the glyph's coverage at the source rectangle,
/// with one logical unit of transparent white around it.
::testing::AssertionResult HoldsGlyph(const MemoryBitmap::Upload& atlas, const Rect& source,
                                      const ReferenceGlyph& glyph) {
  const int density = atlas.info.density;
  const int stride = atlas.info.width * density;
  // Starts one logical unit left of the glyph, to cover the border: at density 2 a source.x of 5
  // is pixel 10, less 2 gives 8. Rows start at the atlas's top, because the caller has checked
  // that source.y is 1.
  const int left = static_cast<int>(source.x * static_cast<float>(density)) - density;
  const int width = static_cast<int>(glyph.width) + 2 * density;
  const int rows = static_cast<int>(glyph.rows) + 2 * density;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < width; ++column) {
      const int x = column - density;
      const int y = row - density;
      const bool inside = x >= 0 && y >= 0 && x < static_cast<int>(glyph.width) && y < static_cast<int>(glyph.rows);
      // Pixels of the border expect alpha 0, so ink that spills over from a neighbouring glyph
      // fails here.
      const unsigned char alpha = inside ? glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x] : 0;
      // Two bytes to a pixel: white first, then alpha.
      const std::size_t at = (static_cast<std::size_t>(row) * stride + left + column) * 2;
      if (atlas.bytes[at] != 255 || atlas.bytes[at + 1] != alpha)
        return ::testing::AssertionFailure() << "pixel (" << column << ", " << row << ") of the span is ("
                                             << int(atlas.bytes[at]) << ", " << int(atlas.bytes[at + 1]) << "), not (255, "
                                             << int(alpha) << ")";
    }
  return ::testing::AssertionSuccess();
}

// The face and its reference are both derived from the same parameter, so a new case needs only a
// row in the table.
class FontReferenceTest : public FontTest, public ::testing::WithParamInterface<ReferenceCase> {
 protected:
  Detail::Font& Make() {
    Detail::Font::FaceDesc face = Face(GetParam().size);
    face.mode = GetParam().mode;
    face.antialias = GetParam().antialias;
    return Retrieve({face});
  }
  ReferenceGlyphs Expected(const std::wstring& characters) const {
    const ReferenceCase& c = GetParam();
    // At 72 dots per inch a point is one pixel, so the density scales the resolution: 12 points at
    // density 2 load as 24 pixels.
    return LoadReference(kFixtureFont, c.width, c.height, 72 * c.density, c.flags, characters);
  }
  float Logical(long pixels) const { return static_cast<float>(pixels) / static_cast<float>(GetParam().density); }
};

TEST_P(FontReferenceTest, HeightIsTheAscentOfATailTheDescentOfY) {
  UseDensity(GetParam().density);
  const Detail::Font& font = Make();
  ReferenceGlyphs reference = Expected(L"Ay");
  // Guards the lookups below: operator[] would quietly insert an all-zero glyph for a missing
  // character.
  ASSERT_EQ(reference.size(), 2u);
  // The shift drops the fraction of the 26.6 value before the density divides it: 600 is 9 whole
  // pixels, or 4.5 units at density 2.
  EXPECT_EQ(font.GetHeightAndTail().height, Logical(reference[L'A'].bearingY >> 6));
  EXPECT_EQ(font.GetHeightAndTail().tail, Logical((reference[L'y'].height - reference[L'y'].bearingY) >> 6));
}

TEST_P(FontReferenceTest, WidthIsTheSumOfTheWholePixelAdvances) {
  UseDensity(GetParam().density);
  const Detail::Font& font = Make();
  ReferenceGlyphs reference = Expected(kShown);
  float expected = 0;
  // Each advance is cut to whole pixels before it is added: two advances of 100 give 1 + 1 = 2,
  // while their sum of 200 would give 3.
  for (const wchar_t character : kShown) expected += Logical(reference[character].advance >> 6);
  EXPECT_EQ(font.GetTextWidth({kShown.data(), static_cast<unsigned int>(kShown.size())}), expected);
}

TEST_P(FontReferenceTest, AtlasHoldsFreetypesBitmapsWhereTheTextLooks) {
  UseDensity(GetParam().density);
  const Detail::Font& font = Make();
  ReferenceGlyphs reference = Expected(kShown);
  // The half unit in x shows that the origin is added to the targets without rounding.
  const Point origin{10.5f, 20};
  const Reference<Detail::Font::Text> text(
      &font.CreateText({kShown.data(), static_cast<unsigned int>(kShown.size())}, origin, kNormal));

  const MemoryBitmap& bitmap = LastAtlas();
  ASSERT_FALSE(bitmap.uploads.empty());
  const MemoryBitmap::Upload& atlas = bitmap.GetLastUpload();
  const int density = static_cast<int>(GetParam().density);
  EXPECT_EQ(atlas.info.format, 5);
  EXPECT_EQ(atlas.info.density, density);
  EXPECT_EQ(bitmap.size.width, atlas.info.width);
  EXPECT_EQ(bitmap.size.height, atlas.info.height);
  ASSERT_EQ(atlas.bytes.size(), static_cast<std::size_t>(atlas.info.width * density * atlas.info.height * density * 2));

  const RecordedTextures& drawn = TexturesOf(*text);
  ASSERT_EQ(drawn.sources.size(), kShown.size());
  float pen = 0;
  for (std::size_t i = 0; i < kShown.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "character " << i);
    const ReferenceGlyph& glyph = reference[kShown[i]];
    const Rect& source = drawn.sources[i];
    const Rect& target = drawn.targets[i];
    EXPECT_EQ(source.y, 1);
    EXPECT_FLOAT_EQ(source.width, Logical(glyph.width));
    EXPECT_FLOAT_EQ(source.height, Logical(glyph.rows));
    EXPECT_FLOAT_EQ(target.x, Logical(glyph.left) + pen + origin.x);
    // FreeType's top counts upwards from the baseline and the screen's y downwards, hence the
    // minus: a top of 9 at density 1 lands at 20 - 9 = 11.
    EXPECT_FLOAT_EQ(target.y, -Logical(glyph.top) + origin.y);
    EXPECT_FLOAT_EQ(target.width, source.width);
    EXPECT_FLOAT_EQ(target.height, source.height);
    EXPECT_TRUE(HoldsGlyph(atlas, source, glyph));
    pen += Logical(glyph.advance >> 6);
  }
  EXPECT_FLOAT_EQ(text->GetWidth(), pen);
}

INSTANTIATE_TEST_SUITE_P(Faces, FontReferenceTest, ::testing::ValuesIn(kReferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantor::GLX::Testing
