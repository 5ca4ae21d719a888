#include "framework/gui/opengl/linux/Canvas.h"

#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/tests/linux/RendererFixture.h"


#include <GL/glx.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A window canvas while a recorder captures its window: frames drawn off
// screen, copied onto the window with the capture's mark, and captured
// from the copy. The window's own buffer keeps no pixels past the screen's
// edge or under another window on a graphics card's GL, so a capture of it
// could hold garbage there, and it would hold the mark.

namespace Vantor::System::Common {
namespace {

constexpr Colour kBlue{0, 0, 1, 1};
constexpr Colour kRed{1, 0, 0, 1};
constexpr Colour kGreen{0, 1, 0, 1};

/// 300 x 200 points at density 1.
constexpr Size<int> kSize{300, 200};
/// The capture's mark: 6 x 6 points, 2 from the top and right edges.
constexpr Rect<int> kMark{kSize.width - 8, 2, 6, 6};
/// Its red.
const std::vector<unsigned char> kMarkRed{230, 31, 31};

std::vector<unsigned char> BytesOf(const ExportedBitmap& picture) {
  const Array<unsigned char>& bytes = picture.Get<1>();
  return {bytes.GetData(), bytes.GetData() + bytes.GetSize()};
}

/// The pixel at (x, y) of a picture width pixels wide.
std::vector<unsigned char> PixelAt(const std::vector<unsigned char>& picture, int x, int y, int width = kSize.width) {
  const auto at = picture.begin() + (y * width + x) * 3;
  return {at, at + 3};
}

void SetCapturing(System::Window& window, bool on) {
  window.OnSetProperty2(Address::Of<bool>(kCapturingProperty), &on);
}

/// A shown window and its canvas, on the shader path, with anti-aliasing
/// as the parameter says (a multisampled window is drawn into a
/// multisampled copy).
class CapturedCanvasTest : public Testing::RendererTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Testing::RendererTest::SetUp();
    if (IsSkipped()) return;
    Create({{kAntiAliasingOption, GetParam() ? 1u : 0u}, {kShadersOption, 1}});
    ASSERT_NE(GetOpenGL(), nullptr);
    mWindow = &MakeWindow(kWindowStyleTitled, {0, 0, kSize.width, kSize.height});
    mCanvas = static_cast<Linux::OpenGL::Canvas*>(&mRenderer->CreateCanvas(mWindow->GetSystemWindow()));
    ASSERT_TRUE(mCanvas->SetSize(kSize, 1));
  }
  void TearDown() override {
    mCanvas = nullptr;
    Testing::RendererTest::TearDown();
  }

  /// A frame: blue, red in a clip.
  void Draw() {
    mCanvas->SetCurrent();
    mRenderer->Clear(kBlue);
    mCanvas->SetClip(10, 20, 30, 40);
    mRenderer->Clear(kRed);
    mCanvas->Flush();
  }
  /// A frame, which makes the canvas the view's frame source, the capture
  /// begun, and the whole frame it asks for, drawn into the copy.
  void DrawCaptured() {
    Draw();
    SetCapturing(*mWindow, true);
    mCanvas->TakeLostFrame();
    Draw();
  }
  /// What the window's own buffer holds.
  std::vector<unsigned char> Shown() { return BytesOf(mCanvas->ExportBitmap()); }
  /// What a capture of the window reads.
  std::vector<unsigned char> Captured() {
    const Reference<ObjectOf<ExportedBitmap>> capture(mWindow->CreateExportBitmapBuffer(0));
    mWindow->ExportBitmap(*capture);
    return BytesOf(capture->GetValue());
  }

  System::Window* mWindow = nullptr;
  Reference<Linux::OpenGL::Canvas, false> mCanvas;
};

