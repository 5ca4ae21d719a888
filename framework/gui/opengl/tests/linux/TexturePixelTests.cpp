/*
 * Runs the same work through the fixed-function and the shader path and compares vertex records
 * and pixels with expected values. TextureRecordTest makes textures on a bare renderer and reads
 * their vertex buffers directly. TextureDrawingTest draws on a window canvas and exports the frame
 * as a Picture, and MaskDrawingTest builds on it to draw under stencil masks, on a window or into
 * a bitmap. A frame goes through SetCurrent, Clear, an optional mask, Render and Flush before it
 * is read back, and bitmaps are made while the renderer's own context is current.
 */
#include "framework/gui/opengl/Bitmap.h"
#include "framework/gui/opengl/Texture.h"
#include "framework/gui/opengl/linux/Canvas.h"

#include "framework/gui/opengl/tests/GLContext.h"
#include "framework/gui/opengl/tests/LogCapture.h"
#include "framework/gui/opengl/tests/ReferencePicture.h"
#include "framework/gui/opengl/tests/TestRenderer.h"
#include "framework/gui/opengl/tests/linux/RendererFixture.h"

// Must come before the GL headers: it makes them declare the buffer functions that ReadRecords
// calls directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

// Texture graphics and stencil masks on llvmpipe: the vertex records a texture uploads, read back from its
// buffer, and what drawing through textures and under masks leaves on windows and in bitmaps, exact where
// nearest filtering only moves texels and within 1 where blending rounds.

