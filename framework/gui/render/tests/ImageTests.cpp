/*
 * Checks how an image gets its bitmap, from a file or from bytes in memory, and what it becomes
 * when there is none. CreateImage and RetrieveBitmap share a cache keyed by name, so the first
 * successful retrieval settles the bitmap for later calls. The tests see this through canvas
 * identity, the renderer's list of bitmaps and the count of file openings. They also check that
 * the locator for bytes in memory is gone once the call returns.
 */
#include "framework/gui/render/Image.h"

#include "framework/gui/render/GLXBitmap.h"
#include "framework/gui/render/PNG.h"
#include "framework/gui/render/RetrieveBitmap.h"
#include "framework/gui/render/tests/BitmapRenderer.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CreateImage;
using Detail::RetrieveBitmap;

System::Canvas* NullCanvas() { return Vantor::Detail::NullInstance<System::Canvas>::instance; }

/// A toolkit file of the logical size at density, in RGBA.
std::string GLXOf(int width, int height, int density) {
  // The size is in units, so the pixel count grows with the square of the density: 7 x 3 at
  // density 2 is 14 x 6 pixels, or 336 bytes.
  const System::BitmapInfo info{width, height, 2, density};
  return AsString(
      Detail::EncodeGLX(info, Bytes(Pattern(static_cast<unsigned int>(width * height * density * density * 4)))));
}

std::string PNGOf(int width, int height) {
  return AsString(
      Detail::EncodePNG({width, height, 2, 1}, Bytes(Pattern(static_cast<unsigned int>(width * height * 4))), true));
}

/// Whether the locators of the pool's file system are the tests' NamedBytes alone.
bool OnlyTheNamedBytesAreAttached(const BitmapDesktop<>& world) {
  // Held until the function returns, so the list is both counted and read under the lock.
  const File::FileSystem::Lock lock(world.pool->GetFileSystem());
  const File::FileSystem::LocatorList& locators = world.pool->GetFileSystem().GetList();
  return locators.GetCount() == 1 && locators.GetFirst() == world.files.Get();
}

class ImageTest : public ::testing::Test {
 protected:
  ImageTest() { mWorld.files->files = {{L"logo.png", PNGOf(24, 10)}, {L"junk", std::string(30, 'j')}}; }

  BitmapDesktop<> mWorld;
};

TEST_F(ImageTest, TheNullImageIsTheNullGraphicOfTheNullCanvasOneByOne) {
  const Detail::Image& image = *Vantor::Detail::NullInstance<Detail::Image>::instance;
  EXPECT_EQ(&image.GetCanvas(), NullCanvas());
  EXPECT_EQ(&image.GetGraphic(), Vantor::Detail::NullInstance<System::Graphic>::instance);
  // The null image measures 1 x 1, whereas an image whose bitmap could not be had measures 0 x 0.
  EXPECT_EQ(image.GetSize(), (Size{1, 1}));
}

TEST_F(ImageTest, ANamedImageIsTheWholeBitmapMipmapped) {
  const Reference<Detail::Image> image = CreateImage(L"logo.png", 2);
  ASSERT_EQ(mWorld.renderer->bitmaps.size(), 1u);
  const MemoryBitmap& bitmap = *mWorld.renderer->bitmaps[0];
  EXPECT_TRUE(bitmap.mipmap);
  EXPECT_TRUE(bitmap.alpha);
  EXPECT_EQ(&image->GetCanvas(), &bitmap);
  // 24 x 10 pixels at density 2 are 12 x 5 units.
  EXPECT_EQ(image->GetSize(), (Size{12, 5}));
  const Rect* texture = UnitTexture(image->GetGraphic());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(*texture, (Rect{0, 0, 12, 5}));
}

TEST_F(ImageTest, AMissingOrUndecodableResourceIsTheNullCanvasAtSizeZero) {
  // The first name has no file; the second has one whose bytes don't decode. Both must end the
  // same way.
  for (const wchar_t* name : {L"missing.png", L"junk"}) {
    const Reference<Detail::Image> image = CreateImage(name, 1);
    EXPECT_EQ(&image->GetCanvas(), NullCanvas());
    EXPECT_EQ(image->GetSize(), (Size{0, 0}));
  }
  EXPECT_TRUE(mWorld.renderer->bitmaps.empty());
}

