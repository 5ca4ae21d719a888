/*
 * Pins the 32-bit and 64-bit checksums to fixed values and checks that they react to a change in
 * the last byte. Both functions get the same bytes but cut them into words of different width, so
 * one input can be whole words for one and tail bytes for the other.
 */
#include "framework/core/Checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::Data {
namespace {

// Reference values from a few lines of python3 that apply the rule directly:
// h = 5381, h = (h * 33 + int.from_bytes(word, 'little')) per word, then per
// tail byte, result h - 5381, all modulo 2^32 or 2^64.
TEST(Checksum, MatchesIndependentlyComputedValues) {
  std::string counting;
  for (unsigned int round = 0; round < 4; ++round)
    for (unsigned int byte = 0; byte < 256; ++byte) counting += static_cast<char>(byte);
  counting += "xyz";
  struct Case {
    std::string bytes;
    unsigned int checksum32;
    unsigned long long checksum64;
  };
  // Four zero bytes are one word for the 32-bit sum, 5381 * 33 - 5381 = 172192, but four tail
  // bytes for the 64-bit one, 5381 * (33^4 - 1) = 0x17C5CFA80.
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 0x0B884786u, 0x0B884786ull},
      {"abcd", 0x64660301u, 0x17C93D94Aull},
      {std::string(4, '\0'), 172192u, 0x17C5CFA80ull},
      {std::string(5, '\0'), 5854528u, 0x3107FEEB20ull},
      {"The quick brown fox jumps over the lazy dog", 0x4A5409CAu, 0xFB1C72219B80211Aull},
      {counting, 0x48FB8A6Bu, 0x5B621D36EA057A6Bull},
  };
  for (const Case& c : cases) {
    ArrayViewOfType<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                               static_cast<unsigned int>(c.bytes.size()));
    EXPECT_EQ(CalculateChecksum32(bytes), c.checksum32) << c.bytes.size() << " bytes";
    EXPECT_EQ(CalculateChecksum64(bytes), c.checksum64) << c.bytes.size() << " bytes";
  }
}

TEST(Checksum, EveryTailByteCounts) {
  unsigned char bytes[40] = {};
  for (unsigned int size = 1; size <= sizeof bytes; ++size) {
    unsigned int before32 = CalculateChecksum32({bytes, size});
    unsigned long long before64 = CalculateChecksum64({bytes, size});
    bytes[size - 1] = 1;
    EXPECT_NE(CalculateChecksum32({bytes, size}), before32) << size;
    EXPECT_NE(CalculateChecksum64({bytes, size}), before64) << size;
    // Back to zero, so that the next size again starts from an all-zero buffer.
    bytes[size - 1] = 0;
  }
}

}  // namespace
}  // namespace Vantor::Data
