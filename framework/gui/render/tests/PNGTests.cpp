/*
 * Checks the PNG codec against pngcheck and a PIL script as well as by round trip. Encoded files
 * are written to out.png and examined there for validity, pixels, block type and row filter.
 * Decoding is compared with PIL's own reading of fixtures the script makes, and is expected to
 * give RGBA, format 2, even for an RGB source. The remaining tests cover cropping to whole logical
 * units, damaged files, and bitmaps that must not encode.
 */
#include "framework/gui/render/PNG.h"

#include "framework/gui/render/tests/BitmapTesting.h"

#include <sstream>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::DecodePNG;
using Detail::EncodePNG;

class PNGTest : public CodecTest {
 protected:
  /// A file EncodePNG makes of a pattern of the pixel size, RGBA.
  static std::string EncodedPattern(int width, int height, unsigned int seed = 1) {
    const std::string pixels = Pattern(static_cast<unsigned int>(width * height * 4), seed);
    return AsString(EncodePNG({width, height, 2, 1}, Bytes(pixels), true));
  }
};

TEST_F(PNGTest, EncodedFilesPassPngcheckAndPilReadsTheirPixels) {
  // width and height are logical units, so the file has width * density by height * density
  // pixels. The 1 x 1 case at density 3 is a 3 x 3 image.
  const struct {
    int format;
    int width;
    int height;
    int density;
    bool compress;
  } cases[] = {{0, 7, 5, 1, true}, {0, 7, 5, 1, false}, {2, 16, 9, 1, true}, {2, 16, 9, 1, false},
               {2, 3, 2, 2, true}, {0, 1, 1, 3, false}, {2, 1, 1, 1, true},  {2, 300, 200, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << " x " << c.height << " density "
                                    << c.density << (c.compress ? " compressed" : " stored"));
    const unsigned int bytesPerPixel = System::kBPP[c.format];
    const System::BitmapInfo info{c.width, c.height, c.format, c.density};
    // The density counts once per axis: format 2, 3 x 2 at density 2 is 4 * 3 * 2 * 2 * 2 = 96
    // bytes.
    const std::string pixels = Pattern(bytesPerPixel * c.width * c.height * c.density * c.density, c.width);
    const Array<unsigned char> file = EncodePNG(info, Bytes(pixels), c.compress);
    // An empty result stops the test here, before the tools are run on an empty file.
    ASSERT_FALSE(file.Empty());
    Write("out.png", AsString(file));
    int status = 0;
    // The redirection brings pngcheck's error output into the report, which is printed if the
    // status is not 0.
    const std::string report = Run("pngcheck -v " + Quoted("out.png") + " 2>&1", &status);
    EXPECT_EQ(status, 0) << report;
    RunScript("png_tool.py", "pixels " + Quoted("out.png") + " " + Quoted("out.raw"));
    // PIL's reading comes first: an encoder and a decoder that share a mistake would still agree
    // with each other in the check below.
    EXPECT_EQ(Read("out.raw"), pixels);
    // Read back as RGBA, at the pixel size the density gives.
    EXPECT_TRUE(IsBitmap(DecodePNG(file, static_cast<unsigned int>(c.density)), {c.width, c.height, 2, c.density},
                         Widen(pixels, bytesPerPixel, 4)));
  }
}

TEST_F(PNGTest, UncompressedFilesHoldOnlyStoredBlocksAndRowsOfFilterNone) {
  // 300 x 200 RGBA is several 64 KiB stored blocks.
  for (const auto& [width, height] : {std::pair{300, 200}, std::pair{5, 3}}) {
    const std::string pixels = Pattern(static_cast<unsigned int>(width * height * 4));
    Write("out.png", AsString(EncodePNG({width, height, 2, 1}, Bytes(pixels), false)));
    // The script prints the block kind and then the row filter; filter 0 is None in PNG.
    EXPECT_EQ(RunScript("png_tool.py", "layout " + Quoted("out.png")), "stored 0\n") << width << " x " << height;
  }
}

