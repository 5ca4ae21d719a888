/*
 * Checks bitmap storage through the GL calls it causes and the sizes the bitmap then reports.
 * SetSize is followed from the requested size to the power-of-two texture, including the
 * renderer's shared blankPixels and the sizes it refuses. Write is followed from a BitmapInfo and
 * a byte count to the upload or the log line. The tests empty the record just before the call they
 * examine, because they compare call positions and whole call lists.
 */
#include "framework/gui/opengl/Bitmap.h"

#include "framework/gui/opengl/tests/BitmapRig.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

// What SetSize gives the texture and what Write uploads, on a recorded GL.

namespace Vantor::System::Common::Testing {
namespace {

// Holds the null in pointer type, to compare with the image argument of a glTexImage2D call that
// passes none.
const void* const kNoImage = nullptr;

/// Whether every element holds the bytes FF FF FF 00.
bool AllTransparentWhite(const Array<unsigned int>& pixels) {
  // Compared as bytes in memory, so the result does not depend on byte order: on a little-endian
  // machine the element reads 0x00FFFFFF.
  const unsigned char white[4] = {0xFF, 0xFF, 0xFF, 0};
  for (const unsigned int& pixel : pixels)
    if (std::memcmp(&pixel, white, 4) != 0) return false;
  // An empty array passes too, so callers check the size as well.
  return true;
}

TEST(BitmapStorage, SetSizeStoresThePowerOfTwoSizeAndGivesOnlyPaddedRGBATexturesAnImage) {
  // An image is expected when the alpha texture is larger than the stored size. A 1 x 1 bitmap
  // gets a 2 x 2 texture and so an image, while 2 x 2 fills its texture and gets none. Sides that
  // are zero or negative are stored as 1.
  const struct {
    Size<int> size;
    int density;
    bool alpha;
    Size<int> stored;
    Size<int> powerOfTwo;
    bool image;
  } cases[] = {
      {{0, -5}, 1, true, {1, 1}, {2, 2}, true},
      {{100, 30}, 2, true, {100, 30}, {128, 32}, true},
      // The power-of-two size is a power of two; the texture's pixels need not be.
      {{100, 30}, 3, true, {100, 30}, {128, 32}, true},
      {{65, 64}, 1, true, {65, 64}, {128, 64}, true},
      {{3, 128}, 1, true, {3, 128}, {4, 128}, true},
      {{64, 64}, 1, true, {64, 64}, {64, 64}, false},
      {{2, 2}, 1, true, {2, 2}, {2, 2}, false},
      {{1, 1}, 1, true, {1, 1}, {2, 2}, true},
      {{100, 30}, 2, false, {100, 30}, {128, 32}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height) + " at density " +
                 std::to_string(c.density) + (c.alpha ? ", RGBA" : ", RGB"));
    // A new rig for each case starts with no blank pixels, so the size checked at the end comes
    // from this SetSize alone.
    BitmapRig rig(0);
    const BitmapReference bitmap = rig.Make(c.alpha, false);
    // Drops the calls of creating the bitmap, so the indices below count from the start of
    // SetSize.
    rig.TakeCalls();
    EXPECT_TRUE(bitmap->SetSize(c.size, c.density));
    // The density multiplies the power-of-two size, not the requested one: 100 x 30 at density 3
    // gives 128 * 3 = 384 by 32 * 3 = 96 pixels.
    const int width = c.powerOfTwo.width * c.density;
    const int height = c.powerOfTwo.height * c.density;
    EXPECT_EQ(bitmap->GetSize(), c.stored);
    EXPECT_EQ(bitmap->GetPixelDensity(), c.density);
    EXPECT_EQ(bitmap->GetPixelSize(), (Size<float>{1.0f / c.density, 1.0f / c.density}));
    EXPECT_EQ(bitmap->GetTextureSize(), c.powerOfTwo);
    EXPECT_EQ(bitmap->GetClip(), (Rect<int>{0, 0, width, height}));
    const int format = c.alpha ? 0x1908 : 0x1907;
    const Calls calls = rig.TakeCalls();
    // Stops the test here if the count differs, since the indices below would then be out of range
    // or name other calls.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[2], c.image ? Call("glTexImage2D", kTexture2D, 0, format, width, height, 0,
                                       static_cast<unsigned int>(format), 0x1401u, kPointer)
                                : Call("glTexImage2D", kTexture2D, 0, format, width, height, 0,
                                       static_cast<unsigned int>(format), 0x1401u, kNoImage));
    EXPECT_EQ(calls[3], Call("glTexParameteri", kTexture2D, 0x2802u, 0x812F)) << "clamped to the edges";
    EXPECT_EQ(calls[4], Call("glTexParameteri", kTexture2D, 0x2803u, 0x812F));
    EXPECT_EQ(rig.renderer.blankPixels.GetSize(), c.image ? static_cast<unsigned int>(width * height) : 0u);
  }
}

