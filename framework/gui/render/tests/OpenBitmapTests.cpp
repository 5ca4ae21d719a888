/*
 * Checks that DecodeBitmap chooses a decoder by the leading bytes and that OpenBitmap turns the
 * decoded pixels into a canvas. The expected bitmaps come from calling the matching decoder
 * directly, so these tests cover the choice and not the codecs. With a desktop present,
 * BitmapRenderer records the bitmap requests and what was written to the canvas. Bytes that do not
 * decode, or a missing desktop, are expected to give the null canvas.
 */
#include "framework/gui/render/OpenBitmap.h"

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/render/GLXBitmap.h"
#include "framework/gui/render/JPEG.h"
#include "framework/gui/render/MicrosoftBitmapParser.h"
#include "framework/gui/render/PNG.h"
#include "framework/gui/render/tests/BitmapRenderer.h"
#include "framework/gui/render/tests/BitmapTesting.h"
#include "framework/gui/tree/Desktop.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::DecodeBitmap;
using Detail::OpenBitmap;

/// Encoded images of each kind the detection knows, made by our own encoders
/// or by cjpeg.
class OpenBitmapTest : public CodecTest {
 protected:
  // Four bytes a pixel, as format 2 needs.
  std::string MakePNG(int width, int height) const {
    return AsString(
        Detail::EncodePNG({width, height, 2, 1}, Bytes(Pattern(static_cast<unsigned int>(width * height * 4))), true));
  }
  // Writes a binary PPM, a text header followed by three bytes a pixel, and has cjpeg convert it.
  // Each call overwrites in.ppm and out.jpg, but the result is returned as a string, so earlier
  // images stay usable.
  std::string MakeJPEG(int width, int height) const {
    Write("in.ppm", "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
                        Pattern(static_cast<unsigned int>(width * height * 3)));
    // A missing or failing cjpeg shows up here rather than as a decoding error later.
    int status = 0;
    Run("cjpeg -baseline -outfile " + Quoted("out.jpg") + " " + Quoted("in.ppm"), &status);
    EXPECT_EQ(status, 0);
    return Read("out.jpg");
  }
  // info counts logical units, so the density enters once per axis: {4, 3, 5, 2} is 8 x 6 = 48
  // pixels, at two bytes each 96 bytes.
  static std::string MakeGLX(const System::BitmapInfo& info) {
    return AsString(Detail::EncodeGLX(
        info, Bytes(Pattern(System::kBPP[info.format] *
                            static_cast<unsigned int>(info.width * info.height * info.density * info.density)))));
  }
  static std::string MakeBMP(int width, int height) {
    return AsString(
        Detail::EncodeBMP({width, height, 0, 1}, Bytes(Pattern(static_cast<unsigned int>(width * height * 3)))));
  }
};

// Compares format, size, density and pixels by taking a's as the expectation for b. It serves
// failed bitmaps too, as the failing cases below rely on.
bool SameBitmap(const Detail::DecodedBitmap& a, const Detail::DecodedBitmap& b) {
  const System::BitmapInfo& x = a.Get<0>();
  return IsBitmap(b, x, AsString(a.Get<1>()));
}

TEST_F(OpenBitmapTest, TheFirstBytesChooseTheDecoder) {
  const std::string png = MakePNG(8, 6);
  const std::string jpeg = MakeJPEG(8, 6);
  const std::string glx = MakeGLX({4, 3, 5, 2});
  const std::string bmp = MakeBMP(8, 6);
  // The spliced files show that the start alone decides. A JPEG start on a PNG is expected to fail
  // with FailedBitmap(0) where the other failures use 2, which tells a failure in the JPEG decoder
  // from the rest.
  const struct {
    const char* name;
    std::string bytes;
    unsigned int density;
    Detail::DecodedBitmap expected;
    bool decodes;
  } cases[] = {
      {"PNG", png, 2, Detail::DecodePNG(Bytes(png), 2), true},
      {"JPEG", jpeg, 1, Detail::DecodeJPG(Bytes(jpeg), 1), true},
      {"JPEG at density 0", jpeg, 0, Detail::DecodeJPG(Bytes(jpeg), 1), true},
      {"the toolkit's own, at its own density", glx, 3, Detail::DecodeGLX(Bytes(glx)), true},
      {"BMP", bmp, 3, Detail::DecodeBMP(Bytes(bmp), 3), true},
      {"8 bytes of a PNG", png.substr(0, 8), 1, Detail::FailedBitmap(2), false},
      {"8 bytes of the toolkit's own", glx.substr(0, 8), 1, Detail::FailedBitmap(2), false},
      {"a PNG signature on a JPEG", png.substr(0, 4) + jpeg.substr(4), 1, Detail::FailedBitmap(2), false},
      {"a JPEG start on a PNG", "\xFF\xD8" + png.substr(2), 1, Detail::FailedBitmap(0), false},
      {"something else", "GIF89a" + std::string(32, 'g'), 1, Detail::FailedBitmap(2), false},
  };
  for (const auto& c : cases) {
    // Guards the table itself: if an expected bitmap had failed to decode, two equal failures
    // would pass as a match.
    EXPECT_EQ(Detail::IsFailed(c.expected), !c.decodes) << c.name;
    EXPECT_TRUE(SameBitmap(c.expected, DecodeBitmap(Bytes(c.bytes), c.density))) << c.name;
  }
  // Index 3 is the toolkit's own format, made at density 2 and asked for at 3. A case inserted
  // before it shifts the index.
  EXPECT_EQ(cases[3].expected.Get<0>().density, 2) << "the file's density, not the one asked for";
}

