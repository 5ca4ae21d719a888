#include "framework/core/Scrambler.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::Data {
namespace {

std::vector<unsigned char> Scrambled(std::vector<unsigned char> bytes, auto scramble, auto seed) {
  scramble(seed, {bytes.data(), static_cast<unsigned int>(bytes.size())});
  return bytes;
}

std::vector<unsigned char> Counting(unsigned int size) {
  std::vector<unsigned char> bytes(size);
  for (unsigned int i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i + 1);
  return bytes;
}

TEST(Scrambler, RunningTwiceRestoresEveryTailLength) {
  for (unsigned int size = 0; size <= 17; ++size) {
    std::vector<unsigned char> input = Counting(size);
    EXPECT_EQ(Scrambled(Scrambled(input, EncryptDecrypt32, 0xC0FFEEu), EncryptDecrypt32, 0xC0FFEEu), input) << size;
    EXPECT_EQ(Scrambled(Scrambled(input, EncryptDecrypt64, 0xC0FFEE12345ull), EncryptDecrypt64, 0xC0FFEE12345ull),
              input)
        << size;
    EXPECT_EQ(Scrambled(Scrambled(input, Detail::LegacyEncryptDecrypt32, 7u), Detail::LegacyEncryptDecrypt32, 7u),
              input)
        << size;
  }
}

// Reference values from python3 applying the rule byte by byte to the bytes
// 1..n with the multiplier 0x9E3779B1. Data scrambled by earlier builds
// depends on them: a change here means stored items can no longer be read.
TEST(Scrambler, KeyStreamIsStable) {
  using Bytes = std::vector<unsigned char>;
  EXPECT_EQ(Scrambled(Counting(10), EncryptDecrypt32, 0x12345678u),
            Bytes({0xb1, 0x62, 0x08, 0xb2, 0xb5, 0x0f, 0x66, 0xac, 0xb9, 0xe8}));
  EXPECT_EQ(Scrambled(Counting(10), EncryptDecrypt64, 0x0123456789ABCDEFull),
            Bytes({0x57, 0x09, 0xb5, 0x64, 0x0e, 0xb0, 0x67, 0x03, 0x7f, 0x76}));
  EXPECT_EQ(Scrambled(Counting(15), EncryptDecrypt64, 0x0123456789ABCDEFull),
            Bytes({0x00, 0x13, 0x12, 0x15, 0x14, 0x17, 0x16, 0x19, 0xb8, 0x30, 0x06, 0x2f, 0x0a, 0x1f, 0x1e}));
  EXPECT_EQ(Scrambled(Counting(10), Detail::LegacyEncryptDecrypt32, 0x12345678u),
            Bytes({0x79, 0x54, 0x37, 0x16, 0xfd, 0x86, 0xd1, 0xfe, 0x71, 0x69}));
}

}  // namespace
}  // namespace Vantor::Data
