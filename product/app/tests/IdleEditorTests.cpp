#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/opengl/linux/Canvas.h"
#include "framework/system/linux/Connection.h"
#include "framework/system/linux/View.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/RunTool.h"
#include "product/app/tests/MainViewOnXServerTesting.h"
#include "product/editor/Editor.h"
#include "product/editor/SliceDisplay.h"
#include "product/engine/Engine.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// An editor that nobody touches costs nothing: its window presents no frame
// and its ticks make no heap call, while a change or an expose still shows.
// Each used to draw and present a full frame every tick of the main timer.
// A touched one draws only round what changed, and leaves the picture a
// full frame draws.

namespace Kerf::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Canvas = Vantor::System::Linux::OpenGL::Canvas;

/// Ticks of the main timer a settled editor goes without presenting.
constexpr int kSettledTicks = 40;
/// Frames after each step the user takes.
constexpr int kFramesAfterInput = 3;

class IdleEditorTest : public MainViewOnOwnServerTest {
 protected:
  void SetUp() override {
    MainViewOnOwnServerTest::SetUp();
    if (IsSkipped()) return;
    OpenEditorWindow();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Settle()) << "the editor kept presenting frames";
  }

  /// Frames until kSettledTicks ticks in a row present nothing.
  bool Settle() {
    int quiet = 0;
    return FrameUntil([&] {
      const unsigned long before = Canvas::GetPresentCount();
      Frame();
      quiet = Canvas::GetPresentCount() == before ? quiet + 1 : 0;
      return quiet >= kSettledTicks;
    });
  }

  GLX::Core::Window& EditorWindow() const { return static_cast<GLX::Core::Window&>(mView->GetWindow()); }
  Canvas& EditorCanvas() const { return static_cast<Canvas&>(EditorWindow().GetCanvas()); }
  std::string WindowId() const {
    auto& window = static_cast<GLX::Window&>(mView->GetWindow());
    return std::to_string(
        static_cast<Vantor::System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow())->GetXWindow());
  }
  /// Has xdotool play the user, then frames once the editor's connection holds the events it made: the
  /// editor draws what they changed, and the first steps of the animations they started.
  void Play(const std::string& arguments) {
    Vantor::Testing::RunTool("xdotool " + arguments);
    XSync(Vantor::System::Linux::Connection::GetInstance().GetDisplay(), False);
    for (int i = 0; i < kFramesAfterInput; ++i) {
      const unsigned long before = Canvas::GetPresentCount();
      Frame();
      if (Canvas::GetPresentCount() != before) CountFrame();
    }
  }
  /// Counts the frame just presented: whole, a part, or parts far apart.
  void CountFrame() {
    ++mFrames;
    const Vantor::System::Rect<int>& drawn = EditorWindow().GetLastDrawnRect();
    const Vantor::System::Size<int>& size = EditorCanvas().GetSize();
    const int window = size.width * size.height;
    if (drawn.width * drawn.height < window) ++mPartialFrames;
    const auto passes = EditorWindow().GetLastDrawnRects();
    const auto small = [window](const Vantor::System::Rect<int>& pass) { return pass.width * pass.height * 8 < window; };
    if (passes.GetSize() >= 2 && std::all_of(passes.begin(), passes.end(), small)) ++mSplitFrames;
  }
  /// The canvas's window as the X server shows it: 24 bits a pixel, row by row.
  std::vector<unsigned long> ServerPicture() const {
    Display* display = Vantor::System::Linux::Connection::GetInstance().GetDisplay();
    XSync(display, False);
    const Vantor::System::Size<int>& size = EditorCanvas().GetSize();
    XImage* image = XGetImage(display, EditorCanvas().GetXWindow(), 0, 0, static_cast<unsigned int>(size.width),
                              static_cast<unsigned int>(size.height), AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    if (!image) return pixels;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }
  /// The picture the frames so far left, in GL's front buffer and on the X server, is the one a full frame draws
  /// of the same tree.
  void ExpectAFullFrameAlike(const char* after) {
    const Vantor::System::ExportedBitmap partial = EditorCanvas().ExportBitmap();
    const std::vector<unsigned long> shown = ServerPicture();
    EditorWindow().Refresh();
    const Vantor::System::Rect<int>& drawn = EditorWindow().GetLastDrawnRect();
    const Vantor::System::Size<int>& size = EditorCanvas().GetSize();
    ASSERT_EQ(drawn.width * drawn.height, size.width * size.height) << "a forced frame is whole";
    const Vantor::System::ExportedBitmap full = EditorCanvas().ExportBitmap();
    const Vantor::Array<unsigned char>& left = partial.Get<1>();
    const Vantor::Array<unsigned char>& right = full.Get<1>();
    ASSERT_GT(right.GetSize(), 0u);
    ASSERT_EQ(left.GetSize(), right.GetSize());
    unsigned int differing = 0;
    for (unsigned int i = 0; i < right.GetSize(); ++i) differing += left[i] != right[i];
    EXPECT_EQ(differing, 0u) << "bytes left stale after " << after;
    const std::vector<unsigned long> whole = ServerPicture();
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(size.width) * size.height) << "the server's picture";
    ASSERT_EQ(shown.size(), whole.size());
    std::vector<int> columns;
    for (std::size_t i = 0; i < whole.size(); ++i)
      if (shown[i] != whole[i]) columns.push_back(static_cast<int>(i % size.width));
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    EXPECT_EQ(columns.size(), 0u) << "pixels on the server stale after " << after << ", first in column "
                                  << (columns.empty() ? -1 : columns.front());
  }
  /// Hovers over the whole window, then presses and drags on the waveform editor, each step compared with a full
  /// frame.
  void HoverPressAndDrag() {
    // Two bursts of noise on a tone: the waveform shows, with a slice at each.
    const std::string path = mHome + "/bursts.wav";
    Vantor::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 '" + path +
                             "' synth 2 sine 441 vol 0.3 : synth 0.2 whitenoise : synth 1 sine 441 vol 0.3 : synth 0.2 "
                             "whitenoise : synth 1 sine 441 vol 0.3 2>&1");
    ASSERT_TRUE(mView->GetEditor().Open(Wide(path).GetView()));
    for (int i = 0; i < kSettledTicks; ++i) Frame();
    const Vantor::System::Size<int> size = EditorCanvas().GetSize();
    mFrames = mPartialFrames = mSplitFrames = 0;
    // Across the whole window, row by row, over every control's hover.
    for (int y = 12; y < size.height; y += size.height / 9)
      for (int x = 10; x < size.width; x += size.width / 11) MoveTo(x, y);
    mHoverFrames = {mFrames, mPartialFrames, mSplitFrames};
    ExpectAFullFrameAlike("the hovers");
    // Presses and drags on the waveform editor, to and fro and out of it.
    const GLX::Rect editor = GLX::GetAbsRect(mView->GetEditor());
    const int left = static_cast<int>(editor.x + editor.width / 4), right = static_cast<int>(editor.x + editor.width * 3 / 4);
    const int top = static_cast<int>(editor.y + editor.height / 5), bottom = static_cast<int>(editor.y + editor.height * 4 / 5);
    for (const int row : {top, bottom}) {
      MoveTo(left, row);
      Play("mousedown 1");
      for (int x = left; x <= right; x += (right - left) / 5) MoveTo(x, row + (x - left) % 7);
      MoveTo(left - (right - left) / 2, row);
      Play("mouseup 1");
      Play("mousedown 1");
      Play("mouseup 1");
      ExpectAFullFrameAlike(row == top ? "the first drag" : "the second drag");
    }
  }
  void MoveTo(int x, int y) {
    Play("mousemove --window " + WindowId() + " " + std::to_string(x) + " " + std::to_string(y));
    const GLX::Point& at = mView->GetWindow().GetMousePosition();
    ASSERT_EQ(at.x, static_cast<float>(x));
    ASSERT_EQ(at.y, static_cast<float>(y));
  }

  /// The passes of the frames the pointer's move to (x, y) presents, each pass once.
  std::vector<Vantor::System::Rect<int>> PassesOfMove(int x, int y) {
    std::vector<Vantor::System::Rect<int>> passes;
    Vantor::Testing::RunTool("xdotool mousemove --window " + WindowId() + " " + std::to_string(x) + " " +
                             std::to_string(y));
    XSync(Vantor::System::Linux::Connection::GetInstance().GetDisplay(), False);
    for (int i = 0; i < kFramesAfterInput; ++i) {
      const unsigned long before = Canvas::GetPresentCount();
      Frame();
      if (Canvas::GetPresentCount() == before) continue;
      for (const Vantor::System::Rect<int>& pass : EditorWindow().GetLastDrawnRects()) passes.push_back(pass);
    }
    return passes;
  }

  int mFrames = 0;
  int mPartialFrames = 0;
  /// Frames that drew two or more small parts apart, each an eighth of the window at most.
  int mSplitFrames = 0;
  /// The three counts after HoverPressAndDrag's hovers.
  struct {
    int frames, partial, split;
  } mHoverFrames{0, 0, 0};
};