namespace Vantor::System::Common {
namespace {

using Testing::Lines;
using Testing::Picture;
using GraphicReference = Reference<Graphic, false>;
using BitmapReference = Reference<OpenGL::AbstractBitmap, false>;
using Pixel = std::array<int, 3>;
using Record = std::array<float, 4>;

/// The records of a texture's buffer, as GL holds them.
std::vector<Record> ReadRecords(unsigned int buffer) {
  // Leaves the buffer bound to GL_ARRAY_BUFFER. The record count follows from the buffer's size: a
  // record is four floats, 16 bytes, so a texture of one region with six vertices gives 96 bytes
  // and 6 records.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  int bytes = 0;
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
  std::vector<Record> records(static_cast<std::size_t>(bytes) / sizeof(Record));
  if (bytes) glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, records.data());
  return records;
}

// Shader must name the path the renderer was made with; on a mismatch the reference cast throws
// std::bad_cast.
template <bool Shader>
unsigned int BufferOf(const GraphicReference& graphic) {
  return dynamic_cast<const OpenGL::Texture<Shader>&>(*graphic).buffer;
}

/// A record as the fixed-function path holds it (s, t, x, y), whichever path made it.
Record Unswapped(const Record& record, bool shader) {
  // The shader path stores x, y before s, t: {1, 1, 0.78125, 0.9375} becomes {0.78125, 0.9375, 1,
  // 1}.
  return shader ? Record{record[2], record[3], record[0], record[1]} : record;
}

// Holds one renderer at a time, replaced by each call of Make, so graphics of the previous
// renderer should be released before the next call.
class TextureRecordTest : public Testing::ContextTest {
 protected:
  void TearDown() override {
    if (mRenderer) mRenderer->Deinit();
  }
  // Flags 2 give the fixed-function path and 3 the shader path in these tests. The old renderer is
  // deinitialised before emplace destroys it.
  BitmapReference Make(unsigned char flags) {
    if (mRenderer) mRenderer->Deinit();
    mRenderer.emplace();
    mRenderer->Init(flags);
    return BitmapReference(&dynamic_cast<OpenGL::AbstractBitmap&>(mRenderer->CreateBitmap(true, false)));
  }
  std::optional<Testing::TestRenderer> mRenderer;
};

// Texture coordinates are divided by the size rounded up to powers of two: 100 x 30 lies in 128 x
// 32, so its far corner is 100 / 128 = 0.78125 and 30 / 32 = 0.9375. Doubling both sizes for
// density 2 gives the same quotients. A region becomes two triangles, in the order top left, top
// right, bottom left, then bottom left, bottom right, top right. Targets are plain x, y, width and
// height, so a height of -5 from y = 3 ends at -2.
TEST_F(TextureRecordTest, RecordsHoldCoordinatesOverThePowerOfTwoSizeAndTheTargetsUnchanged) {
  const struct {
    const char* name;
    std::optional<Size<int>> size;
    std::vector<Rect<float>> sources;
    std::vector<Rect<float>> targets;
    /// s, t, x, y of each vertex.
    std::vector<Record> records;
  } cases[] = {
      {"100 x 30 into the unit square",
       Size<int>{100, 30},
       {{0, 0, 100, 30}},
       {{0, 0, 1, 1}},
       {{0, 0, 0, 0},
        {0.78125f, 0, 1, 0},
        {0, 0.9375f, 0, 1},
        {0, 0.9375f, 0, 1},
        {0.78125f, 0.9375f, 1, 1},
        {0.78125f, 0, 1, 0}}},
      {"100 x 50 into the unit square",
       Size<int>{100, 50},
       {{0, 0, 100, 50}},
       {{0, 0, 1, 1}},
       {{0, 0, 0, 0},
        {0.78125f, 0, 1, 0},
        {0, 0.78125f, 0, 1},
        {0, 0.78125f, 0, 1},
        {0.78125f, 0.78125f, 1, 1},
        {0.78125f, 0, 1, 0}}},
      {"two regions, region 0 first",
       Size<int>{100, 30},
       {{32, 8, 32, 16}, {0, 0, 64, 32}},
       {{-2, 3, 4, -5}, {10, 20, 30, 40}},
       {{0.25f, 0.25f, -2, 3},
        {0.5f, 0.25f, 2, 3},
        {0.25f, 0.75f, -2, -2},
        {0.25f, 0.75f, -2, -2},
        {0.5f, 0.75f, 2, -2},
        {0.5f, 0.25f, 2, 3},
        {0, 0, 10, 20},
        {0.5f, 0, 40, 20},
        {0, 1, 10, 60},
        {0, 1, 10, 60},
        {0.5f, 1, 40, 60},
        {0.5f, 0, 40, 20}}},
      {"a bitmap never sized counts as 1 x 1",
       std::nullopt,
       {{1, 2, 3, 4}},
       {{0, 0, 1, 1}},
       {{1, 2, 0, 0}, {4, 2, 1, 0}, {1, 6, 0, 1}, {1, 6, 0, 1}, {4, 6, 1, 1}, {4, 2, 1, 0}}},
  };
  for (const bool shader : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (shader ? ", shader path" : ", fixed-function path"));
      const BitmapReference bitmap = Make(shader ? 3 : 2);
      if (c.size) {
        ASSERT_TRUE(bitmap->SetSize(*c.size, 2));
      }
      // Sources and targets pair up by index under a single count, so both lists of a case need
      // the same length.
      const GraphicReference texture(
          &bitmap->CreateTextures(c.sources.data(), c.targets.data(), static_cast<unsigned int>(c.sources.size())));
      const unsigned int buffer = shader ? BufferOf<true>(texture) : BufferOf<false>(texture);
      std::vector<Record> records = ReadRecords(buffer);
      for (Record& record : records) record = Unswapped(record, shader);
      EXPECT_EQ(records, c.records);
    }
  }
}

