/*
 * Checks the BMP codec against a Python script rather than only against itself. The decoding tests
 * have the script fill mFolder with .bmp files and .raw pixel dumps, then compare DecodeBMP's
 * result with the dump or expect a failed bitmap. The encoding test goes the other way:
 * EncodeBMP's file is written out, and the script reports its header fields and pixels.
 * MakeFixtures has to run before a test reads a fixture by name.
 */
#include "framework/gui/render/MicrosoftBitmapParser.h"

#include "framework/core/ByteOrder.h"
#include "framework/gui/render/tests/BitmapTesting.h"

#include <sstream>

namespace Vantor::GLX::Testing {
namespace {

using Detail::DecodeBMP;
using Detail::EncodeBMP;
using Vantor::Detail::StoreLittleEndian;

class MicrosoftBitmapParserTest : public CodecTest {
 protected:
  /// The fixtures bmp_tool.py writes into the folder.
  struct Fixture {
    std::string name;
    // When this is set, the script's line carried no size, so info is not filled in and must not
    // be compared.
    bool fails;
    System::BitmapInfo info;
  };
  // Parses one fixture per output line: a name, then either the word fails or a format number, a
  // width and a height. A line "x 1 3 4" becomes format 1, 3 x 4, density 1. Tests that need only
  // the files on disk call this too and drop the result.
  std::vector<Fixture> MakeFixtures() {
    std::istringstream lines(RunScript("bmp_tool.py", "fixtures '" + mFolder + "'"));
    std::vector<Fixture> fixtures;
    for (std::string line; std::getline(lines, line);) {
      // A stream per line keeps a short failing line from taking its missing fields from the next
      // line.
      std::istringstream fields(line);
      Fixture fixture{};
      std::string format;
      fields >> fixture.name >> format;
      fixture.fails = format == "fails";
      if (!fixture.fails) {
        // A word that is neither fails nor a number makes std::stoi throw, which ends the test
        // instead of comparing against a wrong format.
        fixture.info.format = std::stoi(format);
        fields >> fixture.info.width >> fixture.info.height;
        fixture.info.density = 1;
      }
      fixtures.push_back(fixture);
    }
    // Without this check an empty list would let the loop over the fixtures pass having compared
    // nothing.
    EXPECT_FALSE(fixtures.empty()) << "the script made no fixture";
    return fixtures;
  }

