#include "instrument/engine/SampleLoaders.h"

#include "audio/dsp/tests/SampleTesting.h"
#include "instrument/engine/tests/MP3Testing.h"

#include "framework/core/file/MemoryReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Plexa::Engine {
namespace {

using namespace DSP::Testing;

class LoadMP3Test : public Testing::MP3Test {
 protected:
  /// The correlation of a channel with the source's channel delayed by lag, at its best lag in 0 .. 2303.
  double BestCorrelation(const DSP::Sample& sample, unsigned int channel, unsigned int& lag) {
    const Vantor::Reference<DSP::Sample> source = Retrieve("source.wav");
    const float* wanted = source->GetPlane(channel);
    const float* got = sample.GetPlane(channel);
    double best = -1.0;
    for (unsigned int delay = 0; delay < 2304; ++delay) {
      double product = 0, wantedEnergy = 0, gotEnergy = 0;
      for (unsigned int i = 4000; i < 12000; ++i) {
        product += double{wanted[i]} * got[i + delay];
        wantedEnergy += double{wanted[i]} * wanted[i];
        gotEnergy += double{got[i + delay]} * got[i + delay];
      }
      const double correlation = product / std::sqrt(wantedEnergy * gotEnergy);
      if (correlation > best) {
        best = correlation;
        lag = delay;
      }
    }
    return best;
  }
};

TEST_F(LoadMP3Test, DecodesEveryFrameWholeIntoTwoChannels) {
  Encode("stereo.mp3", "-m j");
  // A frame header the library recognises: the file reaches this loader whatever its name.
  std::filesystem::rename(Native("stereo.mp3"), Native("stereo.wav"));
  const Vantor::Reference<DSP::Sample> sample = Retrieve("stereo.wav");
  ASSERT_EQ(sample->GetChannels(), 2u);
  EXPECT_EQ(sample->GetRate(), 44100.0f);
  // No gapless trimming: whole frames, the encoder's delay and padding included.
  EXPECT_EQ(sample->GetFrames() % 1152, 0u);
  EXPECT_GE(sample->GetFrames(), 44100u + 1152u);
  EXPECT_LE(sample->GetFrames(), 44100u + 4 * 1152u);
  for (unsigned int channel = 0; channel < 2; ++channel) {
    unsigned int lag = 0;
    EXPECT_GT(BestCorrelation(*sample, channel, lag), 0.999) << channel;
    // lame's 576 frames of delay and the decoder's 529 stay in; a gapless decoder would trim both.
    EXPECT_EQ(lag, 576u + 529u);
  }
}

TEST_F(LoadMP3Test, AMonoFileGivesTwoEqualChannels) {
  Encode("mono.mp3", "-m m", 1);
  const Vantor::Reference<DSP::Sample> sample = Retrieve("mono.mp3");
  ASSERT_EQ(sample->GetChannels(), 2u);
  ASSERT_GT(sample->GetFrames(), 44100u);
  EXPECT_NE(sample->GetPlane(0), sample->GetPlane(1));
  EXPECT_EQ(Plane(*sample, 0), Plane(*sample, 1));
}

TEST_F(LoadMP3Test, AnId3TaggedFileDecodesThroughItsExtension) {
  Encode("tagged.mp3", "-m j --add-id3v2 --tt Loop");
  const Vantor::Reference<DSP::Sample> sample = Retrieve("tagged.mp3");
  EXPECT_EQ(sample->GetChannels(), 2u);
  EXPECT_EQ(sample->GetFrames() % 1152, 0u);
  EXPECT_GT(sample->GetFrames(), 44100u);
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
  int status = 0;
  Run("sox -n -r 48000 -b 16 -c 2 '" + Native("sine.wav") + "' synth 1 sine 440 vol 0.5 2>&1", &status);
  ASSERT_EQ(status, 0);
  Run("lame --silent -b 128 -m m '" + Native("sine.wav") + "' '" + Native("sine.mp3") + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  Run("mpg123 -q --no-gapless -w '" + Native("reference.wav") + "' '" + Native("sine.mp3") + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  const Vantor::Reference<DSP::Sample> sample = Retrieve("sine.mp3");
  const Vantor::Reference<DSP::Sample> reference = Retrieve("reference.wav");
  ASSERT_EQ(sample->GetChannels(), 2u);
  EXPECT_EQ(sample->GetRate(), 48000.0f);
  // lame's "Info" frame gives no samples, here as in the reference decoder.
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
  int status = 0;
  Run("sox -n -r 24000 -b 16 -c 1 '" + Native("low.wav") + "' synth 1 sine 440 vol 0.5 2>&1", &status);
  ASSERT_EQ(status, 0);
  Run("lame --silent -b 64 '" + Native("low.wav") + "' '" + Native("low.mp3") + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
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
