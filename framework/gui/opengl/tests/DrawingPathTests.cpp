/*
 * Checks how the renderer chooses between its shader path and its fixed-function path, and what
 * each one leaves in the GL. Init installs function pointers for the viewport set-up and the
 * release; the tests call the set-ups through those pointers, then Place for a draw, and read the
 * matrices, uniforms and current program back from a real context. One test uses a recording GL
 * instead, because the order of calls cannot be read back from state. A viewport set-up has to
 * come before a draw, since it also decides which program or matrix is current when Place runs.
 */
#include "framework/gui/opengl/LegacyMatrix.h"
#include "framework/gui/opengl/OpenGL.h"
#include "framework/gui/opengl/ShaderMatrix.h"

#include "framework/gui/opengl/tests/GLContext.h"
#include "framework/gui/opengl/tests/LogCapture.h"
#include "framework/gui/opengl/tests/RecordingGL.h"
#include "framework/gui/opengl/tests/TestRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace Vantor::System::Common {
namespace {

using Testing::ReadInteger;
using Vec2 = std::array<float, 2>;
using Vec4 = std::array<float, 4>;
using Matrix = std::array<float, 16>;

constexpr unsigned int kVertexArray = 0x8074;

/// What glOrtho multiplies the projection by, column-major, from the GL reference.
Matrix Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
  // Starts with all sixteen elements at zero, so only the diagonal and the translation column need
  // filling in.
  Matrix m{};
  m[0] = 2 / (right - left);
  m[5] = 2 / (top - bottom);
  m[10] = -2 / (farPlane - nearPlane);
  m[12] = -(right + left) / (right - left);
  // Passing bottom greater than top turns y over. For Ortho(0, 400, 300, 0, 0, 1), m[5] is 2 /
  // -300 and m[13] is -300 / -300 = 1, while m[12] is -1, so the point (0, 0) lands on (-1, 1),
  // the top left corner of clip space.
  m[13] = -(top + bottom) / (top - bottom);
  m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  m[15] = 1;
  return m;
}

