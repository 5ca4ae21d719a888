/*
 * Checks DecodeJPG against the command-line tools cjpeg and djpeg, which must be installed for the
 * tests to pass. A generated pattern is compressed by cjpeg, then decoded both by djpeg and by
 * DecodeJPG, and the pixels are compared. The second test damages such a file or picks unsupported
 * kinds and expects a failed bitmap. The helpers pass data through fixed file names, so Compress
 * has to run before DecompressWithDjpeg and each call replaces the previous out.jpg.
 */
#include "framework/gui/render/JPEG.h"

#include "framework/gui/render/tests/BitmapTesting.h"

#include <sstream>

namespace Vantor::GLX::Testing {
namespace {

using Detail::DecodeJPG;

class JPEGTest : public CodecTest {
 protected:
  /// The JPEG cjpeg makes with options of a pattern of the size, written
  /// as a PPM (colour) or PGM (grey) first.
  std::string Compress(int width, int height, bool grey, const std::string& options) {
    const std::string pixels = Pattern(static_cast<unsigned int>(width * height * (grey ? 1 : 3)), width + height);
    std::ostringstream file;
    // P5 is binary grey with one byte a pixel, P6 binary RGB with three. The samples start right
    // after the newline that follows 255.
    file << (grey ? "P5\n" : "P6\n") << width << " " << height << "\n255\n" << pixels;
    Write("in.pnm", file.str());
    int status = 0;
    const std::string errors =
        Run("cjpeg " + options + " -outfile " + Quoted("out.jpg") + " " + Quoted("in.pnm") + " 2>&1", &status);
    EXPECT_EQ(status, 0) << errors;
    return Read("out.jpg");
  }

  /// What djpeg -rgb writes of out.jpg, without the PPM header, and its size.
  std::string DecompressWithDjpeg(int& width, int& height) {
    int status = 0;
    const std::string errors =
        Run("djpeg -rgb -outfile " + Quoted("out.ppm") + " " + Quoted("out.jpg") + " 2>&1", &status);
    EXPECT_EQ(status, 0) << errors;
    std::istringstream file(Read("out.ppm"));
    std::string magic;
    int maximum = 0;
    file >> magic >> width >> height >> maximum;
    // Reading the maximum stops before the single whitespace byte that ends the header. Left in
    // place, it would shift every sample by one byte.
    file.get();
    EXPECT_EQ(magic, "P6");
    // These iterators take raw bytes; formatted reading would skip samples that happen to equal a
    // space or newline.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
};

TEST_F(JPEGTest, BaselineFilesDecodeToWhatDjpegWritesAsRgb) {
  const struct {
    int width;
    int height;
    bool grey;
    const char* options;
    unsigned int density;
  } cases[] = {
      {33, 17, false, "-baseline -quality 90", 1},
      {16, 16, false, "-baseline -quality 75 -sample 1x1", 1},
      {9, 8, false, "-baseline -quality 60 -sample 2x1", 1},
      {40, 24, false, "-baseline -quality 95 -optimize", 2},
      {21, 13, true, "-baseline -grayscale", 1},
      {30, 20, false, "-baseline -grayscale", 3},
      {17, 11, true, "-baseline -quality 50", 2},
      {8, 8, false, "-baseline -arithmetic", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.grey ? " grey " : " colour ") << c.options
                                    << " at density " << c.density);
    const std::string file = Compress(c.width, c.height, c.grey, c.options);
    int pixelWidth = 0;
    int pixelHeight = 0;
    const std::string rgb = DecompressWithDjpeg(pixelWidth, pixelHeight);
    ASSERT_EQ(pixelWidth, c.width);
    const int density = static_cast<int>(c.density);
    // Pixels that don't fill a whole unit are dropped: 17 x 11 at density 2 gives 8 x 5 units, so
    // only the 16 x 10 pixel corner of djpeg's output is compared.
    const int width = pixelWidth / density;
    const int height = pixelHeight / density;
    EXPECT_TRUE(IsBitmap(DecodeJPG(Bytes(file), c.density), {width, height, 0, density},
                         Corner(rgb, static_cast<unsigned int>(pixelWidth), 3, width * density, height * density)));
  }
}

TEST_F(JPEGTest, DamagedProgressiveOrOversizedFilesFailWithoutEndingTheProgram) {
  const std::string good = Compress(24, 16, false, "-baseline");
  // The frame header's height and width, big-endian after its marker, length and precision.
  const std::size_t frame = good.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  std::string tall = good;
  // The marker and length take two bytes each and the precision one, which puts the height at
  // offsets 5 and 6. 0x40 and 0x01 make 0x4001 = 16385.
  tall[frame + 5] = static_cast<char>(0x40);
  tall[frame + 6] = static_cast<char>(0x01);
  std::string scrambled = good;
  // 0xFF introduces a marker in JPEG data, so a run of them in the middle breaks up the compressed
  // scan.
  for (std::size_t i = good.size() / 2; i < good.size() / 2 + 16; ++i) scrambled[i] = static_cast<char>(0xFF);
  // Each entry is a name, the bytes and a density. The 3 x 3 file is sound in itself but fails at
  // density 4, since 3 / 4 leaves 0 units.
  const FailingFile cases[] = {
      {"empty", "", 1},
      {"the start marker only", "\xFF\xD8", 1},
      {"cut in the middle", good.substr(0, good.size() / 2), 1},
      {"no end marker", good.substr(0, good.size() - 2), 1},
      {"markers in the scan data", scrambled, 1},
      {"16385 rows", tall, 1},
      {"progressive", Compress(24, 16, false, "-progressive"), 1},
      {"smaller than one unit", Compress(3, 3, false, "-baseline"), 4},
      {"not a JPEG after its start marker", "\xFF\xD8" + std::string(64, 'j'), 1},
  };
  // Each call has to return for the next case to run, so a decoder that exits on a bad file would
  // stop the whole test program here.
  for (const auto& c : cases) EXPECT_TRUE(IsFailedBitmap(DecodeJPG(Bytes(c.bytes), c.density), 0)) << c.name;
}

}  // namespace
}  // namespace Vantor::GLX::Testing
