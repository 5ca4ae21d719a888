/*
 * Checks the spectrogram of a sample's channel: how many rows it has, what they hold against
 * numpy, how positions and bands map to them, and how the background analysis starts, finishes and
 * is stopped. Most tests make a sample, get its spectrogram from Aquire or build the
 * implementation directly, wait with WaitUntilReady and then read through Amplitudes. Reading
 * before the wait is legal but gives zeros for rows not yet computed, which one test relies on.
 * Row r is centred at frame r * kHop + kSize / 2, so a read at that position gives the row
 * unblended.
 */
#include "audio/dsp/Spectrogram.h"

#include "audio/dsp/tests/SampleTesting.h"

#include "framework/core/Dynamic.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace DSP::Testing {
namespace {

using Detail::SpectrogramImplementation;
using Vantor::Reference;
using Vantor::WString;

// The numpy scripts below spell these out as 2048 and 128, so a change of either constant needs
// the scripts changed too.
constexpr unsigned int kSize = Spectrogram::kSize;
constexpr unsigned int kHop = Spectrogram::kHop;
constexpr float kRate = 44100.0f;

Reference<Sample> MakeSample(unsigned int frames, float rate = kRate, unsigned int channels = 1) {
  return new (Vantor::Heap{})
      Sample(WString(L"loop"), rate, channels, frames);
}

/// Uniform noise in -1..1, the same for every seed.
Reference<Sample> NoiseSample(unsigned int frames, float rate = kRate) {
  Reference<Sample> sample = MakeSample(frames, rate);
  // Seeded with the length, so samples of equal length hold equal noise. The generator gives 1 to
  // 2147483646, which the division brings to about 0 to 2 before 1 is subtracted.
  std::minstd_rand random(frames);
  float* plane = sample->GetPlane(0);
  for (unsigned int i = 0; i < frames; ++i) plane[i] = static_cast<float>(random()) / 1073741823.5f - 1.0f;
  return sample;
}

// Gives up after two minutes instead of hanging. The assertion returns from this helper only, so
// the caller carries on after a failure.
void WaitUntilReady(const Spectrogram& spectrogram) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!spectrogram.IsReady() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(spectrogram.IsReady());
}

std::vector<float> Amplitudes(const Spectrogram& spectrogram, double position, const std::vector<float>& bands) {
  // No magnitude is negative, so a -7 still there after the call shows that the value was never
  // written.
  std::vector<float> out(bands.size(), -7.0f);
  spectrogram.GetAmplitudes(position, {bands.data(), static_cast<unsigned int>(bands.size())},
                            {out.data(), static_cast<unsigned int>(out.size())});
  return out;
}

/// Band edges half a bin above each bin centre, so band k covers bins k - 1
/// to k + 1 (0 and 1 for the first).
std::vector<float> BandsAroundEachBin(float rate) {
  std::vector<float> bands(kSize - 1);
  // At 44100 Hz a bin is about 21.5 Hz wide, so the first edge lies near 10.8 Hz. The last edge,
  // for k = 2046, is at bin 2046.5, far above half the size.
  for (unsigned int k = 0; k < bands.size(); ++k) bands[k] = (static_cast<float>(k) + 0.5f) * rate / kSize;
  return bands;
}

/// Counts what it is asked for and gives nothing when told to refuse.
class TestAllocator final : public Vantor::Detail::Allocator {
 public:
  // With refuse set, a request is still counted before it gets null, so a test can tell a refusal
  // from never having been asked. Frees do not lower the count.
  explicit TestAllocator(bool refuse) : mRefuse(refuse) {}
  void* Allocate(std::uint64_t size, Vantor::Detail::AllocInfo) override {
    requested += size;
    return mRefuse ? nullptr : malloc(size);
  }
  void OnFree(void* block) override { free(block); }

  std::uint64_t requested = 0;

 private:
  bool mRefuse;
};

// For the tests that call Numpy, which needs the fixture's folder; the others are plain tests.
class SpectrogramTest : public SampleTest {};

