// The style renderers drawing through the OpenGL renderer on the display
// DISPLAY names, on both drawing paths, read back from the window canvas.

#include "framework/gui/style/CachedRenderer.h"

#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/style/tests/RendererRecorder.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace Vantor::GLX::Testing {
namespace {

using System::Common::Testing::Picture;
using System::Common::Testing::PictureRenderer;
using Rgb = std::array<int, 3>;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

/// The GUI library on a desktop whose renderer is the OpenGL renderer of the
/// parameter's path (true for shaders).
class OpenGLPictureTest : public LibraryTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    mDrawing = std::make_unique<PictureRenderer>(GetParam());
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on that path (is DISPLAY set?)";
    Core::Desktop::Aquire(*mPool, mDrawing->Get());
    mLibrary = &Aquire();
  }
  void TearDown() override {
    mLibrary = nullptr;
    mDrawing = nullptr;
  }

  /// A compiled style filling its objects with colour (0 to 255 a channel),
  /// at opacity when one is given.
  static Reference<const Detail::CStyle> Filled(const Rgb& colour, float opacity = 1) {
    Reference<Style> style = MakeStyle();
    PutNumbers(*style, "bg-colour", {float(colour[0]), float(colour[1]), float(colour[2])});
    if (opacity < 1) PutNumbers(*style, "opacity", {opacity});
    return Compile(*style);
  }
  /// An object at rect whose renderer comes from style, its align pass run.
  static GLX::Object& Place(GLX::Object& object, const Rect& rect, const Detail::CStyle& style) {
    object.SetRect(rect);
    object.SetRenderer(style.CreateRenderer(object), 0);
    Detail::LayoutData layout;
    object.GetRenderer().OnAlign(object, layout);
    return object;
  }
  /// root drawn into a window of 200 x 100 cleared to background, as read back.
  Picture DrawWindow(GLX::Object& root, const Colour& background) {
    return mDrawing->Draw(200, 100, background, [&](System::Canvas& canvas) {
      Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = 200;
      matrix.clip[3] = 100;
      root.GetRenderer().OnDraw(matrix, root, true);
    });
  }

  std::unique_ptr<PictureRenderer> mDrawing;
  Reference<Library, false> mLibrary;
};

TEST_P(OpenGLPictureTest, AClippedChildShowsOnlyInsideItsBox) {
  Reference<const Detail::CStyle> red = Filled(kRed);
  Reference<const Detail::CStyle> blue = Filled(kBlue);
  Reference<GLX::Object> root(new (Heap{}) FixedRendererObject());
  root->EnableClip(true);
  Place(*root, {0, 0, 200, 100}, *red);
  GLX::Object& child = *new (Heap{}) FixedRendererObject();
  child.SetParent(*root);
  child.EnableClip(true);
  Place(child, {10, 10, 50, 30}, *blue);

  const Picture picture = DrawWindow(*root, kBlack);
  ASSERT_EQ(picture.width, 200) << "the window could not be read back";
  const struct {
    int x, y;
    Rgb expected;
    const char* where;
  } cases[] = {{20, 20, kBlue, "inside the child"}, {5, 5, kRed, "beside it"},  {70, 50, kRed, "past its corner"},
               {59, 39, kBlue, "its last pixel"},  {60, 40, kRed, "the first past it"}};
  for (const auto& test : cases) EXPECT_EQ(picture.At(test.x, test.y), test.expected) << test.where;
}

TEST_P(OpenGLPictureTest, AHalfOpaqueCacheBlendsItsContentOnceOverTheWindow) {
  if (kCreateRendererFlags != 255) GTEST_SKIP() << "the renderer has no framebuffer objects";
  Reference<const Detail::CStyle> translucent = Filled({255, 255, 255}, 0.5f);
  Reference<const Detail::CStyle> black = Filled({0, 0, 0});
  Reference<GLX::Object> cached(new (Heap{}) FixedRendererObject());
  Place(*cached, {20, 20, 100, 50}, *translucent);
  ASSERT_TRUE(cached->GetRenderer().IsA<Detail::CachedRenderer>()) << "render: auto at opacity 0.5";
  GLX::Object& child = *new (Heap{}) FixedRendererObject();
  child.SetParent(*cached);
  Place(child, {0, 0, 100, 50}, *black);

  const Picture picture = DrawWindow(*cached, kWhite);
  ASSERT_EQ(picture.width, 200) << "the window could not be read back";
  // llvmpipe rounds the blend its own way.
  constexpr int kTolerance = 2;
  for (const auto& [x, y] : {std::pair{25, 25}, std::pair{70, 45}, std::pair{119, 69}}) {
    const Rgb pixel = picture.At(x, y);
    for (int channel : pixel) EXPECT_NEAR(channel, 128, kTolerance) << "at " << x << ", " << y;
  }
  EXPECT_EQ(picture.At(10, 10), (Rgb{255, 255, 255})) << "outside the object the window shows";
  EXPECT_EQ(picture.At(121, 71), (Rgb{255, 255, 255}));
}

INSTANTIATE_TEST_SUITE_P(BothPaths, OpenGLPictureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& path) {
                           return std::string(path.param ? "Shaders" : "FixedFunction");
                         });

}  // namespace
}  // namespace Vantor::GLX::Testing
