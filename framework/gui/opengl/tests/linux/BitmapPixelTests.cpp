/*
 * Drives OpenGL bitmaps through SetSize, Write, SetClip and the pass of SetCurrent, drawing and
 * Flush, then compares the texels, bindings and log lines that result with expected values. The
 * first fixture starts a renderer with chosen flags, makes sized bitmaps on it and reads their
 * textures with raw GL calls, which change the texture binding as they go, so binding checks have
 * to come before them. Bitmaps must be gone before their renderer is replaced or stopped. Its
 * TearDown demands an empty failure log, so a test that provokes a GL error checks the line and
 * clears it. The second fixture uses renderers made by Renderer::Create, mostly without
 * framebuffer objects, and one test compares the GL calls recorded from a separate program.
 */
#include "framework/gui/opengl/Bitmap.h"

#include "framework/gui/opengl/tests/BitmapRig.h"
#include "framework/gui/opengl/tests/GLContext.h"
#include "framework/gui/opengl/tests/LogCapture.h"
#include "framework/gui/opengl/tests/ReferencePicture.h"
#include "framework/gui/opengl/tests/TestRenderer.h"
#include "framework/gui/opengl/tests/linux/GLTrace.h"
#include "framework/gui/opengl/tests/linux/PrimitivesScene.h"
#include "framework/gui/opengl/tests/linux/RendererFixture.h"

// Must come before the GL headers: glext.h declares prototypes for later entry points, such as
// glGetFramebufferAttachmentParameteriv, when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

// Bitmaps' textures as llvmpipe holds them, read back with glGetTexImage: what SetSize starts them with,
// what Write puts in, and what drawing into them leaves. Exact where the GL only moves bytes, within 1 of
// the reference picture where it rasterises.

namespace Vantor::System::Common {
namespace {

using Texel = std::array<int, 4>;
using Testing::Picture;

// What an RGBA texture holds in its padding, and everywhere after SetSize when it has padding.
// Alpha 0 with full colour differs from black and from opaque white, so stray drawing in either
// shows up as a mismatch.
constexpr Texel kTransparentWhite{255, 255, 255, 0};

/// The RGBA texels of one level of a texture, the first row first.
struct Texels {
  // The size as GL reports it, with padding and density included, so it can be larger than the
  // bitmap's own size: 100 × 30 at density 2 gives 256 × 64.
  int width = 0;
  int height = 0;
  // Four bytes a texel with no gap between the rows, which At relies on for its index.
  std::vector<unsigned char> bytes;

  // Unchecked: an x past the width reads into the next row. In a texture 256 texels wide, (3, 2)
  // starts at byte (2 * 256 + 3) * 4 = 2060. The channels come back as int, so they compare
  // directly with computed values.
  Texel At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
  }
  /// Rows 0 to height - 1 of the colour, as a picture.
  Picture Colours(int rows) const {
    // Takes the full texture width and drops alpha. Passing fewer rows than the height cuts off
    // the padding after the image, but padding at the side would stay in the picture, so the
    // caller needs an image as wide as its texture.
    Picture picture{width, rows, {}};
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x)
        for (unsigned int c = 0; c < 3; ++c) picture.bytes.push_back(static_cast<unsigned char>(At(x, y)[c]));
    return picture;
  }
};

// Leaves the texture bound and the pack alignment at 1. The dimensions come from GL and not from
// the bitmap, so a test can compare the two. An RGB texture reads back with alpha 255, as GL fills
// in the missing channel.
Texels ReadTexture(unsigned int texture, int level = 0) {
  Texels texels;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &texels.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &texels.height);
  // glGetTexImage writes through a bare pointer and knows nothing of the vector's length, so the
  // room has to be there first.
  texels.bytes.resize(static_cast<std::size_t>(texels.width) * texels.height * 4);
  // Rows of 4-byte texels could be padded only by an alignment of 8, for example when the width is
  // odd. Setting 1 rules that out whatever the state was before.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.bytes.data());
  return texels;
}

// Binds the texture in order to ask about it and leaves it bound, so a check of what the code
// under test left bound has to run earlier.
int TextureParameter(unsigned int texture, GLenum name) {
  int value = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

/// How many texels of rows [top, bottom) and columns [0, width) differ from the texel.
int CountOther(const Texels& texels, int top, int bottom, int width, const Texel& texel) {
  // Compares all four channels. An empty range gives 0 just as a perfect match does, and a range
  // past the texture would read out of bounds, so assert the texture's size first where it is in
  // doubt.
  int other = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x) other += texels.At(x, y) != texel;
  return other;
}

using BitmapReference = Reference<OpenGL::AbstractBitmap, false>;

/// Test renderers started on a GL context of the test's own, which report no GL error.
class BitmapPixelTest : public Testing::ContextTest {
 protected:
  /// A new renderer with the flags, in place of the one before; its bitmaps must be gone.
  void Start(unsigned char flags) {
    // The old renderer needs its Deinit before emplace destroys it, and the first call in a test
    // finds nothing to stop.
    Stop();
    mRenderer.emplace();
    mRenderer->Init(flags);
    // Catches a context that cannot give the requested path, which would otherwise be tested under
    // the wrong label. A failed ASSERT leaves Start but not the test that called it.
    ASSERT_EQ(mRenderer->flags, flags) << "llvmpipe has framebuffer objects and shaders";
  }
  // Stopping first brings errors logged during Deinit into the check. The test body's own bitmaps
  // are already destroyed here, as its locals end before TearDown.
  void TearDown() override {
    Stop();
    EXPECT_EQ(mLog.Of(Debug::kLogFailure), std::vector<std::string>()) << "no GL error";
  }
  // Can be called again without effect, because reset leaves the optional empty. Start and
  // TearDown both rely on this.
  void Stop() {
    if (mRenderer) mRenderer->Deinit();
    mRenderer.reset();
  }

  // The cast to a reference throws std::bad_cast if the renderer returns another kind of bitmap.
  // SetSize is checked with EXPECT because gtest's ASSERT macros need a function that returns
  // void.
  BitmapReference Make(bool alpha, bool mipmap, const Size<int>& size, int density) {
    BitmapReference bitmap(&dynamic_cast<OpenGL::AbstractBitmap&>(mRenderer->CreateBitmap(alpha, mipmap)));
    EXPECT_TRUE(bitmap->SetSize(size, density));
    return bitmap;
  }