TEST(Spectrogram, EveryHopHasARowTheLastComputedOneCopiedToTheEnd) {
  struct Case {
    unsigned int frames;
    unsigned int computed;
    unsigned int extra;
  };
  // Computed rows are (frames - 2048) / 128 rounded down, so 2175 frames are one short of the
  // first row. Once there is a row, computed and extra together make frames / 128 rounded up: 3333
  // frames give 27, of which 10 are computed and 17 extra.
  for (const Case& c : {Case{2047, 0, 0}, Case{2175, 0, 0}, Case{2176, 1, 16}, Case{3328, 10, 16}, Case{3333, 10, 17}}) {
    const Reference<Sample> sample = NoiseSample(c.frames);
    const SpectrogramImplementation spectrogram(*sample, 0);
    EXPECT_EQ(spectrogram.GetComputedRows(), c.computed) << c.frames;
    EXPECT_EQ(spectrogram.GetExtraRows(), c.extra) << c.frames;
    EXPECT_EQ(spectrogram.GetSampleLength(), c.frames);
    EXPECT_EQ(spectrogram.GetSampleRate(), kRate);
    WaitUntilReady(spectrogram);
  }
}

TEST(Spectrogram, WithoutRowsItIsReadyAndLeavesOutAsItIs) {
  const Reference<Sample> sample = NoiseSample(2175);
  const SpectrogramImplementation spectrogram(*sample, 0);
  EXPECT_TRUE(spectrogram.IsReady());
  EXPECT_EQ(Amplitudes(spectrogram, 1000.0, {100.0f, 5000.0f}), (std::vector<float>{-7.0f, -7.0f}));
}

// The script takes twice the FFT magnitude scaled by 11 / 2048, and for each band the largest of
// its bins. The bands run over the whole transform, so those above bin 1024 also check that reads
// there mirror the lower half, the only part a row keeps.
TEST_F(SpectrogramTest, RowsAreNumpysHannWindowedMagnitudes) {
  constexpr unsigned int kRows = 5;
  const Reference<Sample> sample = NoiseSample(kSize + kRows * kHop);
  const std::vector<float> bands = BandsAroundEachBin(kRate);
  const std::vector<double> expected = Numpy(
      "import scipy.signal\n"
      "w = scipy.signal.get_window('hann', 2048)\n"
      "y = []\n"
      "for r in range(5):\n"
      "    m = 2 * np.abs(np.fft.fft(x[r * 128:r * 128 + 2048].astype(np.float64) * w))\n"
      "    y += [max(m[0:2])] + [max(m[k - 1:k + 2]) for k in range(1, 2047)]\n"
      "y = np.array(y) * 11 / 2048",
      Plane(*sample, 0));
  ASSERT_EQ(expected.size(), kRows * bands.size());
  const Reference<Spectrogram> spectrogram = Spectrogram::Aquire(*sample, 0);
  WaitUntilReady(*spectrogram);
  for (unsigned int r = 0; r < kRows; ++r) {
    const std::vector<float> row = Amplitudes(*spectrogram, r * kHop + kSize / 2, bands);
    const double* reference = expected.data() + r * bands.size();
    const double largest = *std::max_element(reference, reference + bands.size());
    // The tolerance follows the row's largest value, since the rounding error of a float transform
    // scales with that and not with each bin.
    for (unsigned int k = 0; k < bands.size(); ++k)
      ASSERT_NEAR(row[k], reference[k], 1e-5 * largest) << "row " << r << " band " << k;
  }
}

// A Hann window leaves a unit sine at a bin centre with magnitude 2048 / 4 = 512, and 2 * 512 * 11
// / 2048 = 5.5. The window spreads it to bins 99 to 101 only, so the lower band, which ends at
// 97.5, stays near zero. The magnitude is the same in every row, so the position is not critical.
TEST(Spectrogram, AFullScaleSineAtABinCentreReadsAboutFiveAndAHalf) {
  const Reference<Sample> sample = MakeSample(kSize + 8 * kHop);
  for (unsigned int i = 0; i < sample->GetFrames(); ++i)
    sample->GetPlane(0)[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 100.0 * i / kSize));
  const Reference<Spectrogram> spectrogram = Spectrogram::Aquire(*sample, 0);
  WaitUntilReady(*spectrogram);
  const std::vector<float> out = Amplitudes(*spectrogram, 3000.0, {97.5f * kRate / kSize, 100.5f * kRate / kSize});
  EXPECT_NEAR(out[1], 5.5f, 0.01f);
  EXPECT_LT(out[0], 0.01f);
}

TEST(Spectrogram, PositionsUpToTheFirstRowsCentreReadRowZero) {
  // Truncating toward zero used to read positions 897 to 1023 from rows 0
  // and 1 with a negative weight on row 1: past row 0, not at it.
  const Reference<Sample> sample = NoiseSample(kSize + 20 * kHop);
  const Reference<Spectrogram> spectrogram = Spectrogram::Aquire(*sample, 0);
  WaitUntilReady(*spectrogram);
  const std::vector<float> bands = BandsAroundEachBin(kRate);
  const std::vector<float> rowZero = Amplitudes(*spectrogram, kSize / 2, bands);
  // If the two rows were equal, a wrong blend of them would pass the exact comparisons below.
  ASSERT_NE(rowZero, Amplitudes(*spectrogram, kSize / 2 + kHop, bands)) << "rows 0 and 1 must differ";
  for (const double position : {-5000.0, 0.0, 896.0, 897.0, 960.0, 1023.5})
    EXPECT_EQ(Amplitudes(*spectrogram, position, bands), rowZero) << position;
}

