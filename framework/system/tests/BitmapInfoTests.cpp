#include "framework/system/BitmapInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::System::Common {
namespace {

struct VerifyCase {
  BitmapInfo info;
  unsigned int matching;  ///< the one length that matches; 0 with none for rejected descriptions
  const char* why;
};

TEST(VerifyBitmap, MatchesExactlyTheLengthOfTheDescribedPixels) {
  const VerifyCase cases[] = {
      {{10, 10, 0, 2}, 1200, "three bytes per pixel, density 2"},
      {{10, 10, 5, 1}, 200, "luminance and alpha"},
      {{10, 10, 3, 1}, 400, "blue, green, red and alpha"},
      {{10, 5, 3, 2}, 800, "density enters on both axes"},
      {{7, 3, 4, 1}, 21, "alpha only"},
      {{0, 9, 2, 1}, 0, "no pixels"},
  };
  for (const VerifyCase& c : cases) {
    std::vector<unsigned char> bytes(c.matching + 2);
    EXPECT_TRUE(VerifyBitmap(c.info, {bytes.data(), c.matching})) << c.why;
    if (c.matching) {
      EXPECT_FALSE(VerifyBitmap(c.info, {bytes.data(), c.matching - 1})) << c.why;
    }
    EXPECT_FALSE(VerifyBitmap(c.info, {bytes.data(), c.matching + 1})) << c.why;
  }
}

// These used to index past the table of pixel sizes, or multiplied in 32 bits and wrapped, so that an
// empty or tiny buffer passed for a picture of gigabytes.
TEST(VerifyBitmap, RejectsDescriptionsThatNoBufferCanHold) {
  const struct {
    BitmapInfo info;
    const char* why;
  } cases[] = {
      {{65536, 65536, 4, 1}, "2^32 one-byte pixels wrap to 0 in 32 bits"},
      {{32768, 32768, 2, 2}, "2^34 bytes"},
      {{1, 1, 6, 1}, "no format 6"},
      {{1, 1, -1, 1}, "no negative format"},
      {{-2, -2, 4, 1}, "negative sides multiply to 4"},
      {{2, 2, 4, -1}, "negative density squares to 1"},
      {{0x7FFFFFFF, 0x7FFFFFFF, 3, 0x7FFFFFFF}, "beyond 64 bits"},
  };
  std::vector<unsigned char> bytes(8);
  for (const auto& c : cases)
    for (const unsigned int length : {0u, 3u, 4u, 8u})
      EXPECT_FALSE(VerifyBitmap(c.info, {bytes.data(), length})) << c.why;
}

}  // namespace
}  // namespace Vantor::System::Common