// Coordinates are worked out when the texture is made. Record 4 is the bottom right vertex: the
// old texture keeps 100 / 128 and 30 / 32, while the new one divides by 512 and 128, the powers of
// two that hold 300 x 70.
TEST_F(TextureRecordTest, AResizedBitmapsOldTextureKeepsItsCoordinates) {
  const BitmapReference bitmap = Make(3);
  ASSERT_TRUE(bitmap->SetSize({100, 30}, 1));
  const Rect<float> source{0, 0, 100, 30};
  const Rect<float> target{0, 0, 1, 1};
  const GraphicReference before(&bitmap->CreateTextures(&source, &target, 1));
  ASSERT_TRUE(bitmap->SetSize({300, 70}, 1));
  const GraphicReference after(&bitmap->CreateTextures(&source, &target, 1));
  EXPECT_EQ(ReadRecords(BufferOf<true>(before))[4], (Record{1, 1, 0.78125f, 0.9375f}));
  EXPECT_EQ(ReadRecords(BufferOf<true>(after))[4], (Record{1, 1, 100.0f / 512, 30.0f / 128}));
}

// Follows one texture from creation to release. The inner block matters: leaving it drops the last
// reference, which frees the buffer name before the next texture is made. The name is kept outside
// the block for that comparison.
template <bool Shader>
void CheckTheLifeOfATexture(const BitmapReference& bitmap) {
  const Rect<float> source{0, 0, 100, 50};
  const Rect<float> target{0, 0, 1, 1};
  ASSERT_TRUE(bitmap->SetSize({100, 50}, 1));
  unsigned int name = 0;
  {
    Testing::LogCapture log;
    glEnable(0x1234);  // no such capability: an error left pending
    Graphic& made = bitmap->CreateTextures(&source, &target, 1);
    EXPECT_EQ(log.Of(Debug::kLogFailure), std::vector<std::string>{"CreateTextures GL_INVALID_ENUM"});
    EXPECT_EQ(made.GetRetainCount(), 0u) << "the caller takes the first reference";
    const GraphicReference texture(&made);
    EXPECT_EQ(made.GetRetainCount(), 1u);
    // The storage grows from 128 to 256 wide. The existing texture still ends at 100 / 128 =
    // 0.78125, and the one made after the block ends at 100 / 256 = 0.390625.
    ASSERT_TRUE(bitmap->SetSize({200, 50}, 1));
    name = BufferOf<Shader>(texture);
    EXPECT_EQ(Unswapped(ReadRecords(name)[4], Shader)[0], 0.78125f) << "made over the old storage";
  }
  const GraphicReference next(&bitmap->CreateTextures(&source, &target, 1));
  EXPECT_EQ(BufferOf<Shader>(next), name) << "the released texture's buffer name is taken next";
  EXPECT_EQ(Unswapped(ReadRecords(name)[4], Shader)[0], 0.390625f);
}

TEST_F(TextureRecordTest, ATextureComesUnheldKeepsItsCoordinatesAfterAResizeAndLeavesItsBufferNameToTheNext) {
  // The temporary bitmap reference ends with this statement, so the bitmap is released before
  // Make(3) deinitialises its renderer.
  CheckTheLifeOfATexture<false>(Make(2));
  CheckTheLifeOfATexture<true>(Make(3));
}

// The exported width and height are in points while the bytes are per pixel, so the two agree only
// at density 1, which the canvases of these tests use.
Picture PictureOf(const ExportedBitmap& exported) {
  const Array<unsigned char>& bytes = exported.Get<1>();
  return {exported.Get<0>().width, exported.Get<0>().height, {bytes.GetData(), bytes.GetData() + bytes.GetSize()}};
}