TEST_F(IdleEditorTest, SettledEditorPresentsNoFrameForTwoSeconds) {
  const unsigned long before = Canvas::GetPresentCount();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int ticks = 0;
  while (std::chrono::steady_clock::now() < end) {
    Frame();
    ++ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_GT(ticks, 10);
  EXPECT_EQ(Canvas::GetPresentCount() - before, 0u);
}

TEST_F(IdleEditorTest, ChangeInTheTreePresentsOneFrame) {
  const unsigned long before = Canvas::GetPresentCount();
  mView->Redraw();
  Frame();
  EXPECT_EQ(Canvas::GetPresentCount() - before, 1u);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Canvas::GetPresentCount() - before, 1u) << "the change was drawn once";
}

TEST_F(IdleEditorTest, ExposeDrawsTheUnchangedPictureAgain) {
  // The server keeps no copy of the canvas's pixels: clearing them with an expose is what uncovering does.
  Display* display = Vantor::System::Linux::Connection::GetInstance().GetDisplay();
  const unsigned long before = Canvas::GetPresentCount();
  XClearArea(display, EditorCanvas().GetXWindow(), 0, 0, 0, 0, True);
  XFlush(display);
  ASSERT_TRUE(FrameUntil([&] { return Canvas::GetPresentCount() != before; }));
  EXPECT_EQ(Canvas::GetPresentCount() - before, 1u);
}