  /// Fills the whole bitmap with the colour, through Write.
  static void Fill(OpenGL::AbstractBitmap& bitmap, const Texel& colour) {
    // The description carries the size in points with the density beside it, while the buffer
    // holds size times density squared pixels: 4 × 4 at density 1 is 16 pixels or 64 bytes, and
    // density 2 would need four times that. Code 2 takes the bytes in a Texel's own order. Padding
    // is not written.
    const Size<int>& size = bitmap.GetSize();
    const int density = bitmap.GetPixelDensity();
    std::vector<unsigned char> pixels;
    for (int i = 0; i < size.width * size.height * density * density; ++i)
      pixels.insert(pixels.end(), colour.begin(), colour.end());
    bitmap.Write(BitmapInfo{size.width, size.height, 2, density},
                 {pixels.data(), static_cast<unsigned int>(pixels.size())});
  }

  // Declared before the renderer, so it is destroyed after it and still there for whatever the
  // renderer logs at its end.
  Testing::LogCapture mLog;
  // Optional so that Start can swap the renderer in the middle of a test and Stop can end it
  // before the log is checked.
  std::optional<Testing::TestRenderer> mRenderer;
};

// The size is raised to at least 1, padded to a power of two of at least 2, and only then
// multiplied by the density. So 100 becomes 128 and then 256 at density 2, but 384 at density 3,
// which is no power of two itself. 65 goes to 128, while 64 stays.
TEST_F(BitmapPixelTest, PaddedRGBATexturesStartTransparentWhiteAtThePowerOfTwoSizeTimesTheDensity) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  const struct {
    Size<int> size;
    int density;
    int width;
    int height;
  } cases[] = {
      {{0, -5}, 1, 2, 2},
      {{100, 30}, 2, 256, 64},
      {{100, 30}, 3, 384, 96},
      {{65, 64}, 1, 128, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height) + " at density " +
                 std::to_string(c.density));
    const BitmapReference bitmap = Make(true, false, c.size, c.density);
    const Texels texels = ReadTexture(bitmap->GetTexture());
    ASSERT_EQ(texels.width, c.width);
    ASSERT_EQ(texels.height, c.height);
    EXPECT_EQ(CountOther(texels, 0, c.height, c.width, kTransparentWhite), 0);
  }
  // The buffer counts one unsigned int a texel and has to cover the largest case: 384 × 96 =
  // 36864, which is 16384 * 9 / 4.
  EXPECT_GE(mRenderer->blankPixels.GetSize(), 16384u * 9 / 4);
}

// Both bitmaps, 6 × 6 and 5 × 7, pad to 8 × 8, so the second asks for storage of the same size as
// the one just filled with red. Any red left over would show in the count.
TEST_F(BitmapPixelTest, ARecycledTextureNameStartsBlankAgain) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  unsigned int name = 0;
  {
    const BitmapReference before = Make(true, false, {6, 6}, 1);
    Fill(*before, {200, 0, 0, 255});
    name = before->GetTexture();
  }
  const BitmapReference after = Make(true, false, {5, 7}, 1);
  // The test depends on GL handing the freed name out again. Without this check it would also pass
  // on a fresh texture and prove nothing about reuse.
  ASSERT_EQ(after->GetTexture(), name);
  const Texels texels = ReadTexture(name);
  EXPECT_EQ(CountOther(texels, 0, 8, 8, kTransparentWhite), 0);
}

TEST_F(BitmapPixelTest, WriteFillsTheSizeTimesTheDensityAndThePaddingStaysTransparentWhite) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  const BitmapReference bitmap = Make(true, false, {100, 30}, 2);
  // Red follows x, green follows y and blue their sum, so swapped axes, a flip or a shifted row
  // each change texels. 100 × 30 at density 2 needs 200 × 60 pixels.
  std::vector<unsigned char> pixels;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      pixels.insert(pixels.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y * 4),
                                   static_cast<unsigned char>(x + y), 255});
  bitmap->Write(BitmapInfo{100, 30, 2, 2}, {pixels.data(), static_cast<unsigned int>(pixels.size())});
  const Texels texels = ReadTexture(bitmap->GetTexture());
  ASSERT_EQ(texels.width, 256);
  ASSERT_EQ(texels.height, 64);
  int wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) {
      // Repeats the wrap of the unsigned char casts above: at (199, 59) the sum 258 was stored as
      // 2. Beyond the written area this value goes unused, and the padding colour is expected
      // instead.
      const Texel written{x & 255, (y * 4) & 255, (x + y) & 255, 255};
      wrong += texels.At(x, y) != (x < 200 && y < 60 ? written : kTransparentWhite);
    }
  EXPECT_EQ(wrong, 0) << "the first row of the pixels is texture row 0, unflipped";
}