TEST_F(ImageTest, TheFirstRetrievalOfANameFixesItsDensityAndMipmaps) {
  System::Canvas* const first = RetrieveBitmap(L"logo.png", 2, false);
  ASSERT_NE(first, NullCanvas());
  // A cached bitmap is returned as it is: neither the other density nor the mipmap request changes
  // it or makes a second one.
  EXPECT_EQ(RetrieveBitmap(L"logo.png", 1, true), first);
  EXPECT_EQ(RetrieveBitmap(L"logo.png", 0, true), first);
  ASSERT_EQ(mWorld.renderer->bitmaps.size(), 1u);
  EXPECT_FALSE(mWorld.renderer->bitmaps[0]->mipmap);
  EXPECT_EQ(first->GetPixelDensity(), 2);
  EXPECT_EQ(mWorld.files->opens[L"logo.png"], 1u);
  // Density 0 reads as 1 when it comes first.
  mWorld.files->files[L"other.png"] = PNGOf(6, 4);
  System::Canvas* const other = RetrieveBitmap(L"other.png", 0, false);
  EXPECT_EQ(other->GetSize(), (System::Size<int>{6, 4}));
  EXPECT_EQ(other->GetPixelDensity(), 1);
}

TEST_F(ImageTest, BytesInMemoryAreOpenedUnderTheNameAndStayCachedAfterTheirLocatorGoes) {
  const std::string bytes = GLXOf(7, 3, 2);
  // The bytes are asked first, before a file of the same name.
  mWorld.files->files[L"icon"] = PNGOf(50, 50);
  // Asks for density 1, but the file states 2 and that wins, so the size is 7 x 3 and not 14 x 6.
  const Reference<Detail::Image> image = CreateImage(L"icon", Bytes(bytes), 1);
  EXPECT_EQ(image->GetSize(), (Size{7, 3})) << "the toolkit file's own density";
  EXPECT_EQ(image->GetCanvas().GetPixelDensity(), 2);
  EXPECT_EQ(mWorld.files->opens[L"icon"], 0u);
  // The bytes belong to the caller, so a locator left attached could outlive them.
  EXPECT_TRUE(OnlyTheNamedBytesAreAttached(mWorld));

  // Without the bytes, only the cache can give this canvas; a fresh lookup would open the 50 x 50
  // file.
  const Reference<Detail::Image> again = CreateImage(L"icon", 1);
  EXPECT_EQ(&again->GetCanvas(), &image->GetCanvas());
  const std::string other = GLXOf(2, 2, 1);
  // Different bytes under a known name are not decoded; the name alone decides.
  EXPECT_EQ(&CreateImage(L"icon", Bytes(other), 1)->GetCanvas(), &image->GetCanvas()) << "the cached bitmap";
  EXPECT_EQ(mWorld.renderer->bitmaps.size(), 1u);
  EXPECT_EQ(mWorld.files->opens[L"icon"], 0u);
  EXPECT_TRUE(OnlyTheNamedBytesAreAttached(mWorld));
}

TEST_F(ImageTest, BytesThatDoNotDecodeGiveTheNullCanvasAndLeaveNoLocator) {
  const std::string junk(64, 'x');
  const Reference<Detail::Image> image = CreateImage(L"broken", Bytes(junk), 1);
  EXPECT_EQ(&image->GetCanvas(), NullCanvas());
  EXPECT_EQ(image->GetSize(), (Size{0, 0}));
  EXPECT_TRUE(OnlyTheNamedBytesAreAttached(mWorld));
}

TEST(ImageWithoutDesktopTest, EveryRetrievalIsTheNullCanvas) {
  // The test relies on no desktop being alive, so a world from an earlier test must be gone by
  // now.
  ASSERT_FALSE(Core::Desktop::Exists());
  EXPECT_EQ(RetrieveBitmap(L"logo.png", 1, false), NullCanvas());
  const std::string bytes = GLXOf(2, 2, 1);
  // The bytes are a valid file, so the null canvas here comes from the absence of a desktop, not
  // from decoding.
  EXPECT_EQ(&CreateImage(L"logo.png", Bytes(bytes), 1)->GetCanvas(), NullCanvas());
}

}  // namespace
}  // namespace Vantor::GLX::Testing
