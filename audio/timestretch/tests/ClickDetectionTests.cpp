/*
 * Runs mark detection on one second of synthesised audio instead of on given magnitudes. Detect
 * has the reference script write a click file, ReadWav splits it into two float planes, and a new
 * analysis and analyser run the default steps over them. The results stay in the fixture, so
 * StrongFrames describes the latest Detect call, which has to come first in each test.
 */
#include "audio/timestretch/tests/MarkTesting.h"
#include "audio/timestretch/tests/NumpyReference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The detector's steps on audio: clicks written by python3's wave module.

namespace Chrona::Testing {
namespace {

constexpr double kClickSeconds[] = {0.25, 0.5, 0.8};

/// The two planes of a 16-bit stereo WAV file.
struct StereoPlanes {
  std::vector<float> left;
  std::vector<float> right;
};

/// The planes of the canonical file python's wave module writes.
StereoPlanes ReadWav(const std::string& path) {
  const std::vector<char> bytes = ReadValues<char>(path);
  StereoPlanes planes;
  // Chunks start after the 12-byte RIFF/WAVE header, each with a 4-byte id and a 4-byte payload
  // size. Without a data chunk both planes stay empty.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      // The second bound stops at the last whole frame when the stated size runs past the end of
      // the bytes.
      for (std::size_t i = at + 8; i + 4 <= at + 8 + size && i + 4 <= bytes.size(); i += 4) {
        std::int16_t frame[2];
        std::memcpy(frame, bytes.data() + i, 4);
        planes.left.push_back(frame[0] / 32768.0f);
        planes.right.push_back(frame[1] / 32768.0f);
      }
      break;
    }
    at += 8 + size;
  }
  return planes;
}

class ClickDetectionTest : public MarkTest {
 protected:
  /// Analyses one second at rate with clicks at the given seconds under the
  /// default steps: detection, full marks at both ends, gathering of 4.
  FftAnalysis::Analyser& Detect(unsigned int rate, std::vector<double> clicks) {
    const std::string path = mRoot + "/clicks.wav";
    std::string arguments = "clicks '" + path + "' " + std::to_string(rate) + " " + std::to_string(rate);
    for (double at : clicks) arguments += " " + std::to_string(at);
    RunReference(arguments);
    mPlanes = ReadWav(path);
    EXPECT_EQ(mPlanes.left.size(), rate);
    // The old analyser was built on the old analysis, so it goes before mAnalysis is replaced.
    mAnalyser.reset();
    Sample sample;
    // These are raw pointers into mPlanes, a member so that the samples outlive this call.
    sample.left = mPlanes.left.data();
    sample.right = mPlanes.right.data();
    sample.stereo = true;
    sample.frameCount = static_cast<std::uint32_t>(mPlanes.left.size());
    sample.sampleRate = static_cast<float>(rate);
    mAnalysis = new (Vantor::Heap{}) FftAnalysis(static_cast<Library&>(*mLibrary).sharedPlan, sample, {});
    mAnalysis->MakeWorkingPlanes();
    mAnalyser = std::make_unique<FftAnalysis::Analyser>(Analysed());
    FftAnalysis::AppendDetection(*mAnalyser, {});
    mAnalyser->Run();
    return *mAnalyser;
  }

  /// The frames from 0 on, but for the end's full mark, with at least 90 % of the bins marked.
  std::vector<std::int32_t> StrongFrames() {
    std::vector<std::int32_t> frames;
    const std::int32_t end = static_cast<std::int32_t>(Analysed().hopCount) - 8;
    // Starting at 0 leaves out the start's full mark at -8. The limit 1024 * 9 / 10 is 921 marks
    // in integer arithmetic.
    for (std::int32_t f = 0; f <= LastFrame(); ++f)
      if (f != end && Count(f) >= 1024 * 9 / 10) frames.push_back(f);
    return frames;
  }

  StereoPlanes mPlanes;
};

TEST_F(ClickDetectionTest, EachClickMarksNearlyEveryBinOfOneFrameInTheBlockUpToIt) {
  Detect(44100, {std::begin(kClickSeconds), std::end(kClickSeconds)});
  const std::vector<std::int32_t> strong = StrongFrames();
  EXPECT_EQ(strong.size(), std::size(kClickSeconds)) << "one strong frame per click";
  for (double at : kClickSeconds) {
    // The clicks fall in frames 86, 172 and 275. These lie more than 16 apart, so the windows
    // below do not overlap, and three strong frames with one found per click means exactly one
    // each.
    const auto clickFrame = static_cast<std::int32_t>(at * 44100 / 128);
    bool found = false;
    for (std::int32_t f : strong) found |= f >= clickFrame - 16 && f <= clickFrame;
    EXPECT_TRUE(found) << "click at " << at << " s, frame " << clickFrame;
  }
  ExpectInvariants();
}

TEST_F(ClickDetectionTest, SilenceGetsOnlyTheTwoFullMarks) {
  FftAnalysis::Analyser& analyser = Detect(44100, {});
  const auto end = static_cast<std::int32_t>(Analysed().hopCount) - 8;
  for (std::int32_t f = FirstFrame(); f <= LastFrame(); ++f)
    EXPECT_EQ(Count(f), f == -8 || f == end ? 1024u : 0u) << "frame " << f;
  EXPECT_EQ(analyser.markedFrameCount, 2u);
}

// On a 128-sample hop at 48000 Hz the click at 0.25 s would lie in frame 93, not 86. Agreement
// within one frame therefore needs both rates to end up on the same time grid.
TEST_F(ClickDetectionTest, At48kHzTheClicksMarkTheSameFramesWithinOne) {
  Detect(44100, {std::begin(kClickSeconds), std::end(kClickSeconds)});
  const std::vector<std::int32_t> at44 = StrongFrames();
  Detect(48000, {std::begin(kClickSeconds), std::end(kClickSeconds)});
  const std::vector<std::int32_t> at48 = StrongFrames();
  ASSERT_EQ(at48.size(), at44.size());
  for (std::size_t i = 0; i < at44.size(); ++i) EXPECT_NEAR(at48[i], at44[i], 1) << "click " << i;
}

}  // namespace
}  // namespace Chrona::Testing