/// The RGB of one level 0 texture, the first row first, size × size.
Picture ReadTexture(unsigned int texture, const Size<int>& size) {
  // The size must be that of the whole level, padding included: glGetTexImage writes the full
  // level, so a smaller size would overrun this vector. A 48 x 32 bitmap is therefore read as 64 x
  // 32.
  std::vector<unsigned char> rgba(static_cast<std::size_t>(size.width) * size.height * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  Picture picture{size.width, size.height, {}};
  // Copies three bytes of each four, leaving out alpha.
  for (std::size_t at = 0; at < rgba.size(); at += 4)
    picture.bytes.insert(picture.bytes.end(), &rgba[at], &rgba[at + 3]);
  return picture;
}

// The scene of the texture drawings: a 64 × 32 test image at (8, 8) of an 80 × 48 window over blue. Texel
// (x, y) is (4x, 8y, 255 - 2x), opaque but for column 40 at alpha 128, with the corners red, green (top
// right), yellow (bottom left) and white. tests/data/TextureScene.ppm is that image over the blue.
constexpr Size<int> kSceneSize{80, 48};
// Both sides are powers of two, so the image fills its texture without padding, and drawn at 64 x
// 32 pixels each texel covers one pixel.
constexpr Size<int> kImageSize{64, 32};
constexpr Colour kBlue{0, 0, 1, 1};
constexpr Colour kWhite{1, 1, 1, 1};
constexpr Pixel kBluePixel{0, 0, 255};
constexpr Pixel kGreenPixel{0, 255, 0};
// Offset (8, 8), scale (64, 32), an unread fifth value and opacity 1: the unit square lands on x 8
// to 71 and y 8 to 39.
constexpr Transform kPlaced{8, 8, 64, 32, 0, 1};

// The channels stay within a byte, 4 * 63 = 252 being the largest product. Column 40 exercises
// blending: texel (40, 0) is (160, 0, 175) at alpha 128 and shows over blue as about (80, 0, 215).
std::vector<unsigned char> TestImage() {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < kImageSize.height; ++y)
    for (int x = 0; x < kImageSize.width; ++x) {
      std::array<int, 4> texel{4 * x, 8 * y, 255 - 2 * x, x == 40 ? 128 : 255};
      if (y == 0 && x == 0) texel = {255, 0, 0, 255};
      if (y == 0 && x == 63) texel = {0, 255, 0, 255};
      if (y == 31 && x == 0) texel = {255, 255, 0, 255};
      if (y == 31 && x == 63) texel = {255, 255, 255, 255};
      for (int channel : texel) pixels.push_back(static_cast<unsigned char>(channel));
    }
  return pixels;
}

/// Textures and masks drawn by renderers made as the program makes them, without anti-aliasing.
class TextureDrawingTest : public Testing::RendererTest {
 protected:
  // Checks with EXPECT because a function that returns a value cannot use ASSERT. On return the
  // renderer's context is current, ready for making bitmaps.
  Reference<System::Canvas, false> MakeCanvas(Linux::OpenGL& renderer, const Size<int>& size) {
    System::Window& window = MakeWindow(kWindowStyleTitled, {0, 0, size.width, size.height});
    Reference<System::Canvas, false> canvas(&renderer.CreateCanvas(window.GetSystemWindow()));
    EXPECT_TRUE(canvas->SetSize(size, 1));
    // Sizing made the window's context current; bitmaps are made and drawn in the renderer's.
    renderer.BeginAccess();
    return canvas;
  }

  /// The test image as one texture over the unit square.
  GraphicReference MakeImage(Linux::OpenGL& renderer) {
    // Kept in the fixture so that the bitmap outlives this function, as only the texture is
    // returned.
    mImage = BitmapReference(&dynamic_cast<OpenGL::AbstractBitmap&>(renderer.CreateBitmap(true, false)));
    EXPECT_TRUE(mImage->SetSize(kImageSize, 1));
    const std::vector<unsigned char> pixels = TestImage();
    mImage->Write(BitmapInfo{kImageSize.width, kImageSize.height, 2, 1},
                  {pixels.data(), static_cast<unsigned int>(pixels.size())});
    const Rect<float> source{0, 0, 64, 32};
    const Rect<float> target{0, 0, 1, 1};
    return GraphicReference(&mImage->CreateTextures(&source, &target, 1));
  }

