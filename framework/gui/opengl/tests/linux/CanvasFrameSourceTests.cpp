#include "framework/gui/opengl/linux/CanvasFrameSource.h"
#include "framework/gui/opengl/linux/SampleBuffer.h"

#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/tests/linux/RendererFixture.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// A window canvas's frame source alone: a window of the renderer's visual with a context of its own, a
// capture copy and its schedule, driven through a frame in the order a window canvas takes.

namespace Vantor::System::Common {
namespace {

constexpr Size<int> kPixels{12, 8};
/// The window's picture: blue, with a red block of 3 × 2 in its top-left corner.
const std::vector<std::string> kWindowPicture{"rrrbbbbbbbbb", "rrrbbbbbbbbb", "bbbbbbbbbbbb", "bbbbbbbbbbbb",
                                              "bbbbbbbbbbbb", "bbbbbbbbbbbb", "bbbbbbbbbbbb", "bbbbbbbbbbbb"};
/// The copy's: green, of the canvas's width.
std::vector<std::string> CopyPicture(int width = kPixels.width) {
  return std::vector<std::string>(kPixels.height, std::string(static_cast<std::size_t>(width), 'g'));
}

/// Each pixel of picture as 'r', 'g' or 'b' where it is that colour alone, else '?', by rows from the top.
std::vector<std::string> ColoursOf(const ExportedBitmap& picture) {
  const BitmapInfo& info = picture.Get<0>();
  const unsigned char* pixel = picture.Get<1>().GetData();
  std::vector<std::string> rows(static_cast<std::size_t>(info.height));
  for (std::string& row : rows)
    for (int x = 0; x < info.width; ++x, pixel += 3)
      row += pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0   ? 'r'
             : pixel[0] == 0 && pixel[1] == 255 && pixel[2] == 0 ? 'g'
             : pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 255 ? 'b'
                                                                 : '?';
  return rows;
}

void Clear(float red, float green, float blue) {
  gl.glClearColor(red, green, blue, 1);
  gl.glClear(GL::kColorBufferBit);
}

/// On the shader path, with anti-aliasing as the parameter says (the canvas then draws into a multisampled
/// framebuffer, which a read must not take for the window).
class CanvasFrameSourceTest : public Testing::RendererTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Testing::RendererTest::SetUp();
    if (IsSkipped()) return;
    Linux::OpenGL& renderer = StartDrawing(true, GetParam());
    mShared = Linux::OpenGL::GetCurrentBinding();
    mSurface = renderer.MakeSurface(0);
    ASSERT_NE(mSurface.drawable, 0u);
    Display* display = renderer.GetConnection().GetDisplay();
    XResizeWindow(display, mSurface.window, kPixels.width, kPixels.height);
    XMapWindow(display, mSurface.window);
    XSync(display, False);
    mContext = renderer.MakeContext();
    ASSERT_NE(mContext, nullptr);
    mCanvas = new (Heap{}) OpenGL::Canvas(renderer, true);
    mCanvas->SetSize(kPixels, 1);
    mSource.emplace(renderer, *mCanvas, Linux::OpenGL::Binding{mSurface.drawable, mSurface.drawable, mContext}, mCopy,
                    mSchedule);
    DrawWindow();
  }

  void TearDown() override {
    if (mSource) mSource->ReleaseCopy();
    mSource.reset();
    mCanvas = nullptr;
    if (Linux::OpenGL* renderer = GetOpenGL()) {
      renderer->BeginAccess();
      renderer->DestroyContext(mContext);
      renderer->DestroySurface(mSurface);
    }
    Testing::RendererTest::TearDown();
  }

  Linux::OpenGL& GetRenderer() const { return *GetOpenGL(); }

  /// kWindowPicture onto the window, in the canvas's context.
  void DrawWindow() const {
    ASSERT_TRUE(GetRenderer().MakeCurrent(mSurface.drawable, mContext));
    gl.glBindFramebuffer(GL::kFramebuffer, 0);
    gl.glDisable(GL::kScissorTest);
    Clear(0, 0, 1);
    gl.glEnable(GL::kScissorTest);
    gl.glScissor(0, kPixels.height - 2, 3, 2);
    Clear(1, 0, 0);
    gl.glDisable(GL::kScissorTest);
    gl.glFlushRender();
  }

  /// A frame as the canvas draws it while its view may be captured: into the copy (green, made when the schedule
  /// asks) or, with the window's picture, into the window. Answers where it drew.
  CaptureSchedule::Target DrawFrame() {
    mSource->TakeLostFrame();
    const CaptureSchedule::Target target = mSchedule.BeginFrame(mSource->CopyFits());
    if (target == CaptureSchedule::kWindowAskingWhole) mSource->MarkLost();
    if (target == CaptureSchedule::kNewCopy) {
      EXPECT_TRUE(mCopy.Make(mCanvas->GetSize(), 1));
    }
    if (target == CaptureSchedule::kNewCopy || target == CaptureSchedule::kCopy) {
      EXPECT_TRUE(GetRenderer().MakeCurrent(mSurface.drawable, mContext));
      mCopy.Bind();
      gl.glDisable(GL::kScissorTest);
      Clear(0, 1, 0);
      gl.glBindFramebuffer(GL::kFramebuffer, 0);
    } else {
      DrawWindow();
    }
    mSchedule.EndFrame();
    return target;
  }