  // Exchanges the first and third byte of each three-byte pixel, so RGB becomes BGR. The bound i +
  // 2 < size leaves an incomplete last pixel untouched and copes with an empty string.
  static std::string Swapped(const std::string& rgb) {
    std::string bgr = rgb;
    for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
    return bgr;
  }
};

// The files with a 124-byte header and with a gap before the rows used to
// decode shifted, their rows taken from offset 54 whatever the header said.
TEST_F(MicrosoftBitmapParserTest, StructWrittenFilesDecodeTopRowFirstInTheirChannelOrderOrFail) {
  for (const Fixture& fixture : MakeFixtures()) {
    const Detail::DecodedBitmap bitmap = DecodeBMP(Bytes(Read(fixture.name + ".bmp")), 1);
    if (fixture.fails)
      EXPECT_TRUE(IsFailedBitmap(bitmap, 2)) << fixture.name;
    else
      EXPECT_TRUE(IsBitmap(bitmap, fixture.info, Read(fixture.name + ".raw"))) << fixture.name;
  }
}

TEST_F(MicrosoftBitmapParserTest, PixelsBeyondAWholeLogicalUnitAreCutOff) {
  // width and height are the logical units expected back, pixelWidth is the row length of the .raw
  // dump. In the first case 7 pixels at density 2 give 3 units, so 6 columns are kept and the
  // seventh is dropped.
  const struct {
    const char* name;
    unsigned int density;
    int width;
    int height;
    int format;
    unsigned int pixelWidth;
  } cases[] = {{"header_124_bytes_24bit", 2, 3, 2, 1, 7},
               {"top_down_32bit", 2, 2, 1, 3, 5},
               {"bottom_up_24bit_3_wide", 3, 1, 1, 1, 3},
               {"gap_before_rows_24bit", 0, 6, 2, 1, 6}};
  MakeFixtures();
  for (const auto& c : cases) {
    // A requested density of 0 is expected to act as 1, both in the size and in the density
    // reported.
    const int density = c.density == 0 ? 1 : static_cast<int>(c.density);
    const unsigned int bytesPerPixel = System::kBPP[c.format];
    EXPECT_TRUE(IsBitmap(
        DecodeBMP(Bytes(Read(std::string(c.name) + ".bmp")), c.density), {c.width, c.height, c.format, density},
        Corner(Read(std::string(c.name) + ".raw"), c.pixelWidth, bytesPerPixel, c.width * density, c.height * density)))
        << c.name << " at density " << c.density;
  }
}

TEST_F(MicrosoftBitmapParserTest, HeadersThatLieOrRowsPastTheEndFail) {
  MakeFixtures();
  // 3 x 4, 24-bit, bottom-up: 12 bytes a row with the padding, from offset 54.
  const std::string good = Read("bottom_up_24bit_3_wide.bmp");
  // The failing cases below cut at fixed places in these 102 bytes. A row is 9 pixel bytes and 3
  // of padding, so dropping 4 bytes takes the padding and one pixel byte, and dropping 12 takes a
  // whole row.
  ASSERT_EQ(good.size(), 54u + 4 * 12);
  // Works on a copy, so each case differs from the good file in one place. It writes four bytes,
  // while the bit count at offset 28 has two; the other two fall on the start of the compression
  // field and stay zero for the value 25.
  const auto patched = [&](unsigned int offset, unsigned int value) {
    std::string file = good;
    StoreLittleEndian<unsigned int>(reinterpret_cast<unsigned char*>(file.data()) + offset, value);
    return file;
  };
  // Moving the pixel offset to 54 + 12 asks for 66 + 48 = 114 bytes of a 102-byte file. The last
  // case is the undamaged file, which fails because 3 pixels at density 4 make no whole unit.
  const FailingFile cases[] = {
      {"no BM", "XM" + good.substr(2), 1},
      {"a 53-byte file", good.substr(0, 53), 1},
      {"the headers alone", good.substr(0, 54), 1},
      {"the last row without its pixels", good.substr(0, good.size() - 12), 1},
      {"the last row a byte short", good.substr(0, good.size() - 4), 1},
      {"a 12-byte information header", patched(14, 12), 1},
      {"a 39-byte information header", patched(14, 39), 1},
      {"rows inside the headers", patched(10, 40), 1},
      {"rows beyond the end", patched(10, 54 + 12), 1},
      {"a pixel offset of 4 GiB", patched(10, 0xFFFFFFFFu), 1},
      {"an information header of 4 GiB", patched(14, 0xFFFFFFFFu), 1},
      {"width 0", patched(18, 0), 1},
      {"width -3", patched(18, static_cast<unsigned int>(-3)), 1},
      {"height 0", patched(22, 0), 1},
      {"16385 rows", patched(22, 16385), 1},
      {"the lowest height", patched(22, 0x80000000u), 1},
      {"24 bits claimed in 25", patched(28, 25), 1},
      {"smaller than one unit", good, 4},
  };
  for (const auto& c : cases) EXPECT_TRUE(IsFailedBitmap(DecodeBMP(Bytes(c.bytes), c.density), 2)) << c.name;
}

TEST_F(MicrosoftBitmapParserTest, EncodedFilesHaveTheFixedHeaderAndPilReadsTheirPixels) {
  // The pixel widths 3, 5, 4, 4 and 3 need 3, 1, 0, 0 and 3 bytes of row padding, so both padded
  // and unpadded rows are covered.
  const System::BitmapInfo cases[] = {{3, 2, 0, 1}, {5, 4, 0, 1}, {2, 3, 0, 2}, {4, 1, 0, 1}, {1, 1, 0, 3}};
  for (const System::BitmapInfo& info : cases) {
    const int width = info.width * info.density;
    const int height = info.height * info.density;
    const std::string pixels = Pattern(static_cast<unsigned int>(width * height * 3), static_cast<unsigned int>(width));
    const Array<unsigned char> file = EncodeBMP(info, Bytes(pixels));
    Write("out.bmp", AsString(file));
    // Rounds the row up to a multiple of four bytes: 5 pixels are 15 bytes, (15 + 3) / 4 * 4 = 16,
    // while 12 bytes stay 12.
    const unsigned int padded = (static_cast<unsigned int>(width) * 3 + 3) / 4 * 4;
    const std::string size = std::to_string(54 + padded * static_cast<unsigned int>(height));
    // Length, then file size, reserved, pixel offset, header size, width, height, planes, bits and six zeros.
    EXPECT_EQ(RunScript("bmp_tool.py", "read " + Quoted("out.bmp") + " " + Quoted("out.rgb")),
              size + " " + size + " 0 54 40 " + std::to_string(width) + " " + std::to_string(-height) +
                  " 1 24 0 0 0 0 0 0\n");
    // The script's pixels come back in the order they were given, but DecodeBMP keeps the file's
    // channel order and reports format 1, hence the swap in the next check.
    EXPECT_EQ(Read("out.rgb"), pixels) << width << " x " << height;
    EXPECT_TRUE(IsBitmap(DecodeBMP(file, static_cast<unsigned int>(info.density)),
                         {info.width, info.height, 1, info.density}, Swapped(pixels)));
  }
}

TEST_F(MicrosoftBitmapParserTest, OnlyWellFormedRgbBitmapsEncode) {
  // The unsupported formats come with the right number of bytes, so only the format can be the
  // reason to refuse them. The sizes without rows or columns likewise match their 0 bytes. A 2 x 2
  // RGB bitmap needs 12 bytes, which makes 11 one short and 18 a row of 6 too many.
  const struct {
    const char* name;
    System::BitmapInfo info;
    unsigned int bytes;
  } cases[] = {
      {"BGR", {2, 2, 1, 1}, 12},           {"BGRA", {1, 1, 3, 1}, 4},          {"alpha", {2, 2, 4, 1}, 4},
      {"grey and alpha", {1, 1, 5, 1}, 2}, {"a byte short", {2, 2, 0, 1}, 11}, {"a row more", {2, 2, 0, 1}, 18},
      {"no rows", {3, 0, 0, 1}, 0},        {"no columns", {0, 5, 0, 1}, 0},
  };
  for (const auto& c : cases) EXPECT_TRUE(EncodeBMP(c.info, Bytes(Pattern(c.bytes))).Empty()) << c.name;
}

}  // namespace
}  // namespace Vantor::GLX::Testing