TEST_F(PNGTest, CompressedFilesAreDeflatedAndSmallerThanStoredOnes) {
  // A gradient deflates well; stored blocks cannot shrink it.
  std::string pixels;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) pixels += {static_cast<char>(x), static_cast<char>(y), static_cast<char>(x + y)};
  const Array<unsigned char> compressed = EncodePNG({128, 128, 0, 1}, Bytes(pixels), true);
  const Array<unsigned char> stored = EncodePNG({128, 128, 0, 1}, Bytes(pixels), false);
  ASSERT_FALSE(compressed.Empty());
  // Stored data takes at least its 128 * 128 * 3 = 49152 bytes of pixels, so the compressed file
  // must stay below a quarter of the stored one's size.
  EXPECT_LT(compressed.GetSize() * 4, stored.GetSize());
  Write("out.png", AsString(compressed));
  // Only the first nine characters are compared, which leaves the choice of row filters open.
  EXPECT_EQ(RunScript("png_tool.py", "layout " + Quoted("out.png")).substr(0, 9), "deflated ");
}

TEST_F(PNGTest, FastFilesAreDeflatedWithFilterUpAndReadBackAlike) {
  // A recorder's frame: bands of one colour over a gradient.
  std::string pixels;
  // The first 8 rows of each 32 are one flat colour. In the others only the second byte changes
  // from row to row, so the difference from the row above, which filter Up stores, repeats along
  // the row.
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 160; ++x)
      pixels += y % 32 < 8 ? std::string{40, 44, 52} : std::string{static_cast<char>(x), static_cast<char>(y), 9};
  const Array<unsigned char> fast = EncodePNG({160, 96, 0, 1}, Bytes(pixels), Detail::PngCompression::kFast);
  const Array<unsigned char> stored = EncodePNG({160, 96, 0, 1}, Bytes(pixels), Detail::PngCompression::kStored);
  ASSERT_FALSE(fast.Empty());
  EXPECT_LT(fast.GetSize() * 4, stored.GetSize());
  Write("out.png", AsString(fast));
  // Filter 2 is Up. Unlike the test of compressed files above, this one fixes the filter as well
  // as the block kind.
  EXPECT_EQ(RunScript("png_tool.py", "layout " + Quoted("out.png")), "deflated 2\n");
  // A small file proves nothing about its content, so PIL reads the pixels back.
  RunScript("png_tool.py", "pixels " + Quoted("out.png") + " " + Quoted("out.raw"));
  EXPECT_EQ(Read("out.raw"), pixels);
}

TEST_F(PNGTest, PilMadeFixturesDecodeToWhatPilReadsAsRgba) {
  std::istringstream names(RunScript("png_tool.py", "fixtures '" + mFolder + "'"));
  std::string name;
  int width = 0;
  int height = 0;
  unsigned int count = 0;
  // Each fixture is printed as a name, a width and a height, and the name leads to both the .png
  // and PIL's .rgba dump. Reading ends at the first entry that does not fit this pattern.
  while (names >> name >> width >> height) {
    ++count;
    EXPECT_TRUE(IsBitmap(DecodePNG(Bytes(Read(name + ".png")), 1), {width, height, 2, 1}, Read(name + ".rgba")))
        << name;
  }
  // With no output the loop would not run at all and the test would pass without decoding
  // anything.
  EXPECT_GT(count, 0u) << "the script made no fixture";
}

