/*
 * Checks the load functions that turn raw sample words into floats, one plane of floats per
 * channel. The tests get a function from GetLoadFn by encoding, byte order and channel count, then
 * call it with the source bytes, an array of plane pointers, a frame count and a channel count.
 * Single words go through DecodeWord, while the larger tests build whole blocks and call the
 * functions directly. Expected values come from literals, from the same scaling done in double, or
 * from the general loop, and most comparisons are made on bits, not within a tolerance.
 */
#include "audio/dsp/Decoders.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace DSP::Detail {
namespace {

/// The float one word decodes to.
float DecodeWord(Encoding encoding, bool bigEndian, const std::string& word) {
  // One frame of one channel is loaded, so a single float is enough room. The pointers after the
  // first two are null.
  float plane[1] = {};
  float* planes[Sample::kMaxChannels] = {plane, plane};
  GetLoadFn(encoding, bigEndian, 1)(reinterpret_cast<const unsigned char*>(word.data()), planes, 1, 1);
  return plane[0];
}

// Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself, neither of which a float
// comparison does.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(Decoders, ConvertWordsAsTheFormatsScaleThem) {
  struct Case {
    Encoding encoding;
    bool bigEndian;
    std::string word;
    float expected;
  };
  // The bytes are copied in the order the host stores them, so the little-endian case below relies
  // on a little-endian host. The decoder has to round the double 0.1 to the nearest float, 0.1f.
  double tenth = 0.1;
  std::string tenthBytes(8, '\0');
  std::memcpy(tenthBytes.data(), &tenth, 8);
  // The strings carry explicit lengths because many words contain zero bytes, which would
  // otherwise end them early. Integer words are divided by the largest positive value, so the most
  // negative one may pass -1: 16-bit 0x8000 gives -32768 / 32767 = -1.0000305. A 24-bit word
  // counts as the top of a 32-bit one, so 1 becomes 256 / 2147483647.
  const Case cases[] = {
      {kInteger16, false, std::string("\xFF\x7F", 2), 1.0f},
      {kInteger16, false, std::string("\x00\x80", 2), -1.0000305f},
      {kInteger16, false, std::string("\x00\x00", 2), 0.0f},
      {kInteger16, true, std::string("\x7F\xFF", 2), 1.0f},
      {kInteger16, true, std::string("\xFF\xFF", 2), -1.0f / 32767.0f},
      {kInteger24, false, std::string("\x00\x00\x80", 3), -1.0f},
      {kInteger24, false, std::string("\xFF\xFF\x7F", 3), 0.9999999f},
      {kInteger24, true, std::string("\x80\x00\x00", 3), -1.0f},
      {kInteger24, true, std::string("\x00\x00\x01", 3), static_cast<float>(256.0 / 2147483647.0)},
      // 32-bit integers round to the float nearest: 2^31 - 1 to 1.0.
      {kInteger32, false, std::string("\xFF\xFF\xFF\x7F", 4), 1.0f},
      {kInteger32, false, std::string("\x00\x00\x00\x80", 4), -1.0f},
      {kInteger32, false, std::string("\x00\x00\x00\x40", 4), 0.5f},
      {kInteger32, true, std::string("\xC0\x00\x00\x00", 4), -0.5f},
      {kInteger32, true, std::string("\x00\x00\x01\x00", 4), 0x1p-23f},
      // 8-bit WAV words are unsigned around 128, 8-bit AIFF words signed.
      {kUnsigned8, false, std::string("\x80", 1), 0.0f},
      {kUnsigned8, false, std::string("\xFF", 1), 1.0f},
      {kUnsigned8, false, std::string("\x00", 1), -1.007874f},
      {kSigned8, true, std::string("\x7F", 1), 1.0f},
      {kSigned8, true, std::string("\x81", 1), -1.0f},
      {kFloat32, false, std::string("\x00\x00\x80\x3F", 4), 1.0f},
      {kFloat32, true, std::string("\x3F\x80\x00\x00", 4), 1.0f},
      {kFloat32, true, std::string("\x40\x00\x00\x00", 4), 2.0f},
      {kFloat64, false, tenthBytes, 0.1f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Bits(DecodeWord(c.encoding, c.bigEndian, c.word)), Bits(c.expected))
        << "encoding " << c.encoding << (c.bigEndian ? " big" : " little") << ": "
        << DecodeWord(c.encoding, c.bigEndian, c.word) << " for " << c.expected;
}

TEST(Decoders, EveryTwentyFourBitWordIsTheDoubleScaledWordRoundedToFloat) {
  // The decoder scales in float; the value it must give is the word in the
  // top of an int32 times 1/2147483647 in double, rounded. All 2^24 words,
  // in both byte orders, a block of them per call.
  constexpr unsigned int kWords = 1u << 24;
  // The block size divides 2^24 evenly, so 256 rounds cover the words with no remainder.
  constexpr unsigned int kBlock = 1u << 16;
  std::vector<unsigned char> little(3 * kBlock), big(3 * kBlock);
  std::vector<float> fromLittle(kBlock), fromBig(kBlock);
  float* littlePlanes[Sample::kMaxChannels] = {fromLittle.data(), fromLittle.data()};
  float* bigPlanes[Sample::kMaxChannels] = {fromBig.data(), fromBig.data()};
  unsigned int wrong = 0;
  for (unsigned int first = 0; first < kWords; first += kBlock) {
    for (unsigned int i = 0; i < kBlock; ++i) {
      const unsigned int word = first + i;
      for (unsigned int b = 0; b < 3; ++b) {
        // The word 0x010203 is stored as 03 02 01 here and as 01 02 03 in the big-endian buffer.
        little[3 * i + b] = static_cast<unsigned char>(word >> (8 * b));
        big[3 * i + b] = static_cast<unsigned char>(word >> (8 * (2 - b)));
      }
    }
    GetLoadFn(kInteger24, false, 1)(little.data(), littlePlanes, kBlock, 1);
    GetLoadFn(kInteger24, true, 1)(big.data(), bigPlanes, kBlock, 1);
    for (unsigned int i = 0; i < kBlock; ++i) {
      // The shift is done unsigned and drops nothing, as a word has 24 bits. The cast then makes
      // the word's top bit the sign: 0x800000 becomes 0x80000000, which is -2^31 and rounds to
      // -1.0f after scaling.
      const auto top = static_cast<std::int32_t>((first + i) << 8);
      const float expected = static_cast<float>(static_cast<double>(top) * (1.0 / 2147483647.0));
      // Mismatches are counted and checked once at the end, so a broken decoder gives one failure
      // instead of millions.
      wrong += Bits(fromLittle[i]) != Bits(expected);
      wrong += Bits(fromBig[i]) != Bits(expected);
    }
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(Decoders, FloatWordsAreCopiedBitForBit) {
  // A quiet NaN with a payload and a denormal survive as they are.
  EXPECT_EQ(Bits(DecodeWord(kFloat32, true, std::string("\x7F\xC0\x00\x01", 4))), 0x7FC00001u);
  EXPECT_EQ(Bits(DecodeWord(kFloat32, false, std::string("\x01\x00\x00\x00", 4))), 1u);
}

TEST(Decoders, TheMonoAndStereoLoopsComputeWhatTheGeneralLoopComputes) {
  // The fixed seed gives the same bytes on each run.
  std::mt19937 random(27);
  // Room for 64 frames of two channels at 8 bytes a word, the width of kFloat64. Narrower
  // encodings read only the front part.
  std::vector<unsigned char> data(64 * 2 * 8);
  for (unsigned char& byte : data) byte = static_cast<unsigned char>(random());
  for (unsigned int e = 0; e < kEncodingCount; ++e) {
    for (bool bigEndian : {false, true}) {
      for (unsigned int channels = 1; channels <= 2; ++channels) {
        // The fill value shows stray writes: with one channel the second half must still be -7 in
        // both vectors.
        std::vector<float> fast(2 * 64, -7.0f);
        std::vector<float> general(2 * 64, -7.0f);
        float* fastPlanes[Sample::kMaxChannels] = {fast.data(), fast.data() + 64};
        float* generalPlanes[Sample::kMaxChannels] = {general.data(), general.data() + 64};
        const auto encoding = static_cast<Encoding>(e);
        GetLoadFn(encoding, bigEndian, channels)(data.data(), fastPlanes, 64, channels);
        // The entry of three channels is the general loop; it takes the count it is given.
        GetLoadFn(encoding, bigEndian, 3)(data.data(), generalPlanes, 64, channels);
        // Random bytes can form NaNs in the float encodings, and a NaN is unequal to itself, so
        // the memory is compared instead of the values.
        EXPECT_EQ(std::memcmp(fast.data(), general.data(), fast.size() * sizeof(float)), 0)
            << "encoding " << e << (bigEndian ? " big" : " little") << ", " << channels << " channels";
      }
    }
  }
}

TEST(Decoders, TheGeneralLoopReadsFramesChannelByChannel) {
  // Eight channels of 16-bit little-endian words 0..15: frame i, channel c holds 8 i + c.
  std::vector<unsigned char> data;
  // The low byte comes first and the high byte is 0, as the words stay below 256.
  for (unsigned int word = 0; word < 16; ++word) data.insert(data.end(), {static_cast<unsigned char>(word), 0});
  std::vector<float> planes(16);
  float* pointers[Sample::kMaxChannels];
  // Two frames per channel: the plane of channel c starts at float 2 c.
  for (unsigned int c = 0; c < 8; ++c) pointers[c] = planes.data() + 2 * c;
  GetLoadFn(kInteger16, false, 8)(data.data(), pointers, 2, 8);
  for (unsigned int c = 0; c < 8; ++c) {
    // The expected value multiplies by the float reciprocal, as an exact match needs the same
    // rounding. Channel 3 must hold 3 and then 11, both times 1/32767.
    EXPECT_EQ(pointers[c][0], static_cast<float>(c) * (1.0f / 32767.0f));
    EXPECT_EQ(pointers[c][1], static_cast<float>(8 + c) * (1.0f / 32767.0f));
  }
}

TEST(Decoders, TheBigEndianHalfFollowsTheLittleEndianHalf) {
  // The table has the little-endian functions first and the big-endian ones after kLoadFnsHalf
  // entries. Within a half, the index is encoding * kMaxChannels + channels - 1, so two channels
  // add 1.
  EXPECT_EQ(kLoadBigEndianFns, kLoadFns.data() + kLoadFnsHalf);
  EXPECT_EQ(GetLoadFn(kFloat32, true, 2), kLoadBigEndianFns[kFloat32 * Sample::kMaxChannels + 1]);
  for (const LoadFn load : kLoadFns) EXPECT_NE(load, nullptr);
}

}  // namespace
}  // namespace DSP::Detail
