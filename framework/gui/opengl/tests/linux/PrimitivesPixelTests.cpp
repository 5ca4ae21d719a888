/*
 * Draws primitive lists on real window canvases through the fixed-function and the shader path and
 * checks the pixels that come back. DrawScene makes a new renderer, window and canvas for one
 * path, draws the lists of MakeScene and exports the canvas as a Picture. The first test compares
 * both paths with each other and with a stored picture, the second checks how opacity scales
 * colour, and the third checks the GL state a draw leaves behind.
 */
#include "framework/gui/opengl/Primitives.h"
#include "framework/gui/opengl/linux/Canvas.h"

#include "framework/gui/opengl/tests/GLContext.h"
#include "framework/gui/opengl/tests/ReferencePicture.h"
#include "framework/gui/opengl/tests/linux/PrimitivesScene.h"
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

using Testing::Lines;
using Testing::Picture;
using namespace Testing::Scene;
using Pixel = std::array<int, 3>;

// The bytes are copied into the picture, so it outlives the exported bitmap.
Picture PictureOf(const ExportedBitmap& exported) {
  const Array<unsigned char>& bytes = exported.Get<1>();
  return {exported.Get<0>().width, exported.Get<0>().height, {bytes.GetData(), bytes.GetData() + bytes.GetSize()}};
}

/// Primitive lists drawn on window canvases of renderers made as the program makes them, without
/// anti-aliasing.
class PrimitivesPixelTest : public Testing::RendererTest {
 protected:
  /// The scene drawn through one path, as read back from the window.
  Picture DrawScene(bool shaders) {
    // StartDrawing ends the renderer of the previous call. The canvas and the lists made below are
    // released on return, while the fixture still holds this one.
    Linux::OpenGL& renderer = StartDrawing(shaders);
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
  // Three comparisons tell where a change lies: if both paths differ from the reference but not
  // from each other, the change is common to both.
  EXPECT_TRUE(Differences(shaded, fixed, 1).empty()) << "shader path against fixed-function path:\n"
                                                     << Lines(Differences(shaded, fixed, 1));
  EXPECT_TRUE(Differences(shaded, reference, 1).empty()) << "shader path:\n"
                                                         << Lines(Differences(shaded, reference, 1));
  EXPECT_TRUE(Differences(fixed, reference, 1).empty()) << "fixed-function path:\n"
                                                        << Lines(Differences(fixed, reference, 1));

  // The checks from here on follow from the scene's coordinates, so they hold the paths to account
  // even when the reference picture is made anew.
  const Pixel blue{0, 0, 255};
  const Pixel white{255, 255, 255};
  for (const Picture* picture : {&fixed, &shaded}) {
    SCOPED_TRACE(picture == &fixed ? "fixed-function path" : "shader path");
    ASSERT_EQ(picture->width, kSceneSize.width);
    // The stipple's pattern 0x5555 from its first bit: one pixel drawn, one left out.
    for (int x = kDottedStart; x < kDottedStart + kDottedLength; ++x)
      EXPECT_EQ(picture->At(x, kDottedRow), (x - kDottedStart) % 2 ? blue : white) << "dotted line at x " << x;
    // The line covers x 4 to 23, so the pixels at 3 and 24 must still be background.
    EXPECT_EQ(picture->At(kDottedStart - 1, kDottedRow), blue);
    EXPECT_EQ(picture->At(kDottedStart + kDottedLength, kDottedRow), blue);
    // The points are centred on x 4.5, 6.5 and so on to 18.5: they fill pixels 4, 6 ... 18, and
    // the odd ones between stay blue.
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(picture->At(4 + 2 * i, kPointRow), (Pixel{255, 0, 0})) << "point " << i;
      EXPECT_EQ(picture->At(5 + 2 * i, kPointRow), blue) << "beside point " << i;
    }
    // Half the gradient over half the background: red and green add up to half, blue is half. The
    // fixed-function path used to draw the gradient opaque, with no blue at all.
    for (int x = 6; x < 58; ++x) {
      // Row 24 is in the middle of the gradient, which spans rows 18 to 30, and x 6 to 57 keeps
      // two pixels away from its ends at 4 and 60. Red and green sum to 1 along it, so half
      // opacity gives 0.5 × 255 = 127.5, about 128. The sum of two rounded channels may be off by
      // 2, blue alone by 1.
      const Pixel p = picture->At(x, 24);
      EXPECT_NEAR(p[0] + p[1], 128, 2) << "gradient at x " << x;
      EXPECT_NEAR(p[2], 128, 1) << "gradient at x " << x;
    }
    EXPECT_GT(picture->At(6, 24)[0], picture->At(57, 24)[0]) << "red on the left";
    // The rectangle spans (4, 4) to (16, 14). The unit strip, scaled by 26 × 10 and moved to (34,
    // 4), has its middle at (47, 9), and x 33 is the last pixel before it.
    EXPECT_EQ(picture->At(10, 9), white) << "the triangle list's rectangle";
    EXPECT_EQ(picture->At(47, 9), (Pixel{0, 255, 0})) << "the strip, placed by its transform";
    EXPECT_EQ(picture->At(33, 9), blue) << "left of the strip";
  }
}

