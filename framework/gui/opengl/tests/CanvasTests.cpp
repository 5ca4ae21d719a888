/*
 * Checks a window's canvas: its size, clip, place as the renderer's current canvas, hold on the
 * renderer and export of its pixels. Sizes and clips go in as units, are multiplied by the
 * density, and come out as GL calls in the record. SetUp puts recording functions in place of both
 * viewport set-ups, so the order of viewport and scissor shows in one list. Tests empty that list
 * before the step they examine.
 */
#include "framework/gui/opengl/Canvas.h"

#include "framework/gui/opengl/tests/RecordingGL.h"
#include "framework/gui/opengl/tests/TestRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Vantor::System::Common {
namespace {

using Testing::Call;
using Testing::kPointer;
using Calls = std::vector<std::string>;

/// Stands for a drawing path's viewport set-up: writes down what it was given.
template <bool TopDown>
void RecordViewPort(OpenGL&, const Size<int>& size, int density) {
  // Goes into the same list as the GL calls, which lets a test check where the viewport set-up
  // falls among them.
  Testing::RecordingGL::current->calls.push_back(
      Call(TopDown ? "TopLeftViewPort" : "BottomLeftViewPort", size.width, size.height, density));
}

/// A canvas as a bitmap uses it: the bottom-left set-up after its own steps.
class BottomUpCanvas final : public OpenGL::Canvas {
 public:
  using OpenGL::Canvas::Canvas;
  // The false argument selects viewportBottomLeft and a scissor rectangle passed on as stored;
  // this path binds no framebuffer itself.
  void SetCurrent() override { ApplySetCurrent<false>(GetSize()); }
};

class OpenGLCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both are replaced, so a canvas that took the wrong one would show up by name in the record.
    mRenderer.viewportTopLeft = &RecordViewPort<true>;
    mRenderer.viewportBottomLeft = &RecordViewPort<false>;
  }

  /// A canvas on the heap, held by the test.
  OpenGL::Canvas& Make(const Size<int>& size, int density) {
    // The new canvas goes straight into a Reference, which keeps it alive until its entry leaves
    // mCanvases.
    mCanvases.emplace_back(new (Heap{}) OpenGL::Canvas(mRenderer));
    mCanvases.back()->SetSize(size, density);
    return *mCanvases.back();
  }

  Calls TakeCalls() { return std::exchange(mGL.calls, {}); }

  // The order of these three members matters: they are destroyed from the last to the first, so
  // the canvases go while their renderer still exists, and the renderer while the recorded GL
  // does.
  Testing::RecordingGL mGL;
  Testing::TestRenderer mRenderer;
  std::vector<Reference<OpenGL::Canvas, false>> mCanvases;
};

TEST_F(OpenGLCanvasTest, ANewCanvasIsOnePixelAtDensityOneUnclippedAndCallsNoGL) {
  const Reference<OpenGL::Canvas, false> canvas(new (Heap{}) OpenGL::Canvas(mRenderer));
  EXPECT_EQ(canvas->GetSize(), (Size<int>{1, 1}));
  EXPECT_EQ(canvas->GetPixelDensity(), 1);
  EXPECT_EQ(canvas->GetPixelSize(), (Size<float>{1.0f, 1.0f}));
  EXPECT_EQ(canvas->GetClip(), (Rect<int>{0, 0, 32767, 32767}));
  // Compares addresses: the class is identified by the one kObjectType object, not by its
  // contents.
  EXPECT_EQ(&canvas->GetClass(), &System::Canvas::kObjectType);
  EXPECT_FALSE(canvas->IsWindow()) << "only a platform window's canvas says so";
  EXPECT_TRUE(mGL.calls.empty());
}

