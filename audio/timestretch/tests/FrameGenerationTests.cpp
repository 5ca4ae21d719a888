/*
 * Checks what GenerateFrame2 writes for one frame: a time block of 2048 samples per channel and as
 * many pairs of magnitude and phase. Each test fills the fixture's planes, lets an analysis of
 * them finish and asks for frames at a hop of 128, so frame f starts at position 128 f. In stereo
 * the first half of both buffers belongs to left plus right, the second half to left minus right.
 * Blocks are compared with exact plane values and spectra with a numpy script; the last tests
 * cover concurrent calls and a buffer that keeps one frame.
 */
#include "audio/timestretch/Analyser.h"
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/tests/ChronaFixture.h"
#include "audio/timestretch/tests/NumpyReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The time blocks and spectra of frames, generated on demand.

namespace Chrona::Testing {
namespace {

constexpr unsigned int kN = 2048;
// Negative and far from the planes' values, so neither a magnitude nor an expected block sample
// can equal it by chance.
constexpr float kUnwritten = -12345.0f;

/// Sample i of the test planes: distinct, exact values.
float Left(unsigned int i) { return static_cast<float>(i + 1); }
// Cycles through -3 to 3, while Left starts at 1 and never gives 0, so a zero in a mono block can
// only be silence. Sums and differences are small integers, which float holds exactly, hence the
// exact comparisons.
float Right(unsigned int i) { return static_cast<float>(i % 7) - 3.0f; }

class FrameTest : public ChronaTest {
 protected:
  void SetUp() override {
    ChronaTest::SetUp();
    // The library has to be held before an analysis is created, since creating without a holder
    // keeps it for the rest of the process.
    Hold();
  }
  void TearDown() override {
    mAnalysis = nullptr;
    ChronaTest::TearDown();
  }
  /// The finished analysis of frames at 44100 Hz, so its planes are these.
  const FftAnalysis& Analyse(unsigned int frames, bool stereo, bool loop, bool equal = false) {
    mLeft.resize(frames);
    mRight.resize(frames);
    for (unsigned int i = 0; i < frames; ++i) {
      mLeft[i] = Left(i);
      mRight[i] = equal ? Left(i) : Right(i);
    }
    Sample sample;
    // The sample carries bare pointers, so the planes are members that outlive this call.
    sample.left = mLeft.data();
    sample.right = mRight.data();
    sample.stereo = stereo;
    sample.frameCount = frames;
    Properties properties;
    properties.Insert(Detail::kLoop.key, DSP::Integral32(loop ? 1 : 0));
    mAnalysis = Analysis::Create(sample, properties);
    EXPECT_TRUE(WaitFinished(*mAnalysis));
    // Refers to the object mAnalysis holds, so it is good only until the next Analyse or TearDown.
    return static_cast<const FftAnalysis&>(*mAnalysis);
  }