  /// ReadFrame from the shared context, which must be current again afterwards; the picture's colours.
  std::vector<std::string> Read() const {
    GetRenderer().BeginAccess();
    ExportedBitmap picture;
    EXPECT_TRUE(mSource->ReadFrame(picture));
    const Linux::OpenGL::Binding after = Linux::OpenGL::GetCurrentBinding();
    EXPECT_EQ(after.context, mShared.context);
    EXPECT_EQ(after.draw, mShared.draw);
    EXPECT_EQ(picture.Get<0>().format, 0);
    EXPECT_EQ(picture.Get<0>().density, 1);
    return ColoursOf(picture);
  }

  Linux::OpenGL::Binding mShared;
  Linux::OpenGL::Surface mSurface;
  __GLXcontextRec* mContext = nullptr;
  Reference<OpenGL::Canvas, false> mCanvas;
  FrameCopy mCopy;
  CaptureSchedule mSchedule;
  std::optional<Linux::CanvasFrameSource> mSource;
};

TEST_P(CanvasFrameSourceTest, AViewNotCapturedReadsTheWindowTopRowFirstAndPutsBackTheContext) {
  EXPECT_EQ(Read(), kWindowPicture);
}

// The copy is drawn into only from a lost frame on, which capturing starts with; then its frame is the one read,
// not the window's.
TEST_P(CanvasFrameSourceTest, ACapturedViewReadsTheCopyOnceAWholeFrameFilledIt) {
  mSource->SetCapturing(true);
  EXPECT_EQ(DrawFrame(), CaptureSchedule::kNewCopy);
  EXPECT_EQ(Read(), CopyPicture());
  EXPECT_EQ(DrawFrame(), CaptureSchedule::kCopy);
  EXPECT_EQ(Read(), CopyPicture());
}

TEST_P(CanvasFrameSourceTest, ACapturedViewReadsTheWindowUntilALostFrameFillsTheCopy) {
  mSource->SetCapturing(true);
  ASSERT_TRUE(mSource->TakeLostFrame());
  EXPECT_EQ(DrawFrame(), CaptureSchedule::kWindow);
  EXPECT_EQ(Read(), kWindowPicture);
  mSource->MarkLost();
  EXPECT_EQ(DrawFrame(), CaptureSchedule::kNewCopy);
  EXPECT_EQ(Read(), CopyPicture());
}

// A copy of the canvas's old size holds no frame of the new one: the window is read, and the next frame is asked
// for whole, which fills a copy of the new size.
TEST_P(CanvasFrameSourceTest, AResizedCanvasReadsTheWindowUntilAWholeFrameFillsACopyOfItsSize) {
  constexpr int kWidth = kPixels.width / 2;
  mSource->SetCapturing(true);
  DrawFrame();
  mCanvas->SetSize({kWidth, kPixels.height}, 1);
  EXPECT_FALSE(mSource->CopyFits());
  std::vector<std::string> leftOfWindow;
  for (const std::string& row : kWindowPicture) leftOfWindow.push_back(row.substr(0, kWidth));
  EXPECT_EQ(Read(), leftOfWindow);
  EXPECT_EQ(DrawFrame(), CaptureSchedule::kWindowAskingWhole);
  EXPECT_EQ(Read(), leftOfWindow);
  EXPECT_EQ(DrawFrame(), CaptureSchedule::kNewCopy);
  EXPECT_EQ(Read(), CopyPicture(kWidth));
}

// Drawing binds the multisampled framebuffer; a read between frames still reads the window.
TEST_P(CanvasFrameSourceTest, ASampleBufferLeftBoundIsNotRead) {
  if (GetRenderer().GetSamples() < 2) GTEST_SKIP() << "no multisampled framebuffer without anti-aliasing";
  Linux::SampleBuffer samples(GetRenderer());
  samples.Make(kPixels.width, kPixels.height);
  ASSERT_TRUE(samples.Holds());
  samples.Bind();
  Clear(0, 1, 0);
  EXPECT_EQ(Read(), kWindowPicture);
  ASSERT_TRUE(GetRenderer().MakeCurrent(mSurface.drawable, mContext));
  samples.Delete();
}

TEST_P(CanvasFrameSourceTest, CapturingEndedReleasesTheCopyAndReadsTheWindowAgain) {
  mSource->SetCapturing(true);
  DrawFrame();
  ASSERT_TRUE(mCopy.Holds());
  mSource->SetCapturing(false);
  EXPECT_FALSE(mCopy.Holds());
  EXPECT_EQ(DrawFrame(), CaptureSchedule::kWindow);
  EXPECT_EQ(Read(), kWindowPicture);
}

// A lost frame is told once; capturing on or off loses the frame too, so the next is drawn whole (into the copy,
// or without the mark).
TEST_P(CanvasFrameSourceTest, ALostFrameIsToldOnce) {
  struct Case {
    const char* name;
    void (*lose)(Linux::CanvasFrameSource&);
  };
  const Case cases[] = {
      {"nothing", [](Linux::CanvasFrameSource&) {}},
      {"an expose", [](Linux::CanvasFrameSource& source) { source.MarkLost(); }},
      {"capturing on", [](Linux::CanvasFrameSource& source) { source.SetCapturing(true); }},
      {"capturing off", [](Linux::CanvasFrameSource& source) { source.SetCapturing(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.lose(*mSource);
    EXPECT_EQ(mSource->TakeLostFrame(), &c != &cases[0]);
    EXPECT_FALSE(mSource->TakeLostFrame());
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, CanvasFrameSourceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AntiAliased" : "SingleSampled");
                         });

}  // namespace
}  // namespace Vantor::System::Common