// A width of 7 gives rows of 21, 14 or 7 bytes for the formats that do not have four bytes a
// pixel. Under GL's default unpack alignment of 4, rows of 21 bytes would be read 24 apart and
// each following row would come out skewed.
TEST_F(BitmapPixelTest, EveryFormatCodeUploadsUnskewedAtAnOddWidth) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  // The bytes of pixel (x, y), channel c, in the buffer's own order.
  const auto byte = [](int x, int y, int c) { return 1 + 3 * x + 20 * y + 50 * c; };
  const struct {
    // Also the index into kBPP, which gives the number of bytes to supply for one pixel.
    int code;
    /// The texel of the bytes b of one pixel.
    Texel (*texel)(const std::array<int, 4>& b);
  } cases[] = {
      {0,
       [](const std::array<int, 4>& b) {
         // Formats without an alpha byte come out opaque, even though the texture itself has
         // alpha.
         return Texel{b[0], b[1], b[2], 255};
       }},
      {1,
       [](const std::array<int, 4>& b) {
         return Texel{b[2], b[1], b[0], 255};
       }},
      {2,
       [](const std::array<int, 4>& b) {
         return Texel{b[0], b[1], b[2], b[3]};
       }},
      {3,
       [](const std::array<int, 4>& b) {
         return Texel{b[2], b[1], b[0], b[3]};
       }},
      {4,
       [](const std::array<int, 4>& b) {
         // The single byte becomes alpha and the colour reads as 0. Pixel (2, 1) has the byte 1 +
         // 6 + 20 = 27, so its texel is {0, 0, 0, 27}.
         return Texel{0, 0, 0, b[0]};
       }},
      {5,
       [](const std::array<int, 4>& b) {
         // The first byte is spread over the three colours and the second is alpha. Pixel (2, 1)
         // has the bytes 27 and 77, giving {27, 27, 27, 77}.
         return Texel{b[0], b[0], b[0], b[1]};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("format code " + std::to_string(c.code));
    const BitmapReference bitmap = Make(true, false, {7, 3}, 1);
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x)
        for (int i = 0; i < kBPP[c.code]; ++i) pixels.push_back(static_cast<unsigned char>(byte(x, y, i)));
    bitmap->Write(BitmapInfo{7, 3, c.code, 1}, {pixels.data(), static_cast<unsigned int>(pixels.size())});
    const Texels texels = ReadTexture(bitmap->GetTexture());
    // The byte values differ for each pixel and channel and reach at most 209, so none wraps and a
    // misplaced byte cannot match by chance. Four bytes are computed for any format; the texel
    // function ignores those the format lacks.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x)
        EXPECT_EQ(texels.At(x, y), c.texel({byte(x, y, 0), byte(x, y, 1), byte(x, y, 2), byte(x, y, 3)}))
            << "(" << x << ", " << y << ")";
    // 7 × 3 is stored as 8 × 4, so column 7 is the first one past the image.
    EXPECT_EQ(texels.At(7, 0), kTransparentWhite) << "the padding";
  }
}

TEST_F(BitmapPixelTest, BGRAPixelsWrittenIntoAnRGBBitmapKeepTheirColoursOnly) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  const BitmapReference bitmap = Make(false, false, {2, 2}, 1);
  const std::vector<unsigned char> pixels = {10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43};
  bitmap->Write(BitmapInfo{2, 2, 3, 1}, {pixels.data(), static_cast<unsigned int>(pixels.size())});
  const Texels texels = ReadTexture(bitmap->GetTexture());
  // The bytes 10, 20, 30, 40 are blue, green, red, alpha. The 40 is dropped because the texture
  // has no alpha, and the read gives 255 in its place.
  EXPECT_EQ(texels.At(0, 0), (Texel{30, 20, 10, 255}));
  EXPECT_EQ(texels.At(1, 1), (Texel{33, 23, 13, 255}));
}

TEST_F(BitmapPixelTest, ASecondEqualSetSizeDiscardsWhatWasDrawn) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  const BitmapReference bitmap = Make(true, false, {65, 64}, 1);
  bitmap->SetCurrent();
  mRenderer->Clear(Colour{1, 0, 0, 1});
  // Drawing stays in the render buffer until Flush copies it, so without this the texture would
  // hold no red and the check of SetSize would be empty.
  bitmap->Flush();
  ASSERT_EQ(ReadTexture(bitmap->GetTexture()).At(3, 3), (Texel{255, 0, 0, 255}));
  EXPECT_TRUE(bitmap->SetSize({65, 64}, 1));
  // Covers the whole 128 × 64 storage of a 65 × 64 bitmap. A shortcut in SetSize for an unchanged
  // size would leave the red in place.
  EXPECT_EQ(CountOther(ReadTexture(bitmap->GetTexture()), 0, 64, 128, kTransparentWhite), 0);
}