  std::vector<float> mLeft, mRight;
  Vantor::Reference<Analysis, false> mAnalysis;
};

/// Where block sample k comes from: a position of the planes, or silence (-1).
using Source = long long (*)(unsigned int k, unsigned int length);

struct BlockCase {
  const char* what;
  unsigned int length;
  bool loop;
  std::int32_t frame;
  Source source;
};

// Runs every case in mono and stereo and looks each block sample up through the case's source.
// With a loop, positions past the end are taken modulo the length: frame 56 starts at 7168, and
// 7168 - 5220 = 1948, so its block reads 1948 to 3995. Positions before 0 stay silent even in a
// loop: frame -16 covers -2048 to -1.
TEST_F(FrameTest, BlocksComeFromTheSampleItsWrapOrSilence) {
  // 5220 = 40 hops + 100: frame 40 starts 100 samples before the end.
  const BlockCase cases[] = {
      {"frame -K is all lead-in", 5220, true, -16, [](unsigned int, unsigned int) { return -1LL; }},
      {"a frame before the start", 5220, true, -1,
       [](unsigned int k, unsigned int) { return k < 128 ? -1LL : static_cast<long long>(k - 128); }},
      {"frame 0 of the shortest sample", 2049, false, 0, [](unsigned int k, unsigned int) { return (long long)k; }},
      {"inside", 5220, false, 3, [](unsigned int k, unsigned int) { return 384LL + k; }},
      {"a loop's end wraps to its start", 5220, true, 40,
       [](unsigned int k, unsigned int length) {
         return k < 100 ? (long long)(length - 100 + k) : (long long)(k - 100);
       }},
      {"without a loop the end runs into silence", 5220, false, 40,
       [](unsigned int k, unsigned int length) { return k < 100 ? (long long)(length - 100 + k) : -1LL; }},
      {"without a loop, past the end is silence", 5220, false, 41, [](unsigned int, unsigned int) { return -1LL; }},
      {"a loop past its end starts over from the remainder", 5220, true, 56,
       [](unsigned int k, unsigned int length) { return (long long)((56 * 128 + k) % length); }},
  };
  for (const bool stereo : {false, true}) {
    for (const BlockCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (stereo ? ", stereo" : ", mono"));
      const FftAnalysis& analysis = Analyse(c.length, stereo, c.loop);
      // Filled anew for each case, so whatever the call leaves out still holds the marker.
      std::vector<float> blocks(2 * kN, kUnwritten);
      std::vector<DSP::FFT::Complex> pairs(2 * kN, DSP::FFT::Complex(kUnwritten, kUnwritten));
      analysis.GenerateFrame2(c.frame, blocks.data(), pairs.data());
      for (unsigned int k = 0; k < kN; ++k) {
        const long long at = c.source(k, c.length);
        const float left = at < 0 ? 0.0f : Left(static_cast<unsigned int>(at));
        const float right = at < 0 ? 0.0f : Right(static_cast<unsigned int>(at));
        ASSERT_EQ(blocks[k], stereo ? left + right : left) << "block sample " << k;
        ASSERT_EQ(blocks[kN + k], stereo ? left - right : kUnwritten) << "second block sample " << k;
      }
      const bool silent = std::all_of(blocks.begin(), blocks.begin() + kN, [](float v) { return v == 0.0f; });
      for (unsigned int k = 0; k < kN; ++k) {
        ASSERT_NE(pairs[k].Get<0>(), kUnwritten);
        if (silent) {
          ASSERT_EQ(pairs[k].Get<0>(), 0.0f) << "a silent block has no magnitude";
        }
        ASSERT_EQ(pairs[kN + k].Get<0>() == kUnwritten, !stereo) << "pairs past N are the difference's";
      }
    }
  }
}

// Frame 2 covers 256 to 2303, well inside the 5000 frames, so no wrap plays a part. The difference
// block is all zeros and must give magnitudes of exactly 0.
TEST_F(FrameTest, EqualChannelsGiveTwiceTheChannelAndNoDifference) {
  const FftAnalysis& analysis = Analyse(5000, true, true, true);
  std::vector<float> blocks(2 * kN);
  std::vector<DSP::FFT::Complex> pairs(2 * kN);
  analysis.GenerateFrame2(2, blocks.data(), pairs.data());
  for (unsigned int k = 0; k < kN; ++k) {
    ASSERT_EQ(blocks[k], 2.0f * Left(256 + k));
    ASSERT_EQ(blocks[kN + k], 0.0f);
    ASSERT_EQ(pairs[kN + k].Get<0>(), 0.0f);
  }
}

/// The smallest distance between two phases in turns, across the wrap.
double PhaseDistance(double a, double b) {
  const double d = std::fabs(a - b);
  // Phases of 0.98 and 0.01 differ by 0.97 directly but by 0.03 across the wrap, which is the
  // result. The arguments must lie at most one turn apart.
  return std::min(d, 1.0 - d);
}

// Tests only the transform: the block GenerateFrame2 returned is itself the script's input, so a
// wrong block would not show here. That block comes back without the window applied, as the exact
// comparisons above require.
TEST_F(FrameTest, PairsAreTheDoubledMagnitudesAndPhasesOfTheHannWindowedBlock) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  mLeft.resize(8000);
  mRight.resize(8000);
  for (unsigned int i = 0; i < 8000; ++i) {
    mLeft[i] = unit(random) + static_cast<float>(std::sin(0.05 * i));
    mRight[i] = unit(random);
  }
  Sample sample;
  sample.left = mLeft.data();
  sample.right = mRight.data();
  sample.stereo = true;
  sample.frameCount = 8000;
  mAnalysis = Analysis::Create(sample, Properties());
  ASSERT_TRUE(WaitFinished(*mAnalysis));
  const auto& analysis = static_cast<const FftAnalysis&>(*mAnalysis);
  std::vector<float> blocks(2 * kN);
  std::vector<DSP::FFT::Complex> pairs(2 * kN);
  analysis.GenerateFrame2(10, blocks.data(), pairs.data());
  for (unsigned int channel = 0; channel < 2; ++channel) {
    SCOPED_TRACE(channel);
    const std::string block = mRoot + "/block.f32", reference = mRoot + "/pairs.f64";
    WriteValues(block, blocks.data() + channel * kN, kN);
    RunReference("spectrum '" + block + "' '" + reference + "'");
    const std::vector<double> expected = ReadValues<double>(reference);
    ASSERT_EQ(expected.size(), 2 * kN);
    double largest = 0.0;
    for (unsigned int k = 0; k < kN; ++k) largest = std::max(largest, expected[2 * k]);
    for (unsigned int k = 0; k < kN; ++k) {
      const DSP::FFT::Complex& pair = pairs[channel * kN + k];
      ASSERT_NEAR(pair.Get<0>(), expected[2 * k], 1e-5 * largest) << "magnitude of bin " << k;
      // The phase of a weak bin is easily swamped by rounding error, so only bins above a
      // hundredth of the largest magnitude are held to one.
      if (expected[2 * k] > 1e-2 * largest) {
        ASSERT_LT(PhaseDistance(pair.Get<1>(), expected[2 * k + 1]), 1e-4) << "phase of bin " << k;
      }
    }
  }
}

