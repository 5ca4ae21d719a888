// The style renderers drawing through the OpenGL renderer on the display
// DISPLAY names, on both drawing paths, read back from the window canvas.

#include "framework/gui/style/CachedMorphRenderer.h"
#include "framework/gui/style/CachedRenderer.h"

#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/style/tests/RendererRecorder.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using System::Common::Testing::Picture;
using System::Common::Testing::PictureRenderer;
using Rgb = std::array<int, 3>;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

/// Fills its object's box in one colour: the layer kinds "PictureRed" and
/// "PictureBlue" of these tests.
template <int kRedChannel, int kBlueChannel>
class SolidLayer final : public Detail::Layer {
 public:
  static const Detail::Layer& Create(const Style&, const Detail::PropertyTable&) { return *new (Heap{}) SolidLayer(); }
  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object&, bool) const override {
    Detail::FillBackground(matrix, size, {kRedChannel / 255.0f, 0, kBlueChannel / 255.0f, 1});
  }
};

/// Fills one box of its object, in points from the object's corner.
struct Box {
  Rect rect;
  Colour colour;
};

/// The layer kinds of the cached pictures: a translucent veil over most of
/// the object, an opaque corner that leaves the rest empty, and a checker
/// of two greys under everything.
constexpr Box kVeil[] = {{{4, 4, 100, 40}, {0, 0.8f, 0.2f, 0.5f}}};
constexpr Box kCorner[] = {{{0, 0, 30, 16}, {0.1f, 0.3f, 1, 1}}};
constexpr Box kChecker[] = {{{0, 0, 200, 100}, {0.9f, 0.9f, 0.85f, 1}}, {{0, 0, 100, 50}, {0.2f, 0.25f, 0.2f, 1}},
                            {{100, 50, 100, 50}, {0.2f, 0.25f, 0.2f, 1}}, {{30, 0, 10, 100}, {1, 0.4f, 0, 1}}};

template <const auto& kBoxes>
class BoxLayer final : public Detail::Layer {
 public:
  static const Detail::Layer& Create(const Style&, const Detail::PropertyTable&) { return *new (Heap{}) BoxLayer(); }
  void OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object&, bool) const override {
    for (const Box& box : kBoxes) {
      const Detail::KeptTransform kept(matrix);
      matrix.offset = {matrix.offset.x + box.rect.x * matrix.scale.x, matrix.offset.y + box.rect.y * matrix.scale.y};
      Detail::FillBackground(matrix, {box.rect.width, box.rect.height}, box.colour);
    }
  }
};

Detail::Layer::Class gPictureRed("PictureRed", &SolidLayer<255, 0>::Create);
Detail::Layer::Class gPictureBlue("PictureBlue", &SolidLayer<0, 255>::Create);
Detail::Layer::Class gPictureVeil("PictureVeil", &BoxLayer<kVeil>::Create);
Detail::Layer::Class gPictureCorner("PictureCorner", &BoxLayer<kCorner>::Create);
Detail::Layer::Class gPictureChecker("PictureChecker", &BoxLayer<kChecker>::Create);
const bool kPictureKindsAppended = (gPictureRed.Append(), gPictureBlue.Append(), gPictureVeil.Append(),
                                    gPictureCorner.Append(), gPictureChecker.Append(), true);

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
  /// roots drawn in turn into a window of 200 x 100 cleared to background,
  /// as read back.
  Picture DrawWindow(std::initializer_list<GLX::Object*> roots, const Colour& background) {
    return mDrawing->Draw(200, 100, background, [&](System::Canvas& canvas) {
      Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = 200;
      matrix.clip[3] = 100;
      for (GLX::Object* root : roots) root->GetRenderer().OnDraw(matrix, *root, true);
    });
  }
  Picture DrawWindow(GLX::Object& root, const Colour& background) { return DrawWindow({&root}, background); }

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

