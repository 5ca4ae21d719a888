/*
 * Runs whole recordings through the real recorder, with worker tasks, files and encoder, against
 * the fake window of the fixture. The usual path is Start, frames until the recording stage, some
 * changes to the window, Stop, and frames again until idle; nothing moves on between stages unless
 * the test runs frames. Stop(false) leads through conversion and encoding to a video, while
 * Stop(true) goes directly to clean-up. Tests then look at the callbacks' record, the frame list,
 * the log and the disk, and most wait for idle so that no task outlasts them.
 */
#include "framework/system/Services.h"
#include "framework/system/linux/Duplex.h"
#include "framework/system/primitives/Clock.h"
#include "framework/testing/AudioThreadCounter.h"
#include "shell/recorder/tests/RecorderFixture.h"
#include "shell/recorder/tests/VideoFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace ORV::Testing {
namespace {

using Stage = ScreenRecorderImpl::Stage;

TEST_F(RecorderTest, CreationMakesTheWorkFolderFromTheDesktopAndTheTime) {
  // Clock readings before and after creation bracket the number in the folder's name, so a tick in
  // between does no harm.
  const long long before = Vantor::System::GetTime();
  Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder(L"/usr/bin/ffmpeg");
  const std::string folder = Narrow(recorder->GetWorkFolder());
  const std::string prefix = Desktop() + "ScreenCapture//";
  ASSERT_EQ(folder.rfind(prefix, 0), 0u) << folder;
  ASSERT_EQ(folder.back(), '/');
  // The number is followed by the closing slash, where stoll stops reading.
  const long long seconds = std::stoll(folder.substr(prefix.size()));
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, Vantor::System::GetTime());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(Narrow(recorder->GetEncoderPath()), "/usr/bin/ffmpeg");
  EXPECT_EQ(recorder->GetStatus(), 0u);
}

