/*
 * Checks MP3 reading in three stages: parsing a four-byte header into a frame, walking a byte
 * buffer from frame to frame, and decoding a stream that arrives in pieces. The walking tests
 * build their input from fake frames, a tag and junk, and look at how many bytes remain for the
 * next call. That remainder is what the decoding fixture carries from one piece to the next. The
 * final test encodes real files and requires the piecewise output to equal the whole-file loader's
 * output once the leading delay is skipped.
 */
#include "instrument/engine/GaplessInfo.h"
#include "instrument/engine/OpenMP3Decoder.h"
#include "instrument/engine/OpenMP3Frame.h"
#include "instrument/engine/OpenMP3Iterator.h"
#include "instrument/engine/OpenMP3Library.h"
#include "instrument/engine/SampleLoaders.h"

#include "audio/dsp/tests/SampleTesting.h"
#include "instrument/engine/tests/MP3Testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OpenMP3 {
namespace {

// The expected sizes follow from samples / 8 * bit rate / sample rate, rounded down, plus one byte
// for padding. 1152 samples at 128000 and 44100 give 144 * 128000 / 44100 = 417.96, so 417, or 418
// with padding. The 576-sample case gives 72 * 80000 / 22050 = 261.2, so 261.
TEST(OpenMP3FrameTest, HeadersGiveTheFormatAndTheFrameSize) {
  struct Case {
    const char* what;
    unsigned char header[4];
    bool taken;
    unsigned int rate, bitRate, mode, samples, size;
  };
  const Case cases[] = {
      {"MPEG-1, 128 kbit/s, 44.1 kHz, joint stereo", {0xFF, 0xFB, 0x90, 0x44}, true, 44100, 128000, 1, 1152, 417},
      {"the same with its padding slot", {0xFF, 0xFB, 0x92, 0x44}, true, 44100, 128000, 1, 1152, 418},
      {"single channel, 48 kHz, 320 kbit/s", {0xFF, 0xFB, 0xE4, 0xC4}, true, 48000, 320000, 3, 1152, 960},
      {"MPEG-2, 80 kbit/s, 22.05 kHz", {0xFF, 0xF3, 0x90, 0x44}, true, 22050, 80000, 1, 576, 261},
      {"MPEG-2.5, 8 kbit/s, 8 kHz", {0xFF, 0xE3, 0x18, 0xC4}, true, 8000, 8000, 3, 576, 72},
      {"free format", {0xFF, 0xFB, 0x00, 0x44}, false, 0, 0, 0, 0, 0},
      {"bit-rate index 15", {0xFF, 0xFB, 0xF0, 0x44}, false, 0, 0, 0, 0, 0},
      {"reserved sample rate", {0xFF, 0xFB, 0x9C, 0x44}, false, 0, 0, 0, 0, 0},
      {"Layer II", {0xFF, 0xFD, 0x90, 0x44}, false, 0, 0, 0, 0, 0},
      {"reserved version", {0xFF, 0xEB, 0x90, 0x44}, false, 0, 0, 0, 0, 0},
      {"no sync", {0xFF, 0x7B, 0x90, 0x44}, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Frame frame;
    ASSERT_EQ(Frame::Parse(c.header, frame), c.taken) << c.what;
    // A refused header promises nothing about the frame's fields, so the zeros in those rows are
    // placeholders that are not compared.
    if (!c.taken) continue;
    EXPECT_EQ(frame.GetSampleRate(), c.rate) << c.what;
    EXPECT_EQ(frame.GetBitRate(), c.bitRate) << c.what;
    EXPECT_EQ(frame.GetMode(), c.mode) << c.what;
    EXPECT_EQ(frame.GetSamples(), c.samples) << c.what;
    EXPECT_EQ(frame.GetSize(), c.size) << c.what;
    // The frame points at the caller's bytes instead of copying them, so the buffer has to outlive
    // the frame.
    EXPECT_EQ(frame.GetData(), c.header) << c.what;
  }
}

/// A frame of 417 bytes: a 128 kbit/s header and zeros.
std::string FakeFrame() {
  std::string frame(417, '\0');
  frame.replace(0, 4, "\xFF\xFB\x90\x44", 4);
  return frame;
}

TEST(OpenMP3IteratorTest, JunkAndTagsAreSteppedOverAndAnIncompleteFrameRemains) {
  const Library library;
  // An ID3v2 tag of 20 bytes (its size in four 7-bit bytes), then junk.
  const std::string tag = std::string("ID3\x04\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\xFF');
  // The tag takes 10 + 20 = 30 bytes and the junk 4, so the first frame starts at offset 34 and
  // the second at 34 + 417 = 451.
  const std::string whole = tag + "junk" + FakeFrame() + FakeFrame();
  const std::string bytes = whole + FakeFrame().substr(0, 100);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  Iterator frames(library, data, static_cast<unsigned int>(bytes.size()));
  Frame frame;
  ASSERT_TRUE(frames.GetNext(frame));
  EXPECT_EQ(frame.GetData(), data + tag.size() + 4) << "behind the tag and the junk";
  ASSERT_TRUE(frames.GetNext(frame));
  EXPECT_FALSE(frames.GetNext(frame)) << "the last frame is not whole yet";
  // The remainder counts from the start of the incomplete frame, so a caller can keep exactly
  // these 100 bytes and append the next ones.
  EXPECT_EQ(frames.GetRemainder(), 100u);

  struct Case {
    const char* what;
    std::string bytes;
    unsigned int remainder;
  };
  // A tag cut at 25 of its 30 bytes is kept whole, because its header is needed again to know how
  // much to skip. Plain junk can be dropped except for the last three bytes, since a four-byte
  // header might have started there.
  const Case unfinished[] = {
      {"a tag not whole yet waits", tag.substr(0, 25), 25},
      {"a tag header not whole yet waits", tag.substr(0, 6), 6},
      {"junk keeps three bytes that may begin a header", std::string(50, 'x'), 3},
      {"nothing", std::string(), 0},
  };
  for (const Case& c : unfinished) {
    Iterator walk(library, reinterpret_cast<const unsigned char*>(c.bytes.data()),
                  static_cast<unsigned int>(c.bytes.size()));
    EXPECT_FALSE(walk.GetNext(frame)) << c.what;
    EXPECT_EQ(walk.GetRemainder(), c.remainder) << c.what;
  }
}

// Adds piecewise decoding to the MP3 fixture, which supplies the encoded files and the loader's
// result to compare with.
class OpenMP3DecoderTest : public Plexa::Engine::Testing::MP3Test {
 protected:
  /// The file fed in pieces of 8 KiB, as a download arrives: each piece
  /// appended to what remained, every whole frame decoded, the rest kept.
  std::vector<float> DecodeInPieces(const std::string& file, unsigned int channel) {
    const Library library;
    // One decoder serves the whole file, because Layer III frames depend on earlier ones through
    // the bit reservoir and the overlap between blocks. A new decoder for each piece would break
    // the sound at every join.
    Decoder decoder(library);
    Decoder::Planes planes;
    std::vector<float> decoded;
    std::string held;
    for (std::size_t at = 0; at < file.size(); at += 8192) {
      held += file.substr(at, 8192);
      // The iterator is rebuilt for each piece because appending to the string can move its bytes.
      Iterator frames(library, reinterpret_cast<const unsigned char*>(held.data()),
                      static_cast<unsigned int>(held.size()));
      for (Frame frame; frames.GetNext(frame);) {
        const unsigned int samples = decoder.ProcessFrame(frame, planes);
        // Samples are copied out at once, as the next call is handed the same planes.
        decoded.insert(decoded.end(), planes[channel], planes[channel] + samples);
      }
      // Erases what was consumed and keeps the tail: with 8192 bytes held and 250 remaining, the
      // first 7942 go. This has to follow the loop, since the frames point into these bytes.
      held.erase(0, held.size() - frames.GetRemainder());
    }
    return decoded;
  }
};

// The loader leaves out the encoder's delay and padding; the rest is the
// same decoding sample for sample.
TEST_F(OpenMP3DecoderTest, FramesFedInPiecesDecodeAsTheWholeFileLoaderDecodesThem) {
  for (const unsigned int channels : {2u, 1u}) {
    const std::string name = channels == 2 ? "stereo.mp3" : "mono.mp3";
    Encode(name, channels == 1 ? "-m m" : "", channels);
    const Vantor::Reference<DSP::Sample> whole = Retrieve(name);
    ASSERT_EQ(whole->GetFrames(), 44100u) << name;
    const std::string file = ReadNative(Native(name));
    Plexa::Engine::Detail::GaplessInfo gap;
    ASSERT_TRUE(Plexa::Engine::Detail::ReadGaplessInfo(
        {reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned int>(file.size())}, gap));
    // The decoder's own delay: its synthesis filter bank's 529 samples.
    const unsigned int skipped = gap.delay + 529;
    // Both planes are compared for the mono file too, so a single-channel frame has to fill the
    // second plane as well.
    for (unsigned int channel = 0; channel < 2; ++channel) {
      const std::vector<float> pieces = DecodeInPieces(file, channel);
      // Guards the iterator arithmetic below, which would run past the end of a shorter vector. A
      // delay of 576, for example, skips 1105 samples and needs 45205.
      ASSERT_GE(pieces.size(), skipped + whole->GetFrames()) << name;
      EXPECT_EQ(std::vector<float>(pieces.begin() + skipped, pieces.begin() + skipped + whole->GetFrames()),
                DSP::Testing::Plane(*whole, channel))
          << name << ", channel " << channel;
    }
  }
}

}  // namespace
}  // namespace OpenMP3