// SetSize used to leave the wrap modes alone: GL_REPEAT on a new name, the last user's on a recycled one.
TEST_F(BitmapPixelTest, SetSizeClampsANewAndARecycledTextureToItsEdges) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  unsigned int name = 0;
  {
    // Not made through Make, which would call SetSize at once and hide the default wrap mode that
    // the test first confirms.
    BitmapReference fresh(&dynamic_cast<OpenGL::AbstractBitmap&>(mRenderer->CreateBitmap(true, false)));
    name = fresh->GetTexture();
    glBindTexture(GL_TEXTURE_2D, name);
    ASSERT_EQ(TextureParameter(name, GL_TEXTURE_WRAP_S), GL_REPEAT) << "a new texture's default";
    EXPECT_TRUE(fresh->SetSize({5, 5}, 1));
    EXPECT_EQ(TextureParameter(name, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(TextureParameter(name, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    // Puts the wrap modes back to GL_REPEAT before the bitmap goes, so that the next user of the
    // name has to set the clamp itself.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  const BitmapReference recycled = Make(true, true, {9, 3}, 2);
  ASSERT_EQ(recycled->GetTexture(), name);
  EXPECT_EQ(TextureParameter(name, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(TextureParameter(name, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}

// Solid colours keep their value when averaged, so level 1 can be compared exactly. The second
// colour matters: it shows that level 1 is built anew on each Write and not just the first time.
// Green then does the same for Flush.
TEST_F(BitmapPixelTest, WriteAndFlushRebuildTheMipmapsOfAMipmapBitmap) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  const BitmapReference bitmap = Make(true, true, {4, 4}, 1);
  for (const Texel& colour : {Texel{255, 0, 0, 255}, Texel{0, 0, 255, 255}}) {
    Fill(*bitmap, colour);
    const Texels level = ReadTexture(bitmap->GetTexture(), 1);
    ASSERT_EQ(level.width, 2);
    EXPECT_EQ(CountOther(level, 0, 2, 2, colour), 0);
  }
  bitmap->SetCurrent();
  mRenderer->Clear(Colour{0, 1, 0, 1});
  bitmap->Flush();
  EXPECT_EQ(CountOther(ReadTexture(bitmap->GetTexture(), 1), 0, 2, 2, Texel{0, 255, 0, 255}), 0) << "after drawing";
}

TEST_F(BitmapPixelTest, ABandDrawnAtTheTopFillsTheFirstTexelRowsOnEitherPath) {
  // 2 is the framebuffer flag alone, which gives the fixed-function path; 3 adds the shader flag.
  for (const unsigned char flags : {2, 3}) {
    SCOPED_TRACE(flags & OpenGL::kShaderFlag ? "shader path" : "fixed-function path");
    Start(flags);
    const BitmapReference bitmap = Make(false, false, {32, 32}, 2);
    // Two triangles that cover 32 × 10 points. At density 2 this is 64 × 20 texels, so the edge
    // falls exactly between texel rows 19 and 20 and no texel is partly covered.
    const Point<float> band[] = {{0, 0}, {32, 0}, {0, 10}, {32, 0}, {32, 10}, {0, 10}};
    const Reference<Graphic, false> list(&mRenderer->CreatePrimitives(kPrimitiveTriangles, {band, 6}, 0, 1));
    bitmap->SetCurrent();
    mRenderer->Clear(Colour{0, 0, 0, 1});
    list->Render(Transform{}, Colour{1, 1, 1, 1});
    bitmap->Flush();
    const Texels texels = ReadTexture(bitmap->GetTexture());
    ASSERT_EQ(texels.height, 64);
    EXPECT_EQ(CountOther(texels, 0, 20, 64, Texel{255, 255, 255, 255}), 0) << "drawing rows 0 to 10 at density 2";
    EXPECT_EQ(CountOther(texels, 20, 64, 64, Texel{0, 0, 0, 255}), 0);
  }
}

/// The texels of rows [top, top + 4) and columns [left, left + 4), as a count of those that are white.
int WhiteSquare(const Texels& texels, int left, int top) {
  // 16 means the whole square is white and 0 that none of it is. A value between them tells of a
  // shape that is shifted or cut.
  int white = 0;
  for (int y = top; y < top + 4; ++y)
    for (int x = left; x < left + 4; ++x) white += texels.At(x, y) == Texel{255, 255, 255, 255};
  return white;
}

// The squares sit on one diagonal, so a vertical flip moves both to other corners. Unflipped, the
// origin's square fills texel rows 0 to 3; flipped, it fills rows 28 to 31.
TEST_F(BitmapPixelTest, TheCanvasOriginIsTheLowerLeftCornerWithoutFlipAndTheUpperLeftWithIt) {
  // Two squares of 4 points: at the origin and at the opposite corner (32, 32).
  const Point<float> squares[] = {{0, 0},   {4, 0},   {0, 4},   {4, 0},   {4, 4},   {0, 4},
                                  {28, 28}, {32, 28}, {28, 32}, {32, 28}, {32, 32}, {28, 32}};
  for (const unsigned char flags : {2, 3}) {
    for (const bool flip : {false, true}) {
      SCOPED_TRACE(std::string(flags & OpenGL::kShaderFlag ? "shader path" : "fixed-function path") +
                   (flip ? ", flipped" : ""));
      Start(flags);
      const BitmapReference bitmap = Make(false, false, {32, 32}, 1);
      const Reference<Graphic, false> list(&mRenderer->CreatePrimitives(kPrimitiveTriangles, {squares, 12}, 0, 1));
      bitmap->SetCurrent();
      // Comes after SetCurrent, which sets up the viewport of the bitmap and would replace a flip
      // made earlier.
      if (flip) mRenderer->viewportTopLeft(*mRenderer, Size<int>{32, 32}, 1);
      mRenderer->Clear(Colour{0, 0, 0, 1});
      list->Render(Transform{}, Colour{1, 1, 1, 1});
      bitmap->Flush();
      // Texel row 0 is the framebuffer's first row, the bottom edge of GL's viewport.
      const Texels texels = ReadTexture(bitmap->GetTexture());
      EXPECT_EQ(WhiteSquare(texels, 0, flip ? 28 : 0), 16) << "the origin";
      EXPECT_EQ(WhiteSquare(texels, 28, flip ? 0 : 28), 16) << "the opposite corner";
      // A corner on the other diagonal, black in either orientation. White here would mean that
      // the drawing was mirrored or done both ways.
      EXPECT_EQ(WhiteSquare(texels, 0, flip ? 0 : 28), 0);
    }
  }
}

TEST_F(BitmapPixelTest, TheSceneDrawnIntoABitmapIsTheWindowsReferencePicture) {
  const Picture reference = Testing::ReadPPM(std::string(KERF_OPENGL_TEST_DATA) + "/PrimitivesScene.ppm");
  ASSERT_EQ(reference.width, Testing::Scene::kSceneSize.width) << "the reference picture is missing";
  for (const unsigned char flags : {2, 3}) {
    SCOPED_TRACE(flags & OpenGL::kShaderFlag ? "shader path" : "fixed-function path");
    Start(flags);
    const BitmapReference bitmap = Make(true, false, Testing::Scene::kSceneSize, 1);
    {
      // The inner block ends the scene's lists before the next Start stops the renderer they were
      // made on.
      const std::vector<Testing::Scene::Drawn> scene = Testing::Scene::MakeScene(*mRenderer);
      bitmap->SetCurrent();
      mRenderer->Clear(Testing::Scene::kBackground);
      for (const Testing::Scene::Drawn& drawn : scene) drawn.list->Render(drawn.transform, drawn.colour);
      bitmap->Flush();
    }
    const Texels texels = ReadTexture(bitmap->GetTexture());
    ASSERT_EQ(texels.height, 64);
    // Cuts the 64 texture rows to the scene's height, since the reference picture has no padding.
    // The comparison then allows a difference of 1, for rounding in the rasteriser.
    const Picture drawn = texels.Colours(Testing::Scene::kSceneSize.height);
    EXPECT_TRUE(Differences(drawn, reference, 1).empty()) << Testing::Lines(Differences(drawn, reference, 1));
    EXPECT_EQ(CountOther(texels, 48, 64, 64, kTransparentWhite), 0) << "only the size is copied, not the padding";
  }
}

// To be read straight after the call under test, since ReadTexture and TextureParameter bind a
// texture themselves.
int BoundTexture() {
  int bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  return bound;
}

TEST_F(BitmapPixelTest, SetSizeOfEveryMemberGivesTheTextureItsSizeClipAndFiltersAndPadsOnlyRGBA) {
  const struct {
    Size<int> size;
    int density;
    bool alpha;
    // What GetSize returns afterwards: {0, -3} is raised to {1, 1}, other sizes stay as given.
    Size<int> stored;
    // The padded size before the density is applied. 100 × 50 is padded to 128 × 64, and at
    // density 2 the texture measures 256 × 128.
    Size<int> storage;
    /// The clear buffer's length afterwards on a new renderer: 0 when the texture got no pixels.
    unsigned int cleared;
  } cases[] = {
      {{0, -3}, 1, true, {1, 1}, {2, 2}, 4},
      {{100, 50}, 2, true, {100, 50}, {128, 64}, 32768},
      // The widths agree, the heights do not.
      {{256, 100}, 1, true, {256, 100}, {256, 128}, 32768},
      {{256, 256}, 2, true, {256, 256}, {256, 256}, 0},
      {{2, 2}, 1, true, {2, 2}, {2, 2}, 0},
      {{100, 50}, 2, false, {100, 50}, {128, 64}, 0},
  };
  // The two low bits are the renderer's flags and bit 2 is the mipmap choice, so the eight entries
  // run through each combination, renderers without framebuffer objects among them.
  for (unsigned int entry = 0; entry < 8; ++entry) {
    const bool mipmap = (entry & 4) != 0;
    for (const auto& c : cases) {
      SCOPED_TRACE("entry " + std::to_string(entry) + ", " + std::to_string(c.size.width) + " x " +
                   std::to_string(c.size.height) + " at density " + std::to_string(c.density) +
                   (c.alpha ? ", RGBA" : ", RGB"));
      // A new renderer for each case, because the clear buffer keeps its length once grown and
      // would otherwise show an earlier case's number.
      Start(static_cast<unsigned char>(entry & 3));
      const BitmapReference bitmap = Make(c.alpha, mipmap, c.size, c.density);
      const unsigned int texture = bitmap->GetTexture();
      EXPECT_EQ(BoundTexture(), static_cast<int>(texture)) << "the texture stays bound";
      const int width = c.storage.width * c.density;
      const int height = c.storage.height * c.density;
      EXPECT_EQ(bitmap->GetSize(), c.stored);
      EXPECT_EQ(bitmap->GetPixelSize(), (Size<float>{1.0f / c.density, 1.0f / c.density}));
      EXPECT_EQ(bitmap->GetTextureSize(), c.storage);
      // The clip spans the whole texture in pixels, padding included, and not just the bitmap's
      // size.
      EXPECT_EQ(bitmap->GetClip(), (Rect<int>{0, 0, width, height}));
      // One element a texel: 2 * 2 = 4 for the smallest case and 256 * 128 = 32768 for the padded
      // larger ones. Sizes that are already powers of two, and RGB bitmaps, leave the buffer
      // empty.
      EXPECT_EQ(mRenderer->blankPixels.GetSize(), c.cleared);
      EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MIN_FILTER), mipmap ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST);
      EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MAG_FILTER), mipmap ? GL_LINEAR : GL_NEAREST);
      const Texels texels = ReadTexture(texture);
      ASSERT_EQ(texels.width, width);
      ASSERT_EQ(texels.height, height);
      // A texture that got no pixels has undefined contents, so there is nothing to compare in the
      // other cases.
      if (c.cleared) {
        EXPECT_EQ(CountOther(texels, 0, height, width, kTransparentWhite), 0);
      }
    }
  }
}

TEST_F(BitmapPixelTest, ASmallerTextureAfterALargerOneNeitherGrowsNorRefillsTheClearBuffer) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  const BitmapReference large = Make(true, false, {100, 50}, 2);
  Array<unsigned int>& blank = mRenderer->blankPixels;
  ASSERT_EQ(blank.GetSize(), 32768u);
  // Kept to show that the buffer is not reallocated either; an equal length alone would not tell.
  const unsigned int* const data = blank.GetData();
  // A mark no fill writes: were the buffer filled again, the texture would come out all transparent white.
  blank[5] = 0x7F000000u;
  const BitmapReference small = Make(true, false, {3, 3}, 1);
  EXPECT_EQ(blank.GetSize(), 32768u);
  EXPECT_EQ(blank.GetData(), data);
  // A 3 × 3 bitmap is stored as 4 × 4, so element 5 of the buffer is the texel at (1, 1). The low
  // byte of the value is red and the high byte alpha, hence 0x7F000000 reads as {0, 0, 0, 127}.
  EXPECT_EQ(ReadTexture(small->GetTexture()).At(1, 1), (Texel{0, 0, 0, 127})) << "uploaded from the marked buffer";
}

/// A solid picture of the colour, side × side RGBA pixels.
std::vector<unsigned char> Solid(int side, const Texel& colour) {
  // Holds side * side * 4 bytes. Callers may pass on a shorter length to use just the first rows.
  std::vector<unsigned char> pixels;
  for (int i = 0; i < side * side; ++i)
    for (int channel : colour) pixels.push_back(static_cast<unsigned char>(channel));
  return pixels;
}

TEST_F(BitmapPixelTest, ARegionLargerThanTheStorageKeepsThePixelsAndIsReportedOnceAfterTheUpload) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  const BitmapReference bitmap = Make(true, false, {4, 4}, 1);
  const Texel red{255, 0, 0, 255};
  Fill(*bitmap, red);
  const std::vector<unsigned char> green = Solid(8, {0, 255, 0, 255});
  // 8 × 8 pixels reach past the 4 × 4 storage. GL then raises GL_INVALID_VALUE and changes no
  // texel, so the red survives whole instead of being partly overwritten.
  bitmap->Write(BitmapInfo{8, 8, 2, 1}, {green.data(), static_cast<unsigned int>(green.size())});
  EXPECT_EQ(mLog.Of(Debug::kLogFailure), std::vector<std::string>{"Write GL_INVALID_VALUE"});
  // The expected failure has been checked; left in the log, it would fail TearDown.
  mLog.lines.clear();
  EXPECT_EQ(CountOther(ReadTexture(bitmap->GetTexture()), 0, 4, 4, red), 0);
}

TEST_F(BitmapPixelTest, AnErrorLeftBeforeWriteIsReportedUnderItAndThePixelsStillGoIn) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  const BitmapReference bitmap = Make(true, false, {4, 4}, 1);
  const Texel green{0, 255, 0, 255};
  glEnable(0x1234);  // no such capability
  // GL keeps an error until it is asked for, so the one raised above is found by the check in
  // Write and logged under that name. The failed glEnable changes nothing else, and the upload
  // goes through as usual.
  Fill(*bitmap, green);
  EXPECT_EQ(mLog.Of(Debug::kLogFailure), std::vector<std::string>{"Write GL_INVALID_ENUM"});
  mLog.lines.clear();
  EXPECT_EQ(CountOther(ReadTexture(bitmap->GetTexture()), 0, 4, 4, green), 0);
}