// Each call of generate has its own buffers, so the threads share only the const analysis. Scratch
// memory shared between calls could show up as a difference, because the results must be equal and
// not merely close.
TEST_F(FrameTest, ThreadsGeneratingFramesAtOnceGetWhatOneThreadGets) {
  const FftAnalysis& analysis = Analyse(20000, true, true);
  const auto generate = [&analysis](std::int32_t first, std::vector<DSP::FFT::Complex>& out) {
    std::vector<float> blocks(2 * kN);
    std::vector<DSP::FFT::Complex> pairs(2 * kN);
    for (std::int32_t frame = first; frame < static_cast<std::int32_t>(analysis.frameEnd); ++frame) {
      analysis.GenerateFrame2(frame, blocks.data(), pairs.data());
      out.insert(out.end(), pairs.begin(), pairs.end());
    }
  };
  const std::int32_t first = -static_cast<std::int32_t>(analysis.overlap);
  std::vector<DSP::FFT::Complex> alone;
  generate(first, alone);
  std::vector<DSP::FFT::Complex> together[4];
  std::vector<std::thread> threads;
  // std::thread copies its arguments, so std::ref is what lets each thread fill its own element of
  // together.
  for (auto& out : together) threads.emplace_back(generate, first, std::ref(out));
  for (std::thread& thread : threads) thread.join();
  for (const auto& out : together) EXPECT_TRUE(out == alone);
}

// The buffer keeps one frame. Its starting key, the largest int32, matches no frame requested
// here, so the first request generates. The requests 5, 5, 6, 5, 5 then give the counts 1, 1, 2,
// 3, 3, because 6 displaces 5, which must be generated again.
TEST_F(FrameTest, ARawFrameBufferGeneratesOnlyForAnotherFrame) {
  const FftAnalysis& analysis = Analyse(6000, true, false);
  FftAnalysis::Analyser::RawFrameBuffer buffer(analysis);
  EXPECT_EQ(buffer.cachedFrame, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(buffer.generatedCount, 0u);
  ASSERT_EQ(buffer.spectrum.GetSize(), 2 * kN);
  for (const DSP::FFT::Complex& pair : buffer.spectrum) ASSERT_EQ(pair, DSP::FFT::Complex(0.0f, 0.0f));
  EXPECT_EQ(buffer.sideBlock, buffer.midBlock + kN) << "the difference block follows the sum block";

  std::vector<float> blocks(2 * kN);
  std::vector<DSP::FFT::Complex> direct(2 * kN);
  analysis.GenerateFrame2(5, blocks.data(), direct.data());
  const std::int32_t frames[] = {5, 5, 6, 5, 5};
  const unsigned int counts[] = {1, 1, 2, 3, 3};
  for (unsigned int i = 0; i < 5; ++i) {
    const DSP::FFT::Complex* spectrum = buffer.Request(frames[i]);
    EXPECT_EQ(buffer.cachedFrame, frames[i]);
    EXPECT_EQ(buffer.generatedCount, counts[i]) << i;
    if (frames[i] == 5) {
      EXPECT_TRUE(std::equal(direct.begin(), direct.end(), spectrum)) << i;
    }
  }
}

}  // namespace
}  // namespace Chrona::Testing
