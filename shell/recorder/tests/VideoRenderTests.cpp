/*
 * Checks the stage that turns a recording's stored frames into an mp4 file. The path, size and
 * last-line helpers run through plain tables, and RenderVideo runs through a fixture with its own
 * temporary folder. Most fixture tests use a shell script as the encoder, which writes down its
 * arguments, so that the command line and input.txt can be compared exactly; the last two run
 * ffmpeg and look at the decoded pictures. AddFrame fills mList and a render appends an end entry
 * to it, so a test that renders more than once puts its list back in between.
 */
#include "framework/system/tests/AppFixture.h"
#include "shell/recorder/FrameConvert.h"
#include "shell/recorder/VideoRender.h"
#include "shell/recorder/tests/VideoFixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ORV::Testing {
namespace {

// Cuts each wide character down to one char, so it is right only for ASCII text such as the paths
// and names used here.
std::string Narrow(const Vantor::WString& text) { return std::string(text.begin(), text.end()); }
// Widens byte by byte without decoding UTF-8, and c_str() ends the text at its first NUL, so this
// too is for plain ASCII.
Vantor::WString Wide(const std::string& text) {
  return Vantor::WString(Vantor::WStringView(std::wstring(text.begin(), text.end()).c_str()));
}

/// One frame of the video's 30/s grid, and a little for ffprobe's rounding.
constexpr double kVideoFrame = 1.0 / 30 + 0.002;

// The name stays empty because the size tests read no picture from disk; only width, height and
// density matter to them.
FrameEntry Entry(double time, int width, int height, int density = 1) {
  return FrameEntry(time, Vantor::WString(), Vantor::System::BitmapInfo{width, height, 0, density});
}

TEST(VideoPathTest, EveryTrailingSlashGivesWayToTheExtension) {
  // The slashes go before ".mp4" is added, so the video lands beside the folder and not in it. For
  // "/" nothing is left but the extension.
  const char* cases[][2] = {{"/d/ScreenCapture/Kerf/17/", "/d/ScreenCapture/Kerf/17.mp4"},
                            {"/d/ScreenCapture/Kerf/17///", "/d/ScreenCapture/Kerf/17.mp4"},
                            {"/d/17", "/d/17.mp4"},
                            {"/", ".mp4"}};
  for (const auto& [folder, video] : cases) EXPECT_EQ(Narrow(VideoPath(Wide(folder).GetView())), video) << folder;
}

// yuv420p takes only even sides: without the scale an odd capture, or a
// window resized while recording, gave no video at all.
TEST(ScaledVideoSizeTest, OnlyFramesOfOneEvenSizeGoUnscaled) {
  // A width and height of 0 stand for "no scaling needed".
  struct Case {
    std::vector<FrameEntry> list;
    int width, height;
  };
  // Sizes are compared in pixels, so 160x120 at density 2 equals 320x240 at density 1. Otherwise
  // the first frame decides, each side rounded up to even: 401x300 followed by 320x240 gives
  // 402x300. Two even sizes that differ still need scaling, to the first one.
  const Case cases[] = {
      {{Entry(0, 320, 240), Entry(0.1, 320, 240)}, 0, 0},
      {{Entry(0, 160, 120, 2), Entry(0.1, 320, 240)}, 0, 0},  // the same pixels
      {{Entry(0, 321, 241), Entry(0.1, 321, 241)}, 322, 242},
      {{Entry(0, 320, 241)}, 320, 242},
      {{Entry(0, 320, 240), Entry(0.1, 400, 300), Entry(0.2, 400, 300)}, 320, 240},
      {{Entry(0, 401, 300), Entry(0.1, 320, 240)}, 402, 300},
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    Vantor::Array<FrameEntry> list;
    for (const FrameEntry& entry : c.list) list.Append(entry);
    const Vantor::System::Size<int> size = ScaledVideoSize(list);
    EXPECT_EQ(size.width, c.width) << c.list.size();
    EXPECT_EQ(size.height, c.height) << c.list.size();
  }
}

TEST(LastLineTest, TheLastLineWithMoreThanBlanksWithoutThem) {
  // Both \r and \n end a line, because ffmpeg redraws its progress with \r. In the second case the
  // pieces after "frame=  2" are blank or empty and are passed over, while the blanks inside the
  // line found stay.
  const char* cases[][2] = {
      {"Input #0\nError opening output file\n", "Error opening output file"},
      {"frame=  1\rframe=  2\r  \n\n", "frame=  2"},
      {"one line, no end", "one line, no end"},
      {"\tError\t\r\n", "Error"},
      {"\n\r \n", ""},
      {"", ""},
  };
  for (const auto& [text, line] : cases) {
    const Vantor::CStringView found = LastLine(Vantor::CStringView(text));
    // Built from pointer and size, since a view need not end with a NUL.
    EXPECT_EQ(std::string(found.GetData(), found.GetSize()), line) << text;
  }
}

/// The mean of the blue bytes of count RGB bytes.
double MeanBlue(const unsigned char* pixels, std::size_t count) {
  // Blue is the third byte of a pixel, hence the start at 2 and the step of 3. The count is in
  // bytes and must cover at least one pixel, or the division is 0 by 0.
  double sum = 0;
  for (std::size_t at = 2; at < count; at += 3) sum += pixels[at];
  return sum / static_cast<double>(count / 3);
}

/// A work folder of stored frames, a stub encoder that writes its arguments
/// down, and the real one.
class VideoRenderTest : public Vantor::System::Linux::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kerf-video-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mBase = pattern;
    // The closing slash lets tests append file names directly. The video belongs next to this
    // folder, in mBase, so removing mBase clears both.
    mFolder = mBase + "/work/";
    std::filesystem::create_directory(mFolder);
    mWide = Wide(mFolder);
  }
  void TearDown() override {
    // With an error code remove_all reports a failure instead of throwing out of the teardown. If
    // SetUp failed before mBase was set, the empty path removes nothing.
    std::error_code ignored;
    std::filesystem::remove_all(mBase, ignored);
    AppTest::TearDown();
  }

  /// Stores a width × height frame at density 1: red across, green down, blue the shade.
  void AddFrame(double time, int width, int height, unsigned char shade) {
    // The store lives for one frame only. What lasts between calls is mList, mCursors and the
    // files in the folder, and a picture stored before still gets its old name again.
    FrameStore store(mWide.GetView(), mList, mCursors, false);
    QueuedFrame frame;
    frame.time = time;
    frame.info = {width, height, 0, 1};
    // The bytes start out unset; the loops below write all of them.
    frame.pixels.SetSizeForOverwrite(static_cast<unsigned int>(width * height * 3));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Rows follow each other without padding: in an 8x6 frame pixel (7, 5) starts at byte (5 *
        // 8 + 7) * 3 = 141, the last three of 144.
        unsigned char* pixel = frame.pixels.GetData() + (y * width + x) * 3;
        // Dividing by the width keeps the value below 255: at width 8 the last column gets 7 * 255
        // / 8 = 223.
        pixel[0] = static_cast<unsigned char>(x * 255 / width);
        pixel[1] = static_cast<unsigned char>(y * 255 / height);
        pixel[2] = shade;
      }
    store.Store(frame);
  }

  /// A stub encoder: writes its arguments one a line, runs extra, writes
  /// the video unless told not to, and exits with exitCode.
  std::string Stub(int exitCode = 0, const std::string& extra = "", bool writesVideo = true) {
    // The script empties this log at the start of each run, so Arguments() shows the latest run
    // only. The extra commands come after the arguments are logged and before the video is
    // written.
    const std::string log = mBase + "/arguments.txt";
    std::string body =
        ": > '" + log + "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done\n" + extra + "\n";
    // The empty loop leaves the last argument in $last, which is the output path. printf adds no
    // line end, so the file holds exactly "video".
    if (writesVideo) body += "for last in \"$@\"; do :; done\nprintf video > \"$last\"\n";
    body += "exit " + std::to_string(exitCode) + "\n";
    WriteScript(mBase + "/encoder", body);
    return mBase + "/encoder";
  }
  /// The stage for a recording whose stop time is unknown (0) or stopTime.
  bool Render(const std::string& encoder, const std::string& folder = "", double stopTime = 0) {
    // An empty folder selects the fixture's own; another spelling of the same folder can be passed
    // instead.
    const Vantor::WString wide = folder.empty() ? mWide : Wide(folder);
    return RenderVideo(Wide(encoder).GetView(), wide.GetView(), mList, stopTime);
  }
  std::vector<std::string> Arguments() const {
    // A missing log gives an empty list, the same as a run without arguments; a test that must
    // tell them apart checks for the file.
    std::ifstream in(mBase + "/arguments.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The stored name has neither folder nor extension; callers add mFolder and ".png".
  std::string Name(unsigned int entry) const { return Narrow(mList[entry].Get<1>()); }
  std::string Video() const { return mBase + "/work.mp4"; }
  // Makes the PNG files that input.txt names. Only the tests with the real ffmpeg need it, as the
  // stub never opens a picture.
  void Convert() { ConvertFrames(mWide.GetView(), mList, 1, 0); }

  std::string mBase;
  std::string mFolder;
  Vantor::WString mWide;
  // Grows by one entry with each AddFrame and by the end entry when a video is rendered.
  Vantor::Array<FrameEntry> mList;
  CursorImage mCursors[13];
};

/// The video's options, for a video of seconds (written with 8 decimals).
std::vector<std::string> VideoArguments(const char* seconds = "0.10000000") {
  // These are 18 arguments. After the 7 of the input they start at index 7, which puts "-crf" at
  // 19 and "-t" at 23.
  return {"-c:v",  "libx264",  "-r",      "30",   "-minrate", "4096k", "-maxrate", "4096k", "-bufsize",
          "4096k", "-pix_fmt", "yuv420p", "-crf", "20",       "-vf",   "fps=30",   "-t",    seconds};
}

TEST_F(VideoRenderTest, TheEncoderGetsTwentySixArgumentsItsPathsUnquoted) {
  AddFrame(0.0, 8, 6, 1);
  ASSERT_TRUE(Render(Stub()));
  std::vector<std::string> expected = {"-y", "-f", "concat", "-safe", "0", "-i", mFolder + "input.txt"};
  for (const std::string& argument : VideoArguments()) expected.push_back(argument);
  expected.push_back(Video());
  EXPECT_EQ(Arguments(), expected);
  // 7 for the input, 18 for the video and the output path.
  EXPECT_EQ(expected.size(), 26u);
  EXPECT_EQ(Read(Video()), "video");
}

// The video used to hold its last picture for up to as long as the gap
// before it ("-r" alone guesses the last picture's length at the end), and
// to end 0.1 s after the last change, however long the recording went on.
TEST_F(VideoRenderTest, TheVideoLastsFromTheFirstFrameUntilTheRecordingStopped) {
  AddFrame(0.25, 8, 6, 1);
  AddFrame(1.5, 8, 6, 2);
  // Kept because rendering appends the end entry; a second render from the same list would take
  // that for a frame.
  const Vantor::Array<FrameEntry> recorded = mList;
  struct Case {
    double stopTime;
    double end;
    const char* seconds;
  };
  // The length counts from the first frame at 0.25, so a stop at 4.0 gives 3.75. A stop no later
  // than the last frame falls back to 0.1 s after it: 1.6 - 0.25 = 1.35. The long constant is the
  // float 0.1 widened to double, which the exact comparison below needs.
  const Case cases[] = {{4.0, 4.0, "3.75000000"}, {1.5, 1.5 + 0.10000000149011612, "1.35000000"}};
  for (const Case& c : cases) {
    mList = recorded;
    ASSERT_TRUE(Render(Stub(), "", c.stopTime));
    ASSERT_EQ(mList.GetSize(), 3u);
    EXPECT_EQ(mList[2].Get<0>(), c.end) << c.stopTime;
    EXPECT_EQ(Narrow(mList[2].Get<1>()), Name(1)) << "the last picture until the end";
    const std::vector<std::string> arguments = Arguments();
    ASSERT_EQ(arguments.size(), 26u);
    EXPECT_EQ(arguments[23], "-t");
    EXPECT_EQ(arguments[24], c.seconds) << c.stopTime;
  }
}

TEST_F(VideoRenderTest, AWorkFolderEndingInSeveralSlashesGivesTheSameVideoPath) {
  AddFrame(0.0, 8, 6, 1);
  // The folder now ends in three slashes, and the path must still come out as work.mp4 in mBase.
  ASSERT_TRUE(Render(Stub(), mFolder + "//"));
  const std::vector<std::string> arguments = Arguments();
  ASSERT_EQ(arguments.size(), 26u);
  EXPECT_EQ(arguments.back(), Video());
}

// The sound track used to follow the video options, which ffmpeg then
// applied to the WAV input, and failed.
TEST_F(VideoRenderTest, ASoundTrackThereBeforeEncodingIsTheSecondInputAndALaterOneIsIgnored) {
  AddFrame(0.0, 8, 6, 1);
  const Vantor::Array<FrameEntry> recorded = mList;
  // The stub places the file while it runs: after the arguments were made.
  ASSERT_TRUE(Render(Stub(0, "printf RIFF > '" + mFolder + "audio.wav'")));
  EXPECT_EQ(Arguments().size(), 26u) << "placed later";

  mList = recorded;
  // This stub places nothing: audio.wav is still in the folder from the run before, so it is there
  // when the arguments are made.
  ASSERT_TRUE(Render(Stub()));
  std::vector<std::string> expected = {
      "-y", "-f", "concat", "-safe", "0", "-i", mFolder + "input.txt", "-i", mFolder + "audio.wav"};
  for (const std::string& argument : VideoArguments()) expected.push_back(argument);
  for (const char* argument : {"-c:a", "aac", "-b:a", "192k"}) expected.push_back(argument);
  expected.push_back(Video());
  EXPECT_EQ(Arguments(), expected);
  // The 26 of a silent video, 2 for the second input and 4 for the sound codec.
  EXPECT_EQ(expected.size(), 32u);
}

TEST_F(VideoRenderTest, FramesOfAnOddSizeAreScaledAfterTheQualityAndAResizeKeepsTheFilters) {
  AddFrame(0.0, 7, 5, 1);
  AddFrame(0.5, 9, 6, 2);
  ASSERT_TRUE(Render(Stub()));
  const std::vector<std::string> arguments = Arguments();
  // Only "-reinit_filter 0" adds arguments, 2 to the usual 26. The scale shares the one "-vf"
  // value with the frame rate, since a second "-vf" would replace the first.
  ASSERT_EQ(arguments.size(), 28u);
  EXPECT_EQ((std::vector<std::string>(arguments.begin(), arguments.begin() + 4)),
            (std::vector<std::string>{"-y", "-reinit_filter", "0", "-f"}))
      << "an input option, before the list";
  // Index 19 without the two arguments in front, so 21 here.
  EXPECT_EQ(arguments[21], "-crf");
  EXPECT_EQ(arguments[23], "-vf");
  EXPECT_EQ(arguments[24], "scale=8:6,fps=30") << "the first frame's size, rounded up to even";
}

TEST_F(VideoRenderTest, OneFrameGivesThreeLinesAndTheDefaultDuration) {
  AddFrame(0.0, 8, 6, 1);
  ASSERT_TRUE(Render(Stub()));
  const std::string file = "file '" + Name(0) + ".png'\n";
  // The picture is named again after its duration because the end entry carries the same name.
  EXPECT_EQ(Read(mFolder + "input.txt"), file + "duration 0.10000000\n" + file);
  ASSERT_EQ(mList.GetSize(), 2u) << "the end entry stays";
  // The entry keeps the widened float 0.1 in full, which the list file shows rounded to eight
  // decimals.
  EXPECT_EQ(mList[1].Get<0>(), 0.10000000149011612);
}

TEST_F(VideoRenderTest, DurationsAreTheTimeDifferencesWithEightDecimals) {
  AddFrame(0.0, 8, 6, 1);
  AddFrame(0.04, 8, 6, 2);
  AddFrame(1.5, 8, 6, 1);  // the first screen again, under its old name
  // An old, longer list in its place is replaced whole.
  std::ofstream(mFolder + "input.txt") << std::string(1000, 'x');
  ASSERT_TRUE(Render(Stub()));
  // The expected text below relies on this: the third entry and the end entry both point to the
  // first picture's file.
  ASSERT_EQ(Name(2), Name(0));
  const std::string first = "file '" + Name(0) + ".png'\n";
  const std::string second = "file '" + Name(1) + ".png'\n";
  EXPECT_EQ(Read(mFolder + "input.txt"), first + "duration 0.04000000\n" + second + "duration 1.46000000\n" + first +
                                             "duration 0.10000000\n" + first);
}

TEST_F(VideoRenderTest, NoKeptFrameWritesNoListAndRunsNothing) {
  EXPECT_TRUE(Render(Stub())) << "nothing was due";
  EXPECT_FALSE(std::filesystem::exists(mFolder + "input.txt"));
  EXPECT_FALSE(std::filesystem::exists(mBase + "/arguments.txt"));
  // Without a frame there is no end entry either, and the result is still true, so a caller cannot
  // take true to mean that a video exists.
  EXPECT_TRUE(mList.Empty());
}

// The result used to be ignored, and the clean-up then deleted the only
// copy of the recording.
TEST_F(VideoRenderTest, AnEncoderThatFailsOrIsMissingMakesNoVideo) {
  AddFrame(0.0, 8, 6, 1);
  const Vantor::Array<FrameEntry> recorded = mList;
  struct Case {
    const char* what;
    int exitCode;
    bool writesVideo;
    bool made;
  };
  // The first case leaves a file but exits with 1, the second exits with 0 but leaves no file.
  // Each must fail, so neither the exit code nor the file is enough alone.
  for (const Case& c : {Case{"exits with an error", 1, true, false}, Case{"writes no video", 0, false, false},
                        Case{"succeeds", 0, true, true}}) {
    // Without this the case that writes no video would find the file left by the case before it.
    std::filesystem::remove(Video());
    mList = recorded;
    EXPECT_EQ(Render(Stub(c.exitCode, "", c.writesVideo)), c.made) << c.what;
  }
  std::filesystem::remove(Video());
  mList = recorded;
  EXPECT_FALSE(Render(mBase + "/no-such-encoder"));
  mList = recorded;
  EXPECT_FALSE(Render(""));
}

TEST_F(VideoRenderTest, TheRealEncoderMakesAVideoWhoseFramesMatchTheirPNGs) {
  AddFrame(0.0, 320, 240, 30);
  AddFrame(0.4, 320, 240, 220);
  AddFrame(1.0, 320, 240, 30);
  // Must come before the render, as ffmpeg opens the PNG files named in the list.
  Convert();
  ASSERT_TRUE(Render("/usr/bin/ffmpeg"));
  std::map<std::string, std::string> probe = ProbeVideo(Video());
  EXPECT_EQ(probe["codec_name"], "h264");
  EXPECT_EQ(probe["pix_fmt"], "yuv420p");
  EXPECT_EQ(probe["r_frame_rate"], "30/1");
  EXPECT_EQ(probe["width"], "320");
  EXPECT_EQ(probe["height"], "240");
  // std::stod throws on an empty string, so a failed probe has to stop the test here.
  ASSERT_FALSE(probe["duration"].empty());
  // The video ends with the end entry, to a frame of the 30/s grid.
  EXPECT_NEAR(std::stod(probe["duration"]), 1.1, kVideoFrame);

  const std::vector<unsigned char> frames = DecodeVideo(Video());
  const size_t frameBytes = 320 * 240 * 3;
  EXPECT_NEAR(static_cast<double>(frames.size() / frameBytes), 1.1 * 30, 1.0);
  for (unsigned int k = 0; k < 3; ++k) {
    // The middle of an entry's time is farthest from the picture changes, so being a frame off
    // does no harm. For the last entry k + 1 is the end entry: (1.0 + 1.1) / 2 = 1.05 s gives
    // frame 31.
    const double middle = (mList[k].Get<0>() + mList[k + 1].Get<0>()) / 2;
    const size_t index = static_cast<size_t>(middle * 30);
    // The + 1 makes this "at most": the whole frame must lie within the decoded bytes before PSNR
    // reads it.
    ASSERT_LT((index + 1) * frameBytes, frames.size() + 1) << k;
    const std::vector<unsigned char> own = ReadPNGPixels(mFolder + Name(k) + ".png");
    // Picks a picture of the other shade: entry 1 for k = 0 and 2, entry 0 for k = 1.
    const std::vector<unsigned char> other = ReadPNGPixels(mFolder + Name(1 - k % 2) + ".png");
    ASSERT_EQ(own.size(), frameBytes) << k;
    EXPECT_GE(PSNR(own.data(), frames.data() + index * frameBytes, frameBytes), 35.0) << "entry " << k;
    // The pictures differ by 190 in blue alone, a mean square error of 190 * 190 / 3, or about 7.3
    // dB, far below the limit. This shows that the 35 dB above comes from the right picture and
    // not from a loose measure.
    EXPECT_LT(PSNR(other.data(), frames.data() + index * frameBytes, frameBytes), 20.0) << "entry " << k;
  }
}

TEST_F(VideoRenderTest, AnOddSizeAndAResizeStillGiveVideos) {
  struct Case {
    int width[2], height[2];
    const char* videoWidth;
    const char* videoHeight;
  };
  // The first case has odd sides that never change; the second has even sides that change midway,
  // and the video keeps the first size.
  for (const Case& c : {Case{{321, 321}, {241, 241}, "322", "242"}, Case{{320, 400}, {240, 300}, "320", "240"}}) {
    mList = Vantor::Array<FrameEntry>();
    std::filesystem::remove(Video());
    AddFrame(0.0, c.width[0], c.height[0], 30);
    AddFrame(0.5, c.width[1], c.height[1], 220);
    Convert();
    ASSERT_TRUE(Render("/usr/bin/ffmpeg")) << c.width[1];
    std::map<std::string, std::string> probe = ProbeVideo(Video());
    EXPECT_EQ(probe["width"], c.videoWidth);
    EXPECT_EQ(probe["height"], c.videoHeight);
    ASSERT_FALSE(probe["duration"].empty());
    EXPECT_NEAR(std::stod(probe["duration"]), 0.6, kVideoFrame) << c.width[1];
    // A resize used to make ffmpeg build its filters anew, which dropped every picture before it.
    const std::vector<unsigned char> frames = DecodeVideo(Video());
    const std::size_t frameBytes = std::stoul(probe["width"]) * std::stoul(probe["height"]) * 3;
    ASSERT_EQ(frames.size() / frameBytes, 18u) << c.width[1] << ": 0.6 s at 30 frames a second";
    // The change is at 0.5 s, frame 15: frame 7 (0.23 s) lies well before it and frame 16 (0.53 s)
    // just after. The mean of blue is compared because a scaled frame no longer matches its PNG
    // pixel by pixel.
    EXPECT_NEAR(MeanBlue(frames.data() + 7 * frameBytes, frameBytes), 30, 12) << c.width[1] << ": the first picture";
    EXPECT_NEAR(MeanBlue(frames.data() + 16 * frameBytes, frameBytes), 220, 12) << c.width[1] << ": the second";
  }
}

}  // namespace
}  // namespace ORV::Testing
