/*
 * Builds samples in memory and checks the source that Waveform::Aquire returns for a channel: when
 * it carries a peak table, which frames a peak covers, and which object comes back for repeated,
 * later and missing channels. MakeSample fills the frames from a function of the frame index, so a
 * test can work out the expected peaks from that function alone.
 */
#include "audio/dsp/Waveform.h"

#include "framework/core/Dynamic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace DSP {
namespace {

using Vantor::Reference;
using Vantor::WString;

// The value depends on the frame index only, so all channels hold equal data and tests must tell
// them apart by plane address.
Reference<Sample> MakeSample(unsigned int channels, unsigned int frames, const std::function<float(unsigned int)>& value) {
  Reference<Sample> sample(new (Vantor::Heap{})
                               Sample(WString(L"loop"), 48000.0f, channels, frames));
  for (unsigned int c = 0; c < channels; ++c)
    for (unsigned int i = 0; i < frames; ++i) sample->GetPlane(c)[i] = value(i);
  return sample;
}

/// Sawtooth of period 7 around 0, so buckets see both signs.
float Saw(unsigned int i) { return static_cast<float>(i % 7) / 3.0f - 1.0f; }

TEST(PeakTable, ShortSamplesAreDrawnFromTheirFramesAndLongOnesGetPeaks) {
  struct Case {
    unsigned int frames;
    bool peaks;
  };
  // 8191 and 8192 frames sit on either side of the threshold, where the table goes from empty to
  // its full kPeaks entries.
  for (const Case& c : {Case{1, false}, Case{8191, false}, Case{8192, true}, Case{100000, true}}) {
    const Reference<Sample> sample = MakeSample(1, c.frames, Saw);
    const Reference<Waveform> source = Waveform::Aquire(*sample, 0);
    EXPECT_EQ(source->GetPeaks().GetSize(), c.peaks ? Waveform::kPeaks : 0u) << c.frames;
    // Comparing addresses shows that the source views the sample's own frames rather than a copy.
    EXPECT_EQ(source->GetSample().GetData(), sample->GetPlane(0));
    EXPECT_EQ(source->GetSample().GetSize(), c.frames);
    EXPECT_EQ(source->GetSampleRate(), 48000.0f);
  }
}

TEST(PeakTable, BucketsSpanFramesOverKPeaksFromZero) {
  struct Case {
    unsigned int frames;
    unsigned int width;
  };
  for (const Case& c : {Case{8192, 1}, Case{16384, 2}, Case{8192 * 5, 5}}) {
    const Reference<Sample> sample = MakeSample(1, c.frames, Saw);
    const auto peaks = Waveform::Aquire(*sample, 0)->GetPeaks();
    ASSERT_EQ(peaks.GetSize(), Waveform::kPeaks);
    // 997 leaves 3 when divided by 7, so the buckets visited start at different phases of the
    // sawtooth.
    for (unsigned int i = 0; i < Waveform::kPeaks; i += 997) {
      // Whole steps: the single-precision accumulator is exact.
      const unsigned int start = static_cast<unsigned int>(i * (static_cast<double>(c.frames) / Waveform::kPeaks));
      // Starting from zero matters for buckets of one sign: with width 1, bucket 0 holds only
      // Saw(0) = -1 and its peak is (0, -1).
      float maximum = 0.0f, minimum = 0.0f;
      for (unsigned int f = start; f < start + c.width; ++f) {
        maximum = std::max(maximum, Saw(f));
        minimum = std::min(minimum, Saw(f));
      }
      EXPECT_EQ(peaks[i], Waveform::Peak(maximum, minimum)) << c.frames << " bucket " << i;
    }
  }
}

TEST(PeakTable, BothValuesAreCountedFromZero) {
  struct Case {
    float level;
    Waveform::Peak peak;
  };
  // 20000 frames do not divide evenly into the buckets, but a constant level makes the expected
  // peak independent of where they begin.
  for (const Case& c : {Case{0.0f, {0.0f, 0.0f}}, Case{0.5f, {0.5f, 0.0f}}, Case{-0.25f, {0.0f, -0.25f}}}) {
    const Reference<Sample> sample = MakeSample(1, 20000, [&c](unsigned int) { return c.level; });
    const auto peaks = Waveform::Aquire(*sample, 0)->GetPeaks();
    EXPECT_TRUE(std::all_of(peaks.begin(), peaks.end(), [&c](const Waveform::Peak& p) { return p == c.peak; }))
        << c.level;
  }
}

TEST(PeakTable, IsMadeOncePerChannelAndCachedOnTheSampleAtXAndY) {
  const Reference<Sample> mono = MakeSample(1, 9000, Saw);
  const Reference<Waveform> first = Waveform::Aquire(*mono, 0);
  EXPECT_EQ(Waveform::Aquire(*mono, 0).Get(), first.Get());
  // Channel 1 of a mono sample is not missing: it has its own source over channel 0's frames.
  const Reference<Waveform> second = Waveform::Aquire(*mono, 1);
  EXPECT_NE(second.Get(), first.Get());
  EXPECT_EQ(second->GetSample().GetData(), first->GetSample().GetData()) << "mono planes alias";

  using Setter = Vantor::Data::Detail::Setter<Waveform>;
  EXPECT_EQ(Setter::Get(*mono, Vantor::Key32("x")), first.Get());
  EXPECT_EQ(Setter::Get(*mono, Vantor::Key32("y")), second.Get());
}

TEST(PeakTable, LaterChannelsHaveTheirOwnSourceAndMissingOnesTheNullOne) {
  const Reference<Sample> sample = MakeSample(3, 100, [](unsigned int i) { return static_cast<float>(i); });
  const Reference<Waveform> third = Waveform::Aquire(*sample, 2);
  EXPECT_EQ(third->GetSample().GetData(), sample->GetPlane(2));
  EXPECT_EQ(Waveform::Aquire(*sample, 2).Get(), third.Get());
  // 3 is the first index past the last channel.
  for (const unsigned int missing : {3u, 8u, 1000u}) {
    const Reference<Waveform> none = Waveform::Aquire(*sample, missing);
    EXPECT_EQ(none.Get(), &Detail::g_null_peaktable) << missing;
  }
}

TEST(PeakTable, NullSourceIsOneZeroFrameAtRateOne) {
  const Waveform& none = Detail::g_null_peaktable;
  EXPECT_EQ(none.GetSampleRate(), 1.0f);
  ASSERT_EQ(none.GetSample().GetSize(), 1u);
  EXPECT_EQ(none.GetSample()[0], 0.0f);
  EXPECT_TRUE(none.GetPeaks().Empty());
  // An empty reference points at the null source, not at nullptr.
  EXPECT_EQ(Reference<Waveform>().Get(), &none);
}

}  // namespace
}  // namespace DSP