/// A desktop over the bitmap renderer, with the libraries it needs.
class OpenBitmapOnDesktopTest : public OpenBitmapTest {
 protected:
  // The desktop goes first, while what the base fixture set up is still there.
  void TearDown() override {
    mWorld.reset();
    OpenBitmapTest::TearDown();
  }

  // Must stay above mRenderer, whose initialiser reads it; members are initialised in the order of
  // declaration. mRenderer is a plain pointer and must not be used after TearDown.
  std::unique_ptr<BitmapDesktop<BitmapRenderer>> mWorld = std::make_unique<BitmapDesktop<BitmapRenderer>>();
  BitmapRenderer* mRenderer = mWorld->renderer.Get();
};

TEST_F(OpenBitmapOnDesktopTest, ADecodedImageBecomesAnAlphaBitmapOfItsSizeDensityAndPixels) {
  const struct {
    const char* name;
    std::string bytes;
    unsigned int density;
    bool mipmap;
  } cases[] = {
      {"PNG", MakePNG(9, 4), 2, true},
      {"JPEG", MakeJPEG(5, 5), 1, false},
      {"the toolkit's own", MakeGLX({3, 2, 4, 3}), 1, true},
      {"BMP", MakeBMP(2, 7), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Decoded separately with the same bytes and density, to serve as the expectation for the
    // canvas.
    const Detail::DecodedBitmap decoded = DecodeBitmap(Bytes(c.bytes), c.density);
    const System::BitmapInfo& info = decoded.Get<0>();
    // Drops the previous case's request, so the count of 1 and the index 0 below refer to this
    // case.
    mRenderer->requests.clear();
    const Reference<System::Canvas> canvas(OpenBitmap(Bytes(c.bytes), c.density, c.mipmap));
    ASSERT_EQ(mRenderer->requests.size(), 1u);
    const BitmapRenderer::Request& request = mRenderer->requests[0];
    EXPECT_EQ(&*canvas, request.canvas);
    EXPECT_TRUE(request.alpha);
    EXPECT_EQ(request.mipmap, c.mipmap);
    EXPECT_TRUE(request.inAccess);
    // The canvas size is in logical units, with the density reported separately, so it must match
    // info and not the pixel size.
    EXPECT_EQ(canvas->GetSize(), (System::Size<int>{info.width, info.height}));
    EXPECT_EQ(canvas->GetPixelDensity(), info.density);
    const WrittenCanvas& written = *request.canvas;
    EXPECT_TRUE(IsBitmap(decoded, written.written, written.writtenPixels));
    // Sizing and writing must both fall within access, as the request did, and depth must be back
    // at 0 afterwards.
    EXPECT_TRUE(written.sizedInAccess && written.writtenInAccess);
    EXPECT_EQ(mRenderer->depth, 0u);
  }
}

TEST_F(OpenBitmapOnDesktopTest, BytesThatDoNotDecodeGiveTheNullCanvasAndMakeNoBitmap) {
  // The three inputs fail at different points: too few bytes, a PNG whose start is right but which
  // breaks off after 40 bytes, and enough bytes with no known start.
  for (const std::string& bytes : {std::string("short"), MakePNG(4, 4).substr(0, 40), std::string(64, 'z')}) {
    EXPECT_EQ(OpenBitmap(Bytes(bytes), 1, false), Vantor::Detail::NullInstance<System::Canvas>::instance);
  }
  // Checked after the loop, so it covers all three inputs: decoding has to fail before a bitmap is
  // requested.
  EXPECT_TRUE(mRenderer->requests.empty());
}

TEST_F(OpenBitmapTest, WithoutADesktopThereIsNoBitmapToMake) {
  // Uses the plain fixture, which makes no desktop. One left behind by another test would make the
  // next check meaningless, so the test stops here.
  ASSERT_FALSE(Core::Desktop::Exists());
  EXPECT_EQ(OpenBitmap(Bytes(MakePNG(4, 4)), 1, false), Vantor::Detail::NullInstance<System::Canvas>::instance);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
