/*
 * Noise or a sine is run through a full analysis, and the finished object is inspected from
 * inside: which memory it reads, how resampled channels are laid out, and how it names its cache
 * entry. Analyse builds the sample from the fixture's two vectors, waits for the end and keeps the
 * result in mAnalysis, so the reference it returns lasts until the next Analyse or TearDown. The
 * resampler and the sine's pitch are also checked against a reference program, through files in
 * the test's folder.
 */
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/Resample.h"
#include "audio/timestretch/tests/ChronaFixture.h"
#include "audio/timestretch/tests/NumpyReference.h"
#include "framework/core/Checksum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// The 44100 Hz planes an analysis works on, and the fingerprint and cache
// path it names them by.

namespace Chrona::Testing {
namespace {

// Zero samples before and after each channel's plane in the resampled buffer.
constexpr unsigned int kPad = 16;

class WorkingPlanesTest : public ChronaTest {
 protected:
  void SetUp() override {
    ChronaTest::SetUp();
    Hold();
  }
  void TearDown() override {
    mAnalysis = nullptr;
    ChronaTest::TearDown();
  }
  /// The finished analysis of the planes at rate.
  const FftAnalysis& Analyse(float rate, bool stereo, Vantor::Key32 identity = Vantor::Key32()) {
    Sample sample;
    // Only pointers are passed, and at 44100 Hz the analysis works on these vectors themselves, so
    // do not resize them while it is in use.
    sample.left = mLeft.data();
    sample.right = mRight.data();
    sample.stereo = stereo;
    sample.frameCount = static_cast<unsigned int>(mLeft.size());
    sample.sampleRate = rate;
    sample.identity = identity;
    mAnalysis = Analysis::Create(sample, Properties());
    EXPECT_TRUE(mAnalysis->IsA<FftAnalysis>());
    EXPECT_TRUE(WaitFinished(*mAnalysis));
    return static_cast<const FftAnalysis&>(*mAnalysis);
  }
  void Noise(unsigned int frames) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    mLeft.resize(frames);
    mRight.resize(frames);
    for (float& value : mLeft) value = unit(random);
    for (float& value : mRight) value = unit(random);
  }

