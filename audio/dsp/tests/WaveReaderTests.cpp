/*
 * Feeds hand-built WAV files to the chunk reader and checks the sample it fills or the failure
 * text it returns. Wave and ChunkFile put the file together in memory, ReadChunks parses it into a
 * Sample made beforehand, and an empty text means success. The cases cover refused formats, the
 * scaling of each accepted word size, padding between chunks, data too short for a frame, and the
 * beats and loop taken from the extra chunks.
 */
#include "audio/dsp/Sample.h"
#include "audio/dsp/tests/SampleTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DSP {
namespace {

using namespace Testing;

/// A WAV file of the given format and data chunks, and the extra chunks after them.
std::string Wave(const std::string& format, const std::string& data, const std::vector<TestChunk>& extra = {}) {
  // The format comes before the data, and extra chunks come last, so tests that pass some also
  // check that the reader goes on past the data.
  std::vector<TestChunk> chunks = {{"fmt ", format}, {"data", data}};
  chunks.insert(chunks.end(), extra.begin(), extra.end());
  return ChunkFile(false, "WAVE", chunks);
}

// Four 16-bit words: 1, 32767, -32768 and 2. The length has to be given because the text contains
// zero bytes, at the first of which a plain C string would end.
const std::string kFrames = std::string("\x01\x00\xFF\x7F\x00\x80\x02\x00", 8);

TEST(WaveReader, RefusesWhatItCannotReadWithItsFailureText) {
  struct Case {
    const char* what;
    std::string file;
    const char* text;
  };
  // An extensible format tag without the extension that names the real format; the reader cannot
  // tell what the data is and refuses it.
  const std::string extensible16 = WaveFormat(0xFFFE, 1, 44100, 16);
  // Adds the 24 bytes that follow the basic format: extension size 22, valid bits, channel mask,
  // then the sub-format, whose first two bytes carry the actual format number, with 14 more to
  // complete it.
  auto extensible = [](unsigned int subFormat, unsigned int bits) {
    return WaveFormat(0xFFFE, 2, 44100, bits) + Little16(22) + Little16(bits) + Little32(3) + Little16(subFormat) +
           std::string(14, '\x01');
  };
  const Case cases[] = {
      {"no fmt", ChunkFile(false, "WAVE", {{"data", kFrames}}), "no fmt chunk"},
      // 15 bytes used to be read to byte 16, past the chunk.
      {"short fmt", Wave(WaveFormat(1, 1, 44100, 16).substr(0, 15), kFrames), "no fmt chunk"},
      {"no bits", Wave(WaveFormat(1, 1, 44100, 0), kFrames), "bytedepth = 0"},
      {"16-bit floats", Wave(WaveFormat(3, 1, 44100, 16), kFrames), "unsupported"},
      // mu-law used to read as noise.
      {"mu-law", Wave(WaveFormat(7, 1, 8000, 8), kFrames), "unsupported"},
      {"ADPCM", Wave(WaveFormat(0x11, 1, 8000, 4), kFrames), "unsupported"},
      {"extensible without its extension", Wave(extensible16, kFrames), "unsupported"},
      {"extensible mu-law", Wave(extensible(7, 8), kFrames), "unsupported"},
      // 0 channels used to divide by zero, 9 to index past the decoder table.
      {"no channels", Wave(WaveFormat(1, 0, 44100, 16), kFrames), "unsupported"},
      {"nine channels", Wave(WaveFormat(1, 9, 44100, 16), std::string(18 * 4, '\0')), "unsupported"},
      // A rate of 0 used to load, and everything timed by the sample divided by it.
      {"no rate", Wave(WaveFormat(1, 1, 0, 16), kFrames), "unsupported sample rate"},
      {"no data", ChunkFile(false, "WAVE", {{"fmt ", WaveFormat(1, 1, 44100, 16)}}), "no data chunk"},
      {"empty data", Wave(WaveFormat(1, 1, 44100, 16), ""), "no data chunk"},
  };
  for (const Case& c : cases) {
    // Each case starts with a new one-frame sample, so nothing read in an earlier case can
    // influence the next.
    Sample sample(Vantor::WString(), 1.0f, 1, 1);
    EXPECT_EQ(ReadChunks(sample, c.file), c.text) << c.what;
  }
}

TEST(WaveReader, ReadsPcmAndFloatsOfEveryDecodedKind) {
  struct Case {
    const char* what;
    std::string format;
    std::string data;
    unsigned int channels;
    std::vector<float> first;
  };
  auto extensible = [](unsigned int subFormat, unsigned int bits) {
    return WaveFormat(0xFFFE, 1, 44100, bits) + Little16(22) + Little16(bits) + Little32(4) + Little16(subFormat) +
           std::string(14, '\0');
  };
  // Scaling depends on the word. 8-bit data is unsigned around 128 and divided by 127, so 0xFF
  // gives 1 and 0x00 slightly less than -1. 16-bit words are divided by 32767, while 24 and 32
  // bits use the full power of two: 0x400000 / 0x800000 = 0.5. The 12-bit case sits in the upper
  // bits of a 16-bit word, so 0x7FF0 is 32752 / 32767.
  const Case cases[] = {
      {"16-bit", WaveFormat(1, 2, 44100, 16), kFrames, 2, {1.0f / 32767.0f, 1.0f}},
      // 8-bit used to load as silence reported as success.
      {"8-bit", WaveFormat(1, 1, 44100, 8), std::string("\xFF\x80\x00\x81", 4), 1, {1.0f, 0.0f, -128.0f * (1.0f / 127.0f), 1.0f / 127.0f}},
      // 12 bits in 2-byte words used to be read as 1-byte words.
      {"12-bit", WaveFormat(1, 1, 44100, 12), std::string("\xF0\x7F\x00\x80", 4), 1, {32752.0f / 32767.0f}},
      {"extensible 24-bit", extensible(1, 24), std::string("\x00\x00\x80\x00\x00\x40", 6), 1, {-1.0f, 0.5f}},
      // 32-bit integers, sox's own words, used to be refused, and the loop
      // played as one silent frame.
      {"32-bit", WaveFormat(1, 1, 44100, 32), std::string("\x00\x00\x00\x40\x00\x00\x00\x80", 8), 1, {0.5f, -1.0f}},
      {"extensible 32-bit", extensible(1, 32), std::string("\x00\x00\x00\xC0", 4), 1, {-0.5f}},
      {"extensible float", extensible(3, 32), std::string("\x00\x00\x80\x3F\x00\x00\x00\xBF", 8), 1, {1.0f, -0.5f}},
      {"8 channels", WaveFormat(1, 8, 44100, 16), std::string(32, '\0'), 8, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    Sample sample(Vantor::WString(), 1.0f, 1, 1);
    ASSERT_EQ(ReadChunks(sample, Wave(c.format, c.data)), "") << c.what;
    EXPECT_EQ(sample.GetChannels(), c.channels) << c.what;
    EXPECT_EQ(sample.GetRate(), 44100.0f) << c.what;
    std::vector<float> first;
    // Walks the expected values in file order: the remainder picks the channel's plane, the
    // quotient the frame. In the stereo case the second value is therefore frame 0 of plane 1.
    for (unsigned int i = 0; i < c.first.size(); ++i)
      first.push_back(sample.GetPlane(i % sample.GetChannels())[i / sample.GetChannels()]);
    EXPECT_EQ(first, c.first) << c.what;
  }
}

TEST(WaveReader, AnOddChunkIsFollowedByItsPadByte) {
  // "INFOx" has 5 bytes and "abc" has 3, so each is followed by a pad byte its size field does not
  // count. Unless the reader skips that byte it looks for the next chunk one byte early and misses
  // the format or the data.
  const std::string file = ChunkFile(false, "WAVE",
                                     {{"LIST", "INFOx"}, {"fmt ", WaveFormat(1, 1, 22050, 16)}, {"odd ", "abc"},
                                      {"data", std::string("\xFF\x7F", 2)}});
  Sample sample(Vantor::WString(), 1.0f, 1, 1);
  ASSERT_EQ(ReadChunks(sample, file), "");
  EXPECT_EQ(sample.GetRate(), 22050.0f);
  EXPECT_EQ(Plane(sample, 0), std::vector<float>{1.0f});
}

TEST(WaveReader, DataShorterThanOneFrameGivesOneSilentFrameAtTheFilesRateAndStillReadsMetadata) {
  // The beat count, 8 here, is a 32-bit number at byte 12 of the chunk, after the flags, two
  // 16-bit fields and 4 more bytes.
  const std::string acid = Little32(0) + Little16(60) + Little16(0x7FFF) + Little32(0) + Little32(8) +
                           Little16(4) + Little16(4) + Little32(0);
  Sample sample(Vantor::WString(), 1.0f, 1, 1);
  // A stereo 16-bit frame takes 4 bytes and only 3 are present. The result is a single silent mono
  // frame, but the rate still comes from the file, and the chunk after the data is still read.
  ASSERT_EQ(ReadChunks(sample, Wave(WaveFormat(1, 2, 32000, 16), "abc", {{"acid", acid}})), "");
  EXPECT_EQ(sample.GetRate(), 32000.0f);
  EXPECT_EQ(sample.GetChannels(), 1u);
  EXPECT_EQ(sample.GetFrames(), 1u);
  EXPECT_EQ(sample.GetPlane(0)[0], 0.0f);
  ASSERT_NE(Sample::Beats::Find(sample, Sample::kBeats), nullptr);
  EXPECT_EQ(Sample::Beats::Find(sample, Sample::kBeats)->GetValue(), 8.0);
}

TEST(WaveReader, ReadsBeatsAndTheFirstLoopFromChunksLongEnough) {
  struct Case {
    const char* what;
    unsigned int acidSize;
    unsigned int samplerSize;
    unsigned int loopStart;
    unsigned int loopEnd;
    bool beats;
    bool loop;
    unsigned int expectedStart;
    unsigned int expectedLength;
  };
  // A chunk one byte short of 24 or 60 is ignored as a whole. Loop ends are inclusive, so 1 to 2
  // is 2 frames long. The file has 4 frames, so an end of 100 is taken as frame 3, which leaves 3
  // frames from 1.
  const Case cases[] = {
      {"both", 24, 60, 1, 2, true, true, 1, 2},
      {"short ones ignored", 23, 59, 1, 2, false, false, 0, 0},
      {"end beyond the last frame", 24, 60, 1, 100, true, true, 1, 3},
      // An end before its start used to become a loop of about 4 billion frames.
      {"end before start", 24, 60, 3, 1, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Stores -2 as unsigned bits; the reader must take the field as signed to arrive at -2.0.
    std::string acid = Little32(0) + Little16(60) + Little16(0x7FFF) + Little32(0) + Little32(static_cast<unsigned>(-2));
    acid.resize(c.acidSize, '\0');
    // The loop's start and end are at bytes 44 and 48: 36 bytes of chunk header, then 8 bytes of
    // the first loop record. Resizing to 60 completes that 24-byte record, and 59 cuts it short.
    std::string sampler(44, '\0');
    sampler += Little32(c.loopStart) + Little32(c.loopEnd);
    sampler.resize(c.samplerSize, '\0');
    Sample sample(Vantor::WString(), 1.0f, 1, 1);
    ASSERT_EQ(ReadChunks(sample, Wave(WaveFormat(1, 1, 44100, 16), kFrames, {{"acid", acid}, {"smpl", sampler}})), "");
    const Sample::Beats* beats = Sample::Beats::Find(sample, Sample::kBeats);
    const Sample::Loop* loop = Sample::Loop::Find(sample, Sample::kLoop);
    ASSERT_EQ(beats != nullptr, c.beats) << c.what;
    ASSERT_EQ(loop != nullptr, c.loop) << c.what;
    if (beats) {
      EXPECT_EQ(beats->GetValue(), -2.0) << c.what;
    }
    // The assertion above has already matched presence with the expectation, so a null loop here
    // is the expected outcome.
    if (!loop) continue;
    EXPECT_EQ(loop->GetValue().Get<0>(), c.expectedStart) << c.what;
    EXPECT_EQ(loop->GetValue().Get<1>(), c.expectedLength) << c.what;
  }
}

}  // namespace
}  // namespace DSP