// There are 20 computed rows, so the last is row 19, centred at frame 3456; the extra rows after
// it repeat it. 1e30 fits no integer type, so it also checks that a position is limited before it
// becomes a row index.
TEST(Spectrogram, PositionsAtOrPastTheEndReadTheLastComputedRow) {
  const Reference<Sample> sample = NoiseSample(kSize + 20 * kHop);
  const Reference<Spectrogram> spectrogram = Spectrogram::Aquire(*sample, 0);
  WaitUntilReady(*spectrogram);
  const std::vector<float> bands = BandsAroundEachBin(kRate);
  const std::vector<float> last = Amplitudes(*spectrogram, 19 * kHop + kSize / 2, bands);
  for (const double position : {double(sample->GetFrames()), 1e7, 1e30})
    EXPECT_EQ(Amplitudes(*spectrogram, position, bands), last) << position;
}

// A bin is 3.90625 Hz wide at this rate, so 4000 Hz is bin 1024 and 30000 Hz is bin 7680. The
// second band is therefore cut to bins 1024 to 2047, and the third has nothing left.
TEST_F(SpectrogramTest, BandsReachingPastTheRowAreLimitedToIt) {
  // At 8 kHz the views' top edge of 20 kHz lies at bin 5120: the bins used
  // to be read on past the row's 2048.
  constexpr float kLowRate = 8000.0f;
  const Reference<Sample> sample = NoiseSample(kSize + kHop, kLowRate);
  const std::vector<double> expected = Numpy(
      "import scipy.signal\n"
      "m = 2 * np.abs(np.fft.fft(x[0:2048].astype(np.float64) * scipy.signal.get_window('hann', 2048)))\n"
      "y = [max(m[1024:2048]) * 11 / 2048]",
      Plane(*sample, 0));
  ASSERT_EQ(expected.size(), 1u);
  const Reference<Spectrogram> spectrogram = Spectrogram::Aquire(*sample, 0);
  WaitUntilReady(*spectrogram);
  const std::vector<float> out = Amplitudes(*spectrogram, kSize / 2, {4000.0f, 20000.0f, 30000.0f});
  EXPECT_NEAR(out[1], expected[0], 1e-5 * expected[0]);
  EXPECT_EQ(out[2], 0.0f) << "a band above the row has no bins";
}

/// A minute of noise: twenty thousand rows, some tenths of a second of
/// analysis in a release build and longer in the test build.
constexpr unsigned int kMinute = 60 * 44100;

// Depends on the analysis outlasting the first few statements, hence the long sample. The read is
// at the last frame, whose row is the last to be filled. The second IsReady check makes the zero
// meaningful: the analysis was still running after the read.
TEST(Spectrogram, WhileRunningItIsNotReadyAndRowsNotYetComputedReadZero) {
  const Reference<Sample> sample = NoiseSample(kMinute);
  const Reference<Spectrogram> spectrogram = Spectrogram::Aquire(*sample, 0);
  const double end = sample->GetFrames() - 1;
  EXPECT_FALSE(spectrogram->IsReady());
  EXPECT_EQ(Amplitudes(*spectrogram, end, {20000.0f})[0], 0.0f);
  EXPECT_FALSE(spectrogram->IsReady()) << "the last row was read before it was written";
  WaitUntilReady(*spectrogram);
  EXPECT_GT(Amplitudes(*spectrogram, end, {20000.0f})[0], 0.0f);
}

/// How long letting go of sample and its spectrogram of channel 0 takes.
std::chrono::steady_clock::duration TimeToEnd(Reference<Sample>& sample) {
  const auto start = std::chrono::steady_clock::now();
  // Times the release of the sample only if this is its last reference. The cached spectrogram
  // goes with the sample, so the time includes stopping its task.
  sample = Reference<Sample>();
  return std::chrono::steady_clock::now() - start;
}