TEST_F(OpenGLCanvasTest, SetSizeRaisesEmptySidesToOneAndKeepsTheDensity) {
  // The pixel size is 1 / density, so density 4 gives 0.25. Width and height are raised
  // separately: -7 x 9 is stored as 1 x 9.
  const struct {
    Size<int> size;
    int density;
    Size<int> stored;
    float pixel;
  } cases[] = {
      {{300, 200}, 2, {300, 200}, 0.5f},
      {{0, -4}, 2, {1, 1}, 0.5f},
      {{-7, 9}, 1, {1, 9}, 1.0f},
      {{5, 0}, 4, {5, 1}, 0.25f},
  };
  // One canvas goes through all the cases, so each SetSize also has to replace the size and
  // density left by the one before.
  OpenGL::Canvas& canvas = Make({1, 1}, 1);
  for (const auto& c : cases) {
    EXPECT_TRUE(canvas.SetSize(c.size, c.density));
    EXPECT_EQ(canvas.GetSize(), c.stored) << c.size.width << " x " << c.size.height;
    EXPECT_EQ(canvas.GetPixelDensity(), c.density);
    EXPECT_EQ(canvas.GetPixelSize(), (Size<float>{c.pixel, c.pixel}));
  }
  EXPECT_TRUE(mGL.calls.empty());
}

TEST_F(OpenGLCanvasTest, SetCurrentBindsTheWindowAndScissorsTheWholeWindowFromBelow) {
  OpenGL::Canvas& canvas = Make({300, 200}, 2);
  canvas.SetCurrent();
  // GL counts the scissor from the bottom edge, so y is the height in pixels less the clip's top
  // and height: 200 * 2 - 0 - 32767 = -32367. The viewport set-up still gets the size in units,
  // with the density beside it.
  EXPECT_EQ(TakeCalls(), (Calls{Call("glGetError"), Call("glBindFramebuffer", 0x8D40u, 0u), Call("glGetError"),
                                Call("TopLeftViewPort", 300, 200, 2), Call("glScissor", 0, -32367, 32767, 32767),
                                Call("glGetError"), Call("glGetError")}));
  EXPECT_EQ(mRenderer.GetCurrent(), &canvas);
}

TEST_F(OpenGLCanvasTest, BitmapsScissorTheStoredRectangleUnchanged) {
  const Reference<BottomUpCanvas, false> canvas(new (Heap{}) BottomUpCanvas(mRenderer));
  canvas->SetSize({64, 32}, 1);
  // A flipped clip would show: its y would be 32 - 5 - 7 = 20 rather than 5.
  canvas->SetClip(4, 5, 6, 7);
  TakeCalls();
  canvas->SetCurrent();
  EXPECT_EQ(TakeCalls(), (Calls{Call("glGetError"), Call("BottomLeftViewPort", 64, 32, 1),
                                Call("glScissor", 4, 5, 6, 7), Call("glGetError")}));
}