TEST_F(RecorderTest, ThreeCursorsHavePicturesAtDensityTwoAndTheRestAreEmpty) {
  Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder();
  for (unsigned int cursor : {1u, 8u, 12u}) {
    const auto& image = recorder->GetCursorImage(cursor);
    EXPECT_EQ(image.Get<0>().width, 16) << cursor;
    EXPECT_EQ(image.Get<0>().height, 16) << cursor;
    EXPECT_EQ(image.Get<0>().format, 2) << cursor;
    EXPECT_EQ(image.Get<0>().density, 2) << cursor;
    // 16 × 16 at density 2 is 32 × 32 pixels of four bytes, 4096 in all.
    ASSERT_EQ(image.Get<1>().GetSize(), 32u * 32u * 4u) << cursor;
    // Alpha is the fourth byte of a pixel: (0, 31) is found at (31 × 32 + 0) × 4 + 3 = 3971.
    const auto alpha = [&image](unsigned int x, unsigned int y) { return image.Get<1>()[(y * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 31), 0) << cursor << ": a corner stays clear";
  }
  for (unsigned int cursor : {0u, 2u, 3u, 7u, 9u, 10u, 11u}) {
    const auto& image = recorder->GetCursorImage(cursor);
    EXPECT_EQ(image.Get<0>().width, 0) << cursor;
    EXPECT_EQ(image.Get<0>().height, 0) << cursor;
    // Even a cursor without a picture carries format 2; its zero size and empty pixels are what
    // mark it as absent.
    EXPECT_EQ(image.Get<0>().format, 2) << cursor;
    EXPECT_TRUE(image.Get<1>().Empty()) << cursor;
  }
}

TEST_F(RecorderTest, AFullRecordingStepsThroughEveryStage) {
  Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder(L"/usr/bin/ffmpeg");
  const std::string folder = Narrow(recorder->GetWorkFolder());
  recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  EXPECT_EQ(recorder->GetStage(), Stage::kAllocating) << "Start begins at once";
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
  EXPECT_EQ(fileCalls, std::vector<unsigned long long>{0}) << "one empty stream when recording begins";
  // Counted from here because Start and the frames before this stage may have captured too.
  const unsigned int exports = mPlatform->exports;
  Frame();
  Frame();
  EXPECT_EQ(mPlatform->exports, exports + 2) << "one capture per frame";
  // One changed byte value gives the next frame another checksum, and so a second entry in the
  // list.
  mPlatform->shade = 0x41;
  Frame();
  recorder->Stop(false);
  EXPECT_EQ(recorder->GetStage(), Stage::kConverting);
  // Read directly after Stop, so the recording task has to have stored everything in the ring by
  // the time Stop returns. The closing entry that other tests count after idle is not in the list
  // yet.
  ASSERT_EQ(recorder->GetFrameList().GetSize(), 2u) << "a still window is stored once, a change again";
  // The conversion tasks start with the stage and may already have turned a frame's raw file into its PNG.
  for (const auto& entry : recorder->GetFrameList()) {
    const std::string name = folder + Narrow(entry.Get<1>());
    EXPECT_TRUE(std::filesystem::is_regular_file(name + ".raw") || std::filesystem::is_regular_file(name + ".png"));
  }
  // The fixture has run no frame since Stop, so the tasks must have been started by Stop itself.
  EXPECT_EQ(recorder->GetTaskCount(), ScreenRecorderImpl::ConversionTaskCount(Vantor::System::GetNumProcessor()));
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kIdle));
  // Stage 2 is recording, 3 converting, 4 encoding and 5 cleaning up. The status is coarser and
  // stays at 3 through the last three of these, which is why the two lists differ.
  EXPECT_EQ(stages, (std::vector<unsigned int>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(statuses, (std::vector<unsigned int>{1, 2, 3, 3, 3, 0}));
  EXPECT_EQ(recorder->GetTaskCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "clean-up deletes the work folder";
  // The video is named after the work folder without its closing slash and lies beside it, so
  // deleting the folder does not touch it.
  EXPECT_GT(std::filesystem::file_size(folder.substr(0, folder.size() - 1) + ".mp4"), 0u) << "the video stays";
  const std::vector<std::string> logged = Logged();
  for (const char* line : {"Start converting images...", "Start encoding video...", "Cleaning up...", "Finished",
                           "Finished encoding video"})
    EXPECT_NE(std::find(logged.begin(), logged.end(), line), logged.end()) << line;
  const unsigned int after = mPlatform->exports;
  Frame();
  EXPECT_EQ(mPlatform->exports, after) << "an idle recorder leaves the clock";
}

// Recording used to begin once the ring was made, some 0.6 s after the
// press: the video missed its start and showed every change that much early.
TEST_F(RecorderTest, TheFirstFrameIsTheWindowAtStartAndTheVideoLastsFromStartToStop) {
  Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder();
  // Taken just before Start, as the video's time runs from the press and not from the moment the
  // ring is ready.
  const auto pressed = std::chrono::steady_clock::now();
  recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  // The window changes before the ring is made.
  mPlatform->shade = 0x41;
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
  Frame();
  // Gives the recording a measurable length, well above the tolerance of 0.02 s below.
  Vantor::System::SuspendThread(50);
  const auto stopped = std::chrono::steady_clock::now();
  recorder->Stop(false);
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kIdle));
  const Vantor::Array<FrameEntry>& list = recorder->GetFrameList();
  // The closing entry is no picture of its own; its time tells how long the last frame stays on
  // screen.
  ASSERT_EQ(list.GetSize(), 3u) << "the window at the press, as it changed, and the end entry";
  EXPECT_EQ(list[0].Get<0>(), 0.0) << "the press's frame opens the video";
  EXPECT_GT(list[1].Get<0>(), 0.0);
  EXPECT_NE(Narrow(list[0].Get<1>()), Narrow(list[1].Get<1>())) << "two pictures";
  const double seconds = std::chrono::duration<double>(stopped - pressed).count();
  EXPECT_NEAR(list[2].Get<0>(), seconds, 0.02) << "from the press to the stop";
}

TEST_F(RecorderTest, TheWindowIsToldItIsCapturedFromStartToStop) {
  struct Case {
    const char* name;
    // Receives the test's own reference as well, so that the last case can drop it and destroy the
    // recorder.
    std::function<void(ScreenRecorderImpl& recorder, Vantor::Reference<ScreenRecorderImpl>& held)> end;
  };
  const Case cases[] = {
      {"stopped", [](ScreenRecorderImpl& recorder, auto&) { recorder.Stop(false); }},
      {"aborted", [](ScreenRecorderImpl& recorder, auto&) { recorder.Stop(true); }},
      {"destroyed while recording", [](ScreenRecorderImpl&, auto& held) { held = nullptr; }},
  };
  for (const Case& c : cases) {
    mPlatform->capturing.clear();
    Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder();
    recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
    // Checked before any frame runs: the window is told within Start itself.
    EXPECT_EQ(mPlatform->capturing, std::vector<bool>{true}) << c.name;
    ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
    ScreenRecorderImpl& held = *recorder;
    c.end(held, recorder);
    // No frame has run since the end, so the window is released at once and not only when clean-up
    // is over. The false must also come exactly once, whichever way the recording ended.
    EXPECT_EQ(mPlatform->capturing, (std::vector<bool>{true, false})) << c.name;
    // Null after the case that destroyed the recorder, where no stage is left to wait for.
    if (recorder.Get()) {
      ASSERT_TRUE(FramesUntil(*recorder, Stage::kIdle));
    }
  }
  mPlatform->capturing.clear();
  {
    // The scope ends while the recorder is still allocating, so its destructor has to take back
    // the capturing property without a recording ever having begun.
    Vantor::Reference<ScreenRecorderImpl> preparing = MakeRecorder();
    preparing->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  }
  EXPECT_EQ(mPlatform->capturing, (std::vector<bool>{true, false})) << "a recorder that goes while preparing";
}