TEST_P(OpenGLPictureTest, AHoverCrossFadeOfLayerListsDrawsThroughTwoCachesOfItsOwn) {
  if (kCreateRendererFlags != 255) GTEST_SKIP() << "the renderer has no framebuffer objects";
  Reference<Style> base = MakeStyle();
  PutLayers(*base, "bg", {"PictureRed()"});
  Put(*base, "render", Key32("true"));
  PutNumbers(*base, "size", {100, 50});
  Style& hover = AddState(*base, kHover);
  PutLayers(hover, "bg", {"PictureBlue()"});
  PutNumbers(hover, "transition", {0.2f});
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  object->SetStyle(*base);
  Core::Object::Internal::Refresh(*object);
  object->SetRect({20, 20, 100, 50});
  ASSERT_TRUE(object->GetRenderer().IsA<Detail::CachedRenderer>());
  const Detail::CachedBitmap& own = Detail::CachedBitmap::Aquire(*object, Key32());

  object->SetState(kHoverState);
  std::vector<Rgb> pixels;
  for (int frame = 0; frame < 20; ++frame) {
    Core::Object::Internal::Refresh(*object);
    const Core::Renderer& renderer = object->GetRenderer();
    if (!renderer.IsA<Detail::CachedMorphRenderer>()) break;
    const auto& morph = static_cast<const Detail::CachedMorphRenderer&>(renderer);
    const auto& from = static_cast<const Detail::CachedRenderer&>(morph.GetFrom());
    const auto& to = static_cast<const Detail::CachedRenderer&>(morph.GetTo());
    EXPECT_EQ(&from.GetCache(), &Detail::CachedBitmap::Aquire(*object, Key32(0x7C96F1D9u)));
    EXPECT_EQ(&to.GetCache(), &Detail::CachedBitmap::Aquire(*object, Key32(0x005979A8u)));
    EXPECT_NE(&from.GetCache(), &own);
    EXPECT_NE(&to.GetCache(), &own);
    const Picture picture = DrawWindow(*object, kBlack);
    ASSERT_EQ(picture.width, 200) << "the window could not be read back";
    pixels.push_back(picture.At(70, 45));
    mLibrary->GetPlayer().Tick(0.025f);
  }
  ASSERT_GE(pixels.size(), 5u) << "the cross-fade drew through the cached morph renderer";
  ASSERT_LT(pixels.size(), 20u) << "and ended";
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    EXPECT_LE(pixels[i][0], pixels[i - 1][0]) << "red fades out, frame " << i;
    EXPECT_GE(pixels[i][2], pixels[i - 1][2]) << "blue fades in, frame " << i;
  }
  EXPECT_GT(pixels.front()[0], pixels.back()[0]);
  EXPECT_LT(pixels.front()[2], pixels.back()[2]);
  Core::Object::Internal::Refresh(*object);
  EXPECT_EQ(DrawWindow(*object, kBlack).At(70, 45), kBlue) << "the entered style at the end";
}

/// What a cached object of the table draws, beside its render mode and opacity.
struct Content {
  const char* name;
  bool colour;
  std::initializer_list<std::string> background;
  std::initializer_list<std::string> foreground;
  bool child;
  /// Whether pieces of the object overlap: uncached, each is weighed by the
  /// opacity on its own.
  bool overlaps;
};

/// What picture shows with the object's picture over behind weighed by opacity: behind + opacity (whole - behind).
Picture Weighed(const Picture& behind, const Picture& whole, float opacity) {
  Picture weighed = whole;
  for (std::size_t i = 0; i < weighed.bytes.size(); ++i)
    weighed.bytes[i] = static_cast<unsigned char>(
        std::lround(behind.bytes[i] + opacity * (static_cast<float>(whole.bytes[i]) - behind.bytes[i])));
  return weighed;
}

