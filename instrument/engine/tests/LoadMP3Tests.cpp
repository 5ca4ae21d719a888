#include "instrument/engine/SampleLoaders.h"

#include "instrument/engine/ConvertToMP3.h"

#include "audio/dsp/tests/SampleTesting.h"
#include "instrument/engine/tests/MP3Testing.h"

#include "framework/core/file/MemoryReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Plexa::Engine {
namespace {

using namespace DSP::Testing;

/// The best match of got's channel with wanted's over wanted's frames first
/// to end: got read lag frames later, for lag in from .. to.
struct Match {
  double correlation = -2.0;
  int lag = 0;
};
Match BestMatch(const DSP::Sample& wanted, const DSP::Sample& got, unsigned int channel, unsigned int first,
                unsigned int end, int from, int to) {
  Match best;
  for (int lag = from; lag <= to; ++lag) {
    double product = 0, wantedEnergy = 0, gotEnergy = 0;
    for (unsigned int i = first; i < end; ++i) {
      const double a = wanted.GetPlane(channel)[i];
      const double b = got.GetPlane(channel)[static_cast<unsigned int>(static_cast<int>(i) + lag)];
      product += a * b;
      wantedEnergy += a * a;
      gotEnergy += b * b;
    }
    const double correlation = product / std::sqrt(wantedEnergy * gotEnergy);
    if (correlation > best.correlation) best = {correlation, lag};
  }
  return best;
}

class LoadMP3Test : public Testing::MP3Test {
 protected:
  /// The correlation of a channel with the source's channel delayed by lag, at its best lag in 0 .. 2303.
  double BestCorrelation(const DSP::Sample& sample, unsigned int channel, unsigned int& lag) {
    const Vantor::Reference<DSP::Sample> source = Retrieve("source.wav");
    const Match best = BestMatch(*source, sample, channel, 4000, 12000, 0, 2303);
    lag = static_cast<unsigned int>(best.lag);
    return best.correlation;
  }
};

// The encoder's delay and padding used to stay in: a 1.920 s loop came
// back 1.959 s long with every hit late, and sliced at the wrong tempo.
TEST_F(LoadMP3Test, TheEncodersDelayAndPaddingAreLeftOutWhereTheFileGivesThem) {
  struct Case {
    const char* what;
    const char* options;
    unsigned int lag;
  };
  for (const Case c : {Case{"gapless fields", "-m j", 0},
                       // lame's 576 frames of delay and the decoder's 529 stay in without the fields.
                       Case{"no Xing frame", "-m j -t", 576 + 529}}) {
    const std::string name = std::string("stereo-") + std::to_string(c.lag) + ".wav";
    Encode("stereo.mp3", c.options);
    // A frame header the library recognises: the file reaches this loader whatever its name.
    std::filesystem::rename(Native("stereo.mp3"), Native(name));
    const Vantor::Reference<DSP::Sample> sample = Retrieve(name);
    ASSERT_EQ(sample->GetChannels(), 2u) << c.what;
    EXPECT_EQ(sample->GetRate(), 44100.0f) << c.what;
    if (c.lag == 0) {
      EXPECT_EQ(sample->GetFrames(), 44100u) << c.what << ": the source's length";
    } else {
      EXPECT_EQ(sample->GetFrames() % 1152, 0u) << c.what << ": whole frames";
      EXPECT_GE(sample->GetFrames(), 44100u + 1152u) << c.what;
    }
    for (unsigned int channel = 0; channel < 2; ++channel) {
      unsigned int lag = 0;
      EXPECT_GT(BestCorrelation(*sample, channel, lag), 0.999) << c.what << ", channel " << channel;
      EXPECT_EQ(lag, c.lag) << c.what << ", channel " << channel;
    }
  }
}

/// A 16-bit stereo WAV of frames of quiet noise with a hit at frame hit: a
/// burst of full-scale noise decaying over 20 ms, as a drum loop's kick.
std::string LoopWithHit(unsigned int frames, unsigned int hit) {
  std::string data;
  std::uint32_t noise = 12345;
  for (unsigned int frame = 0; frame < frames; ++frame) {
    const double envelope = frame < hit ? 0.01 : 0.01 + 0.9 * std::exp(-static_cast<double>(frame - hit) / 200.0);
    for (int channel = 0; channel < 2; ++channel) {
      noise = noise * 1664525u + 1013904223u;
      const double value = envelope * (static_cast<double>(noise >> 8) / (1u << 23) - 1.0);
      data += Little16(static_cast<unsigned int>(static_cast<std::int16_t>(value * 32767.0)) & 0xFFFFu);
    }
  }
  return ChunkFile(false, "WAVE", {{"fmt ", WaveFormat(1, 2, 44100, 16)}, {"data", data}});
}

/// The lag in -limit .. limit at which got best matches wanted around frame at.
int BestLag(const DSP::Sample& wanted, const DSP::Sample& got, unsigned int channel, unsigned int at, int limit) {
  const unsigned int first = (at > 300 ? at - 300 : 0) + static_cast<unsigned int>(limit);
  const unsigned int end = std::min(at + 2000, std::min(wanted.GetFrames(), got.GetFrames()) - limit);
  return BestMatch(wanted, got, channel, first, end, -limit, limit).lag;
}

// Publishing encodes a preset's samples with the MP3 encoder it is given;
// what the preset then opens must be the loop it was made from.
TEST_F(LoadMP3Test, ALoopThroughTheEncoderCallKeepsItsLengthAndItsFirstHit) {
  struct Case {
    unsigned int frames;
    unsigned int hit;
  };
  // 1.920 s (four beats at 125 BPM), a length of no whole frames, with a hit
  // near its start, inside it and one frame in; and one second.
  for (const Case c : {Case{84672, 100}, Case{84672, 21168}, Case{84672, 1152}, Case{44100, 30000}}) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames, the hit at " + std::to_string(c.hit));
    WriteNative(Native("loop.wav"), LoopWithHit(c.frames, c.hit));
    ASSERT_TRUE(ConvertToMP3(L"/usr/bin/lame", Path("loop.wav"), 128));
    const std::string wav = "loop-" + std::to_string(c.hit) + ".wav";
    const std::string mp3 = "loop-" + std::to_string(c.hit) + ".mp3";
    std::filesystem::rename(Native("loop.wav"), Native(wav));
    std::filesystem::rename(Native("loop.mp3"), Native(mp3));
    const Vantor::Reference<DSP::Sample> source = Retrieve(wav);
    const Vantor::Reference<DSP::Sample> sample = Retrieve(mp3);
    ASSERT_EQ(source->GetFrames(), c.frames);
    EXPECT_EQ(sample->GetFrames(), c.frames) << "the loop's length";
    for (unsigned int channel = 0; channel < 2; ++channel)
      EXPECT_LE(std::abs(BestLag(*source, *sample, channel, c.hit, 64)), 1) << "the hit's frame, channel " << channel;
  }
}