  /// The image drawn on blue with each transform in turn, as read back from the window: one frame each.
  std::vector<Picture> DrawImage(bool shaders, const std::vector<Transform>& transforms) {
    Linux::OpenGL& renderer = StartDrawing(shaders);
    const Reference<System::Canvas, false> canvas = MakeCanvas(renderer, kSceneSize);
    const GraphicReference image = MakeImage(renderer);
    std::vector<Picture> pictures;
    for (const Transform& transform : transforms) {
      // Flush ends the canvas's turn as the current one, so each frame sets it again. Clearing to
      // blue removes the previous transform's picture, which keeps the frames independent.
      canvas->SetCurrent();
      renderer.Clear(kBlue);
      image->Render(transform, kWhite);
      canvas->Flush();
      pictures.push_back(PictureOf(canvas->ExportBitmap()));
    }
    // Drops the bitmap while the renderer is still in access, so the fixture does not carry it
    // into the next StartDrawing.
    mImage = nullptr;
    renderer.EndAccess();
    return pictures;
  }

  BitmapReference mImage;
};

// Compares the paths with each other as well as with the reference, so a failure tells whether
// they disagree or both moved away from it.
TEST_F(TextureDrawingTest, BothPathsDrawTheTestImageTopRowAtTheTopAsTheReferencePicture) {
  const Picture reference = Testing::ReadPPM(std::string(KERF_OPENGL_TEST_DATA) + "/TextureScene.ppm");
  ASSERT_EQ(reference.width, kSceneSize.width) << "the reference picture is missing";
  const Picture fixed = DrawImage(false, {kPlaced})[0];
  const Picture shaded = DrawImage(true, {kPlaced})[0];
  EXPECT_TRUE(Differences(shaded, fixed, 1).empty()) << "shader path against fixed-function path:\n"
                                                     << Lines(Differences(shaded, fixed, 1));
  for (const Picture* picture : {&fixed, &shaded}) {
    SCOPED_TRACE(picture == &fixed ? "fixed-function path" : "shader path");
    EXPECT_TRUE(Differences(*picture, reference, 1).empty()) << Lines(Differences(*picture, reference, 1));
    ASSERT_EQ(picture->width, kSceneSize.width);
    // The quad covers x 8 to 71 and y 8 to 39. Three of its corners show orientation, and the
    // pixels at (7, 8) and (8, 40), just outside, show that it is neither shifted nor enlarged.
    EXPECT_EQ(picture->At(8, 8), (Pixel{255, 0, 0})) << "texel (0, 0) at the top left";
    EXPECT_EQ(picture->At(71, 8), kGreenPixel);
    EXPECT_EQ(picture->At(8, 39), (Pixel{255, 255, 0}));
    EXPECT_EQ(picture->At(7, 8), kBluePixel);
    EXPECT_EQ(picture->At(8, 40), kBluePixel);
  }
}

TEST_F(TextureDrawingTest, TheTransformPlacesAndFadesTheImageAndItsFifthValueIsUnread) {
  const Picture reference = Testing::ReadPPM(std::string(KERF_OPENGL_TEST_DATA) + "/TextureScene.ppm");
  ASSERT_EQ(reference.width, kSceneSize.width) << "the reference picture is missing";
  // The reference mirrored about the quad's vertical middle.
  Picture mirrored = reference;
  // Columns 8 to 71 map onto themselves through 79 - x, so 8 takes its colour from 71 and the
  // border stays as it was.
  for (int y = 8; y < 40; ++y)
    for (int x = 8; x < 72; ++x)
      for (int c = 0; c < 3; ++c)
        mirrored.bytes[(static_cast<std::size_t>(y) * kSceneSize.width + x) * 3 + c] =
            reference.bytes[(static_cast<std::size_t>(y) * kSceneSize.width + (79 - x)) * 3 + c];
  Picture blue{kSceneSize.width, kSceneSize.height, {}};
  for (int i = 0; i < kSceneSize.width * kSceneSize.height; ++i) blue.bytes.insert(blue.bytes.end(), {0, 0, 255});
  // With offset 72 and scale -64, the unit square's x = 0 lands at 72 and x = 1 at 8, which is the
  // same rectangle with its sides exchanged.
  const struct {
    const char* name;
    Transform transform;
    const Picture* expected;
  } cases[] = {
      {"opacity 0 changes nothing", {8, 8, 64, 32, 0, 0}, &blue},
      {"a negative scale mirrors about the offset", {72, 8, -64, 32, 0, 1}, &mirrored},
      {"the fifth value has no effect", {8, 8, 64, 32, 7.5f, 1}, &reference},
  };
  // Kept in the order of the cases, so that pictures[i] belongs to cases[i].
  std::vector<Transform> transforms;
  for (const auto& c : cases) transforms.push_back(c.transform);
  for (const bool shaders : {false, true}) {
    const std::vector<Picture> pictures = DrawImage(shaders, transforms);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(cases[i].name) + (shaders ? ", shader path" : ", fixed-function path"));
      EXPECT_TRUE(Differences(pictures[i], *cases[i].expected, 1).empty())
          << Lines(Differences(pictures[i], *cases[i].expected, 1));
    }
  }
}