TEST_F(RecorderTest, AbortingGoesStraightToCleanUpAndLeavesNoFolder) {
  Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder();
  const std::string folder = Narrow(recorder->GetWorkFolder());
  recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
  Frame();
  recorder->Stop(true);
  EXPECT_EQ(recorder->GetStage(), Stage::kCleaningUp) << "within the one call";
  EXPECT_EQ(recorder->GetStatus(), 3u);
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kIdle));
  // Conversion (3) and encoding (4) are skipped, hence there is no video to find below.
  EXPECT_EQ(stages, (std::vector<unsigned int>{1, 2, 5, 0}));
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_FALSE(std::filesystem::exists(folder.substr(0, folder.size() - 1) + ".mp4"));
}

// yuv420p takes even sides only: an odd window, or one resized while
// recording, used to give no video, and the frames were deleted with it.
TEST_F(RecorderTest, AnOddSizedOrResizedWindowStillBecomesAVideo) {
  struct Case {
    int width[2], height[2];
    const char* videoSize;
  };
  // An odd side is rounded up to the next even one: 321 × 241 becomes 322 × 242. After a resize
  // the first frame decides, so the video stays 320 × 240 although the second frame is 400 × 300.
  for (const Case& c : {Case{{321, 321}, {241, 241}, "322x242"}, Case{{320, 400}, {240, 300}, "320x240"}}) {
    mPlatform->width = c.width[0];
    mPlatform->height = c.height[0];
    mPlatform->shade = 0x40;
    Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder(L"/usr/bin/ffmpeg");
    const std::string folder = Narrow(recorder->GetWorkFolder());
    recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
    ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
    Frame();
    // Keeps the two frames apart in time, so the first is shown for a while before the size
    // changes.
    Vantor::System::SuspendThread(200);
    mPlatform->width = c.width[1];
    mPlatform->height = c.height[1];
    // In the first case the size stays the same, and only the new shade makes the second frame
    // differ enough to be stored.
    mPlatform->shade = 0x80;
    Frame();
    recorder->Stop(false);
    ASSERT_TRUE(FramesUntil(*recorder, Stage::kIdle));
    ASSERT_EQ(recorder->GetFrameList().GetSize(), 3u) << "both frames, each with its own size, and the end entry";
    EXPECT_EQ(recorder->GetFrameList()[1].Get<2>().width, c.width[1]);
    const std::string video = folder.substr(0, folder.size() - 1) + ".mp4";
    const std::map<std::string, std::string> probe = ProbeVideo(video);
    // A probe without a width yields "none", so a missing video fails this comparison and does not
    // throw from at.
    EXPECT_EQ(probe.count("width") ? probe.at("width") + "x" + probe.at("height") : "none", c.videoSize);
    EXPECT_FALSE(std::filesystem::exists(folder)) << c.videoSize;
  }
}