// A file's gapless fields are outside input: whatever they claim, no more
// samples are skipped or cut than the file holds.
TEST_F(LoadMP3Test, GaplessFieldsThatClaimEverySampleOrMoreAreIgnored) {
  EncodeSine("blip", 44100, "441s", "-b 128");
  const std::string bytes = ReadNative(Native("blip.mp3"));
  const std::size_t lame = bytes.find("LAME");
  ASSERT_NE(lame, std::string::npos);
  // Under another encoder's name the fields are not read: every frame whole.
  std::string renamed = bytes;
  renamed.replace(lame, 4, "Nope");
  WriteNative(Native("renamed.mp3"), renamed);
  const unsigned int total = Retrieve("renamed.mp3")->GetFrames();
  ASSERT_EQ(total % 1152, 0u);
  ASSERT_LT(total, 4096u);
  struct Case {
    unsigned int delay, padding, frames;
  };
  for (const Case c : {Case{0, 0, total}, Case{2000, total - 2001, 1}, Case{2000, total - 2000, total},
                       Case{4095, 4095, total}, Case{576, total - 576 - 441, 441}}) {
    std::string changed = bytes;
    changed[lame + 21] = static_cast<char>(c.delay >> 4);
    changed[lame + 22] = static_cast<char>((c.delay & 15u) << 4 | c.padding >> 8);
    changed[lame + 23] = static_cast<char>(c.padding & 0xFFu);
    const std::string name = "gap-" + std::to_string(c.delay) + "-" + std::to_string(c.padding) + ".mp3";
    WriteNative(Native(name), changed);
    EXPECT_EQ(Retrieve(name)->GetFrames(), c.frames) << "delay " << c.delay << ", padding " << c.padding;
  }
}

TEST_F(LoadMP3Test, AMonoFileGivesTwoEqualChannels) {
  Encode("mono.mp3", "-m m", 1);
  const Vantor::Reference<DSP::Sample> sample = Retrieve("mono.mp3");
  ASSERT_EQ(sample->GetChannels(), 2u);
  ASSERT_EQ(sample->GetFrames(), 44100u);
  EXPECT_NE(sample->GetPlane(0), sample->GetPlane(1));
  EXPECT_EQ(Plane(*sample, 0), Plane(*sample, 1));
}