TEST_F(BitmapPixelTest, AnEmptyDescriptionUploadsNothingYetSetsTheParametersRebuildsMipmapsAndLeavesTheTextureBound) {
  // One factor is zero in each: the width, the height, then the density.
  const BitmapInfo empties[] = {{0, 4, 2, 1}, {4, 0, 2, 1}, {4, 4, 2, 0}};
  const Texel red{255, 0, 0, 255};
  const Texel blue{0, 0, 255, 255};
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  for (const bool mipmap : {false, true}) {
    for (const BitmapInfo& empty : empties) {
      SCOPED_TRACE(std::to_string(empty.width) + " x " + std::to_string(empty.height) + " at density " +
                   std::to_string(empty.density) + (mipmap ? ", mipmap" : ""));
      const BitmapReference bitmap = Make(true, mipmap, {4, 4}, 1);
      Fill(*bitmap, red);
      // Other code changes the base level past Write, and the texture's parameters.
      const unsigned int texture = bitmap->GetTexture();
      // Blue goes into level 0 by a direct GL call, which leaves level 1 red from the Fill. Level
      // 1 can become blue only if Write rebuilds the mipmaps even without an upload.
      const std::vector<unsigned char> pixels = Solid(4, blue);
      glBindTexture(GL_TEXTURE_2D, texture);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      // The filters and wrap modes are set to values other than those expected below, so the later
      // checks pass only if Write sets them. The magnification filter depends on mipmap because
      // the expected one does too.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mipmap ? GL_NEAREST : GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      // Unbound here, so that finding the texture bound after Write is the work of Write.
      glBindTexture(GL_TEXTURE_2D, 0);

      bitmap->Write(empty, {pixels.data(), 0});
      EXPECT_EQ(BoundTexture(), static_cast<int>(texture));
      EXPECT_EQ(mLog.Of(Debug::kLogFailure), std::vector<std::string>()) << "no GL error";
      EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MIN_FILTER), mipmap ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST);
      EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MAG_FILTER), mipmap ? GL_LINEAR : GL_NEAREST);
      EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
      EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
      EXPECT_EQ(CountOther(ReadTexture(texture), 0, 4, 4, blue), 0) << "nothing uploaded";
      if (mipmap) {
        EXPECT_EQ(CountOther(ReadTexture(texture, 1), 0, 2, 2, blue), 0) << "level 1 rebuilt";
      }
    }
  }
}