// Covers the round trip of drawing into a bitmap and then using it as a texture. Were either step
// upside down, the red would show in rows 24 to 31 and 512 pixels would be counted wrong.
TEST_F(TextureDrawingTest, ABandDrawnAtTheTopOfABitmapShowsAtTheTopOfItsQuad) {
  for (const bool shaders : {false, true}) {
    SCOPED_TRACE(shaders ? "shader path" : "fixed-function path");
    Linux::OpenGL& renderer = StartDrawing(shaders);
    const Reference<System::Canvas, false> canvas = MakeCanvas(renderer, {32, 32});
    const BitmapReference bitmap(&dynamic_cast<OpenGL::AbstractBitmap&>(renderer.CreateBitmap(true, false)));
    ASSERT_TRUE(bitmap->SetSize({32, 32}, 1));
    const Point<float> band[] = {{0, 0}, {32, 0}, {0, 8}, {32, 0}, {32, 8}, {0, 8}};
    const GraphicReference list(&renderer.CreatePrimitives(kPrimitiveTriangles, {band, 6}, 0, 1));
    bitmap->SetCurrent();
    // Opaque black, so the textured quad hides the window's blue completely and the rows below the
    // band have one exact colour.
    renderer.Clear(Colour{0, 0, 0, 1});
    list->Render(Transform{}, Colour{1, 0, 0, 1});
    // The bitmap's drawing is finished before the window canvas becomes current and samples it.
    bitmap->Flush();
    const Rect<float> source{0, 0, 32, 32};
    const Rect<float> target{0, 0, 1, 1};
    const GraphicReference texture(&bitmap->CreateTextures(&source, &target, 1));
    canvas->SetCurrent();
    renderer.Clear(kBlue);
    texture->Render(Transform{0, 0, 32, 32, 0, 1}, kWhite);
    canvas->Flush();
    const Picture picture = PictureOf(canvas->ExportBitmap());
    ASSERT_EQ(picture.width, 32);
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) wrong += picture.At(x, y) != (y < 8 ? Pixel{255, 0, 0} : Pixel{0, 0, 0});
    EXPECT_EQ(wrong, 0) << "red rows 0 to 7 at the top, black below";
  }
}

// Masks: a 48 × 32 canvas over blue, filled green everywhere under the mask.
constexpr Size<int> kMaskSize{48, 32};

/// Where the green fill must show, in drawing units with y from the top of a window or the first row of a
/// bitmap.
using Inside = bool (*)(int x, int y);
// Half-open on both axes: x 10 to 29 and y 6 to 25, 400 pixels, matching the pixel centres the two
// triangles cover.
bool InSquare(int x, int y) { return x >= 10 && x < 30 && y >= 6 && y < 26; }

struct MaskCase {
  const char* name;
  /// 0 the 20 × 20 square at (10, 6), 1 the null graphic, 2 a transparent texture over the square.
  int graphic;
  bool invert;
  /// The mask graphic drawn at opacity 0 and with blending off.
  bool faded;
  /// Drawn after ClearMask, unmasked.
  bool cleared;
  Inside inside;
};

