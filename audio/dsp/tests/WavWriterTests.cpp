/*
 * Writes small WAV files through a RIFF writer and checks them byte by byte, then has command-line
 * tools and the sample reader read them back. The path is the same throughout: create the writer,
 * open its data chunk, pass samples to the encoder chosen by bit depth, let go of the chunk, and
 * call Finish, whose result tells whether the file was written. Samples are interleaved floats,
 * and encoders pack their output into the very buffer they are given.
 */
#include "audio/dsp/WavWriter.h"

#include "audio/dsp/Sample.h"
#include "audio/dsp/tests/SampleTesting.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace DSP {
namespace {

using namespace Testing;
using Vantor::File::Detail::RIFF_Writer;

// Adds to the sample fixture a one-call way to produce a file, and a hex dump that makes byte
// differences readable in failure messages.
class WavWriter : public SampleTest {
 protected:
  /// Writes a WAV file of the frames (interleaved) and returns its bytes.
  std::string Write(const std::string& name, unsigned int channels, float rate, unsigned int bits,
                    std::vector<float> frames, float gain = 1.0f) {
    Vantor::Reference<RIFF_Writer> writer = CreateWavWriter(Path(name), channels, rate, bits);
    {
      // The chunk reference lives only in this block, so it is released before Finish is called.
      Vantor::Reference<RIFF_Writer::Chunk> data = CreateWavDataWriter(*writer);
      // A depth without an encoder yields null and leaves the data chunk empty; the 20-bit format
      // case depends on this. The frames were taken by value because the encoder overwrites them.
      if (WriteSamplesFn write = GetWavWriteSamplesFn(bits, channels == 2))
        write(*data, gain, {frames.data(), static_cast<unsigned int>(frames.size())});
    }
    EXPECT_TRUE(writer->Finish());
    return ReadNative(Native(name));
  }