// Suits any binding point that GL reports as a single integer; the framebuffer and renderbuffer
// bindings are not touched by ReadTexture.
int Binding(GLenum name) {
  int bound = 0;
  glGetIntegerv(name, &bound);
  return bound;
}

TEST_F(BitmapPixelTest, FlushCopiesTheDrawnPixelsAndLeavesTheCopyFramebufferDrawingIntoTheTexture) {
  const Texel red{255, 0, 0, 255};
  for (const unsigned char flags : {2, 3}) {
    SCOPED_TRACE(flags & OpenGL::kShaderFlag ? "shader path" : "fixed-function path");
    Start(flags);
    const BitmapReference bitmap = Make(true, false, {100, 50}, 2);
    bitmap->SetCurrent();
    // The first pass on a new renderer takes entry 0. The reference stays usable across Flush,
    // which gives the entry back for reuse without deleting it.
    const OpenGL::RenderBuffer& entry = mRenderer->renderBuffers[0];
    EXPECT_EQ(Binding(GL_RENDERBUFFER_BINDING), 0) << "a new entry leaves no renderbuffer bound";
    EXPECT_EQ(Binding(GL_FRAMEBUFFER_BINDING), static_cast<int>(entry.framebuffer));
    mRenderer->Clear(Colour{1, 0, 0, 1});
    bitmap->Flush();
    const unsigned int texture = bitmap->GetTexture();
    EXPECT_EQ(Binding(GL_TEXTURE_BINDING_2D), static_cast<int>(texture));
    // These bindings are the state the copy ends with: it reads from the entry's framebuffer and
    // draws into the renderer's own, to which the texture was attached.
    EXPECT_EQ(Binding(GL_READ_FRAMEBUFFER_BINDING), static_cast<int>(entry.framebuffer)) << "the entry given back";
    EXPECT_EQ(Binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<int>(mRenderer->ownFramebuffer));
    int attached = 0;
    // Asks about whatever is bound for drawing, so it depends on the copy framebuffer still being
    // bound there, as just checked.
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(attached, static_cast<int>(texture)) << "the texture stays attached";
    EXPECT_FALSE(entry.inuse);
    EXPECT_EQ(Testing::HeldFramebufferOf(*bitmap), 0u);
    EXPECT_EQ(mRenderer->GetCurrent(), nullptr);
    EXPECT_EQ(bitmap->GetClip(), OpenGL::Canvas::kUnclipped);
    const Texels texels = ReadTexture(texture);
    ASSERT_EQ(texels.width, 256);
    ASSERT_EQ(texels.height, 128);
    EXPECT_EQ(CountOther(texels, 0, 100, 200, red), 0) << "the size times the density";
    // Counts the texels outside the 200 × 100 image that lost their starting value. Clear coloured
    // the render buffer beyond the image as well, so copying its full 256 × 128 would show up
    // here.
    int padding = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) padding += (x >= 200 || y >= 100) && texels.At(x, y) != kTransparentWhite;
    EXPECT_EQ(padding, 0) << "the rest of the texture keeps what SetSize gave it";
  }
}

TEST_F(BitmapPixelTest, TheCopyIntoTheTextureRunsUnderTheScissorInForce) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  const BitmapReference bitmap = Make(true, false, {100, 50}, 2);
  bitmap->SetCurrent();
  mRenderer->Clear(Colour{0, 0, 1, 1});
  // Set after Clear, so the render buffer is already blue throughout and the scissor can cut just
  // the copy. At density 2 the 10 × 10 clip is 20 × 20 pixels.
  bitmap->SetClip(0, 0, 10, 10);
  bitmap->Flush();
  const Texels texels = ReadTexture(bitmap->GetTexture());
  int wrong = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x)
      wrong += texels.At(x, y) != (x < 20 && y < 20 ? Texel{0, 0, 255, 255} : kTransparentWhite);
  EXPECT_EQ(wrong, 0) << "only the clip's 20 x 20 pixels were copied";
}