// The cases run in this order on one renderer, so a mask that outlived its case would also show in
// the next one. The lambdas capture nothing, which lets them convert to the plain function pointer
// Inside.
const MaskCase kMaskCases[] = {
    {"the square lets its inside through", 0, false, false, false, &InSquare},
    {"the inverted square lets its outside through", 0, true, false, false,
     [](int x, int y) { return !InSquare(x, y); }},
    {"the null graphic lets nothing through", 1, false, false, false, [](int, int) { return false; }},
    {"the inverted null graphic lets everything through", 1, true, false, false, [](int, int) { return true; }},
    {"colour, opacity and blending change nothing", 0, false, true, false, &InSquare},
    {"a transparent texture masks its whole rectangle", 2, false, false, false, &InSquare},
    {"after ClearMask drawing is unmasked", 0, false, false, true, [](int, int) { return true; }},
};

class MaskDrawingTest : public TextureDrawingTest {
 protected:
  /// Every case masked, filled and read back in turn on one renderer of the path: on its window, or on a
  /// framebuffer bitmap read from its texture.
  std::vector<Picture> DrawMasked(bool shaders, bool onBitmap) {
    Linux::OpenGL& renderer = StartDrawing(shaders);
    const Reference<System::Canvas, false> window = MakeCanvas(renderer, kMaskSize);
    const BitmapReference clear(&dynamic_cast<OpenGL::AbstractBitmap&>(renderer.CreateBitmap(true, false)));
    EXPECT_TRUE(clear->SetSize({64, 32}, 1));
    const Rect<float> source{0, 0, 1, 1};
    // Given in drawing units rather than the unit square, because SetMask gets the default
    // transform and the rectangle has to match the square by itself.
    const Rect<float> target{10, 6, 20, 20};
    const GraphicReference transparent(&clear->CreateTextures(&source, &target, 1));
    const Point<float> square[] = {{10, 6}, {30, 6}, {10, 26}, {30, 6}, {30, 26}, {10, 26}};
    const GraphicReference mask(&renderer.CreatePrimitives(kPrimitiveTriangles, {square, 6}, 0, 1));
    const Point<float> unit[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const GraphicReference fill(&renderer.CreatePrimitives(kPrimitiveTriangleStrip, {unit, 4}, 0, 1));
    const BitmapReference drawn(&dynamic_cast<OpenGL::AbstractBitmap&>(renderer.CreateBitmap(false, false)));
    EXPECT_TRUE(drawn->SetSize(kMaskSize, 1));
    // Window and bitmap are driven through their common base, so the loop below differs only in
    // how it reads the pixels back.
    System::Canvas& canvas = onBitmap ? static_cast<System::Canvas&>(*drawn) : *window;
    std::vector<Picture> pictures;
    for (const MaskCase& c : kMaskCases) {
      canvas.SetCurrent();
      renderer.Clear(kBlue);
      renderer.ClearMask();
      const Graphic& graphic = c.graphic == 0   ? *mask
                               : c.graphic == 1 ? *Vantor::Detail::NullInstance<Graphic>::instance
                                                : *transparent;
      // Blending is off just while the mask is drawn and goes on again before the fill. With
      // opacity 0 as well, this shows that the mask depends on the area a graphic covers, not on
      // its colour.
      if (c.faded) renderer.EnableBlend(false);
      renderer.SetMask(graphic, c.faded ? Transform{0, 0, 1, 1, 0, 0} : Transform{}, c.invert);
      renderer.EnableBlend(true);
      if (c.cleared) renderer.ClearMask();
      fill->Render(Transform{0, 0, 48, 32, 0, 1}, Colour{0, 1, 0, 1});
      // Removes the mask before the frame ends, so the next case starts without it.
      renderer.ClearMask();
      canvas.Flush();
      // The bitmap's 48 x 32 pixels sit in a 64 x 32 texture, so its picture is wider than the
      // window's; CountWrong looks at the first 48 columns of either.
      pictures.push_back(onBitmap ? ReadTexture(drawn->GetTexture(), {64, 32}) : PictureOf(window->ExportBitmap()));
    }
    return pictures;
  }

  /// Counts the pixels of the 48 × 32 drawing whose colour is not the one inside says.
  static int CountWrong(const Picture& picture, Inside inside) {
    // Compares exactly, since opaque green and blue leave no blending to round. If the plain
    // square mask had no effect, 48 * 32 - 400 = 1136 pixels would count as wrong.
    int wrong = 0;
    for (int y = 0; y < kMaskSize.height; ++y)
      for (int x = 0; x < kMaskSize.width; ++x) wrong += picture.At(x, y) != (inside(x, y) ? kGreenPixel : kBluePixel);
    return wrong;
  }
};

TEST_F(MaskDrawingTest, MasksLimitDrawingOnWindowsAndBitmapsOnEitherPath) {
  for (const bool onBitmap : {false, true})
    for (const bool shaders : {false, true}) {
      const std::vector<Picture> pictures = DrawMasked(shaders, onBitmap);
      for (std::size_t i = 0; i < std::size(kMaskCases); ++i) {
        SCOPED_TRACE(std::string(kMaskCases[i].name) + (onBitmap ? ", bitmap" : ", window") +
                     (shaders ? ", shader path" : ", fixed-function path"));
        ASSERT_GE(pictures[i].width, kMaskSize.width);
        EXPECT_EQ(CountWrong(pictures[i], kMaskCases[i].inside), 0);
      }
    }
}

// Pins down how clearing a mask depends on the clip. The square's stencil spans x 10 to 29;
// ClearMask under a clip of x 0 to 19 removes the left half, and 10 x 20 = 200 pixels from x = 20
// on remain marked.
TEST_F(MaskDrawingTest, StencilLeftOutsideANarrowedClipJoinsTheNextMask) {
  for (const bool shaders : {false, true}) {
    SCOPED_TRACE(shaders ? "shader path" : "fixed-function path");
    Linux::OpenGL& renderer = StartDrawing(shaders);
    const Reference<System::Canvas, false> canvas = MakeCanvas(renderer, kMaskSize);
    const Point<float> square[] = {{10, 6}, {30, 6}, {10, 26}, {30, 6}, {30, 26}, {10, 26}};
    const GraphicReference mask(&renderer.CreatePrimitives(kPrimitiveTriangles, {square, 6}, 0, 1));
    const Point<float> unit[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const GraphicReference fill(&renderer.CreatePrimitives(kPrimitiveTriangleStrip, {unit, 4}, 0, 1));
    canvas->SetCurrent();
    renderer.Clear(kBlue);
    renderer.ClearMask();
    renderer.SetMask(*mask, Transform{}, false);
    canvas->SetClip(0, 0, 20, 32);
    renderer.ClearMask();
    // The clip is widened again before the fill, otherwise the scissor would hide the very columns
    // being checked.
    canvas->SetClip(0, 0, 48, 32);
    // The null graphic marks no pixels itself, so the green that appears comes from the stencil
    // left by the earlier mask.
    renderer.SetMask(*Vantor::Detail::NullInstance<Graphic>::instance, Transform{}, false);
    fill->Render(Transform{0, 0, 48, 32, 0, 1}, Colour{0, 1, 0, 1});
    renderer.ClearMask();
    canvas->Flush();
    const Picture picture = PictureOf(canvas->ExportBitmap());
    ASSERT_EQ(picture.width, kMaskSize.width);
    EXPECT_EQ(CountWrong(picture, [](int x, int y) { return x >= 20 && InSquare(x, y); }), 0)
        << "the square's part right of the clip kept its stencil";
  }
}

}  // namespace
}  // namespace Vantor::System::Common