TEST_P(CapturedCanvasTest, TheWindowShowsTheFrameWithTheMarkAndTheCaptureTheFrameAlone) {
  Draw();
  const std::vector<unsigned char> frame = Shown();
  ASSERT_EQ(PixelAt(frame, 20, 30), (std::vector<unsigned char>{255, 0, 0}));
  ASSERT_EQ(Captured(), frame) << "not captured: the window's own buffer";

  SetCapturing(*mWindow, true);
  EXPECT_TRUE(mCanvas->TakeLostFrame()) << "the capture asks for a whole frame, into the copy";
  Draw();
  const std::vector<unsigned char> shown = Shown();
  for (const int x : {kMark.x, kMark.x + kMark.width - 1})
    for (const int y : {kMark.y, kMark.y + kMark.height - 1}) EXPECT_EQ(PixelAt(shown, x, y), kMarkRed) << x << ", " << y;
  EXPECT_EQ(PixelAt(shown, kMark.x - 1, kMark.y), PixelAt(frame, kMark.x - 1, kMark.y)) << "the mark's edge";
  EXPECT_EQ(PixelAt(shown, 20, 30), PixelAt(frame, 20, 30));
  EXPECT_EQ(Captured(), frame) << "the mark is never captured";

  // Whatever becomes of the window's own buffer, the capture reads the copy.
  mCanvas->SetCurrent();
  gl.glBindFramebuffer(GL::kFramebuffer, 0);
  mRenderer->Clear(kGreen);
  gl.glFlushRender();
  ASSERT_EQ(PixelAt(Shown(), 150, 100), (std::vector<unsigned char>{0, 255, 0}));
  EXPECT_EQ(Captured(), frame);
  mCanvas->Flush();
  EXPECT_EQ(PixelAt(Shown(), 150, 100), PixelAt(frame, 150, 100)) << "presented from the copy again";

  SetCapturing(*mWindow, false);
  EXPECT_TRUE(mCanvas->TakeLostFrame()) << "the mark goes with a whole frame";
  Draw();
  EXPECT_EQ(Shown(), frame);
  EXPECT_EQ(Captured(), frame);
}

// Shown anew is what a frame drawn in part drew, inside its clips; the
// rest of the window keeps what it showed.
TEST_P(CapturedCanvasTest, AFrameDrawnInPartShowsOnlyItsClipsAnew) {
  DrawCaptured();
  mCanvas->SetCurrent();
  // The window's own buffer turns green, where the frame does not draw.
  gl.glBindFramebuffer(GL::kFramebuffer, 0);
  gl.glScissor(0, 0, kSize.width, kSize.height);
  mRenderer->Clear(kGreen);
  mCanvas->SetCurrent();
  mCanvas->SetClip(100, 50, 20, 20);
  mRenderer->Clear(kRed);
  mCanvas->Flush();
  const std::vector<unsigned char> shown = Shown();
  EXPECT_EQ(PixelAt(shown, 5, 155), (std::vector<unsigned char>{0, 255, 0})) << "outside the clip: not shown anew";
  EXPECT_EQ(PixelAt(shown, 110, 60), (std::vector<unsigned char>{255, 0, 0})) << "inside it: the frame";
  EXPECT_EQ(PixelAt(shown, kMark.x, kMark.y), kMarkRed);
  const std::vector<unsigned char> captured = Captured();
  EXPECT_EQ(PixelAt(captured, 5, 155), (std::vector<unsigned char>{0, 0, 255})) << "the copy holds the whole frame";
  EXPECT_EQ(PixelAt(captured, 110, 60), (std::vector<unsigned char>{255, 0, 0}));
}

// The copy is made by the first whole frame: a frame drawn in part, before
// it or after a resize, goes to the window and asks for a whole one.
TEST_P(CapturedCanvasTest, OnlyAWholeFrameFillsTheCopy) {
  DrawCaptured();
  ASSERT_EQ(PixelAt(Shown(), kMark.x, kMark.y), kMarkRed) << "drawn into the copy";
  constexpr int kNarrower = kSize.width - 20;
  mCanvas->SetSize({kNarrower, kSize.height}, 1);
  Draw();
  EXPECT_NE(PixelAt(Shown(), kMark.x - 20, kMark.y, kNarrower), kMarkRed) << "drawn on the window, with no mark";
  EXPECT_TRUE(mCanvas->TakeLostFrame()) << "and a whole frame asked for";
  Draw();
  EXPECT_EQ(PixelAt(Shown(), kMark.x - 20, kMark.y, kNarrower), kMarkRed) << "the new copy shown";
}

// A captured window that went before its canvas used to leave the copy's
// buffers behind, some 25 MB for an editor window: the leak check sees them.
TEST_P(CapturedCanvasTest, ACanvasWhoseWindowWentFirstStillFreesItsCopy) {
  DrawCaptured();
  ASSERT_EQ(PixelAt(Shown(), kMark.x, kMark.y), kMarkRed) << "drawn into the copy";
  // The server takes the canvas's window away with the editor's, before the canvas goes.
  XDestroyWindow(mPeer, mCanvas->GetXWindow());
  XSync(mPeer, False);
  glXMakeCurrent(glXGetCurrentDisplay(), None, nullptr);
  mCanvas = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Samples, CapturedCanvasTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AntiAliased" : "SingleSampled");
                         });

}  // namespace
}  // namespace Vantor::System::Common