TEST_F(BitmapPixelTest, SetClipOfABitmapThatIsNotCurrentChangesTheScissorOfTheBoundTarget) {
  Start(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  const BitmapReference current = Make(true, false, {64, 64}, 1);
  const BitmapReference other = Make(true, false, {64, 64}, 2);
  current->SetCurrent();
  // The GL scissor changes at once, scaled by this bitmap's own density of 2: (1, 2, 3, 4) becomes
  // (2, 4, 6, 8). The current bitmap's stored clip stays as it was, and its next SetCurrent puts
  // its own box back.
  other->SetClip(1, 2, 3, 4);
  EXPECT_EQ(Testing::ReadScissorBox(), (std::array<int, 4>{2, 4, 6, 8}));
  EXPECT_EQ(current->GetClip(), (Rect<int>{0, 0, 64, 64}));
  current->SetCurrent();
  EXPECT_EQ(Testing::ReadScissorBox(), (std::array<int, 4>{0, 0, 64, 64}));
  other->SetCurrent();
  EXPECT_EQ(Testing::ReadScissorBox(), (std::array<int, 4>{2, 4, 6, 8})) << "its own box from its SetCurrent on";
  // Both bitmaps began a pass, so each needs its Flush to give its render buffer back.
  other->Flush();
  current->Flush();
}

/// Renderers made by Renderer::Create, as the programs make them.
class BitmapOfCreatedRendererTest : public Testing::RendererTest {};

/// The pixel at (0, 0) of the window's framebuffer.
Texel WindowPixel() {
  // Reads from the framebuffer bound for reading. That is the window's here, because the renderer
  // of the calling test has no framebuffer objects.
  unsigned char pixel[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

TEST_F(BitmapOfCreatedRendererTest, ATraceOfAPassShowsTheRenderBufferMadeAndTheCopyIntoTheTexture) {
  bool traced = false;
  // The pattern keeps the calls that make, bind, fill, copy and delete framebuffers and
  // renderbuffers, with glClear and glFlush for their order. Texture calls are left out, so
  // changes in them do not disturb the expected list.
  const std::vector<std::string> calls = Testing::TraceCalls(
      {KERF_BITMAP_PASS},
      "^gl(Gen|Bind|Delete)(Frame|Render)buffers?$|^glRenderbufferStorage$|^glFramebuffer|^glBlitFramebuffer$|"
      "^glFlush$|^glClear$",
      traced);
  ASSERT_TRUE(traced) << "the tool drew through framebuffer objects";
  // The order is part of the expectation: the attachment of the texture precedes the split into
  // read and draw framebuffers, the copy stands between two glFlush calls, and the deletions run
  // in reverse order of creation. The tool's 100 × 50 bitmap at density 2 gives a render buffer of
  // 256 × 128 but a copy of 200 × 100.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       // The renderer's copy framebuffer.
                       "glGenFramebuffers(n = 1, framebuffers = &1)",
                       // SetCurrent takes a new render buffer of the texture's 256 x 128 pixels.
                       "glGenFramebuffers(n = 1, framebuffers = &2)",
                       "glGenRenderbuffers(n = 1, renderbuffers = &1)",
                       "glGenRenderbuffers(n = 1, renderbuffers = &2)",
                       "glBindFramebuffer(target = GL_FRAMEBUFFER, framebuffer = 2)",
                       "glBindRenderbuffer(target = GL_RENDERBUFFER, renderbuffer = 1)",
                       "glRenderbufferStorage(target = GL_RENDERBUFFER, internalformat = GL_RGBA8, width = 256, "
                       "height = 128)",
                       "glFramebufferRenderbuffer(target = GL_FRAMEBUFFER, attachment = GL_COLOR_ATTACHMENT0, "
                       "renderbuffertarget = GL_RENDERBUFFER, renderbuffer = 1)",
                       "glBindRenderbuffer(target = GL_RENDERBUFFER, renderbuffer = 2)",
                       "glRenderbufferStorage(target = GL_RENDERBUFFER, internalformat = GL_DEPTH24_STENCIL8, width "
                       "= 256, height = 128)",
                       "glFramebufferRenderbuffer(target = GL_FRAMEBUFFER, attachment = GL_DEPTH_ATTACHMENT, "
                       "renderbuffertarget = GL_RENDERBUFFER, renderbuffer = 2)",
                       "glFramebufferRenderbuffer(target = GL_FRAMEBUFFER, attachment = GL_STENCIL_ATTACHMENT, "
                       "renderbuffertarget = GL_RENDERBUFFER, renderbuffer = 2)",
                       "glBindRenderbuffer(target = GL_RENDERBUFFER, renderbuffer = 0)",
                       "glClear(mask = GL_COLOR_BUFFER_BIT)",
                       // Flush copies the 200 x 100 pixels of the size into the texture.
                       "glBindFramebuffer(target = GL_FRAMEBUFFER, framebuffer = 1)",
                       "glFramebufferTexture2D(target = GL_FRAMEBUFFER, attachment = GL_COLOR_ATTACHMENT0, textarget "
                       "= GL_TEXTURE_2D, texture = 1, level = 0)",
                       "glBindFramebuffer(target = GL_READ_FRAMEBUFFER, framebuffer = 2)",
                       "glBindFramebuffer(target = GL_DRAW_FRAMEBUFFER, framebuffer = 1)",
                       "glFlush()",
                       "glBlitFramebuffer(srcX0 = 0, srcY0 = 0, srcX1 = 200, srcY1 = 100, dstX0 = 0, dstY0 = 0, dstX1 "
                       "= 200, dstY1 = 100, mask = GL_COLOR_BUFFER_BIT, filter = GL_NEAREST)",
                       "glFlush()",
                       // The renderer's end deletes them.
                       "glDeleteRenderbuffers(n = 1, renderbuffers = &2)",
                       "glDeleteRenderbuffers(n = 1, renderbuffers = &1)",
                       "glDeleteFramebuffers(n = 1, framebuffers = &2)",
                       "glDeleteFramebuffers(n = 1, framebuffers = &1)",
                   }));
}

