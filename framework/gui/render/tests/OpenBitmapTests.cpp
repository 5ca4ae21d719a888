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
#include "framework/gui/render/tests/BitmapTesting.h"
#include "framework/gui/tree/Desktop.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::DecodeBitmap;
using Detail::OpenBitmap;

/// A bitmap canvas that keeps what it is given, and the access depth of
/// its renderer at each call.
class WrittenCanvas final : public System::Canvas {
 public:
  explicit WrittenCanvas(const unsigned int& depth) : mDepth(depth) {}

  bool SetSize(const System::Size<int>& size, int density) override {
    mSize = size;
    mDensity = density;
    sizedInAccess = mDepth > 0;
    return true;
  }
  const System::Size<int>& GetSize() const override { return mSize; }
  int GetPixelDensity() const override { return mDensity; }
  void Write(const System::BitmapInfo& info, const ArrayViewOfType<const unsigned char>& pixels) override {
    written = info;
    writtenPixels = AsString(pixels);
    writtenInAccess = mDepth > 0;
  }
  void SetCurrent() override {}
  void Flush() override {}
  void SetClip(int, int, int, int) override {}
  System::Graphic& CreateTextures(const System::Rect<float>*, const System::Rect<float>*, unsigned int) const override {
    return *Vantor::Detail::NullInstance<System::Graphic>::instance;
  }
  System::ExportedBitmap ExportBitmap() const override { return {}; }
  const System::Size<float>& GetPixelSize() const override { return mPixelSize; }

  System::BitmapInfo written{};
  std::string writtenPixels;
  bool sizedInAccess = false;
  bool writtenInAccess = false;

 private:
  const unsigned int& mDepth;
  System::Size<int> mSize{};
  int mDensity = 0;
  System::Size<float> mPixelSize{1, 1};
};

/// Makes written canvases for CreateBitmap and notes how it was asked.
class BitmapRenderer final : public System::Renderer {
 public:
  struct Request {
    bool alpha;
    bool mipmap;
    bool inAccess;
    WrittenCanvas* canvas;
  };

  Key32 GetType() const override { return Key32("Bitmaps"); }
  Configuration GetConfiguration() const override { return {}; }
  bool Status() const override { return true; }
  void BeginAccess() override { ++depth; }
  void EndAccess() override { --depth; }
  System::Canvas& CreateCanvas(void*) override { return *Vantor::Detail::NullInstance<System::Canvas>::instance; }
  System::Canvas& CreateBitmap(bool alpha, bool mipmap) override {
    WrittenCanvas* canvas = new (Heap{}) WrittenCanvas(depth);
    requests.push_back({alpha, mipmap, depth > 0, canvas});
    return *canvas;
  }
  System::Graphic& CreatePrimitives(System::Primitive, const ArrayViewOfType<const System::Point<float>>&,
                                    unsigned char, float) override {
    return *Vantor::Detail::NullInstance<System::Graphic>::instance;
  }
  System::Graphic& CreatePrimitives(System::Primitive, const ArrayViewOfType<const System::ColouredPoint>&,
                                    unsigned char, float) override {
    return *Vantor::Detail::NullInstance<System::Graphic>::instance;
  }
  void Clear(const System::Colour&) override {}
  void EnableBlend(bool) override {}
  void SetMask(const System::Graphic&, const System::Transform&, bool) override {}
  void ClearMask() override {}
  System::Canvas* GetCurrent() override { return nullptr; }
  System::Canvas& CreateBitmap(const System::BitmapInfo&, const unsigned char*, unsigned int, bool) override {
    return *Vantor::Detail::NullInstance<System::Canvas>::instance;
  }

  unsigned int depth = 0;
  std::vector<Request> requests;
};