  static std::string Hex(const std::string& bytes) {
    std::string hex;
    // Reading each byte as unsigned matters: a negative char would be widened with its sign and
    // print as eight digits, too many for the four-character buffer.
    for (unsigned char byte : bytes) {
      char text[4];
      std::snprintf(text, sizeof text, "%02X ", byte);
      hex += text;
    }
    if (!hex.empty()) hex.pop_back();
    return hex;
  }
};

TEST_F(WavWriter, WritesASixteenByteFormatChunkAndTheDataAfterIt) {
  const std::string file = Write("out.wav", 2, 44100.0f, 16, {0.0f, 1.0f});
  // 12 bytes of RIFF header, 8 + 16 of format chunk, 8 of data header and 4 of samples make 48.
  // The RIFF size field leaves out its own first 8 bytes, hence 40.
  ASSERT_EQ(file.size(), 48u);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(file.substr(4, 4), Little32(40));
  EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
  // Chunk size 16, format 1, 2 channels, rate 44100, 176400 bytes a second (44100 * 4), 4 bytes a
  // frame, 16 bits.
  EXPECT_EQ(Hex(file.substr(16, 20)), "10 00 00 00 01 00 02 00 44 AC 00 00 10 B1 02 00 04 00 10 00");
  EXPECT_EQ(file.substr(36, 4), "data");
  EXPECT_EQ(file.substr(40, 4), Little32(4));
  EXPECT_EQ(Hex(file.substr(44)), "00 00 FF 7F");
}

TEST_F(WavWriter, TheFormatChunkFollowsTheDepthChannelsAndRate) {
  struct Case {
    unsigned int channels;
    float rate;
    unsigned int bits;
    std::string format;
  };
  // The rate loses its fraction, so 44100.9 is written as 44100. Bytes a second are the rate times
  // the frame size: 44100 * 6 = 264600. Depth 32 is marked as format 3, floating point, the others
  // as format 1, integer PCM.
  const Case cases[] = {
      {2, 44100.9f, 24, Little16(1) + Little16(2) + Little32(44100) + Little32(264600) + Little16(6) + Little16(24)},
      {1, 48000.0f, 32, Little16(3) + Little16(1) + Little32(48000) + Little32(192000) + Little16(4) + Little16(32)},
      // 20 bits: 2-byte frames per channel, the field written as 16; no encoder writes such data.
      {2, 22050.0f, 20, Little16(1) + Little16(2) + Little32(22050) + Little32(88200) + Little16(4) + Little16(16)},
  };
  for (const Case& c : cases) {
    const std::string file = Write("format.wav", c.channels, c.rate, c.bits, {});
    EXPECT_EQ(Hex(file.substr(20, 16)), Hex(c.format)) << c.bits << " bits";
  }
}

TEST_F(WavWriter, EncodersRoundToNearestEvenAndSaturate) {
  struct Case {
    unsigned int bits;
    float sample;
    std::string word;
  };
  // Integers are scaled by the largest positive word, so -1.0 becomes -32767 and the lowest word,
  // -32768, is reached only from slightly below -1. 24-bit words follow the same rule with
  // 8388607. 32-bit floats pass through unlimited, so 1.5 stays 1.5.
  const Case cases[] = {
      {16, 1.0f, Little16(32767)},
      {16, -1.0f, Little16(static_cast<std::uint16_t>(-32767))},
      {16, 0.5f, Little16(16384)},  // 16383.5 to even
      {16, 0.0f, Little16(0)},
      // Out of range used to wrap: 1.5 came out as -16386.
      {16, 1.5f, Little16(32767)},
      {16, -1.5f, Little16(0x8000)},
      {16, -32768.0f / 32767.0f, Little16(0x8000)},
      {24, 1.0f, std::string("\xFF\xFF\x7F", 3)},
      {24, -1.0f, std::string("\x01\x00\x80", 3)},
      {24, 4.0f, std::string("\xFF\xFF\x7F", 3)},
      {24, -4.0f, std::string("\x00\x00\x80", 3)},
      {32, 1.5f, Little32(std::bit_cast<std::uint32_t>(1.5f))},
      {32, -0.25f, Little32(std::bit_cast<std::uint32_t>(-0.25f))},
  };
  for (const Case& c : cases) {
    const std::string file = Write("word.wav", 1, 44100.0f, c.bits, {c.sample});
    // A single 24-bit word is 3 bytes, and RIFF chunks are padded to an even size, so one zero
    // byte follows it in the file.
    EXPECT_EQ(Hex(file.substr(44)), Hex(c.word + (c.word.size() % 2 ? std::string(1, '\0') : "")))
        << c.bits << " bits, " << c.sample;
  }
}

TEST_F(WavWriter, TheGainIsKeptBetweenOneMillionthAndOne) {
  struct Case {
    float gain;
    float written;
  };
  // A gain above 1 acts as 1, and zero or a negative gain acts as 0.000001. The 32-bit format
  // keeps the scaled float exactly, so bits can be compared.
  const Case cases[] = {{2.0f, 0.75f}, {0.5f, 0.375f}, {0.0f, 0.75f * 1e-6f}, {-1.0f, 0.75f * 1e-6f}};
  for (const Case& c : cases) {
    const std::string file = Write("gain.wav", 1, 44100.0f, 32, {0.75f}, c.gain);
    EXPECT_EQ(file.substr(44), Little32(std::bit_cast<std::uint32_t>(c.written))) << c.gain;
  }
}

TEST_F(WavWriter, AnEncoderConsumesItsBufferAndAnEmptyViewWritesNothing) {
  Vantor::Reference<RIFF_Writer> writer = CreateWavWriter(Path("consumed.wav"), 1, 44100.0f, 16);
  Vantor::Reference<RIFF_Writer::Chunk> data = CreateWavDataWriter(*writer);
  std::vector<float> buffer = {1.0f, 0.5f, 0.25f, 0.125f};
  // Gain 0.5 turns the samples into 0.5, 0.25, 0.125 and 0.0625, which round to 16384, 8192, 4096
  // and 2048. These four words fill 8 bytes, the room of the first two floats, so floats 2 and 3
  // still show the gained values afterwards.
  GetWavWriteSamplesFn(16, false)(*data, 0.5f, {buffer.data(), 4});
  GetWavWriteSamplesFn(16, false)(*data, 1.0f, {buffer.data(), 0});
  data = nullptr;
  ASSERT_TRUE(writer->Finish());
  // The words packed from the front, then the gained floats the words did not reach.
  unsigned char front[8];
  std::memcpy(front, buffer.data(), 8);
  EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(front), 8)), "00 40 00 20 00 10 00 08");
  EXPECT_EQ(buffer[2], 0.125f);
  EXPECT_EQ(buffer[3], 0.0625f);
  // 44 bytes of headers and the 8 bytes of the first call; the call with the empty view added
  // none.
  EXPECT_EQ(ReadNative(Native("consumed.wav")).size(), 44u + 8u);
}