void ExpectNear(const Matrix& actual, const Matrix& expected) {
  for (unsigned int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "element " << i;
}

const Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

/// A renderer on a context of its own, released and destroyed before the context goes.
class DrawingPathTest : public Testing::ContextTest {
 protected:
  // Runs while the context is still current, because mContext belongs to the base class and is
  // destroyed after this fixture's members. GoogleTest calls TearDown even when SetUp skipped the
  // test, and in that case Init never ran and there is nothing to release.
  void TearDown() override {
    if (mInitialised) mRenderer.Deinit();
  }

  void Init(unsigned char flags) {
    mRenderer.Init(flags);
    mInitialised = true;
  }

  // Looks at the whole switch rather than the flag alone: the shader bit is off, both viewport
  // pointers and the release pointer belong to LegacyMatrix, and the vertex array is enabled in
  // the GL. A fallback that changed only some of these would mix the two paths.
  bool EndsOnTheFixedFunctionPath() const {
    return !(mRenderer.flags & OpenGL::kShaderFlag) &&
           mRenderer.viewportBottomLeft == &OpenGL::LegacyMatrix::InitViewPort<false> &&
           mRenderer.viewportTopLeft == &OpenGL::LegacyMatrix::InitViewPort<true> &&
           mRenderer.pathRelease == &OpenGL::LegacyMatrix::Deinit && Testing::ReadEnabled(kVertexArray);
  }

  Testing::TestRenderer mRenderer;
  bool mInitialised = false;
};

TEST_F(DrawingPathTest, BothProgramsBuildAndTheUntexturedOneIsInUse) {
  // Installed before Init so that errors and compiler messages from building the programs are
  // captured too.
  Testing::LogCapture log;
  Init(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  EXPECT_EQ(mRenderer.flags, OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  EXPECT_EQ(ReadInteger(Testing::kCurrentProgram), static_cast<int>(mRenderer.untexturedProgram.program));
  EXPECT_EQ(mRenderer.currentProgram, &mRenderer.untexturedProgram);
  EXPECT_TRUE(Testing::IsVertexAttribArrayEnabled(0));
  EXPECT_NE(mRenderer.ownFramebuffer, 0u);
  EXPECT_TRUE(log.Of(Debug::kLogFailure).empty()) << "no GL error";
  EXPECT_TRUE(log.Of(Debug::kLogDeprecated).empty()) << "no info log";
  // The GL gives location -1 for a uniform that is missing or was optimised away, and ignores
  // writes to it without raising an error, so a misspelt name would otherwise go unnoticed.
  for (const OpenGL::ProgramRecord* record : {&mRenderer.untexturedProgram, &mRenderer.texturedProgram}) {
    EXPECT_TRUE(Testing::IsProgram(record->program));
    for (const int location :
         {record->viewportOrigin, record->viewportSize, record->offset, record->scale, record->colour})
      EXPECT_GE(location, 0) << "every uniform is declared and used";
  }
}

TEST_F(DrawingPathTest, WithoutTheShaderFlagTheFixedFunctionPathIsInstalled) {
  Init(OpenGL::kFramebufferFlag);
  EXPECT_EQ(mRenderer.flags, OpenGL::kFramebufferFlag);
  EXPECT_TRUE(EndsOnTheFixedFunctionPath());
  EXPECT_EQ(ReadInteger(Testing::kCurrentProgram), 0);
}

// A text that compiles on no GL.
const unsigned char kBrokenSource[] = "#version 120\nvoid main() { gl_Position = undeclared; }\n";
// The size leaves out the zero that ends the string literal, so the item holds the shader text
// alone.
Resources::Item gBrokenSource(Key32(), kBrokenSource, sizeof kBrokenSource - 1, 0, 0);

TEST_F(DrawingPathTest, ASourceThatDoesNotCompileFallsBackToTheFixedFunctionPath) {
  // Points the shared vertex source at the broken text for this test only. The destructor puts the
  // real one back even when the ASSERT below returns early; otherwise later tests in the same
  // process would fall back as well.
  struct Aim {
    Aim() { OpenGL::ShaderMatrix::vertexSource = &gBrokenSource; }
    ~Aim() { OpenGL::ShaderMatrix::vertexSource = &vertex_shader; }
  } aim;
  Testing::LogCapture log;
  Init(OpenGL::kShaderFlag | OpenGL::kFramebufferFlag);
  // Only the shader bit is dropped; the framebuffer bit asked for survives the fallback.
  EXPECT_EQ(mRenderer.flags, OpenGL::kFramebufferFlag);
  EXPECT_TRUE(EndsOnTheFixedFunctionPath());
  const std::vector<std::string> infoLog = log.Of(Debug::kLogDeprecated);
  ASSERT_FALSE(infoLog.empty()) << "the failed program's info log";
  for (const std::string& line : infoLog) {
    if (line.empty()) continue;
    // Both ends of a logged line must be trimmed. Through signed char, bytes from 0x80 up are
    // negative, so they fail this test just as spaces and control characters do.
    EXPECT_GT(static_cast<signed char>(line.front()), 32) << '"' << line << '"';
    EXPECT_GT(static_cast<signed char>(line.back()), 32) << '"' << line << '"';
  }
  EXPECT_FALSE(Testing::IsProgram(mRenderer.untexturedProgram.program)) << "both programs deleted";
  EXPECT_FALSE(Testing::IsProgram(mRenderer.texturedProgram.program));
}

TEST_F(DrawingPathTest, AWindowCanvasOnTheShaderPathMapsItsTopLeftCornerToTheFirstPixelRow) {
  Init(OpenGL::kShaderFlag);
  // The size is in points and the density scales only the viewport: 400 x 300 at 2 gives 800 x 600
  // pixels, while the origin stays at minus half the logical size, (-200, -150). The negative
  // second component of g_viewport_size is what turns y over; the origin is the same for both
  // directions.
  mRenderer.viewportTopLeft(mRenderer, Size<int>{400, 300}, 2);
  EXPECT_EQ(Testing::ReadViewport(), (std::array<int, 4>{0, 0, 800, 600}));
  for (const OpenGL::ProgramRecord* record : {&mRenderer.untexturedProgram, &mRenderer.texturedProgram}) {
    EXPECT_EQ(Testing::ReadUniform2(record->program, "g_viewport_origin"), (Vec2{-200, -150}));
    EXPECT_EQ(Testing::ReadUniform2(record->program, "g_viewport_size"), (Vec2{200, -150}));
  }
  EXPECT_EQ(ReadInteger(Testing::kCurrentProgram), static_cast<int>(mRenderer.texturedProgram.program));
  // The renderer's own record must agree with the program the GL has in use, since a draw compares
  // against currentProgram to decide whether to switch.
  EXPECT_EQ(mRenderer.currentProgram, &mRenderer.texturedProgram);
}

// Half of 101 is 50.5; halving as integers would give 50 and shift the picture by half a point.
// These values are exact in a float, so they can be compared with ==.
TEST_F(DrawingPathTest, ABitmapOnTheShaderPathKeepsYGrowingUpAndOddSidesKeepTheirHalves) {
  Init(OpenGL::kShaderFlag);
  const struct {
    Size<int> size;
    int density;
    std::array<int, 4> viewport;
    Vec2 origin;
    Vec2 half;
  } cases[] = {
      {{101, 64}, 1, {0, 0, 101, 64}, {-50.5f, -32}, {50.5f, 32}},
      // The uniforms carry points; the density reaches the viewport alone.
      {{800, 600}, 2, {0, 0, 1600, 1200}, {-400, -300}, {400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
    mRenderer.viewportBottomLeft(mRenderer, c.size, c.density);
    EXPECT_EQ(Testing::ReadViewport(), c.viewport);
    for (const OpenGL::ProgramRecord* record : {&mRenderer.untexturedProgram, &mRenderer.texturedProgram}) {
      EXPECT_EQ(Testing::ReadUniform2(record->program, "g_viewport_origin"), c.origin);
      EXPECT_EQ(Testing::ReadUniform2(record->program, "g_viewport_size"), c.half);
    }
    EXPECT_EQ(ReadInteger(Testing::kCurrentProgram), static_cast<int>(mRenderer.texturedProgram.program));
  }
}

TEST(ViewPortSetUp, TheShaderPathSetsTheViewportFirstAndTheFixedFunctionPathLast) {
  Testing::RecordingGL recording;
  Testing::TestRenderer renderer;
  // Hand-made records with a different number in every place, so each recorded call tells which
  // program and which location it used: 7 with locations 1 and 2, then 8 with 11 and 12, for
  // origin and size.
  renderer.untexturedProgram = {7, 1, 2, 3, 4, 5};
  renderer.texturedProgram = {8, 11, 12, 13, 14, 15};
  using Testing::Call;
  using Testing::Floats;
  // The lists are compared whole, so an extra, missing or reordered call fails. Between the two
  // directions only one thing changes: the sign of the second size component on the shader path,
  // and the swapped bottom and top of glOrtho on the other.
  const struct {
    const char* name;
    OpenGL::ViewPortSetUp setUp;
    Size<int> size;
    int density;
    std::vector<std::string> calls;
  } cases[] = {
      {"shader path, y up",
       &OpenGL::ShaderMatrix::InitViewPort<false>,
       {800, 600},
       2,
       {Call("glViewport", 0, 0, 1600, 1200), Call("glUseProgram", 7u),
        Call("glUniform2fv", 1, 1, Floats{{-400, -300}}), Call("glUniform2fv", 2, 1, Floats{{400, 300}}),
        Call("glUseProgram", 8u), Call("glUniform2fv", 11, 1, Floats{{-400, -300}}),
        Call("glUniform2fv", 12, 1, Floats{{400, 300}})}},
      {"shader path, y down",
       &OpenGL::ShaderMatrix::InitViewPort<true>,
       {800, 600},
       2,
       {Call("glViewport", 0, 0, 1600, 1200), Call("glUseProgram", 7u),
        Call("glUniform2fv", 1, 1, Floats{{-400, -300}}), Call("glUniform2fv", 2, 1, Floats{{400, -300}}),
        Call("glUseProgram", 8u), Call("glUniform2fv", 11, 1, Floats{{-400, -300}}),
        Call("glUniform2fv", 12, 1, Floats{{400, -300}})}},
      {"fixed-function path, y up",
       &OpenGL::LegacyMatrix::InitViewPort<false>,
       {128, 64},
       1,
       {Call("glMatrixMode", 0x1701u), Call("glLoadIdentity"), Call("glOrtho", 0.0, 128.0, 0.0, 64.0, 0.0, 1.0),
        Call("glMatrixMode", 0x1700u), Call("glLoadIdentity"), Call("glViewport", 0, 0, 128, 64)}},
      {"fixed-function path, y down",
       &OpenGL::LegacyMatrix::InitViewPort<true>,
       {128, 64},
       1,
       {Call("glMatrixMode", 0x1701u), Call("glLoadIdentity"), Call("glOrtho", 0.0, 128.0, 64.0, 0.0, 0.0, 1.0),
        Call("glMatrixMode", 0x1700u), Call("glLoadIdentity"), Call("glViewport", 0, 0, 128, 64)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording.calls.clear();
    c.setUp(renderer, c.size, c.density);
    EXPECT_EQ(recording.calls, c.calls);
  }
  // The two fixed-function set-ups ran last and left the pointer where the shader set-ups had put
  // it.
  EXPECT_EQ(renderer.currentProgram, &renderer.texturedProgram);
}

TEST_F(DrawingPathTest, OnTheFixedFunctionPathTheProjectionIsAnOrthographicOneOfTheLogicalSize) {
  Init(0);
  // The table copies the renderer's function pointers, so it has to be built after Init has chosen
  // them.
  const struct {
    OpenGL::ViewPortSetUp setUp;
    Size<int> size;
    int density;
    Matrix projection;
    std::array<int, 4> viewport;
  } cases[] = {
      {mRenderer.viewportTopLeft, {400, 300}, 2, Ortho(0, 400, 300, 0, 0, 1), {0, 0, 800, 600}},
      {mRenderer.viewportBottomLeft, {128, 64}, 1, Ortho(0, 128, 0, 64, 0, 1), {0, 0, 128, 64}},
      {mRenderer.viewportTopLeft, {128, 64}, 1, Ortho(0, 128, 64, 0, 0, 1), {0, 0, 128, 64}},
  };
  for (const auto& c : cases) {
    Testing::ReadMatrix(Testing::kModelViewMatrix);
    c.setUp(mRenderer, c.size, c.density);
    // glOrtho multiplies the matrix already there. From the second case on, a set-up that did not
    // load the identity first would yield the product of two projections and fail here.
    ExpectNear(Testing::ReadMatrix(Testing::kProjectionMatrix), c.projection);
    ExpectNear(Testing::ReadMatrix(Testing::kModelViewMatrix), kIdentity);
    EXPECT_EQ(ReadInteger(Testing::kMatrixMode), 0x1700) << "the model-view matrix stays current";
    EXPECT_EQ(Testing::ReadViewport(), c.viewport);
  }
}

TEST_F(DrawingPathTest, AFixedFunctionDrawLoadsTheTransformIntoFourElementsOfTheMatrixCache) {
  Init(0);
  mRenderer.viewportTopLeft(mRenderer, Size<int>{400, 300}, 1);
  // Scale 2 and 3 go to elements 0 and 5, the position 10 and 20 to elements 12 and 13. The 7
  // shows up in neither the matrix nor the colour, and the 0.5 multiplies the alpha: 0.5 * 0.5 =
  // 0.25.
  OpenGL::LegacyMatrix::Place(Transform{10, 20, 2, 3, 7, 0.5f}, Colour{0.25f, 0.5f, 0.75f, 0.5f});
  Matrix expected = kIdentity;
  expected[0] = 2;
  expected[5] = 3;
  expected[12] = 10;
  expected[13] = 20;
  ExpectNear(Testing::ReadMatrix(Testing::kModelViewMatrix), expected);
  EXPECT_EQ(Testing::ReadCurrentColour(), (Vec4{0.25f, 0.5f, 0.75f, 0.25f})) << "alpha times the opacity";
  // A second draw must overwrite all four elements, or the scale and position of the first would
  // linger in the cached matrix.
  OpenGL::LegacyMatrix::Place(Transform{}, Colour{1, 1, 1, 1});
  SCOPED_TRACE("the other twelve elements stay the identity's");
  ExpectNear(Testing::ReadMatrix(Testing::kModelViewMatrix), kIdentity);
}

TEST_F(DrawingPathTest, AShaderDrawSwitchesProgramsOnlyWhenItNeedsTheOther) {
  Init(OpenGL::kShaderFlag);
  mRenderer.viewportTopLeft(mRenderer, Size<int>{400, 300}, 1);
  OpenGL::ProgramRecord& untextured = mRenderer.untexturedProgram;
  // The viewport set-up left the textured program current, so this untextured draw has to switch
  // before it writes its uniforms, because glUniform calls act on the program in use.
  OpenGL::ShaderMatrix::Place(mRenderer, untextured, Transform{10, 20, 2, 3, 0, 0.5f}, Colour{1, 0.5f, 0.25f, 0.5f});
  EXPECT_EQ(mRenderer.currentProgram, &untextured) << "the first primitive list after a set-up switches";
  EXPECT_EQ(ReadInteger(Testing::kCurrentProgram), static_cast<int>(untextured.program));
  EXPECT_EQ(Testing::ReadUniform2(untextured.program, "g_offset"), (Vec2{10, 20}));
  EXPECT_EQ(Testing::ReadUniform2(untextured.program, "g_scale"), (Vec2{2, 3}));
  EXPECT_EQ(Testing::ReadUniform4(untextured.program, "g_colour"), (Vec4{1, 0.5f, 0.25f, 0.25f}));
  EXPECT_TRUE(Testing::IsVertexAttribArrayEnabled(0));

  OpenGL::ProgramRecord& textured = mRenderer.texturedProgram;
  // Repeating the set-up makes the textured program current again, so the textured draw that
  // follows starts with the program it needs.
  mRenderer.viewportTopLeft(mRenderer, Size<int>{400, 300}, 1);
  OpenGL::ShaderMatrix::Place(mRenderer, textured, Transform{1, 2, 1, 1, 0, 1}, Colour{1, 1, 1, 1});
  EXPECT_EQ(ReadInteger(Testing::kCurrentProgram), static_cast<int>(textured.program)) << "the first texture does not";
  EXPECT_EQ(Testing::ReadUniform2(textured.program, "g_offset"), (Vec2{1, 2}));
}

}  // namespace
}  // namespace Vantor::System::Common
