/*
 * Builds AIFF and AIFC files in memory as strings, chunk by chunk, and reads them through
 * ReadChunks into a one-frame placeholder Sample. ReadChunks gives back the failure text, or an
 * empty string when the file was read, so refusals are tested by their text and successes by the
 * planes, rate, channels and loop left in the sample. Small builders assemble the sound, marker
 * and instrument chunks, and Aiff joins them to a COMM chunk. The tables of cases sit on both
 * sides of a limit where they can, so moving a bound by one should fail a test.
 */
#include "audio/dsp/Sample.h"
#include "audio/dsp/tests/SampleTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace DSP {
namespace {

using namespace Testing;

/// A sound chunk: data offset, block size 0, the skipped bytes, then the frames.
std::string Sound(const std::string& frames, unsigned int offset = 0) {
  // The skipped bytes are 0x55 and not zero, so a reader that ignored the offset would decode
  // audible junk instead of the expected plane.
  return Big32(offset) + Big32(0) + std::string(offset, '\x55') + frames;
}

// The form type follows from the COMM length: 18 bytes make an AIFF file, and a compression type
// after them makes it AIFC. Cases that need another pairing, or leave a chunk out, call ChunkFile
// themselves. The extra chunks come after the sound.
std::string Aiff(const std::string& common, const std::string& sound, const std::vector<TestChunk>& extra = {}) {
  const bool compressed = common.size() > 18;
  std::vector<TestChunk> chunks = {{"COMM", common}, {"SSND", sound}};
  chunks.insert(chunks.end(), extra.begin(), extra.end());
  return ChunkFile(true, compressed ? "AIFC" : "AIFF", chunks);
}

// Four big-endian 16-bit words: 32767, -32768, 1 and 0. The explicit length is needed because the
// literal holds zero bytes; without it the string would end after three bytes. Scaling by 1/32767
// puts the second word slightly below -1, and it is expected unclamped.
const std::string kFrames = std::string("\x7F\xFF\x80\x00\x00\x01\x00\x00", 8);
/// What kFrames decodes to.
const std::vector<float> kPlane = {1.0f, -32768.0f * (1.0f / 32767.0f), 1.0f / 32767.0f, 0.0f};

TEST(AiffReader, RefusesWhatItCannotReadWithItsFailureText) {
  struct Case {
    const char* what;
    std::string file;
    const char* text;
  };
  // Some rows sit right at a limit. The nine-channel file holds one complete frame of 18 bytes, so
  // only the channel count can refuse it. An offset of 9 starts at byte 17 of a 16-byte sound
  // chunk; an offset of 8 would still be accepted, as the next test shows.
  const Case cases[] = {
      {"no COMM", ChunkFile(true, "AIFF", {{"SSND", Sound(kFrames)}}), "no COMM chunk"},
      // 17 bytes, or an AIFC COMM of 21, used to be read past the chunk.
      {"short COMM", Aiff(AiffCommon(1, 4, 16).substr(0, 17), Sound(kFrames)), "no COMM chunk"},
      {"short AIFC COMM", ChunkFile(true, "AIFC", {{"COMM", AiffCommon(1, 4, 16) + "fl3"}, {"SSND", Sound(kFrames)}}),
       "no COMM chunk"},
      {"uncompressed AIFC", Aiff(AiffCommon(1, 4, 16, "NONE"), Sound(kFrames)), "compressed AIFF not supported"},
      {"little-endian AIFC", Aiff(AiffCommon(1, 4, 16, "sowt"), Sound(kFrames)), "compressed AIFF not supported"},
      {"no bits", Aiff(AiffCommon(1, 4, 0), Sound(kFrames)), "bytedepth = 0"},
      {"negative bits", Aiff(AiffCommon(1, 4, -16), Sound(kFrames)), "unsupported"},
      {"fl32 of 16 bits", Aiff(AiffCommon(1, 4, 16, "fl32"), Sound(kFrames)), "unsupported"},
      {"no channels", Aiff(AiffCommon(0, 4, 16), Sound(kFrames)), "unsupported"},
      {"nine channels", Aiff(AiffCommon(9, 1, 16), Sound(std::string(18, '\0'))), "unsupported"},
      {"negative channels", Aiff(AiffCommon(-2, 1, 16), Sound(kFrames)), "unsupported"},
      {"no SSND", ChunkFile(true, "AIFF", {{"COMM", AiffCommon(1, 4, 16)}}), "no SSND chunk"},
      // 7 bytes used to be read to byte 8.
      {"short SSND", Aiff(AiffCommon(1, 4, 16), Big32(0) + "abc"), "no SSND chunk"},
      {"offset past the chunk", Aiff(AiffCommon(1, 4, 16), Big32(9) + Big32(0) + kFrames), "no SSND chunk"},
  };
  for (const Case& c : cases) {
    Sample sample(Vantor::WString(), 1.0f, 1, 1);
    EXPECT_EQ(ReadChunks(sample, c.file), c.text) << c.what;
  }
}

TEST(AiffReader, ReadsFramesFromCommButNoMoreThanTheSoundChunkHolds) {
  struct Case {
    const char* what;
    unsigned int commonFrames;
    std::string sound;
    unsigned int frames;
    std::vector<float> plane;
  };
  // The frame count is the smaller of the claimed and the held. With offset 3 the chunk has 19
  // bytes, and (19 - 11) / 2 gives 4 frames; a trailing odd byte is dropped. The claim of
  // 0x80000000 frames of two bytes would wrap to 0 in a 32-bit byte count. A chunk with no frames
  // left gives one silent frame, not a refusal.
  const Case cases[] = {
      {"as claimed", 4, Sound(kFrames), 4, kPlane},
      {"fewer claimed", 2, Sound(kFrames), 2, {kPlane[0], kPlane[1]}},
      // COMM alone used to decide, and the decoder read past the chunk.
      {"more claimed", 0x80000000u, Sound(kFrames), 4, kPlane},
      {"after a data offset", 4, Sound(kFrames, 3), 4, kPlane},
      {"a half frame at the end", 9, Sound(kFrames + "\x12"), 4, kPlane},
      {"nothing after the offset", 4, Big32(8) + Big32(0) + kFrames, 1, {0.0f}},
  };
  for (const Case& c : cases) {
    Sample sample(Vantor::WString(), 1.0f, 1, 1);
    ASSERT_EQ(ReadChunks(sample, Aiff(AiffCommon(1, c.commonFrames, 16), c.sound)), "") << c.what;
    EXPECT_EQ(sample.GetFrames(), c.frames) << c.what;
    EXPECT_EQ(sample.GetRate(), 44100.0f) << c.what;
    EXPECT_EQ(Plane(sample, 0), c.plane) << c.what;
  }
}

TEST(AiffReader, ReadsSignedBytesWordsOfTwelveBitsThirtyTwoBitIntegersAndFl32Floats) {
  Sample bytes(Vantor::WString(), 1.0f, 1, 1);
  // AIFF bytes are signed: 0x81 is -127 and gives -1.
  ASSERT_EQ(ReadChunks(bytes, Aiff(AiffCommon(1, 3, 8), Sound(std::string("\x7F\x81\x00", 3)))), "");
  EXPECT_EQ(Plane(bytes, 0), (std::vector<float>{1.0f, -1.0f, 0.0f}));

  Sample twelve(Vantor::WString(), 1.0f, 1, 1);
  // Twelve bits take two bytes with the value in the upper bits, so 0x7FF0 is scaled as the 16-bit
  // word 32752, not against a 12-bit full scale.
  ASSERT_EQ(ReadChunks(twelve, Aiff(AiffCommon(1, 1, 12), Sound(std::string("\x7F\xF0", 2)))), "");
  EXPECT_EQ(Plane(twelve, 0), (std::vector<float>{32752.0f / 32767.0f}));

  // sox writes 32-bit integers, which used to be refused.
  Sample integers(Vantor::WString(), 1.0f, 1, 1);
  ASSERT_EQ(ReadChunks(integers, Aiff(AiffCommon(1, 2, 32), Sound(std::string("\x40\x00\x00\x00\x80\x00\x00\x00", 8)))),
            "");
  EXPECT_EQ(Plane(integers, 0), (std::vector<float>{0.5f, -1.0f}));

  Sample floats(Vantor::WString(), 1.0f, 1, 1);
  // One stereo frame: 0xBF800000 is -1 for the first plane and 0x3F000000 is 0.5 for the second.
  ASSERT_EQ(ReadChunks(floats, Aiff(AiffCommon(2, 1, 32, "fl32"), Sound(std::string("\xBF\x80\x00\x00\x3F\x00\x00\x00", 8)))),
            "");
  EXPECT_EQ(floats.GetChannels(), 2u);
  EXPECT_EQ(Plane(floats, 0), std::vector<float>{-1.0f});
  EXPECT_EQ(Plane(floats, 1), std::vector<float>{0.5f});
}

TEST(AiffReader, ReadsTheWholeExtendedRangeAndRefusesWhatIsNoRate) {
  // The rate used to come from the exponent's low byte and the mantissa's
  // top 32 bits alone: 28 Hz written unnormalised read as 0 Hz and loaded,
  // and 28 * 2^-256 read as 28 Hz.
  struct Case {
    const char* what;
    unsigned int exponent;  // sign and biased exponent
    std::uint64_t mantissa;
    float rate;  // 0: refused
  };
  // The value is mantissa * 2^(exponent - 16383 - 63), with the leading one stored in the
  // mantissa. For 0x400E that is a factor of 2^-48, so 44100 << 48 reads as 44100. The row just
  // under 44100.5 needs all 64 mantissa bits: rounded to a double first, it would become 44100.5
  // and read as 44101.
  const Case cases[] = {
      {"44100", 0x400E, std::uint64_t{44100} << 48, 44100.0f},
      {"24000", 0x400D, std::uint64_t{24000} << 49, 24000.0f},
      {"44100.5 rounds half up", 0x400E, (std::uint64_t{44100} << 48) + (std::uint64_t{1} << 47), 44101.0f},
      {"just under 44100.5", 0x400E, (std::uint64_t{44100} << 48) + (std::uint64_t{1} << 47) - 1, 44100.0f},
      {"28 normalised", 0x4003, std::uint64_t{28} << 59, 28.0f},
      {"28 unnormalised", 0x403E, 28, 28.0f},
      {"the largest 32-bit rate", 0x401E, std::uint64_t{0xFFFFFFFFu} << 32, 4294967295.0f},
      {"a mantissa shifted left", 0x403F, 3, 6.0f},
      {"half a hertz", 0x3FFE, std::uint64_t{1} << 63, 1.0f},
      {"28 * 2^-256", 0x3F03, std::uint64_t{28} << 59, 0.0f},
      {"under half a hertz", 0x3FFD, std::uint64_t{1} << 63, 0.0f},
      {"2^32", 0x401F, std::uint64_t{1} << 63, 0.0f},
      {"far beyond", 0x7FFE, std::uint64_t{1} << 63, 0.0f},
      {"zero", 0x0000, 0, 0.0f},
      {"zero with an exponent", 0x400E, 0, 0.0f},
      {"negative", 0xC00E, std::uint64_t{44100} << 48, 0.0f},
      {"infinite", 0x7FFF, std::uint64_t{1} << 63, 0.0f},
      {"not a number", 0x7FFF, (std::uint64_t{3} << 62), 0.0f},
  };
  for (const Case& c : cases) {
    // Only the ten rate bytes at offset 8 are replaced, so COMM stays 18 bytes long and the file
    // stays a plain AIFF.
    std::string common = AiffCommon(1, 4, 16);
    common.replace(8, 10, Big16(c.exponent) + Big32(static_cast<unsigned int>(c.mantissa >> 32)) +
                              Big32(static_cast<unsigned int>(c.mantissa)));
    Sample sample(Vantor::WString(), 1.0f, 1, 1);
    const std::string failure = ReadChunks(sample, Aiff(common, Sound(kFrames)));
    if (c.rate == 0.0f) {
      EXPECT_EQ(failure, "unsupported sample rate") << c.what;
      continue;
    }
    ASSERT_EQ(failure, "") << c.what;
    EXPECT_EQ(sample.GetRate(), c.rate) << c.what;
  }
}

/// A "MARK" chunk of (id, position, name) markers.
struct Marker {
  unsigned int id;
  unsigned int position;
  std::string name;
};
std::string Marks(const std::vector<Marker>& markers) {
  std::string marks = Big16(static_cast<unsigned int>(markers.size()));
  for (const Marker& marker : markers) {
    // The name is a length byte and its text, padded to an even size: "end!" takes five bytes and
    // gets a sixth, while "far" fills four and gets none.
    std::string name = std::string(1, static_cast<char>(marker.name.size())) + marker.name;
    if (name.size() % 2) name += '\0';
    marks += Big16(marker.id) + Big32(marker.position) + name;
  }
  return marks;
}

/// An "INST" chunk with a sustain loop (play mode, begin marker, end marker).
std::string Instrument(unsigned int mode, unsigned int begin, unsigned int end, unsigned int size = 20) {
  // The play mode lands at byte 8, the begin marker at 10 and the end marker at 12. A size of 13
  // therefore cuts the end marker's id in half.
  std::string instrument = std::string(8, '\0') + Big16(mode) + Big16(begin) + Big16(end) + std::string(6, '\0');
  return instrument.substr(0, size);
}

TEST(AiffReader, TheSustainLoopRunsFromItsBeginMarkerToTheFrameBeforeItsEndMarker) {
  struct Case {
    const char* what;
    std::vector<TestChunk> chunks;
    bool loop;
    unsigned int start;
    unsigned int length;
  };
  // Marker 7 comes first, so a reader that took ids as list positions would pick the wrong frames.
  // The loop length is end minus begin, 250 - 100 = 150; the marker at 999 is cut to the 500
  // frames of the file, which leaves 400. Keeping 20 bytes of this chunk ends it inside the name
  // "begin", before marker 2.
  const std::string marks = Marks({{7, 999, "far"}, {1, 100, "begin"}, {2, 250, "end!"}});
  // The loop words used to be taken as frames, raw and unswapped.
  const Case cases[] = {
      {"resolved", {{"INST", Instrument(1, 1, 2)}, {"MARK", marks}}, true, 100, 150},
      {"back and forth", {{"INST", Instrument(2, 1, 2)}, {"MARK", marks}}, true, 100, 150},
      {"end beyond the frames", {{"INST", Instrument(1, 1, 7)}, {"MARK", marks}}, true, 100, 400},
      {"no looping", {{"INST", Instrument(0, 1, 2)}, {"MARK", marks}}, false, 0, 0},
      {"no MARK", {{"INST", Instrument(1, 1, 2)}}, false, 0, 0},
      {"unknown marker", {{"INST", Instrument(1, 1, 3)}, {"MARK", marks}}, false, 0, 0},
      {"end before begin", {{"INST", Instrument(1, 2, 1)}, {"MARK", marks}}, false, 0, 0},
      {"empty loop", {{"INST", Instrument(1, 1, 1)}, {"MARK", marks}}, false, 0, 0},
      // 13 bytes used to be read to byte 14.
      {"short INST", {{"INST", Instrument(1, 1, 2, 13)}, {"MARK", marks}}, false, 0, 0},
      {"truncated MARK", {{"INST", Instrument(1, 1, 2)}, {"MARK", marks.substr(0, 20)}}, false, 0, 0},
  };
  for (const Case& c : cases) {
    Sample sample(Vantor::WString(), 1.0f, 1, 1);
    // An unusable loop must not fail the load: the audio is still read, and the sample just
    // carries no loop entry.
    ASSERT_EQ(ReadChunks(sample, Aiff(AiffCommon(1, 500, 8), Sound(std::string(500, '\0')), c.chunks)), "")
        << c.what;
    const Sample::Loop* loop = Sample::Loop::Find(sample, Sample::kLoop);
    ASSERT_EQ(loop != nullptr, c.loop) << c.what;
    if (!loop) continue;
    EXPECT_EQ(loop->GetValue().Get<0>(), c.start) << c.what;
    EXPECT_EQ(loop->GetValue().Get<1>(), c.length) << c.what;
  }
}

}  // namespace
}  // namespace DSP
