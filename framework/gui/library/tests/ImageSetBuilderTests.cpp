/*
 * Parses a small style sheet whose @Bitmap rules name two PNGs kept in memory, and checks which
 * image sets come out. SetUp attaches the named files to the pool before a test reads the sheet,
 * so that the paths in the rules resolve. One test then looks the sets up from a style nested
 * inside the sheet and compares texture rectangles; the other asks the sheet itself about rules
 * that yield no bitmap.
 */
#include "framework/gui/library/ImageSetBuilder.h"

#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/render/ImageSet.h"
#include "framework/gui/render/PNG.h"
#include "framework/gui/render/tests/BitmapRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::ImageSet;
using Textures = std::vector<std::pair<Key32, Rect>>;

// Modes and Strip each carry one unusable frame: Broken has a rect of three numbers and the second
// Strip frame has no rect. Both are expected to drop out without spoiling their neighbours.
const char kSheet[] = R"sheet(
@Bitmap Icons: { path: "icons.png"; pixel-density: 2; tile: 16; antialias: true; };
@Bitmap 'logo.png': { path: "logo.png"; };
@Bitmap Modes:
{
	path: "icons.png";
	frames: { ExportMode: { rect: 40, 0, 20, 20; }; Broken: { rect: 1, 2, 3; }; };
};
@Bitmap Strip: { path: "icons.png"; frames: [ { rect: 0, 0, 4, 4; }, { size: 1; }, { rect: 4, 4, 4, 4; } ]; };
@Bitmap Missing: { path: "none.png"; };
@Bitmap Unquoted: { path: 'logo.png'; };
Panel: { Label: { size: 1; }; };
)sheet";

/// The GUI library over the recording renderer, whose bitmaps keep what
/// they are given, its pool serving two PNGs by name.
class ImageSetBuilderTest : public LibraryTest {
 protected:
  void SetUp() override {
    mLibrary = &Aquire();
    mNamed->files = {{L"icons.png", PNG(128, 64)}, {L"logo.png", PNG(10, 6)}};
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    mNamed->Attach(lock, false);
  }
  void TearDown() override {
    {
      // The inner block ends the lock before the library is let go, since ending the library also
      // clears unused resources out of the same pool.
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      mNamed->Detach(lock);
    }
    mLibrary = nullptr;
  }

  static std::string PNG(int width, int height) {
    // Four bytes for each pixel: the 10 by 6 logo takes a pattern of 240 bytes.
    return AsString(
        Detail::EncodePNG({width, height, 2, 1}, Bytes(Pattern(static_cast<unsigned int>(width * height * 4))), false));
  }
  static Reference<StyleSheet> ReadSheet() {
    // The size leaves out the terminating zero of the literal.
    return HeadlessLibrary::Read({reinterpret_cast<const unsigned char*>(kSheet), sizeof kSheet - 1}, L"sheet.txt");
  }
  /// (key, texture rectangle) of each image of set, in key order.
  static Textures TexturesOf(const ImageSet& set) {
    Textures textures;
    for (const auto& entry : set.GetValue()) {
      const Rect* texture = UnitTexture(entry.value->GetGraphic());
      // An image without a unit texture gets a rectangle of -1s, so the comparison fails with a
      // readable value instead of following a null pointer.
      textures.emplace_back(entry.key, texture ? *texture : Rect{-1, -1, -1, -1});
    }
    return textures;
  }

  Reference<NamedBytes, false> mNamed{new (Heap{}) NamedBytes()};
  Reference<Library, false> mLibrary;
};

TEST_F(ImageSetBuilderTest, TheLibraryMarksImageSetsAsResources) {
  EXPECT_EQ(kResourceRTTIDs[1], RunTimeTypeIndex<ImageSet>::value);
}

TEST_F(ImageSetBuilderTest, BitmapRulesBecomeImageSetsUnderTheirNamesThatStylesBelowFind) {
  const Reference<StyleSheet> sheet = ReadSheet();
  EXPECT_TRUE(sheet->HoldsResources());
  Style& label = *sheet->FindChild(Key32("Panel"))->FindChild(Key32("Label"));
  // icons.png has 128 by 64 pixels, which at density 2 is 64 by 32 units, so tiles of 16 give 4
  // columns by 2 rows, numbered row by row from 0 to 7. In Strip the dropped frame uses up no
  // number: the third frame gets key 1.
  const struct {
    const char* name;
    Textures images;
  } cases[] = {
      {"Icons",
       {{Key32(0u), {0, 0, 16, 16}},
        {Key32(1u), {16, 0, 16, 16}},
        {Key32(2u), {32, 0, 16, 16}},
        {Key32(3u), {48, 0, 16, 16}},
        {Key32(4u), {0, 16, 16, 16}},
        {Key32(5u), {16, 16, 16, 16}},
        {Key32(6u), {32, 16, 16, 16}},
        {Key32(7u), {48, 16, 16, 16}}}},
      {"logo.png", {{Key32("logo.png"), {0, 0, 10, 6}}}},
      {"Modes", {{Key32("ExportMode"), {40, 0, 20, 20}}}},
      {"Strip", {{Key32(0u), {0, 0, 4, 4}}, {Key32(1u), {4, 4, 4, 4}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageSet& set = label.FindResource<ImageSet>(Key32(c.name));
    // A failed lookup would give the null set, so the address is checked before the contents.
    ASSERT_NE(&set, Vantor::Detail::NullInstance<ImageSet>::instance);
    EXPECT_EQ(TexturesOf(set), c.images);
  }
  ASSERT_EQ(renderer.bitmaps.size(), 2u) << "one bitmap per path";
  EXPECT_TRUE(renderer.bitmaps[0]->mipmap) << "the first rule of icons.png decides";
  EXPECT_EQ(renderer.bitmaps[0]->GetPixelDensity(), 2);
  EXPECT_EQ(mNamed->opens[L"icons.png"], 1u);
}

TEST_F(ImageSetBuilderTest, ARuleWithoutABitmapStoresTheNullSetUnderItsName) {
  const Reference<StyleSheet> sheet = ReadSheet();
  for (const char* name : {"Missing", "Unquoted"}) {
    // Starting from nullptr tells a stored null set apart from a query that found nothing.
    Vantor::Object* stored = nullptr;
    sheet->OnQueryObject(Address::Of<ImageSet>(Key32(name)), stored);
    EXPECT_EQ(stored, Vantor::Detail::NullInstance<ImageSet>::instance) << name << ": a path must be a quoted text";
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
