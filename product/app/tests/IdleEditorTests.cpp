#include "framework/gui/opengl/linux/Canvas.h"
#include "framework/system/linux/Connection.h"
#include "framework/system/tests/PrivateServer.h"
#include "framework/testing/AudioThreadCounter.h"
#include "product/app/tests/MainViewTesting.h"

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <thread>

// An editor that nobody touches costs nothing: its window presents no frame
// and its ticks make no heap call, while a change or an expose still shows.
// Each used to draw and present a full frame every tick of the main timer.

namespace Kerf::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Canvas = Vantor::System::Linux::OpenGL::Canvas;

/// Ticks of the main timer a settled editor goes without presenting.
constexpr int kSettledTicks = 40;

class IdleEditorTest : public MainViewTest {
 protected:
  void SetUp() override {
    // A server of the test's own: a pointer moved by a test beside it would hover over the editor.
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    MainViewTest::SetUp();
    if (IsSkipped()) return;
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    OpenKerf();
    mView = &OpenEditor();
    mView->GetPrefsDialog().Hide();
    ASSERT_TRUE(FrameUntil([&] { return mView->GetSize().width > 0; }));
    ASSERT_TRUE(Settle()) << "the editor kept presenting frames";
  }
  void TearDown() override {
    MainViewTest::TearDown();
    mServer.reset();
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

  Canvas& EditorCanvas() const {
    return static_cast<Canvas&>(static_cast<GLX::Core::Window&>(mView->GetWindow()).GetCanvas());
  }

  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  Plexa::MainViewImpl* mView = nullptr;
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

}  // namespace
}  // namespace Kerf::Testing