TEST_F(OpenGLCanvasTest, SetClipStoresPixelsAndScissorsFromTheBottomEdge) {
  // Stored is the clip times the density, with negative sides made 0; the scissor then turns y
  // over. In the first case y = 200 * 2 - 40 - 80 = 280. In the third the height is 0, so y = 300
  // + 3 - 0 = 303, above the canvas's top edge.
  const struct {
    Size<int> size;
    int density;
    Rect<int> clip;
    Rect<int> stored;
    Rect<int> scissor;
  } cases[] = {
      {{300, 200}, 2, {10, 20, 30, 40}, {20, 40, 60, 80}, {20, 280, 60, 80}},
      // Negative sizes clip everything; the position stays as computed.
      {{50, 100}, 1, {5, 5, -10, 3}, {5, 5, 0, 3}, {5, 92, 0, 3}},
      {{50, 100}, 3, {-2, -1, 4, -6}, {-6, -3, 12, 0}, {-6, 303, 12, 0}},
      // Not intersected with the canvas.
      {{10, 10}, 1, {8, 8, 100, 100}, {8, 8, 100, 100}, {8, -98, 100, 100}},
  };
  for (const auto& c : cases) {
    OpenGL::Canvas& canvas = Make(c.size, c.density);
    TakeCalls();
    // The canvas was never made current, yet the scissor is set at once.
    canvas.SetClip(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
    EXPECT_EQ(canvas.GetClip(), c.stored);
    EXPECT_EQ(TakeCalls(),
              (Calls{Call("glGetError"), Call("glScissor", c.scissor.x, c.scissor.y, c.scissor.width, c.scissor.height),
                     Call("glGetError")}));
  }
}

TEST_F(OpenGLCanvasTest, AClipLastsOneFrame) {
  OpenGL::Canvas& canvas = Make({300, 200}, 2);
  canvas.SetCurrent();
  canvas.SetClip(10, 20, 30, 40);
  canvas.Flush();
  EXPECT_EQ(canvas.GetClip(), (Rect<int>{0, 0, 32767, 32767}));
  TakeCalls();
  canvas.SetCurrent();
  // Index 4 is the scissor: the framebuffer binding with its error checks and the viewport set-up
  // come before it.
  EXPECT_EQ(TakeCalls()[4], Call("glScissor", 0, -32367, 32767, 32767)) << "the next frame starts unclipped";
  canvas.SetClip(1, 1, -1, 1);
  TakeCalls();
  canvas.SetCurrent();
  // The clip is stored as 2, 2, 0, 2 at density 2, so y = 400 - 2 - 2 = 396.
  EXPECT_EQ(TakeCalls()[4], Call("glScissor", 2, 396, 0, 2)) << "without a Flush the empty clip stays";
}

TEST_F(OpenGLCanvasTest, FlushOfAnyCanvasLeavesNoneCurrentWithoutAGLCall) {
  OpenGL::Canvas& first = Make({10, 10}, 1);
  OpenGL::Canvas& second = Make({10, 10}, 1);
  second.SetCurrent();
  TakeCalls();
  // Flushes the canvas that is not current; the renderer must still forget the second one.
  first.Flush();
  EXPECT_EQ(mRenderer.GetCurrent(), nullptr);
  EXPECT_TRUE(mGL.calls.empty());
}

TEST_F(OpenGLCanvasTest, DestroyingTheCurrentCanvasLeavesNoneCurrentAndAnotherLeavesItAlone) {
  // Refers to the canvas on the heap, not to the vector's entry, so it stays valid when later
  // calls to Make move the entries.
  OpenGL::Canvas& kept = Make({10, 10}, 1);
  Make({10, 10}, 1).SetCurrent();
  // Drops the sole reference to the second canvas, which destroys it while it is current.
  mCanvases.pop_back();
  EXPECT_EQ(mRenderer.GetCurrent(), nullptr);
  kept.SetCurrent();
  // Made but never current, so destroying it must not clear the renderer's pointer to kept.
  Make({10, 10}, 1);
  mCanvases.pop_back();
  EXPECT_EQ(mRenderer.GetCurrent(), &kept);
}

TEST_F(OpenGLCanvasTest, TheLastCanvasOfARendererNobodyHoldsDestroysIt) {
  bool gone = false;
  // A plain pointer that adds no count: the two canvases below are the renderer's only holders. It
  // must not be used once the second has gone.
  auto* renderer = new (Heap{}) Testing::WatchedRenderer(gone);
  Reference<OpenGL::Canvas, false> first(new (Heap{}) OpenGL::Canvas(*renderer));
  Reference<OpenGL::Canvas, false> second(new (Heap{}) OpenGL::Canvas(*renderer));
  EXPECT_EQ(renderer->GetRetainCount(), 2u);
  first = nullptr;
  EXPECT_FALSE(gone);
  second = nullptr;
  EXPECT_TRUE(gone);
}

/// GL's rows for a read of the given row length: every byte of row r is r + 1.
void FillRows(int, int, int width, int height, unsigned int, unsigned int, void* pixels) {
  Testing::RecordingGL::current->calls.push_back(Call("glReadPixels", 0, 0, width, height));
  // Rows are written one after another with no padding, three bytes to a pixel. Six pixels make 18
  // bytes, not a multiple of four, so a reader that expected padded rows would find the wrong
  // values.
  auto* bytes = static_cast<unsigned char*>(pixels);
  for (int row = 0; row < height; ++row)
    for (int i = 0; i < width * 3; ++i) *bytes++ = static_cast<unsigned char>(row + 1);
}

TEST_F(OpenGLCanvasTest, ExportBitmapReadsTheFrontBufferPackedAndTurnsItTopRowFirst) {
  // Replaces the function after the fixture has set up the recorded GL, so that the read fills the
  // buffer as well as being recorded.
  gl.glReadPixels = &FillRows;
  const OpenGL::Canvas& canvas = Make({3, 2}, 2);
  TakeCalls();
  const ExportedBitmap picture = canvas.ExportBitmap();
  EXPECT_EQ(TakeCalls(), (Calls{Call("glGetError"), Call("glReadBuffer", 0x0404u), Call("glPixelStorei", 0x0D05u, 1),
                                Call("glReadPixels", 0, 0, 6, 4), Call("glGetError")}));
  const BitmapInfo& info = picture.Get<0>();
  EXPECT_EQ((std::vector<int>{info.width, info.height, info.format, info.density}), (std::vector<int>{3, 2, 0, 2}));
  const Array<unsigned char>& bytes = picture.Get<1>();
  ASSERT_EQ(bytes.GetSize(), 72u) << "four rows of 18 bytes";
  // FillRows gives GL's bottom row the value 1 and its top row, the last written, 4. Turned over,
  // bytes 0 to 17 hold 4 and bytes 54 to 71 hold 1.
  for (unsigned int i = 0; i < 72; ++i) ASSERT_EQ(bytes[i], 4 - i / 18) << "byte " << i << ": GL's top row comes first";
}

TEST_F(OpenGLCanvasTest, ExportBitmapWithoutRoomForThePixelsGivesTheEmptyPictureAndReadsNothing) {
  gl.glReadPixels = &FillRows;
  // Density -1 needs a check of its own: -10 * -10 is 100, so the pixel count alone looks valid.
  // Density 40000 makes sides of 1.6 billion pixels, each of which still fits in 32 bits although
  // their product does not.
  const struct {
    Size<int> size;
    int density;
  } cases[] = {
      {{30000, 30000}, 2},  // 10.8 GB: beyond 32 bits
      {{26755, 26755}, 1},  // 2147521875 bytes: just beyond a signed count
      {{40000, 40000}, 40000}, {{10, 10}, 0}, {{10, 10}, -1},
  };
  for (const auto& c : cases) {
    const OpenGL::Canvas& canvas = Make(c.size, c.density);
    TakeCalls();
    const ExportedBitmap picture = canvas.ExportBitmap();
    const BitmapInfo& info = picture.Get<0>();
    // The empty picture has density 1, not the canvas's own density.
    EXPECT_EQ((std::vector<int>{info.width, info.height, info.format, info.density}), (std::vector<int>{0, 0, 0, 1}))
        << c.size.width << " at " << c.density;
    EXPECT_EQ(picture.Get<1>().GetSize(), 0u);
    EXPECT_EQ(TakeCalls(), (Calls{Call("glGetError"), Call("glGetError")})) << "no read";
  }
}

TEST_F(OpenGLCanvasTest, AWindowIsNoTextureSourceAndTakesNoPixels) {
  OpenGL::Canvas& canvas = Make({4, 4}, 1);
  const Rect<float> regions[2] = {{0, 0, 1, 1}, {1, 1, 2, 2}};
  // Compared by address: the shared null Graphic comes back, with regions given or without.
  EXPECT_EQ(&canvas.CreateTextures(regions, regions + 1, 1), Vantor::Detail::NullInstance<Graphic>::instance);
  EXPECT_EQ(&canvas.CreateTextures(nullptr, nullptr, 0), Vantor::Detail::NullInstance<Graphic>::instance);
  const unsigned char pixels[48] = {1};
  // 48 bytes are exactly 4 * 4 pixels of three bytes, so it is not for want of pixels that nothing
  // is uploaded.
  canvas.Write(BitmapInfo{4, 4, 0, 1}, {pixels, sizeof pixels});
  EXPECT_EQ(canvas.GetSize(), (Size<int>{4, 4}));
  EXPECT_TRUE(mGL.calls.empty());
}

}  // namespace
}  // namespace Vantor::System::Common