TEST_F(WavWriter, OnlySixteenTwentyFourAndThirtyTwoBitsHaveAnEncoder) {
  for (unsigned int bits : {0u, 8u, 20u, 64u}) EXPECT_EQ(GetWavWriteSamplesFn(bits, true), nullptr) << bits;
  for (unsigned int bits : {16u, 24u, 32u}) {
    EXPECT_NE(GetWavWriteSamplesFn(bits, true), nullptr) << bits;
    // Mono and stereo share one encoder at each supported depth, since the samples arrive
    // interleaved either way.
    EXPECT_EQ(GetWavWriteSamplesFn(bits, true), GetWavWriteSamplesFn(bits, false)) << bits;
  }
}

TEST_F(WavWriter, FinishSaysWhenTheFileCouldNotBeWritten) {
  // The first path lies in a folder that should not exist; the second is the Linux device that can
  // be opened but refuses data as if the disk were full. Both failures must reach the caller
  // through Finish.
  for (const std::string& path : {Native("no/such/folder/out.wav"), std::string("/dev/full")}) {
    Vantor::Reference<RIFF_Writer> writer = CreateWavWriter(Wide(path), 2, 44100.0f, 16);
    std::vector<float> frames(512, 0.25f);
    GetWavWriteSamplesFn(16, true)(*CreateWavDataWriter(*writer), 1.0f, {frames.data(), 512});
    EXPECT_FALSE(writer->Finish()) << path;
  }
}

TEST_F(WavWriter, ToolsAndTheReaderReadWhatItWrote) {
  struct Case {
    unsigned int bits;
    const char* encoding;
  };
  const Case cases[] = {
      {16, "16-bit Signed Integer PCM"}, {24, "24-bit Signed Integer PCM"}, {32, "32-bit Floating Point PCM"}};
  for (const Case& c : cases) {
    std::vector<float> frames;
    // Values run from -25/32 to 24/32, inside the range, so nothing saturates. Neighbouring
    // samples differ, so swapped channels would show. 200 samples in 2 channels are the 100 frames
    // expected below.
    for (int i = 0; i < 200; ++i) frames.push_back(static_cast<float>(i % 50 - 25) / 32.0f);
    const std::string name = "tools" + std::to_string(c.bits) + ".wav";
    Write(name, 2, 48000.0f, c.bits, frames);
    const std::string soxi = Run("soxi '" + Native(name) + "' 2>&1");
    EXPECT_NE(soxi.find("Channels       : 2"), std::string::npos) << soxi;
    EXPECT_NE(soxi.find("Sample Rate    : 48000"), std::string::npos) << soxi;
    EXPECT_NE(soxi.find(c.encoding), std::string::npos) << soxi;
    EXPECT_NE(Run("sndfile-info '" + Native(name) + "' 2>&1").find("Frames      : 100"), std::string::npos);

    const Vantor::Reference<Sample> sample = Retrieve(name);
    ASSERT_EQ(sample->GetFrames(), 100u);
    ASSERT_EQ(sample->GetChannels(), 2u);
    // One integer step is allowed for rounding at 16 and 24 bits, while 32-bit floats must come
    // back exactly.
    const float step = c.bits == 16 ? 1.0f / 32767.0f : 1.0f / 8388607.0f;
    for (unsigned int i = 0; i < 100; ++i) {
      EXPECT_NEAR(sample->GetPlane(0)[i], frames[2 * i], c.bits == 32 ? 0.0f : step) << i;
      EXPECT_NEAR(sample->GetPlane(1)[i], frames[2 * i + 1], c.bits == 32 ? 0.0f : step) << i;
    }
  }
}

}  // namespace
}  // namespace DSP