TEST_F(PNGTest, PixelsBeyondAWholeLogicalUnitAreCutOff) {
  const struct {
    int pixelWidth;
    int pixelHeight;
    unsigned int density;
  } cases[] = {{65, 63, 2}, {10, 10, 3}, {4, 9, 4}, {5, 7, 1}, {6, 6, 0}};
  // 65 x 63 at density 2 gives 32 x 31 units, so the top left 64 x 62 pixels are kept. 4 x 9 at
  // density 4 gives 1 x 2 units and loses only its last row.
  for (const auto& c : cases) {
    const std::string pixels = Pattern(static_cast<unsigned int>(c.pixelWidth * c.pixelHeight * 4));
    const Array<unsigned char> file = EncodePNG({c.pixelWidth, c.pixelHeight, 2, 1}, Bytes(pixels), true);
    // The decoder is handed the 0 as it is; only the expectation uses 1, which also avoids
    // dividing by zero here.
    const unsigned int density = c.density == 0 ? 1 : c.density;
    const int width = c.pixelWidth / static_cast<int>(density);
    const int height = c.pixelHeight / static_cast<int>(density);
    EXPECT_TRUE(IsBitmap(DecodePNG(file, c.density), {width, height, 2, static_cast<int>(density)},
                         Corner(pixels, c.pixelWidth, 4, width * density, height * density)))
        << c.pixelWidth << " x " << c.pixelHeight << " at density " << c.density;
  }
}

TEST_F(PNGTest, DamagedTruncatedOrOversizedFilesFail) {
  const std::string good = EncodedPattern(20, 10);
  // Finds the chunk's type field. The chunk's data begins four bytes later, so data + 10 below
  // falls inside the compressed data.
  const std::size_t data = good.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  std::string damaged = good;
  // Flipping bits with a nonzero mask surely changes the byte, so the chunk no longer matches its
  // stored checksum.
  damaged[data + 10] = static_cast<char>(damaged[data + 10] ^ 0x5A);
  // The cuts follow the layout of a PNG: 8 bytes of signature, 25 of header chunk, which makes 33,
  // and 12 for the closing IEND chunk. An 8 x 3 image at density 4 is two units wide but 3 / 4 = 0
  // high, so one empty axis is enough to fail.
  const FailingFile cases[] = {
      {"empty", "", 1},
      {"signature only", good.substr(0, 8), 1},
      {"header only", good.substr(0, 33), 1},
      {"half the image data", good.substr(0, data + (good.size() - data) / 2), 1},
      {"no IEND chunk", good.substr(0, good.size() - 12), 1},
      {"a damaged IDAT chunk", damaged, 1},
      {"16385 pixels wide", AsString(EncodePNG({16385, 1, 0, 1}, Bytes(std::string(16385 * 3, 'x')), false)), 1},
      {"smaller than one unit", EncodedPattern(1, 1), 2},
      {"smaller than one unit high", EncodedPattern(8, 3), 4},
      {"not a PNG", "GIF89a" + std::string(40, '\1'), 1},
  };
  for (const auto& c : cases) EXPECT_TRUE(IsFailedBitmap(DecodePNG(Bytes(c.bytes), c.density), 2)) << c.name;
}

TEST_F(PNGTest, OnlyWellFormedRgbAndRgbaBitmapsEncode) {
  const std::string twelve(12, 'p');
  // The first three cases have the right length for their format, so the format alone must rule
  // them out. No rows and density 0 both work out to 0 bytes, which is what they are given, so a
  // length check by itself would let them through.
  const struct {
    const char* name;
    System::BitmapInfo info;
    unsigned int bytes;
  } cases[] = {
      {"BGRA", {2, 2, 3, 1}, 16},         {"alpha", {2, 2, 4, 1}, 4},       {"grey and alpha", {2, 2, 5, 1}, 8},
      {"a byte short", {2, 2, 0, 1}, 11}, {"a byte over", {1, 1, 2, 1}, 5}, {"no rows", {4, 0, 0, 1}, 0},
      {"density 0", {4, 4, 2, 0}, 0},     {"format 9", {1, 1, 9, 1}, 3},
  };
  for (const auto& c : cases) EXPECT_TRUE(EncodePNG(c.info, Bytes(Pattern(c.bytes)), true).Empty()) << c.name;
}

}  // namespace
}  // namespace Vantor::GLX::Testing