TEST_F(PrimitivesPixelTest, EveryOpacityFadesPlainAndColouredListsAlikeOnBothPaths) {
  const Size<int> size{8, 8};
  // Two triangles that together cover the whole 8 × 8 canvas.
  const Point<float> square[] = {{0, 0}, {8, 0}, {0, 8}, {8, 0}, {8, 8}, {0, 8}};
  std::vector<ColouredPoint> colouredSquare;
  for (const Point<float>& corner : square) colouredSquare.emplace_back(corner, kRed);
  // The expected red is opacity × 255 over black: 0.74 gives 188.7, so 189, and 0.75 gives 191.25,
  // so 191.
  const struct {
    float opacity;
    int red;
  } cases[] = {{0.74f, 189}, {0.75f, 191}, {0.5f, 128}, {0.0f, 0}};
  for (const bool shaders : {false, true}) {
    Linux::OpenGL& renderer = StartDrawing(shaders);
    System::Window& window = MakeWindow(kWindowStyleTitled, {0, 0, size.width, size.height});
    const Reference<System::Canvas, false> canvas(&renderer.CreateCanvas(window.GetSystemWindow()));
    ASSERT_TRUE(canvas->SetSize(size, 1));
    // Both lists are made with a line width of 3, which triangles do not use, so that the check
    // after the draw can see whether it was set.
    const Reference<Graphic, false> plain(&renderer.CreatePrimitives(kPrimitiveTriangles, {square, 6}, 0, 3));
    const Reference<Graphic, false> coloured(
        &renderer.CreatePrimitives(kPrimitiveTriangles, {colouredSquare.data(), 6}, 0, 3));
    for (const auto& c : cases) {
      for (const Graphic* list : {plain.Get(), coloured.Get()}) {
        SCOPED_TRACE(std::string(shaders ? "shader path, " : "fixed-function path, ") +
                     (list == plain.Get() ? "plain" : "coloured") + ", opacity " + std::to_string(c.opacity));
        canvas->SetCurrent();
        // Without a clear for each draw the lists would blend over the result of the one before.
        renderer.Clear(Colour{0, 0, 0, 1});
        // Red is both the draw's colour and that of the coloured points, so the two lists must
        // give the same pixel.
        list->Render(Transform{0, 0, 1, 1, 0, c.opacity}, kRed);
        float width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 3.0f) << "the line width is set for triangles too";
        canvas->Flush();
        const Picture drawn = PictureOf(canvas->ExportBitmap());
        ASSERT_EQ(drawn.bytes.size(), 8u * 8 * 3);
        // Pixel (4, 4) starts at byte 3 × (4 × 8 + 4) = 108, with three bytes to a pixel and no
        // padding between rows; the next byte is its green.
        EXPECT_NEAR(drawn.bytes[3 * (4 * 8 + 4)], c.red, 1);
        EXPECT_EQ(drawn.bytes[3 * (4 * 8 + 4) + 1], 0);
      }
    }
  }
}

TEST_F(PrimitivesPixelTest, AfterADrawTheListsLeaveNoArrayOrCapabilityOn) {
  for (const bool shaders : {false, true}) {
    SCOPED_TRACE(shaders ? "shader path" : "fixed-function path");
    Linux::OpenGL& renderer = StartDrawing(shaders);
    const ColouredPoint coloured[] = {ColouredPoint(Point<float>{0, 0}, kRed), ColouredPoint(Point<float>{1, 1}, kRed)};
    const Point<float> plain[] = {{0, 0}, {1, 1}};
    // This list has colours of its own and is dotted, so its draw has a colour array and the
    // stipple to turn off again.
    const Reference<Graphic, false> gradient(&renderer.CreatePrimitives(kPrimitiveLines, {coloured, 2}, 3, 2));
    const Reference<Graphic, false> line(&renderer.CreatePrimitives(kPrimitiveLines, {plain, 2}, 0, 1));
    const Reference<Graphic, false> empty(&renderer.CreatePrimitives(kPrimitiveLines, {plain, 0}, 0, 1));
    // Turned on beforehand, so that finding it off proves the draw did it.
    glEnable(GL_MULTISAMPLE);
    gradient->Render(Transform{}, kWhite);
    EXPECT_FALSE(Testing::ReadEnabled(GL_MULTISAMPLE)) << "off after the draw, whatever it was before";
    EXPECT_FALSE(Testing::ReadEnabled(GL_LINE_STIPPLE));
    EXPECT_FALSE(Testing::ReadEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(Testing::ReadEnabled(GL_TEXTURE_2D));
    // Attribute 1 carries the colours in the shader path, as the white value read below shows.
    EXPECT_FALSE(Testing::IsVertexAttribArrayEnabled(1));
    // A draw leaves its list's buffer bound, unlike the arrays and capabilities, which it turns
    // off.
    line->Render(Transform{}, kWhite);
    EXPECT_EQ(Testing::ReadInteger(GL_ARRAY_BUFFER_BINDING),
              static_cast<int>(static_cast<const OpenGL::PrimitivesBase&>(*line).buffer));
    // Starts at -1, so that a query that writes nothing is not taken for an empty buffer.
    int bytes = -1;
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<const OpenGL::PrimitivesBase&>(*empty).buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    EXPECT_EQ(bytes, 0) << "an empty list's buffer";
    if (shaders) {
      // With the array of attribute 1 off, a shader reads the attribute's current value instead,
      // and the plain draw above must have left that white.
      std::array<float, 4> attribute{};
      glGetVertexAttribfv(1, GL_CURRENT_VERTEX_ATTRIB, attribute.data());
      EXPECT_EQ(attribute, (std::array<float, 4>{1, 1, 1, 1})) << "a plain list's colours are white";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
}  // namespace Vantor::System::Common
