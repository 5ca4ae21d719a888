/*
 * Stores small frames through FrameStore, turns them into PNG files with ConvertFrames and checks
 * the files against the pixels put in. Store writes a raw file and a list entry whose name both
 * files share; ConvertFrames takes the list, the number of tasks and one task's index, and deletes
 * a raw file once it has read it. The tests run the tasks in turn, at once and on damaged input,
 * and a Python script reads the formats independently.
 */
#include "framework/core/Checksum.h"
#include "framework/gui/render/PNG.h"
#include "framework/system/tests/AppFixture.h"
#include "shell/recorder/FrameConvert.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace ORV {
namespace {

// The expected starts are size / count, rounded down, times index. For 10 entries and 3 tasks the
// stripe is 3, so index 2 starts at 6. With 2 entries and 4 tasks the stripe is 0, and even index
// 3 starts at 0.
TEST(ConversionStartTest, EachTaskStartsAtItsStripe) {
  struct Case {
    unsigned int size, count, index, start;
  };
  const Case cases[] = {{10, 2, 0, 0}, {10, 2, 1, 5}, {10, 3, 0, 0}, {10, 3, 1, 3},
                        {10, 3, 2, 6}, {2, 4, 3, 0},  {0, 1, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ConversionStart(c.size, c.count, c.index), c.start) << c.size << " " << c.count << " " << c.index;
}

class FrameConvertTest : public Vantor::System::Linux::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    char pattern[] = "/tmp/kerf-convert-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The slash at the end matters: file names are appended to the folder as they are.
    mFolder = std::string(pattern) + "/";
    mWide = Vantor::WString(Vantor::WStringView(std::wstring(mFolder.begin(), mFolder.end()).c_str()));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
    AppTest::TearDown();
  }
  /// Stores a frame of 2 × 2 points at density 1 in shade through the store.
  void StoreFrame(FrameStore& store, double time, unsigned char shade) {
    QueuedFrame frame;
    frame.time = time;
    frame.info = {2, 2, 0, 1};
    frame.pixels.SetSizeForOverwrite(12);
    // Each byte differs from its neighbours, so a shifted or swapped channel shows. Frames of
    // equal shade have equal pixels.
    for (unsigned int i = 0; i < 12; ++i) frame.pixels[i] = static_cast<unsigned char>(shade + i);
    store.Store(frame);
  }
  // A file that cannot be opened also reads as empty, so an empty result alone does not prove that
  // the file exists.
  std::vector<unsigned char> Read(const std::string& name) const {
    std::ifstream in(mFolder + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::string Narrow(const Vantor::WString& text) { return std::string(text.begin(), text.end()); }

  std::string mFolder;
  Vantor::WString mWide;
  Vantor::Array<FrameEntry> mList;
  CursorImage mCursors[13];
};

TEST_F(FrameConvertTest, EveryListedFrameBecomesOnePNGOfItsPixels) {
  FrameStore store(mWide.GetView(), mList, mCursors, false);
  for (unsigned int i = 0; i < 5; ++i) StoreFrame(store, 0.1 * (i + 1), static_cast<unsigned char>(i * 20));
  StoreFrame(store, 0.6, 0);  // listed a second time
  ASSERT_EQ(mList.GetSize(), 6u);
  for (unsigned int task = 0; task < 2; ++task) ConvertFrames(mWide.GetView(), mList, 2, task);
  for (unsigned int i = 0; i < 5; ++i) {
    const std::string name = Narrow(mList[i].Get<1>());
    EXPECT_FALSE(std::filesystem::exists(mFolder + name + ".raw")) << i;
    const std::vector<unsigned char> png = Read(name + ".png");
    const auto decoded = Vantor::GLX::Detail::DecodePNG({png.data(), static_cast<unsigned int>(png.size())}, 1);
    ASSERT_EQ(decoded.Get<0>().width, 2) << i;
    ASSERT_EQ(decoded.Get<1>().GetSize(), 16u) << i << ": RGBA as decoded";
    // Byte 4 of the RGBA output is the second pixel's red, which was byte 3 of the RGB input: for
    // i = 4 the shade is 80 and the value 83.
    EXPECT_EQ(decoded.Get<1>()[4], i * 20 + 3) << i << ": the second pixel's red";
  }
}

TEST_F(FrameConvertTest, ARawFileTooShortOrOfTheWrongSizeGivesAnEmptyPNG) {
  FrameStore store(mWide.GetView(), mList, mCursors, false);
  StoreFrame(store, 0.1, 1);
  StoreFrame(store, 0.2, 2);
  const std::string shortName = Narrow(mList[0].Get<1>());
  // Two bytes are fewer than the four that hold the pixel count at the start of a raw file.
  std::ofstream(mFolder + shortName + ".raw", std::ios::binary | std::ios::trunc) << "ab";
  // 3 x 2 points need 18 bytes, but the raw file unpacks to the 12 that were stored.
  mList[1].Get<2>() = {3, 2, 0, 1};  // not the size of its pixels
  const std::string wrongName = Narrow(mList[1].Get<1>());
  ConvertFrames(mWide.GetView(), mList, 1, 0);
  EXPECT_TRUE(Read(shortName + ".png").empty());
  EXPECT_TRUE(std::filesystem::exists(mFolder + shortName + ".raw")) << "nothing read, nothing deleted";
  EXPECT_TRUE(std::filesystem::exists(mFolder + wrongName + ".png"));
  EXPECT_TRUE(Read(wrongName + ".png").empty());
  // This raw file could be read, so it is deleted although its pixels did not fit.
  EXPECT_FALSE(std::filesystem::exists(mFolder + wrongName + ".raw"));
}

TEST_F(FrameConvertTest, TasksRunningAtOnceConvertEachFrameOnceEvenWhenFewerThanTheTasks) {
  FrameStore store(mWide.GetView(), mList, mCursors, false);
  for (unsigned int i = 0; i < 3; ++i) StoreFrame(store, 0.1 * (i + 1), static_cast<unsigned char>(i * 50));
  std::vector<std::thread> tasks;
  // Six tasks for three frames make the stripe 0, so they all start at entry 0 and compete for the
  // same files.
  for (unsigned int task = 0; task < 6; ++task)
    tasks.emplace_back([this, task] { ConvertFrames(mWide.GetView(), mList, 6, task); });
  for (std::thread& task : tasks) task.join();
  for (unsigned int i = 0; i < 3; ++i) {
    const std::string name = Narrow(mList[i].Get<1>());
    EXPECT_FALSE(std::filesystem::exists(mFolder + name + ".raw")) << i;
    const std::vector<unsigned char> png = Read(name + ".png");
    const auto decoded = Vantor::GLX::Detail::DecodePNG({png.data(), static_cast<unsigned int>(png.size())}, 1);
    ASSERT_EQ(decoded.Get<1>().GetSize(), 16u) << i << ": one whole PNG, not two written over each other";
    EXPECT_EQ(decoded.Get<1>()[0], i * 50) << i;
  }
}

/// Reads a frame's name, its raw file and its PNG with Python's struct, lz4
/// and PIL; prints "ok" or what differs from the pixels it makes itself.
constexpr const char* kPythonCheck = R"(import struct, sys, lz4.block
from PIL import Image
folder, name, checksum, cursor, x, y, width, height = sys.argv[1:9]
width, height = int(width), int(height)
pixels = bytes((i * 7 + 3) & 255 for i in range(width * height * 3))
expected = (struct.pack('<Q', int(checksum)) + struct.pack('<Ihh', int(cursor), int(x), int(y))).hex()
if name != expected: sys.exit('name ' + name + ' is not ' + expected)
raw = open(folder + 'copy.raw', 'rb').read()
count, = struct.unpack('<I', raw[:4])
if count != len(pixels): sys.exit('count %d' % count)
if lz4.block.decompress(raw[4:], uncompressed_size=count) != pixels: sys.exit('raw pixels differ')
image = Image.open(folder + name + '.png')
if image.mode != 'RGB' or image.size != (width, height): sys.exit('png %s %s' % (image.mode, image.size))
if image.tobytes() != pixels: sys.exit('png pixels differ')
print('ok')
)";

TEST_F(FrameConvertTest, NamesRawFilesAndPNGsReadTheSameInPython) {
  FrameStore store(mWide.GetView(), mList, mCursors, false);
  QueuedFrame frame;
  frame.time = 0.5;
  // Five points make a row of 15 bytes, not a multiple of four, so padding between rows would
  // show.
  frame.info = {5, 3, 0, 1};
  frame.pixels.SetSizeForOverwrite(5 * 3 * 3);
  // The script makes the same bytes by the same formula, so both must change together. Values wrap
  // at 256: i = 37 gives 262, stored as 6.
  for (unsigned int i = 0; i < frame.pixels.GetSize(); ++i) frame.pixels[i] = static_cast<unsigned char>(i * 7 + 3);
  // -3 and 258 test the sign and byte order in the name: as little-endian 16-bit values they are
  // FD FF and 02 01.
  frame.mouse = MouseState{8, -3, 258};
  const unsigned long long checksum = Vantor::Data::CalculateChecksum64(frame.pixels.GetView());
  store.Store(frame);
  ASSERT_EQ(mList.GetSize(), 1u);
  const std::string name = Narrow(mList[0].Get<1>());
  // Copied before the conversion, which deletes the raw file the script has to read.
  std::filesystem::copy_file(mFolder + name + ".raw", mFolder + "copy.raw");
  ConvertFrames(mWide.GetView(), mList, 1, 0);
  std::ofstream(mFolder + "check.py") << kPythonCheck;
  // Debian's python3, where python3-lz4 and python3-pil live.
  const std::string command = "/usr/bin/python3 '" + mFolder + "check.py' '" + mFolder + "' " + name + " " +
                              std::to_string(checksum) + " 8 -3 258 5 3 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // On a difference the script ends through sys.exit with a text, which gives a status other than
  // 0 and prints to the error stream; the command joins that stream to the output, so the text
  // appears here.
  EXPECT_EQ(pclose(pipe), 0) << output;
  EXPECT_EQ(output, "ok\n");
}

}  // namespace
}  // namespace ORV
