/*
 * Checks how frames become files on disk and how the pointer's picture is painted into a frame. A
 * frame's name is made from its pixel checksum and mouse state, so equal scenes get equal names
 * and can share one file, while the list keeps an entry for each stored moment. The main test
 * feeds the store a short script of frames, then compares the list with the folder and unpacks one
 * file. The cursor test works on plain pixel arrays and needs neither folder nor app.
 */
#include "framework/core/Compression.h"
#include "framework/system/tests/AppFixture.h"
#include "shell/recorder/FrameStore.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ORV {
namespace {

// Converts character by character, which suits ASCII text such as the hexadecimal names used here.
std::string Narrow(const Vantor::WString& text) { return std::string(text.begin(), text.end()); }

TEST(FrameNameTest, ChecksumThenMouseStateInLittleEndianHex) {
  // The 16 bytes give 32 digits: eight of checksum, four of cursor (12 is 0c000000), two of x (-3
  // is 0xfffd, so fdff) and two of y (258 is 0x0102, so 0201).
  EXPECT_EQ(Narrow(FrameName(0x0123456789abcdefull, MouseState{12, -3, 258})), "efcdab89674523010c000000fdff0201");
  EXPECT_EQ(Narrow(FrameName(0, MouseState{})), std::string(32, '0'));
}

QueuedFrame Frame(double time, unsigned char shade, MouseState mouse) {
  QueuedFrame frame;
  frame.time = time;
  frame.info = {4, 2, 0, 1};
  // 4 × 2 pixels of format 0 at three bytes each.
  frame.pixels.SetSizeForOverwrite(24);
  for (unsigned char& byte : frame.pixels) byte = shade;
  frame.mouse = mouse;
  return frame;
}

class FrameStoreTest : public Vantor::System::Linux::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/kerf-frames-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The slash belongs to the folder, as file names are appended to it directly.
    mFolder = std::string(pattern) + "/";
  }
  void TearDown() override {
    std::error_code ignored;
    // The error code keeps a failed removal from throwing, so the base class is still torn down.
    std::filesystem::remove_all(mFolder, ignored);
    AppTest::TearDown();
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder)) names.push_back(entry.path().filename());
    // A directory iterator gives no particular order.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string mFolder;
  // The store works on this list and the cursors by way of its constructor; as fixture members
  // they outlive the store, which is a local of the test.
  Vantor::Array<FrameEntry> mList;
  CursorImage mCursors[13];
};

TEST_F(FrameStoreTest, RepeatsAndLateFramesAreDroppedAndASceneSeenAgainSharesItsFile) {
  const Vantor::WString folder(Vantor::WStringView(std::wstring(mFolder.begin(), mFolder.end()).c_str()));
  FrameStore store(folder.GetView(), mList, mCursors, false);
  const MouseState still{1, 10, 10};
  const MouseState moved{1, 11, 10};
  struct Step {
    double time;
    unsigned char shade;
    MouseState mouse;
  };
  // A repeat is judged against the last stored frame only: the frame at 0.2 equals it and goes,
  // the one at 0.5 follows a different scene and is listed.
  const Step steps[] = {
      {0.1, 7, still}, {0.1, 8, still},  // not later than the last: dropped
      {0.2, 7, still},                   // the window and pointer stand still: dropped
      {0.3, 7, moved},                   // the pointer moved: a new name
      {0.4, 9, moved}, {0.5, 7, still},  // the first scene again: listed, its file reused
  };
  for (const Step& step : steps) {
    QueuedFrame frame = Frame(step.time, step.shade, step.mouse);
    store.Store(frame);
  }
  ASSERT_EQ(mList.GetSize(), 4u);
  const double times[] = {0.1, 0.3, 0.4, 0.5};
  for (unsigned int i = 0; i < 4; ++i) {
    EXPECT_EQ(mList[i].Get<0>(), times[i]) << i;
    EXPECT_EQ(mList[i].Get<2>().width, 4) << i;
  }
  EXPECT_EQ(Narrow(mList[3].Get<1>()), Narrow(mList[0].Get<1>()));
  EXPECT_NE(Narrow(mList[1].Get<1>()), Narrow(mList[0].Get<1>()));
  const std::vector<std::string> files = Files();
  // Four entries but three files: shade 7 still, shade 7 moved and shade 9 moved.
  ASSERT_EQ(files.size(), 3u);
  std::ifstream in(mFolder + Narrow(mList[2].Get<1>()) + ".raw", std::ios::binary);
  const std::vector<unsigned char> raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GE(raw.size(), 4u);
  EXPECT_EQ(raw[0] | raw[1] << 8 | raw[2] << 16 | raw[3] << 24, 24) << "the uncompressed byte count";
  // Decompress takes the file whole, its four size bytes included.
  const Vantor::Array<unsigned char> pixels =
      Vantor::Data::Decompress(Vantor::Data::kLZ4, {raw.data(), static_cast<unsigned int>(raw.size())});
  ASSERT_EQ(pixels.GetSize(), 24u);
  EXPECT_EQ(pixels[23], 9);
}