TEST_F(BitmapOfCreatedRendererTest,
       WithoutFramebufferObjectsAMipmapBitmapSetsItsViewportAndScissorAndDrawsIntoTheWindow) {
  const Texel green{0, 255, 0, 255};
  for (const unsigned int shaders : {0u, 1u}) {
    SCOPED_TRACE(shaders ? "shader path" : "fixed-function path");
    Create({{kRenderToTextureOption, 0}, {kAntiAliasingOption, 0}, {kShadersOption, shaders}});
    Linux::OpenGL* renderer = GetOpenGL();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->flags & OpenGL::kFramebufferFlag, 0);
    renderer->BeginAccess();
    // Outlives the block with the bitmap, so the check after the block also covers what is logged
    // while the bitmap goes.
    Testing::LogCapture log;
    {
      const BitmapReference bitmap(&dynamic_cast<OpenGL::AbstractBitmap&>(renderer->CreateBitmap(true, true)));
      // A pass on a bitmap that has no size yet: the viewport is 1 × 1 and the scissor box is the
      // wide unclipped one.
      bitmap->SetCurrent();
      EXPECT_EQ(Testing::ReadViewport(), (std::array<int, 4>{0, 0, 1, 1})) << "before any SetSize";
      EXPECT_EQ(Testing::ReadScissorBox(), (std::array<int, 4>{0, 0, 32767, 32767}));
      bitmap->Flush();

      bitmap->SetSize({100, 30}, 2);
      const unsigned int texture = bitmap->GetTexture();
      const std::vector<unsigned char> blue = Solid(256, {0, 0, 255, 255});
      // 128 × 32 at density 2 is 256 × 64 pixels, the whole storage of the 100 × 30 bitmap with
      // its padding. Level 1 is then blue throughout and can be compared exactly later. The
      // picture holds 256 rows, of which the given length takes the first 64.
      bitmap->Write(BitmapInfo{128, 32, 2, 2}, {blue.data(), 256 * 64 * 4});
      // Level 0 changed behind the bitmap's back: only a rebuild brings level 1 to it.
      const std::vector<unsigned char> pixels = Solid(256, green);
      glBindTexture(GL_TEXTURE_2D, texture);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      // Drops the lines of the first pass, so that the counts below start from zero.
      log.lines.clear();

      bitmap->SetCurrent();
      EXPECT_EQ(Testing::ReadViewport(), (std::array<int, 4>{0, 0, 256, 64}));
      EXPECT_EQ(Testing::ReadScissorBox(), (std::array<int, 4>{0, 0, 256, 64}));
      EXPECT_EQ(renderer->GetCurrent(), bitmap.Get());
      renderer->Clear(Colour{1, 0, 0, 1});
      EXPECT_EQ(WindowPixel(), (Texel{255, 0, 0, 255})) << "the drawing lands in the window";
      bitmap->SetClip(10, 5, 20, 8);
      glEnable(0x1234);  // no such capability: an error left for the next check
      // Selecting the bitmap again applies its stored clip, scaled by 2 from (10, 5, 20, 8) to
      // (20, 10, 40, 16), and finds the GL error left just above.
      bitmap->SetCurrent();
      EXPECT_EQ(Testing::ReadScissorBox(), (std::array<int, 4>{20, 10, 40, 16})) << "unflipped";
      EXPECT_EQ(log.Of(Debug::kLogFailure), std::vector<std::string>{"SetCurrent GL_INVALID_ENUM"});
      // One line for each SetCurrent since the log was cleared; the Flush that follows adds the
      // third.
      EXPECT_EQ(log.Of(Debug::kLogDeprecated), std::vector<std::string>(2, "Bitmap RB not supported"));
      bitmap->Flush();
      EXPECT_EQ(log.Of(Debug::kLogDeprecated), std::vector<std::string>(3, "Bitmap RB not supported"));
      EXPECT_EQ(CountOther(ReadTexture(texture), 0, 64, 256, green), 0) << "level 0 as written";
      // Level 1 was blue after Write, so green here shows that Flush rebuilds the mipmaps even
      // though it has no drawing to copy into level 0.
      EXPECT_EQ(CountOther(ReadTexture(texture, 1), 0, 32, 128, green), 0) << "level 1 rebuilt";
      EXPECT_EQ(renderer->GetCurrent(), nullptr);
    }
    // The expected line was left in the log on purpose: finding it alone shows that neither Flush
    // nor the end of the bitmap added a failure.
    EXPECT_EQ(log.Of(Debug::kLogFailure), std::vector<std::string>{"SetCurrent GL_INVALID_ENUM"}) << "only that";
    renderer->EndAccess();
  }
}

TEST_F(BitmapOfCreatedRendererTest, WithRenderToTextureOffAPassLogsTwiceAndLeavesTheTextureAsItWas) {
  for (const unsigned int shaders : {0u, 1u}) {
    SCOPED_TRACE(shaders ? "shader path" : "fixed-function path");
    Create({{kRenderToTextureOption, 0}, {kShadersOption, shaders}});
    Linux::OpenGL* renderer = GetOpenGL();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->flags, shaders ? OpenGL::kShaderFlag : 0);
    renderer->BeginAccess();
    Testing::LogCapture log;
    {
      const BitmapReference bitmap(&dynamic_cast<OpenGL::AbstractBitmap&>(renderer->CreateBitmap(false, true)));
      bitmap->SetSize({4, 4}, 1);
      const unsigned char pixel[3] = {0x12, 0x34, 0x56};
      // A single RGB pixel of three bytes. The rest of the 4 × 4 texture is left undefined, as an
      // RGB texture gets no starting pixels, so the test reads texel (0, 0) alone.
      bitmap->Write(BitmapInfo{1, 1, 0, 1}, {pixel, 3});
      bitmap->SetCurrent();
      renderer->Clear(Colour{1, 1, 1, 1});
      bitmap->Flush();
      // One line from SetCurrent and one from Flush.
      EXPECT_EQ(log.Of(Debug::kLogDeprecated), std::vector<std::string>(2, "Bitmap RB not supported"));
      // The white of Clear differs from the written pixel in each colour, so a copy into the
      // texture would be noticed.
      EXPECT_EQ(ReadTexture(bitmap->GetTexture()).At(0, 0), (Texel{0x12, 0x34, 0x56, 255}));
      EXPECT_EQ(log.Of(Debug::kLogFailure), std::vector<std::string>()) << "no GL error";
    }
    renderer->EndAccess();
  }
}

}  // namespace
}  // namespace Vantor::System::Common
