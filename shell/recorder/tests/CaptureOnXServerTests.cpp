// A real window on an X server of the test's own, drawn by the OpenGL renderer and recorded.
#include "framework/core/Reference.h"
#include "framework/gui/tree/tests/TreeFixture.h"
#include "framework/system/Canvas.h"
#include "framework/system/primitives/Thread.h"
#include "framework/testing/picture/HoldGLXDriver.h"
#include "framework/testing/picture/PictureRenderer.h"
#include "shell/recorder/ScreenRecorderImpl.h"
#include "shell/recorder/tests/VideoFixture.h"
// Last: Xlib's macros (Status, None) would rename the recorder's names.
#include "framework/system/tests/WindowFixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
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
  void Draw(Colour background = Colour{0.2f, 0.6f, 1.0f, 1.0f}) {
    mCanvas->SetCurrent();
    mDrawing->Get().Clear(background);
    mCanvas->SetClip(10, 20, 100, 50);
    mDrawing->Get().Clear(Colour{1.0f, 0.4f, 0.0f, 1.0f});
    mCanvas->SetClip(250, 200, 70, 40);
    mDrawing->Get().Clear(Colour{0.0f, 0.8f, 0.2f, 1.0f});
    mCanvas->Flush();
    SyncServer();
  }

  /// A recorder whose allocation task has sized and emptied its ring, so that the next frame lands in the
  /// slot after it.
  void StartRecorder(Vantor::WStringView encoder = L"") {
    mRecorder = Vantor::Reference<ScreenRecorderImpl>(static_cast<ScreenRecorderImpl&>(ScreenRecorder::Create(
        encoder, [](Vantor::File::InStream&) {}, [](ScreenRecorder&) {})));
    mRecorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
    ASSERT_EQ(mRecorder->GetStage(), Stage::kAllocating);
    while (mRecorder->GetQueue().GetReadCount() != FrameQueue::kSlots) Vantor::System::SuspendThread(1);
  }

  /// A new recorder's first frame holds the 320 x 240 pixels expected.
  void ExpectCaptured(const std::vector<unsigned char>& expected) {
    StartRecorder();
    mRecorder->AddFrame(0);
    const QueuedFrame& frame = mRecorder->GetQueue().GetSlot(FrameQueue::kSlots);
    EXPECT_EQ(frame.info.width, 320);
    EXPECT_EQ(frame.info.height, 240);
    EXPECT_TRUE(BytesOf(frame.pixels) == expected) << "the capture differs from the rendered pixels";
  }

  /// Runs GUI frames, one each 20 ms, until the recorder reaches stage or for seconds at least.
  void FramesFor(double seconds, Stage until = Stage::kIdle) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end && mRecorder->GetStage() != until) {
      Vantor::GLX::Core::Desktop::OnClock(nullptr);
      Vantor::System::SuspendThread(20);
    }
  }
  std::string VideoPath() const {
    const std::string folder = Narrow(mRecorder->GetWorkFolder());
    return folder.substr(0, folder.size() - 1) + ".mp4";
  }
  static std::string Narrow(const Vantor::WString& text) { return std::string(text.begin(), text.end()); }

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

  ExpectCaptured(expected);
}

// A window reaching past the screen used to be captured as 0 x 0: every
// frame was stored empty and the encoder failed on the empty pictures.
TEST_F(CaptureOnXServerTest, AWindowPartlyPastTheScreenIsCapturedWhole) {
  mWindows.back()->SetRect(1100, 700, 320, 240);
  SyncServer();
  Draw();
  const std::vector<unsigned char> expected = BytesOf(mCanvas->ExportBitmap().Get<1>());
  ASSERT_EQ(expected.size(), 320u * 240u * 3u);
  ExpectCaptured(expected);
  const std::size_t farCorner = (239u * 320u + 319u) * 3u;
  EXPECT_EQ((std::vector<unsigned char>(expected.begin() + farCorner, expected.begin() + farCorner + 3)),
            (std::vector<unsigned char>{0, 204, 51}))
      << "the green drawn off the screen";
}

TEST_F(CaptureOnXServerTest, TwoSecondsWithOneChangeBecomeAVideoOfBothPictures) {
  Draw();
  const std::vector<unsigned char> first = BytesOf(mCanvas->ExportBitmap().Get<1>());
  StartRecorder(L"/usr/bin/ffmpeg");
  FramesFor(10.0, Stage::kRecording);
  ASSERT_EQ(mRecorder->GetStage(), Stage::kRecording);
  FramesFor(1.0);
  Draw(Colour{0.9f, 0.9f, 0.3f, 1.0f});
  const std::vector<unsigned char> second = BytesOf(mCanvas->ExportBitmap().Get<1>());
  FramesFor(1.0);
  mRecorder->Stop(false);
  FramesFor(60.0);
  ASSERT_EQ(mRecorder->GetStage(), Stage::kIdle);
  EXPECT_FALSE(std::filesystem::exists(Narrow(mRecorder->GetWorkFolder())));

  const Vantor::Array<FrameEntry>& list = mRecorder->GetFrameList();
  ASSERT_EQ(list.GetSize(), 3u) << "two pictures and the end entry";
  std::map<std::string, std::string> probe = ProbeVideo(VideoPath());
  EXPECT_EQ(probe["codec_name"], "h264");
  EXPECT_EQ(probe["pix_fmt"], "yuv420p");
  EXPECT_EQ(probe["r_frame_rate"], "30/1");
  ASSERT_FALSE(probe["duration"].empty());
  // The video lasts from the first picture to the end entry (the last change
  // and 0.1 s), to a frame of its 30/s grid.
  const double duration = std::stod(probe["duration"]);
  EXPECT_NEAR(duration, list[2].Get<0>() - list[0].Get<0>(), 1.0 / 30 + 0.002);

  const std::vector<unsigned char> frames = DecodeVideo(VideoPath());
  const size_t frameBytes = first.size();
  const std::vector<unsigned char>* pictures[] = {&first, &second};
  for (unsigned int k = 0; k < 2; ++k) {
    const size_t index = static_cast<size_t>(((list[k].Get<0>() + list[k + 1].Get<0>()) / 2 - list[0].Get<0>()) * 30);
    ASSERT_LE((index + 1) * frameBytes, frames.size()) << k;
    EXPECT_GE(PSNR(pictures[k]->data(), frames.data() + index * frameBytes, frameBytes), 35.0) << k;
    EXPECT_LT(PSNR(pictures[1 - k]->data(), frames.data() + index * frameBytes, frameBytes), 30.0) << k;
  }
}

TEST_F(CaptureOnXServerTest, AnAbortedRecordingLeavesNoFolderAndNoVideo) {
  Draw();
  StartRecorder(L"/usr/bin/ffmpeg");
  FramesFor(10.0, Stage::kRecording);
  ASSERT_EQ(mRecorder->GetStage(), Stage::kRecording);
  FramesFor(0.3);
  mRecorder->Stop(true);
  FramesFor(60.0);
  ASSERT_EQ(mRecorder->GetStage(), Stage::kIdle);
  EXPECT_FALSE(std::filesystem::exists(Narrow(mRecorder->GetWorkFolder())));
  EXPECT_FALSE(std::filesystem::exists(VideoPath()));
}

}  // namespace
}  // namespace ORV::Testing
