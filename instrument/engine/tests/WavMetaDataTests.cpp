/*
 * Writes small WAV files with loop and beat metadata and checks the "smpl" and "acid" chunks that
 * result. The fixture's Write makes the file and returns its bytes, Chunk finds a chunk's body in
 * them, and Word reads a number out of that body. Some tests compare these bytes directly; others
 * let sndfile-info, soxi or the project's own reader interpret the file. The metadata has to be
 * written before the data chunk, since the tests expect it between "fmt " and "data".
 */
#include "instrument/engine/WavMetaData.h"

#include "audio/dsp/Sample.h"
#include "audio/dsp/WavWriter.h"
#include "audio/dsp/tests/SampleTesting.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace Plexa {
namespace {

using namespace DSP::Testing;
using Vantor::File::Detail::RIFF_Writer;

class WavMetaData : public SampleTest {
 protected:
  /// Writes a mono 16-bit WAV of frames zero frames with the metadata; returns the file.
  std::string Write(const std::string& name, Vantor::Data::Dynamic& metadata, unsigned int frames = 100) {
    // The frame count comes from the argument, not from the metadata's sample, so a test can pair
    // a one-frame sample with a file of 352800 frames.
    Vantor::Reference<RIFF_Writer> writer = DSP::CreateWavWriter(Path(name), 1, 44100.0f, 16);
    WriteWavMetaData(*writer, 44100.0f, frames, metadata);
    {
      // The inner scope drops the reference to the data chunk before the writer is finished.
      Vantor::Reference<RIFF_Writer::Chunk> data = DSP::CreateWavDataWriter(*writer);
      std::vector<float> silence(frames, 0.0f);
      DSP::GetWavWriteSamplesFn(16, false)(*data, 1.0f, {silence.data(), frames});
    }
    EXPECT_TRUE(writer->Finish());
    return ReadNative(Native(name));
  }

  /// The body of the chunk with id, or "<none>".
  static std::string Chunk(const std::string& file, const std::string& id) {
    // The first chunk follows the 12 bytes of "RIFF", size and "WAVE". Each has an 8-byte header,
    // and a body of odd size is padded by one byte that its size leaves out: a 3-byte body moves
    // on by 8 + 3 + 1.
    for (std::size_t at = 12; at + 8 <= file.size();) {
      unsigned int size = 0;
      std::memcpy(&size, file.data() + at + 4, 4);
      if (file.compare(at, 4, id) == 0) return file.substr(at + 8, size);
      at += 8 + size + (size & 1);
    }
    return "<none>";
  }