TEST(PrintCursorTest, BlendsByAlphaInsideTheFrameOnly) {
  CursorImage cursors[13];
  // The size is in points, so 2 × 1 at density 2 makes the 4 × 2 pixels; format 2 gives each of
  // them four bytes with alpha last.
  cursors[1].Get<0>() = {2, 1, 2, 2};  // 4 x 2 pixels
  for (unsigned int i = 0; i < 8; ++i) {
    const unsigned char pixel[4] = {5, 0, 0, 255};
    for (unsigned char byte : pixel) cursors[1].Get<1>().Append(byte);
  }
  cursors[1].Get<1>()[1] = 0;
  cursors[1].Get<1>()[3] = 5;  // the first pixel: green 0 over 15 at alpha 5
  const Vantor::System::BitmapInfo info{10, 4, 0, 1};
  // Each call paints on a new background of (255, 15, 0), so no case sees the cursor of another.
  const auto paint = [&](MouseState mouse) {
    Vantor::Array<unsigned char> pixels;
    pixels.SetSizeForOverwrite(10 * 4 * 3);
    for (unsigned int i = 0; i < pixels.GetSize(); i += 3) {
      pixels[i] = 255;
      pixels[i + 1] = 15;
      pixels[i + 2] = 0;
    }
    PrintCursor(mouse, info, pixels, cursors);
    return pixels;
  };
  const Vantor::Array<unsigned char> inside = paint({1, 0, 0});
  // The expected values depend on how the blend rounds: 15 × 250 / 256 = 14.6 gives 14, and an
  // opaque 5 gives 5 × 255 / 256 = 4.98, so 4. A division by 255 would turn that 4 into 5.
  EXPECT_EQ(inside[1], 14) << "(0, 15, 5)";
  EXPECT_EQ(inside[3], 4) << "(5, 255, 255)";
  EXPECT_EQ(inside[12], 255) << "the cursor is 4 pixels wide";
  // The cursor covers columns 7 to 10 of a frame 10 wide, so column 10 is cut. Column 7 of the
  // first row holds the faint pixel, hence the check at 7 + 1.
  const Vantor::Array<unsigned char> edge = paint({1, 7, 0});
  EXPECT_EQ(edge[(7 + 1) * 3], 4);
  EXPECT_EQ(edge[(9) * 3], 4) << "cut at the right edge";
  EXPECT_EQ(edge[(10 + 7) * 3], 4) << "the second row";
  EXPECT_EQ(edge[6 * 3], 255);
  // A position left of the frame draws nothing at all, although three cursor columns would still
  // overlap at x = -1. Cursor 3 has no picture, and neither has cursor 0, which supplies the
  // untouched background to compare with.
  for (const MouseState outside :
       {MouseState{1, -1, 0}, MouseState{1, 10, 0}, MouseState{1, 0, 4}, MouseState{3, 0, 0}})
    EXPECT_TRUE(paint(outside) == paint({0, 0, 0})) << outside.x << " " << outside.y << " " << outside.cursor;
}

}  // namespace
}  // namespace ORV
