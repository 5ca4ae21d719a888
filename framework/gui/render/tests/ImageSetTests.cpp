/*
 * Checks how a rule block becomes a set of images that are keyed rectangles of one bitmap. Each
 * test builds a rule, passes it to CreateImageSet and compares the result, through ImagesOf, with
 * the expected keys and rectangles. The desktop of ImageSetWorld supplies the files and records
 * the bitmaps made and files opened, which shows whether a bitmap was shared. Because a bitmap is
 * kept under its path, tests that need a different density or mipmap setting for the same path
 * start a new world.
 */
#include "framework/gui/render/ImageSet.h"

#include "framework/gui/render/PNG.h"
#include "framework/gui/render/tests/BitmapRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CreateImageSet;
using Detail::ImageSet;
using Floats = Array<float>;
using Blocks = Array<Reference<Data::Dynamic>>;
using Images = std::vector<std::pair<unsigned int, System::Rect<float>>>;

template <class T>
void Put(Data::Dynamic& block, const char* key, const T& value) {
  Data::Detail::Setter<T>::Set(block, Key32(key), value);
}

/// A block holding only rect.
Reference<Data::Dynamic> Frame(const Floats& rect) {
  Reference<Data::Dynamic> frame(new (Heap{}) Data::Dynamic());
  // An empty list leaves the key out altogether, so Frame({}) stands for a block without a rect,
  // not one with an empty rect.
  if (!rect.Empty()) Put(*frame, "rect", rect);
  return frame;
}

/// An RGBA PNG of the pixel size.
std::string PNGOf(int width, int height) {
  // Four bytes a pixel: 96 x 64 needs 24576 bytes of pattern.
  return AsString(
      Detail::EncodePNG({width, height, 2, 1}, Bytes(Pattern(static_cast<unsigned int>(width * height * 4))), false));
}

// Compares identity with the shared null instance. A set that merely holds no images is a
// different result, and the tests below keep the two apart.
bool IsNullSet(const Reference<ImageSet>& set) { return set.Get() == Vantor::Detail::NullInstance<ImageSet>::instance; }

/// A desktop serving a 96 x 64 and a 64 x 64 PNG and bytes of no image.
struct ImageSetWorld : BitmapDesktop<> {
  ImageSetWorld() {
    files->files = {{L"sheet.png", PNGOf(96, 64)}, {L"dense.png", PNGOf(64, 64)}, {L"junk.png", std::string(40, 'j')}};
  }
};

/// A @Bitmap rule of path, with what fill adds.
Reference<Data::Dynamic> Rule(const char* path, const std::function<void(Data::Dynamic&)>& fill = {}) {
  Reference<Data::Dynamic> rule(new (Heap{}) Data::Dynamic());
  Put(*rule, "path", CString(path));
  // Calling an empty std::function would throw, so a rule without additions skips the call.
  if (fill) fill(*rule);
  return rule;
}

/// The images of the set as (key, texture rectangle) in key order, after
/// checking it shows that rectangle of the one bitmap over the unit square
/// and is sized as the rectangle.
Images ImagesOf(const ImageSet& set, const System::Canvas& bitmap) {
  Images images;
  for (const auto& entry : set.GetValue()) {
    const Detail::Image& image = *entry.value;
    const Rect* texture = UnitTexture(image.GetGraphic());
    EXPECT_NE(texture, nullptr);
    // EXPECT_NE records the failure but goes on, so the null texture has to be skipped before it
    // is dereferenced.
    if (!texture) continue;
    EXPECT_EQ(&image.GetCanvas(), &bitmap);
    EXPECT_EQ(image.GetSize(), (Size{texture->width, texture->height}));
    images.emplace_back(entry.key.GetValue(), *texture);
  }
  return images;
}

class ImageSetTest : public ::testing::Test {
 protected:
  // Built anew for each test, so the bitmap list and the open counts start empty.
  ImageSetWorld mWorld;
};