// A failed encode used to say "No video: encoder exit code 1" and leave the
// frames' folder behind, a folder of pictures nobody asked for.
TEST_F(RecorderTest, AFailedEncodeSaysWhyInTheEncodersWordsAndLeavesNothingBehind) {
  const std::string stub = mHome + "/failing-encoder";
  // The stub writes a partial file to its last argument, the output, then a progress line ended by
  // a carriage return, the error and an empty line. The recorder has to pick the error out as the
  // last line with text, and delete the partial video.
  WriteScript(stub,
              "for last in \"$@\"; do :; done\nprintf part > \"$last\"\n"
              "echo 'Input #0, concat, from input.txt:' >&2\n"
              "printf 'frame=    1 fps=0.0\\r' >&2\n"
              "printf 'Error while opening encoder for output stream #0:0\\n\\n' >&2\nexit 1\n");
  struct Case {
    std::string encoder;
    std::string message;
  };
  // Each case leaves less to report: an encoder that explains itself, one that fails silently and
  // leaves only its exit code, and a path that cannot be started at all.
  const Case cases[] = {
      {stub, "No video: Error while opening encoder for output stream #0:0"},
      {"/bin/false", "No video: the encoder ended with exit code 1"},
      {"", "No video: the encoder does not start: \"\""},
  };
  for (const Case& c : cases) {
    Vantor::Reference<ScreenRecorderImpl> recorder =
        MakeRecorder(Vantor::WString(Vantor::WStringView(std::wstring(c.encoder.begin(), c.encoder.end()).c_str())));
    const std::string folder = Narrow(recorder->GetWorkFolder());
    recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
    ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
    Frame();
    recorder->Stop(false);
    ASSERT_TRUE(FramesUntil(*recorder, Stage::kIdle));
    ASSERT_EQ(recorder->GetFrameList().GetSize(), 2u) << "the frame and the end entry";
    // The log keeps the messages of the cases before, so the three texts have to differ for each
    // check to prove its own case.
    const std::vector<std::string> logged = Logged();
    EXPECT_NE(std::find(logged.begin(), logged.end(), c.message), logged.end()) << c.encoder;
    EXPECT_FALSE(std::filesystem::exists(folder)) << c.encoder;
    EXPECT_FALSE(std::filesystem::exists(folder.substr(0, folder.size() - 1) + ".mp4")) << c.encoder;
  }
}

// Every frame file used to be synced to the disk as it closed: a stored
// frame waited five times longer for the disk than it took to make.
TEST_F(RecorderTest, ARecordingSyncsNoneOfItsWorkFiles) {
  Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder(L"/usr/bin/ffmpeg");
  const std::string folder = Narrow(recorder->GetWorkFolder());
  // Read after creation and compared after idle, so the count covers frame files, conversion,
  // encoding and clean-up. It is a running total, which is why only the difference matters.
  const std::uint64_t syncs = Vantor::System::Linux::GetDiskSyncCount();
  recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
  Frame();
  // The new shade makes a second stored frame, so more than one work file is written.
  mPlatform->shade = 0x90;
  Frame();
  recorder->Stop(false);
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kIdle));
  ASSERT_EQ(recorder->GetFrameList().GetSize(), 3u) << "two frames stored, converted and listed";
  EXPECT_GT(std::filesystem::file_size(folder.substr(0, folder.size() - 1) + ".mp4"), 0u);
  EXPECT_EQ(Vantor::System::Linux::GetDiskSyncCount(), syncs);
}

// The recording task used to look at the ring every 2 ms, frames or not.
TEST_F(RecorderTest, TheRecordingTaskSleepsUntilAFrameComes) {
  Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder();
  recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
  // Waits made while preparing are left out by counting from here.
  const unsigned int waits = recorder->GetRecordWaits();
  constexpr unsigned int kFrames = 20;
  for (unsigned int frame = 0; frame < kFrames; ++frame) {
    // Room for five looks of a task that polls.
    Vantor::System::SuspendThread(10);
    Frame();
  }
  recorder->Stop(true);
  // With 20 frames the limit is 21, the extra one being the sleep that Stop ends. A task looking
  // every 2 ms would come to about 100 in the same 200 ms.
  EXPECT_LE(recorder->GetRecordWaits() - waits, kFrames + 1) << "at most one sleep per frame";
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kIdle));
}

