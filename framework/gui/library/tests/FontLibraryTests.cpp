/*
 * Follows fonts through the life of the GUI library and checks their measures on a dense screen.
 * Retain counts on the atlas bitmap and the number of items in the pool show what is still held
 * once the library's reference is dropped. The dense fixture prepares display, platform library
 * and density switch before the test acquires the GUI library, then compares the font with
 * FreeType's own glyphs. Those glyphs are in pixels while the font answers in logical units, hence
 * the divisions by 2.
 */
#include "framework/gui/library/Library.h"

#include "framework/core/file/FileLocator.h"
#include "framework/gui/library/tests/DenseDisplay.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/FontTable.h"
#include "framework/gui/render/tests/FontTesting.h"
#include "framework/system/Library.h"
#include "framework/system/Services.h"

#include <gtest/gtest.h>

#include <memory>

// The fonts as the GUI library keeps them: a table made as it starts and
// released as it ends, fonts read from the desktop's pool at the library's
// density.

namespace Vantor::GLX::Testing {
namespace {

using Detail::Font;

class FontLibraryTest : public LibraryTest {
 protected:
  FontLibraryTest() {
    // Attach needs the file system's lock. The locator is what lets the rule's path be found.
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    File::CreateStandardLocator()->Attach(lock, false);
  }
  /// The fixture font at 12 through a rule, as a style sheet's font block.
  static Font& Fixture() {
    Reference<Data::Dynamic> rule(new (Heap{}) Data::Dynamic());
    Data::Detail::Setter<CString>::Set(*rule, "path", CString(kFixtureFont.c_str()));
    Data::Detail::Setter<Array<float>>::Set(*rule, "size", Array<float>({12.0f}));
    return *Font::Retrieve(*rule);
  }
};

TEST_F(FontLibraryTest, FontsLiveAsLongAsTheLibraryAndTheirFilesLeaveThePoolWithIt) {
  Reference<Library, false> held(&Aquire());
  EXPECT_EQ(Detail::GetFontTable().GetSize(), 0u) << "the library starts with an empty table";
  Font& font = Fixture();
  // The counts below need a real font, since the newest bitmap is taken to be its atlas.
  ASSERT_NE(&font, Vantor::Detail::NullInstance<Font>::instance);
  EXPECT_EQ(&Fixture(), &font);
  // The test's own reference keeps the bitmap alive, so that its count can still be read after the
  // font has gone.
  const Reference<MemoryBitmap, false> atlas(renderer.bitmaps.back());
  EXPECT_EQ(atlas->GetRetainCount(), 3u) << "the renderer's, the font's and this test's";
  EXPECT_EQ(mPool->GetNumItems(), 1u) << "the font's file";
  held = nullptr;
  EXPECT_EQ(atlas->GetRetainCount(), 2u) << "the font went with the library";
  EXPECT_EQ(mPool->GetNumItems(), 0u) << "and its file with the pool's flush";
}

TEST_F(FontLibraryTest, TextOutlivingTheLibraryKeepsItsFont) {
  Reference<Library, false> held(&Aquire());
  Reference<Font::Text, false> text(&Fixture().CreateText(L"Kerf", kOrigin, kNormal));
  // Measured while the library lives, to compare with the same call after its end.
  const float width = text->GetWidth();
  const Reference<MemoryBitmap, false> atlas(renderer.bitmaps.back());
  held = nullptr;
  EXPECT_EQ(text->GetWidth(), width);
  // Still the renderer's, the font's and this test's: the text holds the font, and the font holds
  // the atlas. Dropping the text below ends the font and leaves 2.
  EXPECT_EQ(atlas->GetRetainCount(), 3u);
  text = nullptr;
  EXPECT_EQ(atlas->GetRetainCount(), 2u);
}

/// A screen of density 2 with high-density output on: the library, and so
/// its fonts, work at density 2.
class DenseFontTest : public FontLibraryTest {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp at once, so the density switch stays untouched when there is no
    // such display.
    if (!mDisplay.GetProblem().empty()) GTEST_SKIP() << mDisplay.GetProblem();
    mPlatform = &System::AquireLibrary();
    System::g_enableretina = true;
    ASSERT_EQ(System::GetMaxDpiFactor(), 2u);
  }
  // The switch is global and would otherwise carry over into later tests. TearDown runs after a
  // skip as well.
  void TearDown() override { System::g_enableretina = false; }

  DenseDisplay mDisplay;
  Reference<Vantor::Object, false> mPlatform;
};

TEST_F(DenseFontTest, FontsMeasureAndRasteriseAtTheScreensDensity) {
  Reference<Library> held(Aquire());
  ASSERT_EQ(held->GetMaxDensity(), 2u);
  const Font& font = Fixture();
  // FreeType counts sizes in 64ths of a point: 768 / 64 = 12. At 144 dots per inch, twice 72, the
  // em is 24 pixels.
  ReferenceGlyphs reference = LoadReference(kFixtureFont, 768, 768, 144, 0x8000, L"AyKe");
  // The shift by 6 drops the 64ths and leaves whole pixels, and halving gives logical units. A
  // bearing of 17 pixels would thus read as 8.5.
  EXPECT_EQ(font.GetHeightAndTail().height, static_cast<float>(reference[L'A'].bearingY >> 6) / 2);
  EXPECT_EQ(font.GetHeightAndTail().tail, static_cast<float>((reference[L'y'].height - reference[L'y'].bearingY) >> 6) / 2);
  // Each advance is cut to whole pixels before the sum, as adding first could carry a pixel over
  // from the fractions.
  EXPECT_EQ(font.GetTextWidth(L"Ke"), static_cast<float>(reference[L'K'].advance >> 6) / 2 +
                                          static_cast<float>(reference[L'e'].advance >> 6) / 2);
  const Reference<Font::Text> text(&font.CreateText(L"K", kOrigin, kNormal));
  const MemoryBitmap& atlas = *renderer.bitmaps.back();
  ASSERT_FALSE(atlas.uploads.empty());
  EXPECT_EQ(atlas.density, 2);
  EXPECT_EQ(atlas.GetLastUpload().info.density, 2);
  const Rect source = TexturesOf(*text).sources.at(0);
  EXPECT_EQ(source.width, static_cast<float>(reference[L'K'].width) / 2) << "rectangles stay in logical units";
  // The atlas size and the source rectangle are in logical units, so both are doubled to index the
  // pixels of the upload.
  const int stride = atlas.size.width * 2;
  const int column = static_cast<int>(source.x * 2);
  const ReferenceGlyph& k = reference[L'K'];
  bool same = true;
  // A pixel takes two bytes, with the coverage in the second, and the glyph begins two rows down.
  // Its first pixel is therefore byte (2 * stride + column) * 2 + 1. The loops stop at the first
  // difference.
  for (unsigned int row = 0; same && row < k.rows; ++row)
    for (unsigned int x = 0; same && x < k.width; ++x)
      same = atlas.GetLastUpload().bytes[((2 + row) * stride + column + x) * 2 + 1] == k.coverage[row * k.width + x];
  EXPECT_TRUE(same) << "the atlas holds FreeType's bitmap of K at 144 dots per inch";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