TEST(BitmapStorage, TheBlankPixelsGrowToExactlyTheNeedAndAreFilledOnlyThen) {
  BitmapRig rig(0);
  const BitmapReference bitmap = rig.Make(true, false);
  // The array belongs to the renderer, so both bitmaps below work against the same one.
  Array<unsigned int>& blank = rig.renderer.blankPixels;
  // 100 x 30 becomes 128 x 32, and density 2 makes that 256 x 64 = 16384 pixels.
  bitmap->SetSize({100, 30}, 2);
  EXPECT_EQ(blank.GetSize(), 16384u);
  EXPECT_EQ(blank.GetCapacity(), 16384u);
  EXPECT_TRUE(AllTransparentWhite(blank));

  // A marker that a refill would overwrite with transparent white.
  blank[0] = 0x12345678;
  bitmap->SetSize({10, 10}, 1);
  EXPECT_EQ(blank.GetSize(), 16384u) << "16 x 16 pixels fit";
  EXPECT_EQ(blank[0], 0x12345678u) << "and are not filled again";

  const BitmapReference rgb = rig.Make(false, false);
  // With alpha this would need 1024 x 1024 pixels, far more than the array holds, so an unchanged
  // size shows that the format decides.
  rgb->SetSize({300, 300}, 2);
  EXPECT_EQ(blank.GetSize(), 16384u) << "RGB textures take no image";

  // 128 x 64 at density 2 is 256 x 128 = 32768 pixels, twice the present size, so the array has to
  // grow. The marker in the first element must then be gone.
  bitmap->SetSize({100, 50}, 2);
  EXPECT_EQ(blank.GetSize(), 32768u);
  EXPECT_EQ(blank.GetCapacity(), 32768u);
  EXPECT_TRUE(AllTransparentWhite(blank)) << "growing fills them all";
}

// SetSize used to answer true for a texture the GL refused, leaving the old storage under the new size.
TEST(BitmapStorage, ATextureTheGLCannotHoldIsNotAskedForAndSetSizeAnswersFalse) {
  // The limit applies to the texture in pixels, not to the requested size: 5000 x 10 at density 2
  // needs 8192 * 2 = 16384 pixels across and is refused at a limit of 8192. A refused bitmap still
  // reports the new size, density and clip. Where a side times the density leaves 32 bits, as 2^30
  // * 4 does, the clip holds INT_MAX.
  const struct {
    Size<int> size;
    int density;
    bool accepted;
    Size<int> stored;
    Size<int> powerOfTwo;
    Rect<int> clip;
  } cases[] = {
      {{4096, 4096}, 2, true, {4096, 4096}, {4096, 4096}, {0, 0, 8192, 8192}},
      {{5000, 10}, 2, false, {5000, 10}, {8192, 16}, {0, 0, 16384, 32}},
      {{3, 8193}, 1, false, {3, 8193}, {4, 16384}, {0, 0, 4, 16384}},
      // Sides beyond 2^30 stop there, so doubling to their power of two stays in 32 bits.
      {{INT_MAX, 3}, 1, false, {1 << 30, 3}, {1 << 30, 4}, {0, 0, 1 << 30, 4}},
      {{1 << 30, 1 << 30}, 4, false, {1 << 30, 1 << 30}, {1 << 30, 1 << 30}, {0, 0, INT_MAX, INT_MAX}},
      {{10, 10}, -1, false, {10, 10}, {16, 16}, {0, 0, -16, -16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height) + " at density " +
                 std::to_string(c.density));
    BitmapRig rig(OpenGL::kFramebufferFlag);
    // The cases are worked out for this limit, so a different one would make them meaningless.
    ASSERT_EQ(rig.renderer.maxTextureSize, 8192);
    const BitmapReference bitmap = rig.Make(true, false);
    rig.TakeCalls();
    EXPECT_EQ(bitmap->SetSize(c.size, c.density), c.accepted);
    EXPECT_EQ(bitmap->GetSize(), c.stored);
    EXPECT_EQ(bitmap->GetPixelDensity(), c.density);
    EXPECT_EQ(bitmap->GetTextureSize(), c.powerOfTwo);
    EXPECT_EQ(bitmap->GetClip(), c.clip);
    const Calls calls = rig.TakeCalls();
    if (c.accepted) continue;
    // Just the two error checks remain: no texture is bound or given storage.
    EXPECT_EQ(calls, (Calls{Call("glGetError"), Call("glGetError")}));
    EXPECT_EQ(rig.renderer.blankPixels.GetSize(), 0u);
  }
}