TEST_F(IdleEditorTest, HundredIdleTicksMakeNoHeapCall) {
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < 100; ++i) Frame();
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
}

TEST_F(IdleEditorTest, HoversPressesAndDragsLeaveThePictureAFullFrameDraws) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  HoverPressAndDrag();
  // A hover changes a control and the hint pane far from it: a frame draws both, not the box round them. A
  // layout pass that aligned the unchanged main view again used to make nearly every hover a full frame.
  EXPECT_GT(mHoverFrames.partial * 2, mHoverFrames.frames)
      << mHoverFrames.partial << " of " << mHoverFrames.frames << " hover frames drew a part";
  EXPECT_GT(mHoverFrames.split, 0) << "no hover frame drew two small parts apart";
  ASSERT_GT(mPartialFrames, 0) << "no frame drew a part of the window";
}

// Without the rule that draws large far boxes as the one box round them, every
// frame of far changes draws its boxes apart.
TEST_F(IdleEditorTest, WithoutTheQuarterRuleTheFramesLeaveThePictureAFullFrameDraws) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  GLX::Core::Window::JoinLargeBoxes(false);
  HoverPressAndDrag();
  GLX::Core::Window::JoinLargeBoxes(true);
  EXPECT_GT(mSplitFrames, 0) << "no frame drew two small parts apart";
}

// A crossing used to draw the whole waveform: the slice markers aligned again
// for a hover that changes none of their lines, the view port's align of its
// content damaged every leaf in it, and its zoom bar took the same range as a
// change.
TEST_F(IdleEditorTest, ASliceCrossingDrawsOnlyTheTwoSlicesTheHighlightLeavesAndReaches) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  const std::string path = mHome + "/tone.wav";
  Vantor::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 '" + path + "' synth 2 sine 441 vol 0.3 2>&1");
  auto& page = static_cast<Kerf::Editor::Editor&>(mView->GetEditor());
  ASSERT_TRUE(page.Open(Wide(path).GetView()));
  constexpr int kSlices = 16;
  constexpr std::int32_t kFrames = 2 * 44100;
  for (int i = 1; i < kSlices; ++i) page.GetEngine().AddSlice(i * kFrames / kSlices, false);
  page.Update();
  DSP::SampleDisplay& waveform = page.GetSliceDisplay().GetSampleDisplay();
  const GLX::Rect rect = GLX::GetAbsRect(waveform);
  const auto& view = waveform.GetView();
  const auto xOf = [&](double frame) {
    return static_cast<int>(rect.x + (frame - view.GetOffset().x) / view.GetPixelSize().width);
  };
  const auto middle = [&](int slice) { return xOf((slice + 0.5) * kFrames / kSlices); };
  const int y = static_cast<int>(rect.y + rect.height / 2);
  PassesOfMove(middle(2), y);
  ASSERT_TRUE(Settle()) << "the editor kept presenting frames";
  const int sliceWidth = xOf(kFrames / kSlices) - xOf(0);
  // The fills are widened to whole pixels, and a drawn area to the pixels it touches.
  constexpr int kEdge = 4;
  for (int slice = 3; slice < 12; ++slice) {
    SCOPED_TRACE("into slice " + std::to_string(slice));
    const auto passes = PassesOfMove(middle(slice), y);
    ASSERT_FALSE(passes.empty()) << "the highlight moved";
    int area = 0;
    for (const auto& pass : passes) {
      area += pass.width * pass.height;
      EXPECT_GE(pass.x, xOf((slice - 1.0) * kFrames / kSlices) - kEdge) << "a pass left of the slice left";
      EXPECT_LE(pass.x + pass.width, xOf((slice + 1.0) * kFrames / kSlices) + kEdge)
          << "a pass right of the slice reached";
    }
    EXPECT_LE(area, 2 * (sliceWidth + kEdge) * static_cast<int>(rect.height)) << "more than the two slices drawn";
    EXPECT_TRUE(PassesOfMove(middle(slice) + 3, y).empty()) << "a move inside the slice drew";
  }
}

}  // namespace
}  // namespace Kerf::Testing
