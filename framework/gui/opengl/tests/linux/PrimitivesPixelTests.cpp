#include "framework/gui/opengl/Primitives.h"
#include "framework/gui/opengl/linux/Canvas.h"

#include "framework/gui/opengl/tests/GLContext.h"
#include "framework/gui/opengl/tests/ReferencePicture.h"
#include "framework/gui/opengl/tests/linux/RendererFixture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace Vantor::System::Common {
namespace {

using Testing::Picture;
using Pixel = std::array<int, 3>;

// The scene, on a window canvas of 64 × 48 at density 1, y down from the top, over a blue background:
//
//   what                                   where                        colour
//   triangle list: a rectangle, a triangle (4, 4)-(16, 14), (18, 4)...   white
//   triangle strip: the unit square        placed at (34, 4), 26 × 10   green
//   coloured list, at opacity 0.5          (4, 18)-(60, 30)             red on the left, green on the right
//   point list                             8 points on row 34, x 4...   red
//   dotted line, 20 pixels long            row 40, x 4 to 23            white
//   empty list                             -                            white
constexpr Size<int> kSceneSize{64, 48};
constexpr Colour kBackground{0, 0, 1, 1};
constexpr Colour kWhite{1, 1, 1, 1};
constexpr Colour kGreen{0, 1, 0, 1};
constexpr Colour kRed{1, 0, 0, 1};
constexpr int kDottedRow = 40;
constexpr int kDottedStart = 4;
constexpr int kDottedLength = 20;
constexpr int kPointRow = 34;

/// A list of the scene and how it is drawn.
struct Drawn {
  Reference<Graphic, false> list;
  Transform transform;
  Colour colour;
};

std::vector<Drawn> MakeScene(Renderer& renderer) {
  std::vector<Drawn> scene;
  const Point<float> triangles[] = {{4, 4}, {16, 4}, {4, 14}, {16, 4}, {16, 14}, {4, 14}, {18, 4}, {30, 4}, {18, 14}};
  scene.push_back({&renderer.CreatePrimitives(kPrimitiveTriangles, {triangles, 9}, 0, 1), Transform{}, kWhite});
  const Point<float> strip[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  scene.push_back(
      {&renderer.CreatePrimitives(kPrimitiveTriangleStrip, {strip, 4}, 0, 1), Transform{34, 4, 26, 10, 0, 1}, kGreen});
  const ColouredPoint gradient[] = {
      ColouredPoint(Point<float>{4, 18}, kRed),    ColouredPoint(Point<float>{60, 18}, kGreen),
      ColouredPoint(Point<float>{4, 30}, kRed),    ColouredPoint(Point<float>{60, 18}, kGreen),
      ColouredPoint(Point<float>{60, 30}, kGreen), ColouredPoint(Point<float>{4, 30}, kRed)};
  scene.push_back(
      {&renderer.CreatePrimitives(kPrimitiveTriangles, {gradient, 6}, 0, 1), Transform{0, 0, 1, 1, 0, 0.5f}, kWhite});
  Point<float> points[8];
  for (unsigned int i = 0; i < 8; ++i) points[i] = {4.5f + 2.0f * static_cast<float>(i), kPointRow + 0.5f};
  scene.push_back({&renderer.CreatePrimitives(kPrimitivePoints, {points, 8}, 0, 1), Transform{}, kRed});
  const Point<float> line[] = {{kDottedStart, kDottedRow + 0.5f}, {kDottedStart + kDottedLength, kDottedRow + 0.5f}};
  scene.push_back({&renderer.CreatePrimitives(kPrimitiveLines, {line, 2}, 2, 1), Transform{}, kWhite});
  scene.push_back({&renderer.CreatePrimitives(kPrimitiveTriangles, {triangles, 0}, 0, 1), Transform{}, kWhite});
  return scene;
}

Picture PictureOf(const ExportedBitmap& exported) {
  const Array<unsigned char>& bytes = exported.Get<1>();
  return {exported.Get<0>().width, exported.Get<0>().height, {bytes.GetData(), bytes.GetData() + bytes.GetSize()}};
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

/// Primitive lists drawn on window canvases of renderers made as the program makes them, without
/// anti-aliasing.
class PrimitivesPixelTest : public Testing::RendererTest {
 protected:
  /// The renderer of the path, with its GL context current.
  Linux::OpenGL& Start(bool shaders) {
    Create({{kAntiAliasingOption, 0}, {kShadersOption, shaders ? 1u : 0u}});
    Linux::OpenGL* renderer = GetOpenGL();
    EXPECT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->flags & OpenGL::kShaderFlag, shaders ? OpenGL::kShaderFlag : 0);
    renderer->BeginAccess();
    return *renderer;
  }

  /// The scene drawn through one path, as read back from the window.
  Picture DrawScene(bool shaders) {
    Linux::OpenGL& renderer = Start(shaders);
    System::Window& window = MakeWindow(kWindowStyleTitled, {0, 0, kSceneSize.width, kSceneSize.height});
    const Reference<System::Canvas, false> canvas(&renderer.CreateCanvas(window.GetSystemWindow()));
    EXPECT_TRUE(canvas->SetSize(kSceneSize, 1));
    const std::vector<Drawn> scene = MakeScene(renderer);
    canvas->SetCurrent();
    renderer.Clear(kBackground);
    for (const Drawn& drawn : scene) drawn.list->Render(drawn.transform, drawn.colour);
    canvas->Flush();
    return PictureOf(canvas->ExportBitmap());
  }
};

TEST_F(PrimitivesPixelTest, BothPathsDrawTheReferenceScene) {
  const Picture fixed = DrawScene(false);
  const Picture shaded = DrawScene(true);
  const Picture reference = Testing::ReadPPM(std::string(KERF_OPENGL_TEST_DATA) + "/PrimitivesScene.ppm");
  ASSERT_EQ(reference.width, kSceneSize.width) << "the reference picture is missing";
  EXPECT_TRUE(Differences(shaded, fixed, 1).empty()) << "shader path against fixed-function path:\n"
                                                     << Lines(Differences(shaded, fixed, 1));
  EXPECT_TRUE(Differences(shaded, reference, 1).empty()) << "shader path:\n"
                                                         << Lines(Differences(shaded, reference, 1));
  EXPECT_TRUE(Differences(fixed, reference, 1).empty()) << "fixed-function path:\n"
                                                        << Lines(Differences(fixed, reference, 1));

  const Pixel blue{0, 0, 255};
  const Pixel white{255, 255, 255};
  for (const Picture* picture : {&fixed, &shaded}) {
    SCOPED_TRACE(picture == &fixed ? "fixed-function path" : "shader path");
    ASSERT_EQ(picture->width, kSceneSize.width);
    // The stipple's pattern 0x5555 from its first bit: one pixel drawn, one left out.
    for (int x = kDottedStart; x < kDottedStart + kDottedLength; ++x)
      EXPECT_EQ(picture->At(x, kDottedRow), (x - kDottedStart) % 2 ? blue : white) << "dotted line at x " << x;
    EXPECT_EQ(picture->At(kDottedStart - 1, kDottedRow), blue);
    EXPECT_EQ(picture->At(kDottedStart + kDottedLength, kDottedRow), blue);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(picture->At(4 + 2 * i, kPointRow), (Pixel{255, 0, 0})) << "point " << i;
      EXPECT_EQ(picture->At(5 + 2 * i, kPointRow), blue) << "beside point " << i;
    }
    // Half the gradient over half the background: red and green add up to half, blue is half. The
    // fixed-function path used to draw the gradient opaque, with no blue at all.
    for (int x = 6; x < 58; ++x) {
      const Pixel p = picture->At(x, 24);
      EXPECT_NEAR(p[0] + p[1], 128, 2) << "gradient at x " << x;
      EXPECT_NEAR(p[2], 128, 1) << "gradient at x " << x;
    }
    EXPECT_GT(picture->At(6, 24)[0], picture->At(57, 24)[0]) << "red on the left";
    EXPECT_EQ(picture->At(10, 9), white) << "the triangle list's rectangle";
    EXPECT_EQ(picture->At(47, 9), (Pixel{0, 255, 0})) << "the strip, placed by its transform";
    EXPECT_EQ(picture->At(33, 9), blue) << "left of the strip";
  }
}

TEST_F(PrimitivesPixelTest, AfterADrawTheListsLeaveNoArrayOrCapabilityOn) {
  for (const bool shaders : {false, true}) {
    SCOPED_TRACE(shaders ? "shader path" : "fixed-function path");
    Linux::OpenGL& renderer = Start(shaders);
    const ColouredPoint coloured[] = {ColouredPoint(Point<float>{0, 0}, kRed), ColouredPoint(Point<float>{1, 1}, kRed)};
    const Point<float> plain[] = {{0, 0}, {1, 1}};
    const Reference<Graphic, false> gradient(&renderer.CreatePrimitives(kPrimitiveLines, {coloured, 2}, 3, 2));
    const Reference<Graphic, false> line(&renderer.CreatePrimitives(kPrimitiveLines, {plain, 2}, 0, 1));
    const Reference<Graphic, false> empty(&renderer.CreatePrimitives(kPrimitiveLines, {plain, 0}, 0, 1));
    glEnable(GL_MULTISAMPLE);
    gradient->Render(Transform{}, kWhite);
    EXPECT_FALSE(Testing::ReadEnabled(GL_MULTISAMPLE)) << "off after the draw, whatever it was before";
    EXPECT_FALSE(Testing::ReadEnabled(GL_LINE_STIPPLE));
    EXPECT_FALSE(Testing::ReadEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(Testing::ReadEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(Testing::IsVertexAttribArrayEnabled(1));
    line->Render(Transform{}, kWhite);
    EXPECT_EQ(Testing::ReadInteger(GL_ARRAY_BUFFER_BINDING),
              static_cast<int>(static_cast<const OpenGL::PrimitivesBase&>(*line).buffer));
    int bytes = -1;
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<const OpenGL::PrimitivesBase&>(*empty).buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    EXPECT_EQ(bytes, 0) << "an empty list's buffer";
    if (shaders) {
      std::array<float, 4> attribute{};
      glGetVertexAttribfv(1, GL_CURRENT_VERTEX_ATTRIB, attribute.data());
      EXPECT_EQ(attribute, (std::array<float, 4>{1, 1, 1, 1})) << "a plain list's colours are white";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
}  // namespace Vantor::System::Common