  // Reads in the machine's byte order, which fits WAV on a little-endian one. The body must reach
  // offset + 4, so callers assert its size first.
  static unsigned int Word(const std::string& body, unsigned int offset) {
    unsigned int word = 0;
    std::memcpy(&word, body.data() + offset, 4);
    return word;
  }
};

TEST_F(WavMetaData, ALoopBecomesASamplerChunkWithAnInclusiveEnd) {
  DSP::Sample sample(Vantor::WString(), 44100.0f, 1, 1000);
  // The pair is start and length, whereas the chunk stores the last frame played: 100 + 50 - 1 =
  // 149.
  DSP::Sample::Loop::Store(sample, DSP::Sample::kLoop, {100, 50}, DSP::Sample::kLoop);
  const std::string file = Write("loop.wav", sample);
  const std::string sampler = Chunk(file, "smpl");
  ASSERT_EQ(sampler.size(), 60u);
  // A 36-byte header followed by one 24-byte loop. Offset 12 is the MIDI unity note and 28 the
  // number of loops; 44 and 48 are the loop's start and end. Every other byte must be zero.
  std::string expected(60, '\0');
  expected.replace(12, 4, Little32(60));
  expected.replace(28, 4, Little32(1));
  expected.replace(44, 4, Little32(100));
  expected.replace(48, 4, Little32(149));
  EXPECT_EQ(sampler, expected);
  EXPECT_EQ(Chunk(file, "acid"), "<none>");
  // The chunks sit between "fmt " and "data".
  EXPECT_EQ(file.substr(36, 4), "smpl");
  // The "smpl" chunk starts at 36, after the 12-byte file header and the 24-byte "fmt " chunk, and
  // takes 8 + 60 bytes.
  EXPECT_EQ(file.substr(36 + 68, 4), "data");
}

TEST_F(WavMetaData, BeatsBecomeAnAcidChunkWithTheTempoOfTheUntruncatedCount) {
  struct Case {
    double beats;
    unsigned int frames;
    int written;
    float tempo;
  };
  // The tempo is beats * 60 / seconds, and 352800 frames last 8 seconds. 7.9 beats are written as
  // 7 but still give 59.25, where the truncated count would give 52.5. Zero beats still produce a
  // chunk.
  const Case cases[] = {
      {8.0, 352800, 8, 60.0f},
      {7.9, 352800, 7, static_cast<float>(7.9 * 60000.0 * 44100.0 / (352800.0 * 1000.0))},
      {0.0, 352800, 0, 0.0f},
  };
  for (const Case& c : cases) {
    DSP::Sample sample(Vantor::WString(), 44100.0f, 1, 1);
    DSP::Sample::Beats::Store(sample, DSP::Sample::kBeats, c.beats);
    const std::string acid = Chunk(Write("acid.wav", sample, c.frames), "acid");
    ASSERT_EQ(acid.size(), 24u) << c.beats;
    EXPECT_EQ(acid.substr(0, 12),
              Little32(0) + Little16(60) + Little16(0x7FFF) + Little32(0)) << c.beats;
    EXPECT_EQ(static_cast<int>(Word(acid, 12)), c.written) << c.beats;
    EXPECT_EQ(acid.substr(16, 4), Little16(4) + Little16(4)) << c.beats;
    EXPECT_EQ(std::bit_cast<float>(Word(acid, 20)), c.tempo) << c.beats;
  }
}

TEST_F(WavMetaData, MissingMetadataAndAnEmptyLoopWriteNothing) {
  DSP::Sample sample(Vantor::WString(), 44100.0f, 1, 1);
  // With no length the inclusive end would be 9, before the start at 10, so no chunk may be
  // written.
  DSP::Sample::Loop::Store(sample, DSP::Sample::kLoop, {10, 0}, DSP::Sample::kLoop);
  const std::string file = Write("none.wav", sample);
  EXPECT_EQ(Chunk(file, "smpl"), "<none>");
  EXPECT_EQ(Chunk(file, "acid"), "<none>");
  // The plain 44-byte header and 100 frames of two bytes, which rules out any other chunk as well.
  EXPECT_EQ(file.size(), 44u + 200u);
}

TEST_F(WavMetaData, SndfileInfoReadsBackTheLoopEndsBeatsAndTempo) {
  struct Case {
    unsigned int loopStart, loopLength;  // no loop entry when both are 0
    double beats;                        // no beats entry when negative
    unsigned int frames;
    std::string expected;                // what sndfile-info shows, in order
    bool sampler;
  };
  const Case cases[] = {
      {100, 50, -1.0, 200, "Start :   100  End :   149", true},
      {0, 0, 8.0, 352800, "Beats     : 8\n  Meter     : 4/4\n  Tempo     : 60.000000", false},
      {0, 0, 7.9, 352800, "Beats     : 7\n  Meter     : 4/4\n  Tempo     : 59.250000", false},
      {30, 0, -1.0, 100, "", false},
      // Over no frames the tempo used to be the division's infinity.
      {0, 0, 4.0, 0, "Beats     : 4\n  Meter     : 4/4\n  Tempo     : 0.000000", false},
  };
  for (const Case& c : cases) {
    DSP::Sample sample(Vantor::WString(), 44100.0f, 1, 1);
    // A start without a length, as in the {30, 0} case, is still stored; that is how the empty
    // loop gets tested here.
    if (c.loopStart || c.loopLength)
      DSP::Sample::Loop::Store(sample, DSP::Sample::kLoop, {c.loopStart, c.loopLength}, DSP::Sample::kLoop);
    if (c.beats >= 0) DSP::Sample::Beats::Store(sample, DSP::Sample::kBeats, c.beats);
    Write("table.wav", sample, c.frames);
    const std::string info = Run("sndfile-info '" + Native("table.wav") + "' 2>&1");
    EXPECT_EQ(info.find("smpl :") != std::string::npos, c.sampler) << info;
    EXPECT_EQ(info.find("acid :") != std::string::npos, c.beats >= 0) << info;
    // An empty expected text is found in any output, so for the empty loop the two checks above do
    // the work.
    EXPECT_NE(info.find(c.expected), std::string::npos) << info;
  }
}

// The loop is stored as frames 20 to 49, and the reader has to turn that back into a length of 30.
// The beat count is whole, so the truncated number in the chunk loses nothing.
TEST_F(WavMetaData, ToolsAndTheReaderFindTheLoopAndTheBeats) {
  DSP::Sample sample(Vantor::WString(), 44100.0f, 1, 1);
  DSP::Sample::Loop::Store(sample, DSP::Sample::kLoop, {20, 30}, DSP::Sample::kLoop);
  DSP::Sample::Beats::Store(sample, DSP::Sample::kBeats, 4.0);
  Write("both.wav", sample);
  const std::string info = Run("sndfile-info '" + Native("both.wav") + "' 2>&1");
  EXPECT_NE(info.find("smpl"), std::string::npos) << info;
  EXPECT_NE(info.find("acid"), std::string::npos) << info;
  EXPECT_NE(Run("soxi '" + Native("both.wav") + "' 2>&1").find("Channels       : 1"), std::string::npos);

  const Vantor::Reference<DSP::Sample> read = Retrieve("both.wav");
  const DSP::Sample::Loop* loop = DSP::Sample::Loop::Find(*read, DSP::Sample::kLoop);
  // Ends the test if the reader found no loop, since the next lines dereference the pointer.
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->GetValue().Get<0>(), 20u);
  EXPECT_EQ(loop->GetValue().Get<1>(), 30u);
  ASSERT_NE(DSP::Sample::Beats::Find(*read, DSP::Sample::kBeats), nullptr);
  EXPECT_EQ(DSP::Sample::Beats::Find(*read, DSP::Sample::kBeats)->GetValue(), 4.0);
}

}  // namespace
}  // namespace Plexa