TEST_F(RecorderTest, StopOutsideRecordingAndStartWhenBusyChangeNothing) {
  Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder();
  // On an idle recorder neither form of Stop may change the stage or call back.
  recorder->Stop(false);
  recorder->Stop(true);
  EXPECT_EQ(recorder->GetStage(), Stage::kIdle);
  EXPECT_TRUE(stages.empty());

  recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  recorder->Stop(false);
  recorder->Stop(true);
  EXPECT_EQ(recorder->GetStage(), Stage::kAllocating) << "the stage moves on frames only";
  // Stop is ignored here and not remembered for later: the recording still begins below and runs
  // its full course.
  EXPECT_EQ(stages, std::vector<unsigned int>{1}) << "Stop while allocating";

  FakePlatformWindow& other = *new (Vantor::Heap{}) FakePlatformWindow();
  Vantor::Reference<FakePlatformWindow, false> otherHeld(&other);
  // Declared after the platform window it is built on, so it is destroyed before it.
  Vantor::Reference<Vantor::GLX::Core::Testing::TestWindow, false> otherWindow(
      new (Vantor::Heap{}) Vantor::GLX::Core::Testing::TestWindow(other, "other"));
  // A second Start is tried both while allocating and, below, while recording.
  recorder->Start(*otherWindow, Vantor::Flags<unsigned char>(0));
  EXPECT_EQ(&recorder->GetWindow(), mWindow.Get()) << "the window is not replaced";
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
  recorder->Start(*otherWindow, Vantor::Flags<unsigned char>(0));
  EXPECT_EQ(&recorder->GetWindow(), mWindow.Get());
  recorder->Stop(false);
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kIdle));
  recorder->Stop(true);
  EXPECT_EQ(stages, (std::vector<unsigned int>{1, 2, 3, 4, 5, 0}));
  // The refused window was never captured, not even once to try it.
  EXPECT_EQ(other.exports, 0u);
}

TEST_F(RecorderTest, AWindowThatCannotBeCapturedStartsNothing) {
  Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder();
  // The recorder learns this format from the export buffer and refuses before its first stage, so
  // no status call is made.
  mPlatform->format = 2;
  recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  EXPECT_EQ(recorder->GetStatus(), 0u);
  EXPECT_EQ(&recorder->GetWindow(), mWindow.Get()) << "the window is kept";
  Frame();
  EXPECT_TRUE(stages.empty());
  // Put back to a format that can be recorded, so that the null window is refused for its own
  // sake.
  mPlatform->format = 0;
  recorder->Start(Vantor::GLX::Core::Testing::TreeWorld::NullWindowOf(), Vantor::Flags<unsigned char>(0));
  EXPECT_EQ(recorder->GetStatus(), 0u) << "the null window";
}

TEST_F(RecorderTest, DestroyingARecordingRecorderAbortsIt) {
  Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder();
  const std::string folder = Narrow(recorder->GetWorkFolder());
  recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
  // Drops the calls made so far; what follows comes from the destructor alone.
  stages.clear();
  recorder = nullptr;
  // The final idle stage is not reported, as the recorder is gone by then.
  EXPECT_EQ(stages, std::vector<unsigned int>{5}) << "one status call, at clean-up";
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the clean-up task ended before the destructor returned";
  // The clock must no longer know the recorder, or this frame would call into a destroyed object.
  Frame();
}

TEST_F(RecorderTest, ASecondRecordingGetsAFolderOfItsOwn) {
  Vantor::Reference<ScreenRecorderImpl> recorder = MakeRecorder();
  recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
  recorder->Stop(true);
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kIdle));
  EXPECT_FALSE(std::filesystem::exists(Narrow(recorder->GetWorkFolder())));
  recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  // Looked at before any frame runs, so Start itself has to make the folder. The first one was
  // deleted by the clean-up above.
  EXPECT_TRUE(std::filesystem::is_directory(Narrow(recorder->GetWorkFolder())))
      << "a new folder for the second recording";
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kRecording));
  recorder->Stop(true);
  ASSERT_TRUE(FramesUntil(*recorder, Stage::kIdle));
}

TEST_F(RecorderTest, EmptyCallbacksAreNotCalled) {
  // Both callbacks are left empty. The aborted run below passes the start of recording, where the
  // file callback is due, and several stage changes, where the status callback is.
  Vantor::Reference<ScreenRecorder> recorder(ScreenRecorder::Create(L"", {}, {}));
  auto& impl = static_cast<ScreenRecorderImpl&>(*recorder);
  recorder->Start(*mWindow, Vantor::Flags<unsigned char>(0));
  ASSERT_TRUE(FramesUntil(impl, Stage::kRecording));
  recorder->Stop(true);
  ASSERT_TRUE(FramesUntil(impl, Stage::kIdle));
}

TEST(ConversionTasks, AllProcessorsButTwoAndAtLeastOne) {
  // The pairs are processors and tasks: 8 - 2 = 6, while 1, 2 and 3 all give 1. For 0 the
  // subtraction must not be done in unsigned numbers, where 0 - 2 would wrap to 4294967294.
  const unsigned int expected[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 6}, {0, 1}};
  for (const auto& [processors, tasks] : expected)
    EXPECT_EQ(ScreenRecorderImpl::ConversionTaskCount(processors), tasks) << processors;
}

}  // namespace
}  // namespace ORV::Testing
