/*
 * Builds small image files as byte strings in memory, runs decoders, encoders and bitmap
 * operations on them, and compares the description and pixels that come out with expected ones.
 * The helpers lay out the header fields by hand, so a case can change one field of an otherwise
 * accepted file. The first test walks a table whose entries run their codec only when the loop
 * calls them; the second checks that an encoder handed a format it does not write returns no
 * bytes.
 */
#include "framework/gui/render/BitmapOperations.h"
#include "framework/gui/render/GLXBitmap.h"
#include "framework/gui/render/MicrosoftBitmapParser.h"
#include "framework/gui/render/OpenBitmap.h"
#include "framework/gui/render/PNG.h"
#include "framework/gui/render/tests/BitmapTesting.h"

#include <functional>
#include <string>

// The corner cases of the codecs, one table: what each gives, described and
// byte for byte.

namespace Vantor::GLX::Testing {
namespace {

using namespace Detail;

// Low byte first: Word(54, 4) gives 36 00 00 00. Keep size at 4 or less, since shifting a 32-bit
// value by 32 bits or more is undefined.
std::string Word(unsigned int value, unsigned int size) {
  std::string bytes(size, '\0');
  for (unsigned int i = 0; i < size; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

/// A 21-byte toolkit file: 1 x 1 alpha at density 1, raw, with one pixel byte.
std::string OneRawByte() {
  // Cases below patch this by offset: the format is byte 16, the density byte 17 and the pixel
  // byte 20.
  return Word(0x0B87EB10u, 4) + Word(0, 2) + Word(0, 2) + Word(1, 4) + Word(1, 4) + "\x04\x01" + Word(0, 2) + "\x7F";
}

/// A bottom-up 24-bit BMP, 3 pixels wide and 2 high: rows of 9 bytes and 3
/// of padding, the bottom row (bytes 10 to 18) first.
std::string BottomUpThreeWide(unsigned int bitCount = 24, unsigned int compression = 0) {
  std::string rows;
  // Value 9 belongs to neither row, so the decoded pixels are 0 to 8, then 10 to 18.
  for (const int first : {10, 0}) {
    for (int i = 0; i < 9; ++i) rows += static_cast<char>(first + i);
    // Rows are padded to a multiple of 4 bytes, here 9 to 12; the filler is nonzero and unlike any
    // pixel, so a leak into the result shows.
    rows += std::string(3, '\xEE');
  }
  // The pixels start at 54, after headers of 14 and 40 bytes, and take 2 rows of 12. Other bit
  // counts or compressions change only their header field, not the rows.
  return "BM" + Word(54 + 24, 4) + Word(0, 4) + Word(54, 4) + Word(40, 4) + Word(3, 4) + Word(2, 4) + Word(1, 2) +
         Word(bitCount, 2) + Word(compression, 4) + std::string(20, '\0') + rows;
}

// Built in a loop because a string literal starting with a zero byte would end there.
std::string Counting(unsigned int count) {
  std::string bytes;
  for (unsigned int i = 0; i < count; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST(BitmapEdgeCaseTest, EachCaseGivesItsBitmap) {
  const std::string rgba64 = Pattern(64 * 64 * 4);
  // Width and height are in units: 5 x 3 at density 3 is 15 x 9 pixels of 4 bytes, 540 in all.
  const std::string glxPixels = Pattern(5 * 3 * 4 * 3 * 3);
  const struct {
    const char* name;
    std::function<DecodedBitmap()> result;
    System::BitmapInfo info;
    std::string pixels;
  } cases[] = {
      {"a PNG of 64 x 64 pixels at density 2 is 32 x 32 units",
       [&] { return DecodeBitmap(EncodePNG({64, 64, 2, 1}, Bytes(rgba64), false), 2); },
       {32, 32, 2, 2},
       rgba64},
      {"a PNG 16384 pixels wide decodes",
       [] { return DecodeBitmap(EncodePNG({16384, 1, 0, 1}, Bytes(std::string(16384 * 3, 'w')), true), 1); },
       {16384, 1, 2, 1},
       Widen(std::string(16384 * 3, 'w'), 3, 4)},
      {"9 bytes starting with the toolkit's magic fail", [] { return DecodeBitmap(Bytes(OneRawByte().substr(0, 9)), 1); },
       {0, 0, 2, 1},
       ""},
      {"a 21-byte toolkit file with compression 0 is one raw byte", [] { return DecodeBitmap(Bytes(OneRawByte()), 1); },
       {1, 1, 4, 1},
       "\x7F"},
      {"a toolkit file of density 0 reads as density 1",
       [] {
         std::string file = OneRawByte();
         file[17] = 0;
         return DecodeGLX(Bytes(file));
       },
       {1, 1, 4, 1},
       "\x7F"},
      {"a toolkit file of format 6 fails",
       [] {
         std::string file = OneRawByte();
         file[16] = 6;
         return DecodeGLX(Bytes(file));
       },
       {0, 0, 2, 1},
       ""},
      {"EncodeGLX then DecodeGLX gives the bitmap back",
       [&] { return DecodeGLX(EncodeGLX({5, 3, 3, 3}, Bytes(glxPixels))); },
       {5, 3, 3, 3},
       glxPixels},
      {"a bottom-up 24-bit BMP 3 pixels wide comes out top row first in B, G, R",
       [] { return DecodeBitmap(Bytes(BottomUpThreeWide()), 1); },
       {3, 2, 1, 1},
       Counting(9) + std::string("\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12")},
      {"an 8-bit BMP fails", [] { return DecodeBMP(Bytes(BottomUpThreeWide(8)), 1); }, {0, 0, 2, 1}, ""},
      {"a 16-bit BMP fails", [] { return DecodeBMP(Bytes(BottomUpThreeWide(16)), 1); }, {0, 0, 2, 1}, ""},
      {"a run-length BMP fails", [] { return DecodeBMP(Bytes(BottomUpThreeWide(24, 1)), 1); }, {0, 0, 2, 1}, ""},
      {"HalveBitmap of 3 x 3 is 1 x 1 of the top left 2 x 2 block",
       [] { return HalveBitmap({3, 3, 4, 1}, Bytes(std::string("\x08\x10\xFF\x20\x40\xFF\xFF\xFF\xFF"))); },
       {1, 1, 4, 1},
       std::string(1, static_cast<char>((8 + 16 + 32 + 64) >> 2))},
      {"a crop of height 0 copies nothing",
       [] { return CropBitmap({2, 2, 0, 1}, Bytes(Counting(12)), {0, 0, 2, 0}); },
       {0, 0, 0, 1},
       ""},
  };
  for (const auto& c : cases) EXPECT_TRUE(IsBitmap(c.result(), c.info, c.pixels)) << c.name;
}

TEST(BitmapEdgeCaseTest, EncodersOfAFormatTheyDoNotWriteGiveNothing) {
  const std::string rgba = Pattern(2 * 2 * 4);
  // Three bytes per pixel fits formats 0 and 1 alike, so the format number alone decides the
  // outcome.
  const std::string bgr = Pattern(2 * 2 * 3);
  EXPECT_TRUE(EncodeBMP({2, 2, 2, 1}, Bytes(rgba)).Empty()) << "EncodeBMP of RGBA";
  EXPECT_TRUE(EncodePNG({2, 2, 1, 1}, Bytes(bgr), true).Empty()) << "EncodePNG of BGR";
  // The same sizes in the formats they do write.
  EXPECT_FALSE(EncodeBMP({2, 2, 0, 1}, Bytes(bgr)).Empty());
  EXPECT_FALSE(EncodePNG({2, 2, 2, 1}, Bytes(rgba), true).Empty());
}

}  // namespace
}  // namespace Vantor::GLX::Testing
