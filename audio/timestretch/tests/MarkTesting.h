#pragma once

#include "audio/timestretch/Analyser.h"
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/tests/ChronaFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Chrona::Testing {

/// The magnitude of FFT index i (0 .. N·channels - 1) of frame f.
using MagnitudeTable = std::function<float(std::int32_t frame, unsigned int index)>;

/// An analysis laid out over a silent plane, never started, and an analyser
/// whose steps read their frames from a table of magnitudes.
class MarkTest : public ChronaTest {
 protected:
  void SetUp() override {
    ChronaTest::SetUp();
    Hold();
  }
  void TearDown() override {
    mAnalyser.reset();
    mAnalysis = nullptr;
    ChronaTest::TearDown();
  }

  /// An analysis of length frames at hop (length at most N gives hopCount 1).
  FftAnalysis::Analyser& Make(std::uint32_t hop, std::uint32_t length, bool stereo = false) {
    mAnalyser.reset();
    mPlane.assign(length + 1, 0.0f);
    Sample sample;
    sample.left = mPlane.data();
    sample.right = mPlane.data();
    sample.stereo = stereo;
    sample.frameCount = length;
    AnalysisProperties properties;
    properties.hopSize = hop;
    mAnalysis = new (Vantor::Heap{}) FftAnalysis(static_cast<Library&>(*mLibrary).sharedPlan, sample, properties);
    mAnalyser = std::make_unique<FftAnalysis::Analyser>(Analysed());
    return *mAnalyser;
  }
  FftAnalysis& Analysed() { return static_cast<FftAnalysis&>(*mAnalysis); }

  /// The analyser's frames from now on come from table.
  void Use(MagnitudeTable table) {
    const unsigned int count = Analysed().fft->size * Analysed().channelCount;
    mAnalyser->generateFrame = [table = std::move(table), count](std::int32_t frame, float*, DSP::FFT::Complex* pairs) {
      for (unsigned int i = 0; i < count; ++i) pairs[i] = DSP::FFT::Complex(table(frame, i), 0.5f);
    };
  }

  /// Whether mark bin of frame is set.
  bool Marked(std::int32_t frame, unsigned int bin) { return mAnalyser->Record(frame).marks[bin] != 0; }
  std::uint16_t Count(std::int32_t frame) { return mAnalyser->Record(frame).markCount; }
  std::int32_t FirstFrame() const { return -static_cast<std::int32_t>(mAnalysis->overlap); }
  std::int32_t LastFrame() const { return static_cast<std::int32_t>(mAnalysis->hopCount + mAnalysis->overlap); }

  /// The counts and flags of every record recounted from its marks.
  void ExpectInvariants() {
    const FftAnalysis::Analyser& analyser = *mAnalyser;
    unsigned int marked = 0;
    for (unsigned int i = 0; i < analyser.syncInfos.GetSize(); ++i) {
      const FftAnalysis::Analyser::SyncInfo& record = analyser.syncInfos[i];
      unsigned int count = 0;
      for (unsigned int k = 0; k < analyser.binCount; ++k) {
        ASSERT_LE(record.marks[k], 1u) << "record " << i;
        count += record.marks[k];
      }
      ASSERT_EQ(record.markCount, count) << "record " << i;
      ASSERT_EQ(record.fullSync, count == analyser.binCount ? 1u : 0u) << "record " << i;
      marked += count != 0;
    }
    EXPECT_EQ(analyser.markedFrameCount, marked);
  }

  std::vector<float> mPlane;
  Vantor::Reference<FftAnalysis, false> mAnalysis;
  std::unique_ptr<FftAnalysis::Analyser> mAnalyser;
};

}  // namespace Chrona::Testing