TEST(BitmapStorage, WriteReadsEachFormatCodeInItsGLFormat) {
  const unsigned int formats[] = {0x1907, 0x80E0, 0x1908, 0x80E1, 0x1906, 0x190A};
  // Ties the list above to the real table, so a format added there stops the build until it is
  // listed here as well.
  static_assert(std::size(OpenGL::Private::kImageFormats) == std::size(formats));
  BitmapRig rig(0);
  // The bitmap's own format does not change what is read: code 3 into an RGB bitmap is read as GL_BGRA.
  for (const bool alpha : {true, false}) {
    const BitmapReference bitmap = rig.Make(alpha, false);
    bitmap->SetSize({7, 3}, 1);
    for (int code = 0; code < 6; ++code) {
      // Sized to exactly the bytes the description calls for, since Write refuses a shorter
      // buffer: 7 * 3 pixels times the bytes per pixel of the code.
      const std::vector<unsigned char> pixels(7u * 3u * kBPP[code]);
      rig.TakeCalls();
      bitmap->Write(BitmapInfo{7, 3, code, 1}, {pixels.data(), static_cast<unsigned int>(pixels.size())});
      const Calls calls = rig.TakeCalls();
      ASSERT_GE(calls.size(), 4u);
      EXPECT_EQ(calls[3], Call("glTexSubImage2D", kTexture2D, 0, 0, 0, 7, 3, formats[code], 0x1401u, kPointer))
          << "code " << code << (alpha ? " into RGBA" : " into RGB");
    }
  }
}

// Write used to hand the GL any pointer: the GL reads the whole described region from it, past the end
// of a short buffer, and indexes the format table with any code.
TEST(BitmapStorage, WriteLogsAndUploadsNothingForABadFormatOrTooFewPixels) {
  // The bytes needed are width * height * density squared * bytes per pixel. Code 2 takes four, so
  // 10 x 10 needs 400; code 0 takes three, so at density 2 it needs 20 * 20 * 3 = 1200 and 1199
  // falls short. The 2^32 case is one byte more than the largest length can state, and would come
  // out as 0 in 32 bits.
  const struct {
    BitmapInfo info;
    unsigned int length;
    bool uploads;
    const char* why;
  } cases[] = {
      {{10, 10, 2, 1}, 400, true, "exactly the region"},
      {{10, 10, 2, 1}, 401, true, "more than the region"},
      {{0, 10, 2, 1}, 0, true, "an empty region"},
      {{10, 10, 2, 1}, 399, false, "one byte short"},
      {{10, 10, 0, 2}, 1199, false, "one byte short at density 2"},
      {{10, 10, 6, 1}, 1000, false, "a format code beyond the table"},
      {{10, 10, -1, 1}, 1000, false, "a negative format code"},
      {{-10, 10, 2, 1}, 400, false, "a negative width"},
      {{10, 10, 2, -1}, 400, false, "a negative density"},
      {{0x10000, 0x10000, 4, 1}, 0xFFFFFFFF, false, "a region of 2^32 bytes"},
      {{INT_MAX, 0, 4, 2}, 0, false, "an empty region whose width in pixels leaves 32 bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    BitmapRig rig(0);
    const BitmapReference bitmap = rig.Make(true, true);
    bitmap->SetSize({10, 10}, 1);
    rig.TakeCalls();
    // One byte stands in for whatever length the case claims, which works as long as neither Write
    // nor the recorded GL reads the pixels.
    static const unsigned char kAny[1] = {};
    bitmap->Write(c.info, {kAny, c.length});
    const Calls calls = rig.TakeCalls();
    if (c.uploads) {
      // An empty region takes the same path as a full one, with the same number of calls and
      // nothing logged.
      EXPECT_EQ(calls.size(), 11u);
      EXPECT_TRUE(rig.lines.Of(Debug::kLogFailure).empty());
      continue;
    }
    EXPECT_EQ(calls, (Calls{Call("glGetError"), Call("glGetError")}));
    EXPECT_EQ(rig.lines.Of(Debug::kLogFailure),
              std::vector<std::string>{"OpenGL::Bitmap::Write: the pixels do not match their description"});
  }
}

}  // namespace
}  // namespace Vantor::System::Common::Testing