  std::vector<float> mLeft, mRight;
  Vantor::Reference<Analysis, false> mAnalysis;
};

TEST_F(WorkingPlanesTest, A44100HzSampleIsAnalysedInTheCallersPlanes) {
  Noise(10000);
  const FftAnalysis& analysis = Analyse(44100.0f, true);
  EXPECT_EQ(analysis.sample.left, mLeft.data());
  EXPECT_EQ(analysis.sample.right, mRight.data());
  EXPECT_TRUE(analysis.resampled.Empty());
  EXPECT_EQ(analysis.sample.frameCount, 10000u);
}

TEST_F(WorkingPlanesTest, AnotherRateIsResampledIntoPaddedSlotsOnePerChannel) {
  Noise(96000);
  const FftAnalysis& analysis = Analyse(48000.0f, true);
  // 96000 frames at 48000 Hz are two seconds, hence 88200 frames at 44100 Hz plus 16 zeros at
  // either end: 88232.
  const unsigned int slot = 88200 + 2 * kPad;
  // The exact quotient is 88200, but the step is a rounded float and the cast cuts off, so the
  // count is computed instead of written down. Frames from the count to the slot's end must be
  // zero.
  const unsigned int count = static_cast<unsigned int>(96000.0f / (48000.0f / 44100.0f));
  ASSERT_EQ(analysis.resampled.GetSize(), 2 * slot);
  const float* base = analysis.resampled.GetData();
  EXPECT_EQ(analysis.sample.left, base + kPad);
  EXPECT_EQ(analysis.sample.right, base + slot + kPad) << "channel 1's slot one slot after channel 0's";
  for (unsigned int channel = 0; channel < 2; ++channel) {
    const float* plane = base + channel * slot;
    for (unsigned int i = 0; i < kPad; ++i) EXPECT_EQ(plane[i], 0.0f) << "lead-in " << i;
    for (unsigned int i = kPad + count; i < slot; ++i) EXPECT_EQ(plane[i], 0.0f) << "past the count " << i;
    EXPECT_NE(plane[kPad + count - 1], 0.0f);
    EXPECT_EQ(plane[kPad], channel ? mRight[0] : mLeft[0]) << "position 0 is the first sample";
  }
}

TEST_F(WorkingPlanesTest, TheInterpolatorIsTheHermiteFormulaUpToTheEnd) {
  Noise(5000);
  const std::string source = mRoot + "/noise.f32", target = mRoot + "/resampled.f32";
  WriteValues(source, mLeft.data(), mLeft.size());
  // Each step is source frames per output frame: 0.5 for 22050 Hz yields about twice as many
  // frames as went in, the other two fewer.
  for (const float step : {48000.0f / 44100.0f, 22050.0f / 44100.0f, 96000.0f / 44100.0f}) {
    SCOPED_TRACE(step);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", step);  // enough digits to read back the same float
    RunReference("resample '" + source + "' " + text + " '" + target + "'");
    const std::vector<float> expected = ReadValues<float>(target);
    const unsigned int count = ResampledCount(5000, step);
    ASSERT_EQ(expected.size(), count);
    std::vector<float> out(count);
    ResampleHermite(mLeft.data(), 5000, step, out.data(), count);
    for (unsigned int j = 0; j < count; ++j) ASSERT_NEAR(out[j], expected[j], 1e-6) << j;
  }
}

TEST_F(WorkingPlanesTest, A441HzSineAt48kHzStaysAt441Hz) {
  mLeft.resize(96000);
  for (unsigned int i = 0; i < mLeft.size(); ++i)
    mLeft[i] = static_cast<float>(std::sin(2.0 * M_PI * 441.0 * i / 48000.0));
  const FftAnalysis& analysis = Analyse(48000.0f, false);
  ASSERT_FALSE(analysis.resampled.Empty());
  const std::string block = mRoot + "/sine.f32";
  // 44100 frames at 44100 Hz are one second, so spectrum bins lie 1 Hz apart and 441 Hz falls on
  // one exactly. Had the samples been taken over without resampling, the tone would sit near 405
  // Hz.
  WriteValues(block, analysis.sample.left + 10000, 44100);
  EXPECT_DOUBLE_EQ(std::stod(RunReference("peak '" + block + "' 44100")), 441.0);
}

TEST_F(WorkingPlanesTest, TheFingerprintNamesTheWorkingPlanes) {
  Noise(96000);
  for (const bool stereo : {false, true}) {
    const FftAnalysis& analysis = Analyse(48000.0f, stereo);
    const auto checksum = [&](const float* plane) {
      // The checksum covers 88200 floats of four bytes from the plane's first frame, leaving out
      // the zeros in front.
      return Vantor::Data::CalculateChecksum32({reinterpret_cast<const unsigned char*>(plane), 88200 * 4});
    };
    const auto fingerprint = analysis.MakeFingerprint();
    EXPECT_EQ(fingerprint[0], 0x965D8EFAu);
    EXPECT_EQ(fingerprint[1], 706u);
    EXPECT_EQ(fingerprint[2], checksum(analysis.sample.left));
    // A mono analysis has 0 here, although the right vector holds noise.
    EXPECT_EQ(fingerprint[3], stereo ? checksum(analysis.sample.right) : 0u);
  }
}

TEST_F(WorkingPlanesTest, TheCachePathEndsInTheIdentityLeastSignificantByteFirst) {
  Noise(4000);
  const FftAnalysis& analysis = Analyse(44100.0f, false, Vantor::Key32(0x0A1B2C3Du));
  const Vantor::WString path = analysis.MakeCachePath();
  // 0x0A1B2C3D is written from its lowest byte up: 3d, 2c, 1b, 0a, each as two lowercase digits,
  // so the leading zero of 0a stays.
  EXPECT_EQ(std::wstring(path.GetData(), path.GetSize()),
            std::wstring(mCaches.begin(), mCaches.end()) + L"Chrona/3d2c1b0a");
}

}  // namespace
}  // namespace Chrona::Testing