// A cache used to be cleared to the colour found behind the object and drawn
// back at the style's opacity: a box of that colour (black on the setup
// pages, near black under the tutorial's arrow) wherever the object drew
// nothing or was translucent, and translucent content darkened twice.
TEST_P(OpenGLPictureTest, ACachedObjectLooksAsItDoesUncachedAtEveryOpacity) {
  if (kCreateRendererFlags != 255) GTEST_SKIP() << "the renderer has no framebuffer objects";
  const Content contents[] = {
      {"an opaque corner, the rest empty", false, {"PictureCorner()"}, {}, false, false},
      {"a translucent colour under a veil and a child", true, {"PictureVeil()"}, {"PictureCorner()"}, true, true},
      {"nothing but a translucent child", false, {}, {}, true, false},
  };
  const char* modes[] = {"true", "x2", "x4", "auto"};
  const float opacities[] = {1, 0.85f, 0.4f, 0.05f};
  Reference<Style> checkerStyle = MakeStyle();
  PutLayers(*checkerStyle, "bg", {"PictureChecker()"});
  const Reference<const Detail::CStyle> checker = Compile(*checkerStyle);
  Reference<Style> childStyle = MakeStyle();
  Put(*childStyle, "bg-colour", Colour{1, 0.15f, 0.15f, 0.6f});
  const Reference<const Detail::CStyle> child = Compile(*childStyle);

  Reference<GLX::Object> behind(new (Heap{}) FixedRendererObject());
  Place(*behind, {0, 0, 200, 100}, *checker);
  const auto draw = [&](const Content& content, const char* mode, float opacity, bool& cached) {
    Reference<Style> style = MakeStyle();
    Put(*style, "render", Key32(mode));
    if (opacity < 1) PutNumbers(*style, "opacity", {opacity});
    if (content.colour) Put(*style, "bg-colour", Colour{0.2f, 0.2f, 0.2f, 0.7f});
    if (content.background.size() > 0) PutLayers(*style, "bg", content.background);
    if (content.foreground.size() > 0) PutLayers(*style, "fg", content.foreground);
    const Reference<const Detail::CStyle> compiled = Compile(*style);
    Reference<GLX::Object> object(new (Heap{}) FixedRendererObject());
    Place(*object, {25, 20, 120, 56}, *compiled);
    cached = object->GetRenderer().IsA<Detail::CachedRenderer>();
    if (content.child) Place(*new (Heap{}) FixedRendererObject(), {20, 10, 60, 30}, *child).SetParent(*object);
    return DrawWindow({behind.Get(), object.Get()}, kBlack);
  };
  const Picture background = DrawWindow(*behind, kBlack);
  ASSERT_EQ(background.width, 200) << "the window could not be read back";
  // The cache holds 8 bits a channel of the picture weighed by its alpha.
  constexpr int kTolerance = 2;
  for (const Content& content : contents) {
    bool direct = true;
    const Picture whole = draw(content, "false", 1, direct);
    ASSERT_FALSE(direct);
    for (const char* mode : modes) {
      for (const float opacity : opacities) {
        if (std::string(mode) == "auto" && opacity == 1) continue;
        const std::string name = std::string(content.name) + ", render: " + mode + ", opacity " + std::to_string(opacity);
        bool cached = false;
        const Picture picture = draw(content, mode, opacity, cached);
        ASSERT_TRUE(cached) << name;
        EXPECT_TRUE(System::Common::Testing::Differences(picture, Weighed(background, whole, opacity), kTolerance, 3)
                        .empty())
            << name << ": not the uncached picture weighed by the opacity";
        if (content.overlaps) continue;
        const Picture uncached = draw(content, "false", opacity, direct);
        const std::vector<std::string> wrong = System::Common::Testing::Differences(picture, uncached, kTolerance, 3);
        EXPECT_TRUE(wrong.empty()) << name << ":\n" << System::Common::Testing::Lines(wrong);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, OpenGLPictureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& path) {
                           return std::string(path.param ? "Shaders" : "FixedFunction");
                         });

}  // namespace
}  // namespace Vantor::GLX::Testing