TEST(Spectrogram, EndingTheSampleMidAnalysisStopsTheTaskWithinARow) {
  // A sample whose analysis has finished gives the cost of freeing alone, the baseline for the
  // comparison at the end.
  Reference<Sample> finished = NoiseSample(kMinute);
  WaitUntilReady(*Spectrogram::Aquire(*finished, 0));
  const auto freeing = TimeToEnd(finished);

  Reference<Sample> running = NoiseSample(kMinute);
  // The returned reference is dropped at once, but the sample keeps the spectrogram cached and its
  // analysis runs on. No local may hold it here, or it would outlive the sample being timed.
  Spectrogram::Aquire(*running, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Had the analysis already ended, the timing below would prove nothing about stopping it.
  ASSERT_FALSE(Spectrogram::Aquire(*running, 0)->IsReady());
  // Beyond freeing the same memory, one row (tens of microseconds) and the
  // scheduler's delays at most; the rest of the analysis would take seconds.
  EXPECT_LT(TimeToEnd(running), freeing + std::chrono::milliseconds(250));
}

TEST(Spectrogram, EachChannelHasItsOwnCachedAtItsIndex) {
  const Reference<Sample> stereo = MakeSample(kSize + 4 * kHop, kRate, 2);
  const Reference<Spectrogram> left = Spectrogram::Aquire(*stereo, 0);
  const Reference<Spectrogram> right = Spectrogram::Aquire(*stereo, 1);
  EXPECT_NE(left.Get(), right.Get());
  EXPECT_EQ(Spectrogram::Aquire(*stereo, 0).Get(), left.Get());
  using Setter = Vantor::Data::Detail::Setter<Spectrogram>;
  EXPECT_EQ(Setter::Get(*stereo, Vantor::Key32(0u)), left.Get());
  EXPECT_EQ(Setter::Get(*stereo, Vantor::Key32(1u)), right.Get());
  // A channel the sample lacks gives the shared null spectrogram. Channel 1 of a mono sample is
  // the exception: it is accepted and cached apart from channel 0, as the next check shows.
  EXPECT_EQ(Spectrogram::Aquire(*stereo, 2).Get(), &Detail::g_null_spectrogram);

  const Reference<Sample> mono = MakeSample(kSize + 4 * kHop);
  EXPECT_NE(Spectrogram::Aquire(*mono, 1).Get(), Spectrogram::Aquire(*mono, 0).Get());
  WaitUntilReady(*left);
  WaitUntilReady(*right);
}

// A default Reference dereferences to the shared null object, so code holding no spectrogram can
// still call it.
TEST(Spectrogram, NullSpectrogramIsReadyAndLeavesOutAsItIs) {
  const Spectrogram& none = *Reference<Spectrogram>();
  EXPECT_EQ(&none, &Detail::g_null_spectrogram);
  EXPECT_TRUE(none.IsReady());
  EXPECT_EQ(none.GetSampleRate(), 44100.0f);
  EXPECT_EQ(none.GetSampleLength(), 1u);
  EXPECT_EQ(Amplitudes(none, 0.0, {1000.0f}), std::vector<float>{-7.0f});
}

TEST(Spectrogram, RowsThatCannotBeAllocatedGiveASpectrogramWithoutRows) {
  // The rows of a long sample may not fit; that used to be an exception
  // thrown into the view that asked.
  TestAllocator refusing(true);
  const Reference<Sample> sample = NoiseSample(kSize + 100 * kHop);
  const SpectrogramImplementation spectrogram(*sample, 0, refusing);
  // Shows that the rows were asked for, so their absence comes from the refusal; this sample is
  // long enough for 100.
  EXPECT_GT(refusing.requested, 0u);
  EXPECT_TRUE(spectrogram.IsReady());
  EXPECT_EQ(spectrogram.GetComputedRows(), 0u);
  EXPECT_EQ(Amplitudes(spectrogram, 5000.0, {1000.0f, 8000.0f}), (std::vector<float>{-7.0f, -7.0f}));
}

TEST(Spectrogram, RowsKeepTheMagnitudesTheReadsNeedOnly) {
  // Full rows of (magnitude, phase) pairs took 16 KiB each; the reads need
  // the 1025 magnitudes up to half the size.
  TestAllocator counting(false);
  const Reference<Sample> sample = NoiseSample(kSize + 100 * kHop);
  {
    const SpectrogramImplementation spectrogram(*sample, 0, counting);
    WaitUntilReady(spectrogram);
  }
  // The total is exactly the 100 computed rows, 410000 bytes. The 16 extra rows that a sample of
  // this length has take no storage from the allocator.
  EXPECT_EQ(counting.requested, 100u * 1025u * sizeof(float));
}

}  // namespace
}  // namespace DSP::Testing