TEST_F(LoadMP3Test, AnId3TaggedFileDecodesThroughItsExtensionWithItsGaplessFields) {
  Encode("tagged.mp3", "-m j --add-id3v2 --tt Loop");
  const Vantor::Reference<DSP::Sample> sample = Retrieve("tagged.mp3");
  EXPECT_EQ(sample->GetChannels(), 2u);
  EXPECT_EQ(sample->GetFrames(), 44100u) << "the Xing frame behind the tag gives the delay and padding";
  unsigned int lag = 0;
  EXPECT_GT(BestCorrelation(*sample, 0, lag), 0.999);
  EXPECT_EQ(lag, 0u);
}

TEST_F(LoadMP3Test, StreamsOverThirtyTwoMebibytesAreNotRead) {
  const std::vector<unsigned char> zeros(0x2000001, 0);
  struct Case {
    unsigned int size;
    bool read;
  };
  for (const Case c : {Case{0x2000001, false}, Case{0x2000000, true}}) {
    Vantor::File::InStream stream = Vantor::File::ReadMemory({zeros.data(), c.size});
    DSP::Sample sample(Vantor::WString(), 22050.0f, 3, 7);
    EXPECT_FALSE(LoadMP3(stream, sample)) << c.size << ": silence has no frames";
    EXPECT_EQ(stream.remaining, c.read ? 0u : c.size) << c.size;
    if (!c.read) {
      EXPECT_EQ(sample.GetChannels(), 3u);
      EXPECT_EQ(sample.GetFrames(), 7u);
    }
  }
}

TEST_F(LoadMP3Test, WhatIsNotMpegAudioLoadsNothing) {
  WriteNative(Native("text.mp3"), std::string(5000, 'x'));
  EXPECT_TRUE(IsFailedLoad(*Retrieve("text.mp3")));
  // An empty stream used to hand the decoder's reader a null buffer to copy from.
  Vantor::File::InStream empty = Vantor::File::ReadMemory({});
  DSP::Sample sample(Vantor::WString(), 22050.0f, 1, 1);
  EXPECT_FALSE(LoadMP3(empty, sample));
}

TEST_F(LoadMP3Test, AMonoEncodedSineAt48kHzMatchesTheReferenceDecoder) {
  EncodeSine("sine", 48000, "1", "-b 128 -m m");
  int status = 0;
  Run("mpg123 -q -w '" + Native("reference.wav") + "' '" + Native("sine.mp3") + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  const Vantor::Reference<DSP::Sample> sample = Retrieve("sine.mp3");
  const Vantor::Reference<DSP::Sample> reference = Retrieve("reference.wav");
  ASSERT_EQ(sample->GetChannels(), 2u);
  EXPECT_EQ(sample->GetRate(), 48000.0f);
  // lame's "Info" frame gives no samples, and its delay and padding are cut,
  // here as in the reference decoder's gapless decoding.
  ASSERT_EQ(sample->GetFrames(), reference->GetFrames());
  for (unsigned int channel = 0; channel < 2; ++channel) {
    const float* wanted = reference->GetPlane(0);
    const float* got = sample->GetPlane(channel);
    double product = 0, wantedEnergy = 0, gotEnergy = 0;
    for (unsigned int i = 0; i < sample->GetFrames(); ++i) {
      product += double{wanted[i]} * got[i];
      wantedEnergy += double{wanted[i]} * wanted[i];
      gotEnergy += double{got[i]} * got[i];
    }
    EXPECT_GT(product / std::sqrt(wantedEnergy * gotEnergy), 0.999) << channel;
  }
}

TEST_F(LoadMP3Test, OnlyMpeg1LayerThreeIsTaken) {
  // 24 kHz makes lame write MPEG-2 Layer III, which libmpg123 would decode too.
  EncodeSine("low", 24000, "1", "-b 64", 1);
  EXPECT_TRUE(IsFailedLoad(*Retrieve("low.mp3")));
  // Behind MPEG-1 frames they add nothing either; their rate used to become the sample's.
  Encode("high.mp3", "");
  WriteNative(Native("joined.mp3"), ReadNative(Native("high.mp3")) + ReadNative(Native("low.mp3")));
  const Vantor::Reference<DSP::Sample> high = Retrieve("high.mp3");
  const Vantor::Reference<DSP::Sample> joined = Retrieve("joined.mp3");
  EXPECT_EQ(joined->GetRate(), 44100.0f);
  EXPECT_EQ(joined->GetFrames(), high->GetFrames());
}

}  // namespace
}  // namespace Plexa::Engine
