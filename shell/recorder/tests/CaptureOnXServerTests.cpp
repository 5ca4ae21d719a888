// A real window on an X server of the test's own, drawn by the OpenGL renderer and recorded.
#include "framework/core/Reference.h"
#include "framework/gui/tree/tests/TreeFixture.h"
#include "framework/system/Canvas.h"
#include "framework/system/primitives/Thread.h"
#include "framework/testing/picture/HoldGLXDriver.h"
#include "framework/testing/picture/PictureRenderer.h"
#include "shell/recorder/ScreenRecorderImpl.h"
// Last: Xlib's macros (Status, None) would rename the recorder's names.
#include "framework/system/tests/WindowFixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ORV::Testing {
namespace {

using Stage = ScreenRecorderImpl::Stage;
using Vantor::System::Colour;

std::vector<unsigned char> BytesOf(const Vantor::Array<unsigned char>& bytes) {
  return {bytes.GetData(), bytes.GetData() + bytes.GetSize()};
}

/// A shown 320 × 240 platform window on the test's own server, an OpenGL canvas in it, and a GUI window
/// over it for the recorder; the desktop folder in a temporary home.
class CaptureOnXServerTest : public Vantor::System::Linux::WindowTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-recorder-x-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mHome = pattern;
    setenv("KERF_FOLDER_DESKTOP", (mHome + "/desktop").c_str(), 1);
    // Held on the display outside first, as the renderer tests do, then on the test's own.
    Vantor::System::Common::Testing::HoldGLXDriver();
    WindowTest::SetUp();
    if (IsSkipped()) return;
    mDrawing = std::make_unique<Vantor::System::Common::Testing::PictureRenderer>(true);
    if (!mDrawing->Started()) GTEST_SKIP() << "no OpenGL renderer on the shader path";
    mWorld = std::make_unique<Vantor::GLX::Core::Testing::TreeWorld>();
    Vantor::System::Window& platform = MakeWindow(Vantor::System::kWindowStyleTitled, {0, 0, 320, 240});
    mCanvas = &mDrawing->Get().CreateCanvas(platform.GetSystemWindow());
    ASSERT_TRUE(mCanvas->SetSize({320, 240}, 1));
    mWindow = new (Vantor::Heap{}) Vantor::GLX::Core::Testing::TestWindow(platform, "recorded");
  }
  void TearDown() override {
    mRecorder = nullptr;
    mWindow = nullptr;
    mCanvas = nullptr;
    // The platform window holds the GUI window, which must go while the desktop is there.
    mWindows.clear();
    mWorld.reset();
    mDrawing.reset();
    WindowTest::TearDown();
    unsetenv("KERF_FOLDER_DESKTOP");
    std::error_code ignored;
    std::filesystem::remove_all(mHome, ignored);
  }

  /// Three colours whose channels all differ, the two rectangles off centre: a swapped channel, a flipped
  /// row order or a shifted column shows.
  void Draw() {
    mCanvas->SetCurrent();
    mDrawing->Get().Clear(Colour{0.2f, 0.6f, 1.0f, 1.0f});
    mCanvas->SetClip(10, 20, 100, 50);
    mDrawing->Get().Clear(Colour{1.0f, 0.4f, 0.0f, 1.0f});
    mCanvas->SetClip(250, 200, 70, 40);
    mDrawing->Get().Clear(Colour{0.0f, 0.8f, 0.2f, 1.0f});
    mCanvas->Flush();
    SyncServer();
  }

  /// A recorder whose allocation task has sized and emptied its ring, so that the next frame lands in the
  /// slot after it.
  void StartRecorder() {
    mRecorder = Vantor::Reference<ScreenRecorderImpl>(static_cast<ScreenRecorderImpl&>(ScreenRecorder::Create(
        L"", [](Vantor::File::InStream&) {}, [](ScreenRecorder&) {})));
    mRecorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
    ASSERT_EQ(mRecorder->GetStage(), Stage::kAllocating);
    while (mRecorder->GetQueue().GetReadCount() != FrameQueue::kSlots) Vantor::System::SuspendThread(1);
  }

  std::string mHome;
  std::unique_ptr<Vantor::System::Common::Testing::PictureRenderer> mDrawing;
  std::unique_ptr<Vantor::GLX::Core::Testing::TreeWorld> mWorld;
  Vantor::Reference<Vantor::System::Canvas> mCanvas;
  Vantor::Reference<Vantor::GLX::Core::Testing::TestWindow, false> mWindow;
  Vantor::Reference<ScreenRecorderImpl> mRecorder;
};

// Both read the same 24-bit frame, so the comparison is exact.
TEST_F(CaptureOnXServerTest, AFrameCapturedEqualsTheRenderersReadBack) {
  Draw();
  const Vantor::System::ExportedBitmap rendered = mCanvas->ExportBitmap();
  ASSERT_EQ(rendered.Get<0>().width, 320);
  ASSERT_EQ(rendered.Get<0>().height, 240);
  const std::vector<unsigned char> expected = BytesOf(rendered.Get<1>());
  ASSERT_EQ(expected.size(), 320u * 240u * 3u);
  // The read-back holds the drawing, not an empty frame the capture would match as well.
  EXPECT_EQ((std::vector<unsigned char>(expected.begin(), expected.begin() + 3)),
            (std::vector<unsigned char>{51, 153, 255}));
  const std::size_t inClip = (30u * 320u + 20u) * 3u;
  EXPECT_EQ((std::vector<unsigned char>(expected.begin() + inClip, expected.begin() + inClip + 3)),
            (std::vector<unsigned char>{255, 102, 0}));

  StartRecorder();
  mRecorder->AddFrame(0);
  const QueuedFrame& frame = mRecorder->GetQueue().GetSlot(FrameQueue::kSlots);
  EXPECT_EQ(frame.info.width, 320);
  EXPECT_EQ(frame.info.height, 240);
  EXPECT_TRUE(BytesOf(frame.pixels) == expected) << "the capture differs from the rendered pixels";
}

}  // namespace
}  // namespace ORV::Testing