TEST_F(ImageSetTest, EachKindOfRuleCutsTheBitmapIntoItsImages) {
  const struct {
    const char* name;
    std::function<void(Data::Dynamic&)> fill;
    Images images;
  } cases[] = {
      {"tile 32 over 96 x 64: six, row by row",
       [](Data::Dynamic& rule) { Put(rule, "tile", Floats{32}); },
       {{0, {0, 0, 32, 32}},
        {1, {32, 0, 32, 32}},
        {2, {64, 0, 32, 32}},
        {3, {0, 32, 32, 32}},
        {4, {32, 32, 32, 32}},
        {5, {64, 32, 32, 32}}}},
      {"tile 20 over a 50-wide region leaves 10 unused",
       [](Data::Dynamic& rule) {
         // 50 / 20 gives two whole columns and 20 / 20 one row; the last 10 units are too narrow
         // for a tile.
         Put(rule, "tile", Floats{20});
         Put(rule, "rect", Floats{0, 0, 50, 20});
       },
       {{0, {0, 0, 20, 20}}, {1, {20, 0, 20, 20}}}},
      {"tile width and height from the first and last values, over an offset region",
       [](Data::Dynamic& rule) {
         // Fractions are dropped: the tile is 30 x 16, the 99 between is ignored, and the region
         // starts at x 6. 64 / 30 gives two columns and 40 / 16 two rows, so the second column
         // starts at 6 + 30 = 36 and the second row at 8 + 16 = 24.
         Put(rule, "tile", Floats{30.9f, 99, 16});
         Put(rule, "rect", Floats{6.7f, 8, 64, 40});
       },
       {{0, {6, 8, 30, 16}}, {1, {36, 8, 30, 16}}, {2, {6, 24, 30, 16}}, {3, {36, 24, 30, 16}}}},
      {"a region rect of three values is the whole bitmap",
       [](Data::Dynamic& rule) {
         // With the short rect ignored, the 96 x 64 bitmap gives 96 / 48 = 2 columns and 64 / 64 =
         // 1 row.
         Put(rule, "tile", Floats{48, 64});
         Put(rule, "rect", Floats{1, 2, 3});
       },
       {{0, {0, 0, 48, 64}}, {1, {48, 0, 48, 64}}}},
      {"a region smaller than one tile", [](Data::Dynamic& rule) { Put(rule, "tile", Floats{97}); }, {}},
      {"a tile below 1", [](Data::Dynamic& rule) { Put(rule, "tile", Floats{0.5f}); }, {}},
      {"a tile of no values", [](Data::Dynamic& rule) { Put(rule, "tile", Floats{}); }, {}},
      {"a tile far below zero",
       [](Data::Dynamic& rule) {
         // The value lies far outside the range of int, where a plain float conversion is
         // undefined, so it has to be ruled out before any conversion.
         Put(rule, "tile", Floats{-1e30f, 4});
       },
       {}},
      {"a grid of more tiles than any bitmap holds",
       [](Data::Dynamic& rule) {
         // This asks for 1e9 x 1e9 = 1e18 tiles, more than a 32-bit count can hold; the expected
         // answer is no images, not a shortened grid.
         Put(rule, "tile", Floats{1});
         Put(rule, "rect", Floats{0, 0, 1e9f, 1e9f});
       },
       {}},
      {"the tile wins over frames",
       [](Data::Dynamic& rule) {
         // Either key alone would give one image under key 0, so the rectangle tells which was
         // used: 0 0 96 64 comes from the tile, 1 2 3 4 would come from the frame.
         Put(rule, "tile", Floats{96, 64});
         Put(rule, "frames", Blocks{Frame({1, 2, 3, 4})});
       },
       {{0, {0, 0, 96, 64}}}},
      {"a frames list counts only the elements with a four-value rect",
       [](Data::Dynamic& rule) {
         // Keys count accepted frames, not list positions: the third element gets key 1 because
         // the second has no rect.
         Put(rule, "frames", Blocks{Frame({1, 2, 3, 4}), Frame({}), Frame({5, 6, 7, 8}), Frame({1, 2, 3})});
       },
       {{0, {1, 2, 3, 4}}, {1, {5, 6, 7, 8}}}},
      {"named frames under the keys of their names",
       [](Data::Dynamic& rule) {
         Reference<Data::Dynamic> frames(new (Heap{}) Data::Dynamic());
         Data::Detail::Setter<Data::Dynamic>::Set(*frames, Key32("ExportMode"), *Frame({40, 0, 20, 20}));
         Data::Detail::Setter<Data::Dynamic>::Set(*frames, Key32("Broken"), *Frame({1, 2, 3}));
         // The height 5.5 is expected back unchanged; frame rectangles keep their fractions,
         // unlike tile sizes and regions.
         Data::Detail::Setter<Data::Dynamic>::Set(*frames, Key32("Other"), *Frame({0, 20, 10, 5.5f}));
         // This entry has four values but is a bare list, not a block with a rect, so no image is
         // expected for it.
         Put(*frames, "NotABlock", Floats{1, 2, 3, 4});
         Data::Detail::Setter<Data::Dynamic>::Set(rule, Key32("frames"), *frames);
       },
       {{Key32("ExportMode").GetValue(), {40, 0, 20, 20}}, {Key32("Other").GetValue(), {0, 20, 10, 5.5f}}}},
      {"only a path: the whole bitmap under the key of the path",
       {},
       {{Key32("sheet.png").GetValue(), {0, 0, 96, 64}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one world and one path, so the rules after the first must find the bitmap
    // already made.
    const Reference<ImageSet> set = CreateImageSet(*Rule("sheet.png", c.fill));
    ASSERT_FALSE(IsNullSet(set));
    ASSERT_EQ(mWorld.renderer->bitmaps.size(), 1u) << "one bitmap for every rule of the path";
    Images expected = c.images;
    // Named keys are computed from their text, so their numeric order isn't the order written in
    // the table; sorting matches the key order of ImagesOf.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(ImagesOf(*set, *mWorld.renderer->bitmaps[0]), expected);
  }
  EXPECT_EQ(mWorld.files->opens[L"sheet.png"], 1u);
}

TEST_F(ImageSetTest, RulesWithoutABitmapGiveTheNullSet) {
  // Three ways to have no bitmap: an empty path, a file that isn't there, and a file that doesn't
  // decode. The tile is valid in each, so only the bitmap can be at fault.
  for (const char* path : {"", "missing.png", "junk.png"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(IsNullSet(CreateImageSet(*Rule(path, [](Data::Dynamic& rule) { Put(rule, "tile", Floats{4}); }))));
  }
  Reference<Data::Dynamic> pathless(new (Heap{}) Data::Dynamic());
  Put(*pathless, "tile", Floats{4});
  EXPECT_TRUE(IsNullSet(CreateImageSet(*pathless)));
  // Covers junk.png too: bytes that fail to decode must not leave a bitmap behind in the renderer.
  EXPECT_TRUE(mWorld.renderer->bitmaps.empty());
}

TEST(ImageSetDensityTest, TheDensityIsAWholeNumberOfAtLeastOneAndAntialiasAsksForMipmaps) {
  const struct {
    const char* name;
    const char* path;
    std::function<void(Data::Dynamic&)> fill;
    int density;
    bool mipmap;
  } cases[] = {
      {"absent", "dense.png", {}, 1, false},
      {"2.9 and antialias true", "dense.png",
       [](Data::Dynamic& rule) {
         // The first value counts and is cut to a whole number, so 2.9 gives 2 and the 4 is
         // ignored.
         Put(rule, "pixel-density", Floats{2.9f, 4});
         Put(rule, "antialias", Key32("true"));
       },
       2, true},
      {"0.5 and antialias false", "dense.png",
       [](Data::Dynamic& rule) {
         // Cutting 0.5 gives 0, which is raised to the least density, 1.
         Put(rule, "pixel-density", Floats{0.5f});
         Put(rule, "antialias", Key32("false"));
       },
       1, false},
      {"far beyond any bitmap", "dense.png", [](Data::Dynamic& rule) { Put(rule, "pixel-density", Floats{1e20f}); }, 0,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh pool for each, since the first retrieval of a name fixes it.
    ImageSetWorld world;
    const Reference<ImageSet> set = CreateImageSet(*Rule(c.path, c.fill));
    // A density of 0 in the table marks the case that must fail; it is not an expected density.
    if (c.density == 0) {
      EXPECT_TRUE(IsNullSet(set)) << "no bitmap 64 pixels wide is that dense";
      continue;
    }
    ASSERT_EQ(world.renderer->bitmaps.size(), 1u);
    const MemoryBitmap& bitmap = *world.renderer->bitmaps[0];
    EXPECT_EQ(bitmap.mipmap, c.mipmap);
    EXPECT_EQ(bitmap.GetPixelDensity(), c.density);
    // Images are measured in units, not pixels: 64 pixels at density 2 make a side of 32.
    const float side = 64.0f / static_cast<float>(c.density);
    EXPECT_EQ(ImagesOf(*set, bitmap), (Images{{Key32("dense.png").GetValue(), {0, 0, side, side}}}));
  }
}

TEST_F(ImageSetTest, TheFirstRuleOfAPathFixesItsDensityAndMipmapsForTheRest) {
  const Reference<ImageSet> first = CreateImageSet(*Rule("dense.png", [](Data::Dynamic& rule) {
    Put(rule, "pixel-density", Floats{2});
    Put(rule, "antialias", Key32("true"));
  }));
  const Reference<ImageSet> second =
      CreateImageSet(*Rule("dense.png", [](Data::Dynamic& rule) { Put(rule, "tile", Floats{16}); }));
  ASSERT_EQ(mWorld.renderer->bitmaps.size(), 1u);
  EXPECT_TRUE(mWorld.renderer->bitmaps[0]->mipmap);
  // The second rule names no density, yet its tiles are cut from 64 / 2 = 32 units: 2 x 2 tiles of
  // 16. At density 1 there would be 4 x 4 = 16.
  EXPECT_EQ(ImagesOf(*second, *mWorld.renderer->bitmaps[0]).size(), 4u) << "32 x 32 units at density 2";
  EXPECT_EQ(mWorld.files->opens[L"dense.png"], 1u);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
