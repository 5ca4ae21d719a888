/*
 * Checks CropBitmap and HalveBitmap against tables of tiny bitmaps whose bytes are simple enough
 * to work out the result by hand. The rows go through the function under test, and IsBitmap
 * compares the description and the pixels, or IsFailedBitmap does where the input must be refused.
 * Sizes and rectangles are in units, and a unit is density by density pixels, so the byte counts
 * grow with the square of the density.
 */
#include "framework/gui/render/BitmapOperations.h"

#include "framework/gui/render/tests/BitmapTesting.h"

#include <climits>
#include <string>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CropBitmap;
using Detail::HalveBitmap;

/// The bytes first, first + 1, ... of count bytes.
std::string Counting(unsigned int count, unsigned int first = 0) {
  std::string bytes;
  // The sum is cut to its low 8 bits, so a run that passes 255 goes on at 0.
  for (unsigned int i = 0; i < count; ++i) bytes += static_cast<char>(first + i);
  return bytes;
}

std::string Of(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(CropBitmapTest, CopiesTheRectangleAtTheDensityKeepingFormatAndDensity) {
  const struct {
    const char* name;
    System::BitmapInfo info;
    System::Rect<int> rectangle;
    std::string expected;
  } cases[] = {
      // 3 x 2 pixels, bytes 0 to 17.
      {"one column", {3, 2, 0, 1}, {1, 0, 1, 2}, Of({3, 4, 5, 12, 13, 14})},
      {"the bottom right pixel", {3, 2, 1, 1}, {2, 1, 1, 1}, Of({15, 16, 17})},
      {"all of it", {3, 2, 0, 1}, {0, 0, 3, 2}, Counting(18)},
      // 2 x 1 units at density 2: rows of 4 pixels, 12 bytes apart.
      {"a unit at density 2", {2, 1, 1, 2}, {1, 0, 1, 1}, Of({6, 7, 8, 9, 10, 11, 18, 19, 20, 21, 22, 23})},
  };
  for (const auto& c : cases) {
    // Formats 0 and 1 take 3 bytes a pixel, and the density counts once for each axis: 2 x 1 units
    // at density 2 are 4 x 2 pixels, 24 bytes.
    const std::string pixels = Counting(static_cast<unsigned int>(3 * c.info.width * c.info.height * c.info.density *
                                                                  c.info.density));
    EXPECT_TRUE(IsBitmap(CropBitmap(c.info, Bytes(pixels), c.rectangle),
                         {c.rectangle.width, c.rectangle.height, c.info.format, c.info.density}, c.expected))
        << c.name;
  }
}

TEST(CropBitmapTest, ACropThatWouldCopyNothingGivesTheFailedResult) {
  const std::string pixels = Counting(4 * 3 * 3);
  // Except in the row that is a byte short, bytes is just what size and format call for (4 x 3 x 4
  // = 48 for RGBA), so a row can fail only for what its name says. In the last row x + width does
  // not fit an int.
  const struct {
    const char* name;
    System::BitmapInfo info;
    unsigned int bytes;
    System::Rect<int> rectangle;
  } cases[] = {
      {"RGBA", {4, 3, 2, 1}, 48, {0, 0, 1, 1}},
      {"alpha", {4, 3, 4, 1}, 12, {0, 0, 1, 1}},
      {"pixels a byte short", {4, 3, 0, 1}, 35, {0, 0, 1, 1}},
      {"density 0", {4, 3, 0, 0}, 0, {0, 0, 1, 1}},
      {"negative x", {4, 3, 0, 1}, 36, {-1, 0, 2, 1}},
      {"negative y", {4, 3, 0, 1}, 36, {0, -1, 1, 2}},
      {"no width", {4, 3, 0, 1}, 36, {1, 1, 0, 1}},
      {"negative height", {4, 3, 0, 1}, 36, {1, 1, 1, -1}},
      {"past the right edge", {4, 3, 0, 1}, 36, {3, 0, 2, 1}},
      {"past the bottom edge", {4, 3, 1, 1}, 36, {0, 2, 1, 2}},
      {"an end beyond int", {4, 3, 0, 1}, 36, {INT_MAX, 0, 2, 1}},
  };
  for (const auto& c : cases) {
    const std::string bytes = Counting(c.bytes);
    // A failed crop reports format 1 for format 1 and format 0 for the rest, RGBA and alpha
    // included.
    EXPECT_TRUE(IsFailedBitmap(CropBitmap(c.info, Bytes(bytes), c.rectangle), c.info.format == 1 ? 1 : 0)) << c.name;
  }
}

// Channels are summed separately and the sum is shifted right by 2: 255 + 255 + 255 + 254 = 1019
// gives 254, where rounding would give 255.
TEST(HalveBitmapTest, EachByteIsTheMeanOfItsTwoByTwoBlockRoundedDown) {
  const struct {
    const char* name;
    System::BitmapInfo info;
    std::string pixels;
    std::string expected;
  } cases[] = {
      {"alpha", {2, 2, 4, 1}, Of({1, 2, 3, 4}), Of({2})},
      {"truncated, not rounded", {2, 2, 4, 1}, Of({255, 255, 255, 254}), Of({254})},
      {"channels apart", {2, 2, 5, 1}, Of({0, 100, 4, 100, 8, 100, 12, 104}), Of({6, 101})},
      {"RGB", {2, 2, 0, 1}, Counting(12), Of({(0 + 3 + 6 + 9) >> 2, (1 + 4 + 7 + 10) >> 2, (2 + 5 + 8 + 11) >> 2})},
      // 4 x 4 pixels 0 to 15 at density 2 give 2 x 2 pixels, one unit.
      {"density 2", {2, 2, 4, 2}, Counting(16), Of({(0 + 1 + 4 + 5) >> 2, (2 + 3 + 6 + 7) >> 2,
                                                     (8 + 9 + 12 + 13) >> 2, (10 + 11 + 14 + 15) >> 2})},
      {"a 4-byte pixel", {2, 2, 3, 1}, Counting(16, 200), Of({206, 207, 208, 209})},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(IsBitmap(HalveBitmap(c.info, Bytes(c.pixels)),
                         {c.info.width / 2, c.info.height / 2, c.info.format, c.info.density}, c.expected))
        << c.name;
}

TEST(HalveBitmapTest, ASideOfOneHalvesToNothingAndPixelsThatDoNotFitFail) {
  // A side of 0 beside one of 2 tells this empty success from a failure, which is 0 x 0. The view
  // from Bytes stays valid because the temporary string lives to the end of the full expression.
  EXPECT_TRUE(IsBitmap(HalveBitmap({1, 4, 2, 1}, Bytes(Counting(16))), {0, 2, 2, 1}, ""));
  EXPECT_TRUE(IsBitmap(HalveBitmap({5, 1, 0, 2}, Bytes(Counting(60))), {2, 0, 0, 2}, ""));
  // The two negative sides multiply to 4, exactly the bytes given, so the byte count alone cannot
  // expose them. Format 6 comes back as 2, the other formats as they were.
  const struct {
    const char* name;
    System::BitmapInfo info;
    unsigned int bytes;
    int format;
  } cases[] = {
      {"a byte short", {2, 2, 2, 1}, 15, 2},
      {"a byte more", {2, 2, 4, 1}, 5, 4},
      {"format 6", {2, 2, 6, 1}, 16, 2},
      {"a negative width", {-2, -2, 4, 1}, 4, 4},
  };
  for (const auto& c : cases) {
    const std::string bytes = Counting(c.bytes);
    EXPECT_TRUE(IsFailedBitmap(HalveBitmap(c.info, Bytes(bytes)), c.format)) << c.name;
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