/// Encoded images of each kind the detection knows, made by our own encoders
/// or by cjpeg.
class OpenBitmapTest : public CodecTest {
 protected:
  std::string MakePNG(int width, int height) const {
    return AsString(Detail::EncodePNG({width, height, 2, 1}, Bytes(Pattern(static_cast<unsigned int>(width * height * 4))),
                                  true));
  }
  std::string MakeJPEG(int width, int height) const {
    Write("in.ppm", "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
                        Pattern(static_cast<unsigned int>(width * height * 3)));
    int status = 0;
    Run("cjpeg -baseline -outfile " + Quoted("out.jpg") + " " + Quoted("in.ppm"), &status);
    EXPECT_EQ(status, 0);
    return Read("out.jpg");
  }
  static std::string MakeGLX(const System::BitmapInfo& info) {
    return AsString(Detail::EncodeGLX(info, Bytes(Pattern(System::kBPP[info.format] * static_cast<unsigned int>(
                                                          info.width * info.height * info.density * info.density)))));
  }
  static std::string MakeBMP(int width, int height) {
    return AsString(Detail::EncodeBMP({width, height, 0, 1}, Bytes(Pattern(static_cast<unsigned int>(width * height * 3)))));
  }
};

bool SameBitmap(const Detail::DecodedBitmap& a, const Detail::DecodedBitmap& b) {
  const System::BitmapInfo& x = a.Get<0>();
  return IsBitmap(b, x, AsString(a.Get<1>()));
}

TEST_F(OpenBitmapTest, TheFirstBytesChooseTheDecoder) {
  const std::string png = MakePNG(8, 6);
  const std::string jpeg = MakeJPEG(8, 6);
  const std::string glx = MakeGLX({4, 3, 5, 2});
  const std::string bmp = MakeBMP(8, 6);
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
    EXPECT_EQ(Detail::IsFailed(c.expected), !c.decodes) << c.name;
    EXPECT_TRUE(SameBitmap(c.expected, DecodeBitmap(Bytes(c.bytes), c.density))) << c.name;
  }
  EXPECT_EQ(cases[3].expected.Get<0>().density, 2) << "the file's density, not the one asked for";
}

/// A desktop over the bitmap renderer, with the libraries it needs.
class OpenBitmapOnDesktopTest : public OpenBitmapTest {
 protected:
  void TearDown() override {
    mDesktop = nullptr;
    OpenBitmapTest::TearDown();
  }

  Reference<Vantor::Object, false> mFiles{&File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<File::ResourcePool, false> mPool{
      File::ResourcePool::Create("Bitmap tests", *File::FileSystem::Create(true)).Get()};
  Reference<BitmapRenderer, false> mRenderer{new (Heap{}) BitmapRenderer()};
  Reference<Core::Desktop, false> mDesktop{&Core::Desktop::Aquire(*mPool, *mRenderer)};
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
    const Detail::DecodedBitmap decoded = DecodeBitmap(Bytes(c.bytes), c.density);
    const System::BitmapInfo& info = decoded.Get<0>();
    mRenderer->requests.clear();
    const Reference<System::Canvas> canvas(OpenBitmap(Bytes(c.bytes), c.density, c.mipmap));
    ASSERT_EQ(mRenderer->requests.size(), 1u);
    const BitmapRenderer::Request& request = mRenderer->requests[0];
    EXPECT_EQ(&*canvas, request.canvas);
    EXPECT_TRUE(request.alpha);
    EXPECT_EQ(request.mipmap, c.mipmap);
    EXPECT_TRUE(request.inAccess);
    EXPECT_EQ(canvas->GetSize(), (System::Size<int>{info.width, info.height}));
    EXPECT_EQ(canvas->GetPixelDensity(), info.density);
    const WrittenCanvas& written = *request.canvas;
    EXPECT_TRUE(IsBitmap(decoded, written.written, written.writtenPixels));
    EXPECT_TRUE(written.sizedInAccess && written.writtenInAccess);
    EXPECT_EQ(mRenderer->depth, 0u);
  }
}

TEST_F(OpenBitmapOnDesktopTest, BytesThatDoNotDecodeGiveTheNullCanvasAndMakeNoBitmap) {
  for (const std::string& bytes : {std::string("short"), MakePNG(4, 4).substr(0, 40), std::string(64, 'z')}) {
    EXPECT_EQ(OpenBitmap(Bytes(bytes), 1, false), Vantor::Detail::NullInstance<System::Canvas>::instance);
  }
  EXPECT_TRUE(mRenderer->requests.empty());
}

TEST_F(OpenBitmapTest, WithoutADesktopThereIsNoBitmapToMake) {
  ASSERT_FALSE(Core::Desktop::Exists());
  EXPECT_EQ(OpenBitmap(Bytes(MakePNG(4, 4)), 1, false), Vantor::Detail::NullInstance<System::Canvas>::instance);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
