/*
 * Checks the FFT wrapper: plans, windows, buffers, and the steps from time to spectrum, both
 * complex and real. A Plan is made for one size and then passed to Process, which transforms in
 * place, or together with a Window to TimeToFrequency and RealSpectrum. Reference values come from
 * numpy and scipy scripts, or from properties of the transform where no script is needed. Other
 * tests cover how transforms must behave around the plan: unaligned data, no heap calls or locks
 * while transforming, and plans made on several threads at once.
 */
#include "audio/dsp/FFT.h"

#include "audio/dsp/tests/SampleTesting.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace DSP::Testing {
namespace {

using FFT::Complex;

constexpr unsigned int kSizes[] = {16, 2048, 4096};

/// N complex values as interleaved floats: "noise" in both parts, an
/// "impulse" at index 3, or a real "sine" of 5.3 cycles.
std::vector<float> Signal(const std::string& kind, unsigned int size) {
  std::vector<float> values(2 * size, 0.0f);
  // Seeding with the size gives the same noise each time a size is asked for, so separate calls
  // can be compared.
  std::mt19937 random(size);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (unsigned int k = 0; k < size; ++k) {
    if (kind == "noise") {
      values[2 * k] = noise(random);
      values[2 * k + 1] = noise(random);
    } else if (kind == "sine") {
      // A cycle count that isn't whole keeps the sine from landing on one bin, so its energy
      // spreads over many.
      values[2 * k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 5.3 * k / size));
    }
  }
  // Float 6 is the real part of complex value 3.
  if (kind == "impulse") values[6] = 1.0f;
  return values;
}

/// N real samples of noise.
std::vector<float> RealNoise(unsigned int size) {
  std::vector<float> time(size);
  std::mt19937 random(size);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (float& value : time) value = noise(random);
  return time;
}

std::vector<Complex> ToComplex(const std::vector<float>& values) {
  std::vector<Complex> data(values.size() / 2);
  for (std::size_t k = 0; k < data.size(); ++k) data[k] = Complex(values[2 * k], values[2 * k + 1]);
  return data;
}

/// The largest distance between data and the interleaved expected values,
/// relative to the largest expected magnitude.
double RelativeError(const std::vector<Complex>& data, const double* expected) {
  // The expected array must hold two doubles for each complex value, and at least one must be
  // nonzero, because the largest magnitude is the divisor.
  double error = 0.0;
  double largest = 0.0;
  for (std::size_t k = 0; k < data.size(); ++k) {
    largest = std::max(largest, std::hypot(expected[2 * k], expected[2 * k + 1]));
    error = std::max(error, std::hypot(data[k].Get<0>() - expected[2 * k], data[k].Get<1>() - expected[2 * k + 1]));
  }
  return error / largest;
}

/// The distance between two phases in turns, across the wrap at 0 and 1.
double PhaseDistance(double a, double b) {
  // Phases 0.99 and 0.01 differ by 0.98 directly but only by 0.02 across the wrap. Both must lie
  // within 0 to 1.
  const double d = std::fabs(a - b);
  return std::min(d, 1.0 - d);
}

// The tests that compare with Numpy results use this fixture; the others are plain tests.
class FFTTest : public SampleTest {};

TEST_F(FFTTest, TransformsMatchNumpyInBothDirectionsUnscaled) {
  for (const unsigned int size : kSizes) {
    for (const char* kind : {"noise", "impulse", "sine"}) {
      SCOPED_TRACE(std::to_string(size) + " points of " + kind);
      const std::vector<float> values = Signal(kind, size);
      // The script returns the forward transform followed by the backward one, as pairs of real
      // and imaginary parts, which makes 4 N numbers. Numpy's inverse divides by N, so multiplying
      // by the length gives the unscaled result that Process must produce.
      const std::vector<double> expected = Numpy(
          "z = x[0::2].astype(np.float64) + 1j * x[1::2]\n"
          "f = np.concatenate([np.fft.fft(z), np.fft.ifft(z) * len(z)])\n"
          "y = np.stack([f.real, f.imag], axis=1).ravel()",
          values);
      ASSERT_EQ(expected.size(), 4u * size);
      const FFT::Plan plan(size);
      std::vector<Complex> forward = ToComplex(values);
      std::vector<Complex> backward = forward;
      FFT::Process(plan, forward.data(), FFT::kForward);
      FFT::Process(plan, backward.data(), FFT::kBackward);
      EXPECT_LE(RelativeError(forward, expected.data()), 1e-5);
      // The backward half starts after the N pairs of the forward one.
      EXPECT_LE(RelativeError(backward, expected.data() + 2 * size), 1e-5);
    }
  }
}

TEST(FFT, ForwardThenBackwardMultipliesByN) {
  for (const unsigned int size : kSizes) {
    const std::vector<float> values = Signal("noise", size);
    std::vector<Complex> data = ToComplex(values);
    const FFT::Plan plan(size);
    FFT::Process(plan, data.data(), FFT::kForward);
    FFT::Process(plan, data.data(), FFT::kBackward);
    std::vector<double> scaled(values.begin(), values.end());
    // Neither direction scales, so a round trip of 16 points returns 0.5 as 8.
    for (double& value : scaled) value *= size;
    EXPECT_LE(RelativeError(data, scaled.data()), 1e-5) << size;
  }
}

TEST(FFT, APlanOfNoPointsTransformsNothing) {
  // A plan of size 0 is valid, and running it must leave the buffer alone.
  const FFT::Plan plan(0);
  Complex value(1.0f, 2.0f);
  FFT::Process(plan, &value, FFT::kForward);
  EXPECT_EQ(value, Complex(1.0f, 2.0f));
}

TEST_F(FFTTest, HannWindowIsScipysPeriodicHann) {
  for (const unsigned int size : kSizes) {
    const std::vector<double> expected =
        Numpy("import scipy.signal\ny = scipy.signal.get_window('hann', " + std::to_string(size) + ")", {});
    ASSERT_EQ(expected.size(), size);
    const FFT::Plan plan(size);
    const FFT::Window window(plan, true);
    ASSERT_EQ(window.GetSize(), size);
    for (unsigned int k = 0; k < size; ++k) {
      ASSERT_NEAR(window.GetValues()[k], expected[k], 1e-7) << size << " at " << k;
      // With the Hann window, the analysis pairs hold the window value and 0, the synthesis pairs
      // the value and 1.
      EXPECT_EQ(window.GetAnalysis()[k], Complex(window.GetValues()[k], 0.0f));
      EXPECT_EQ(window.GetSynthesis()[k], Complex(window.GetValues()[k], 1.0f));
    }
    EXPECT_EQ(window.GetValues()[0], 0.0f);
    EXPECT_EQ(window.GetValues()[size / 2], 1.0f);
    // In a periodic window the zero at the start isn't repeated at the end. The last value
    // therefore equals the second one, where a symmetric window would end on zero.
    EXPECT_EQ(window.GetValues()[size - 1], window.GetValues()[1]);
  }
}

TEST(FFT, PlainWindowIsOneWithPairsOfOnes) {
  const FFT::Plan plan(16);
  // Without the Hann shape both kinds of pairs are (1, 1), so the second number of the analysis
  // pair is 1 here and not 0.
  const FFT::Window window(plan, false);
  for (unsigned int k = 0; k < 16; ++k) {
    EXPECT_EQ(window.GetValues()[k], 1.0f);
    EXPECT_EQ(window.GetAnalysis()[k], Complex(1.0f, 1.0f));
    EXPECT_EQ(window.GetSynthesis()[k], Complex(1.0f, 1.0f));
  }
}

TEST_F(FFTTest, TimeToFrequencyOfNoiseMatchesNumpysMagnitudesAndPhases) {
  // 18 adds a size that isn't a power of two.
  for (const unsigned int size : {16u, 18u, 2048u, 4096u}) {
    SCOPED_TRACE(size);
    const std::vector<float> time = RealNoise(size);
    // The result holds twice the magnitude, then the phase in turns moved up by a half: an angle
    // of 0 gives 0.5, and -pi to pi becomes 0 to 1.
    const std::vector<double> expected = Numpy(
        "import scipy.signal\n"
        "f = np.fft.fft(x.astype(np.float64) * scipy.signal.get_window('hann', len(x)))\n"
        "y = np.stack([2 * np.abs(f), np.angle(f) / (2 * np.pi) + 0.5], axis=1).ravel()",
        time);
    ASSERT_EQ(expected.size(), 2u * size);
    const FFT::Plan plan(size);
    const FFT::Window window(plan, true);
    std::vector<Complex> result(size);
    FFT::TimeToFrequency(plan, window, time.data(), result.data());

    double largest = 0.0;
    for (unsigned int k = 0; k < size; ++k) largest = std::max(largest, expected[2 * k]);
    for (unsigned int k = 0; k < size; ++k) {
      const double magnitude = expected[2 * k];
      // Bins far below the largest hold little more than rounding noise.
      if (magnitude < 0.05 * largest) {
        // Such a bin is measured against the largest one, and its phase is skipped, since a tiny
        // error in a tiny value can turn the angle a long way.
        EXPECT_NEAR(result[k].Get<0>(), magnitude, 1e-5 * largest) << "bin " << k;
        continue;
      }
      EXPECT_NEAR(result[k].Get<0>(), magnitude, 1e-5 * magnitude) << "bin " << k;
      EXPECT_LE(PhaseDistance(result[k].Get<1>(), expected[2 * k + 1]), 1e-5) << "bin " << k;
      EXPECT_GE(result[k].Get<1>(), 0.0f);
      EXPECT_LE(result[k].Get<1>(), 1.0f);
    }
  }
}

TEST(FFT, TimeToFrequencyOfAConstantGivesBinZeroNAndItsSideLobesHalf) {
  constexpr unsigned int kSize = 2048;
  const FFT::Plan plan(kSize);
  const FFT::Window window(plan, true);
  const std::vector<float> time(kSize, 1.0f);
  std::vector<Complex> result(kSize);
  FFT::TimeToFrequency(plan, window, time.data(), result.data());
  // A Hann window of N points sums to N / 2, and the doubled magnitude makes that 2048. The two
  // neighbouring bins get half as much, 1024, and the rest cancel out.
  EXPECT_NEAR(result[0].Get<0>(), kSize, 1e-5 * kSize);
  // The sum is real and positive, so its angle is 0 and the phase exactly 0.5.
  EXPECT_EQ(result[0].Get<1>(), 0.5f);
  EXPECT_NEAR(result[1].Get<0>(), kSize / 2, 1e-5 * kSize);
  EXPECT_NEAR(result[kSize - 1].Get<0>(), kSize / 2, 1e-5 * kSize);
  for (unsigned int k = 2; k < kSize - 1; ++k) ASSERT_LT(result[k].Get<0>(), 1e-3f) << "bin " << k;
}

TEST(FFT, ZeroInputGivesZeroMagnitudesAndPhaseHalf) {
  // A zero bin has no angle; the fast arctangent must not divide by it.
  const FFT::Plan plan(16);
  const FFT::Window window(plan, true);
  const std::vector<float> time(16, 0.0f);
  // Starting from 7 shows that the bins are really written, not just left at zero.
  std::vector<Complex> result(16, Complex(7.0f, 7.0f));
  FFT::TimeToFrequency(plan, window, time.data(), result.data());
  for (const Complex& bin : result) EXPECT_EQ(bin, Complex(0.0f, 0.5f));
}

TEST(FFT, ABufferOffTheAlignmentTransformsLikeAnAlignedOne) {
  // The measured transforms run only on aligned buffers; one 8 bytes off
  // takes the transform made for any alignment, with the same result.
  for (const unsigned int size : kSizes) {
    const std::vector<float> values = Signal("noise", size);
    const FFT::Plan plan(size);
    for (const FFT::FftDirection direction : {FFT::kForward, FFT::kBackward}) {
      std::vector<Complex> aligned = ToComplex(values);
      // The extra element leaves room to move the data by one place.
      std::vector<Complex> room(size + 1);
      // A Complex takes 8 bytes. If the vector starts on a 16-byte boundary, moving one element on
      // leaves it; if not, the start is already off it and is used as it is.
      Complex* shifted = room.data() + (reinterpret_cast<std::uintptr_t>(room.data()) % 16 == 0 ? 1 : 0);
      std::copy(aligned.begin(), aligned.end(), shifted);
      ASSERT_NE(reinterpret_cast<std::uintptr_t>(shifted) % 16, 0u);
      FFT::Process(plan, aligned.data(), direction);
      FFT::Process(plan, shifted, direction);
      // The aligned result serves as the reference, within a tolerance because the two may come
      // from different algorithms.
      std::vector<double> expected;
      for (const Complex& value : aligned) {
        expected.push_back(value.Get<0>());
        expected.push_back(value.Get<1>());
      }
      EXPECT_LE(RelativeError(std::vector<Complex>(shifted, shifted + size), expected.data()), 1e-5)
          << size << " points, direction " << direction;
    }
  }
}

TEST(FFT, ABufferIsAlignedForTheWidestKernelsAndTransformsLikeAVector) {
  for (const unsigned int size : kSizes) {
    const std::vector<float> values = Signal("noise", size);
    const FFT::Plan plan(size);
    FFT::Buffer buffer(size);
    EXPECT_EQ(buffer.GetSize(), size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.GetData()) % 32, 0u) << size;
    std::vector<Complex> vector = ToComplex(values);
    std::copy(vector.begin(), vector.end(), buffer.GetData());
    FFT::Process(plan, vector.data(), FFT::kForward);
    FFT::Process(plan, buffer.GetData(), FFT::kForward);
    // Here the results must be equal to the last bit, not just close.
    EXPECT_TRUE(std::equal(vector.begin(), vector.end(), buffer.GetData())) << size;
  }
}

TEST(FFT, ABufferMovesItsValuesAndLeavesItsSourceEmpty) {
  FFT::Buffer empty;
  EXPECT_EQ(empty.GetSize(), 0u);
  EXPECT_EQ(empty.GetData(), nullptr);
  FFT::Buffer first(64);
  for (unsigned int k = 0; k < 64; ++k) first.GetData()[k] = Complex(static_cast<float>(k), -1.0f);
  // Finding this address again in the third buffer proves that the two moves handed over the
  // storage and copied no values.
  const Complex* const storage = first.GetData();
  FFT::Buffer second(std::move(first));
  // A buffer that was moved from must be empty, with a null pointer and size 0, so that only one
  // buffer owns the storage.
  EXPECT_EQ(first.GetData(), nullptr);
  EXPECT_EQ(first.GetSize(), 0u);
  FFT::Buffer third(16);
  third = std::move(second);  // frees third's own values
  EXPECT_EQ(second.GetData(), nullptr);
  ASSERT_EQ(third.GetData(), storage);
  ASSERT_EQ(third.GetSize(), 64u);
  for (unsigned int k = 0; k < 64; ++k) EXPECT_EQ(third.GetData()[k], Complex(static_cast<float>(k), -1.0f)) << k;
}

TEST_F(FFTTest, RealSpectrumGivesNumpysMagnitudesOfTheBinsARealBlockHas) {
  // Odd sizes too: their N/2 + 1 bins stop below the Nyquist frequency.
  for (const unsigned int size : {16u, 18u, 17u, 2048u, 4096u}) {
    SCOPED_TRACE(size);
    const std::vector<float> time = RealNoise(size);
    const std::vector<double> expected = Numpy(
        "import scipy.signal\n"
        "y = 2 * np.abs(np.fft.rfft(x.astype(np.float64) * scipy.signal.get_window('hann', len(x))))",
        time);
    const FFT::Plan plan(size);
    const FFT::Window window(plan, true);
    FFT::RealSpectrum steps(plan);
    // A real block has N / 2 + 1 distinct bins, as the others mirror them. The division rounds
    // down, so 16 and 17 points both give 9.
    ASSERT_EQ(steps.GetBins(), size / 2 + 1);
    ASSERT_EQ(expected.size(), steps.GetBins());
    // One past the bins, to see that nothing is written there.
    std::vector<float> magnitudes(steps.GetBins() + 1, -1.0f);
    steps.TimeToMagnitudes(window, time.data(), magnitudes.data());
    const double largest = *std::max_element(expected.begin(), expected.end());
    for (unsigned int k = 0; k < steps.GetBins(); ++k)
      ASSERT_NEAR(magnitudes[k], expected[k], 1e-5 * largest) << "bin " << k;
    // The sentinel after the last bin must survive, since callers need only provide GetBins()
    // floats.
    EXPECT_EQ(magnitudes.back(), -1.0f);

    // The same bins of the complex analysis step, by the same square root.
    std::vector<Complex> full(size);
    FFT::TimeToFrequency(plan, window, time.data(), full.data());
    for (unsigned int k = 0; k < steps.GetBins(); ++k)
      ASSERT_NEAR(magnitudes[k], full[k].Get<0>(), 1e-5 * largest) << "bin " << k;
  }
}

TEST(FFT, RealSpectrumOfSilenceIsZeroAndOfAPlanOfNoPointsHasNoBins) {
  const FFT::Plan plan(2048);
  const FFT::Window window(plan, true);
  FFT::RealSpectrum steps(plan);
  const std::vector<float> silence(2048, 0.0f);
  // The fill of 7 makes sure that silence writes zeros to the bins.
  std::vector<float> magnitudes(steps.GetBins(), 7.0f);
  steps.TimeToMagnitudes(window, silence.data(), magnitudes.data());
  EXPECT_EQ(magnitudes, std::vector<float>(steps.GetBins(), 0.0f));

  const FFT::Plan none(0);
  FFT::RealSpectrum nothing(none);
  // No points means no bins. The usual N / 2 + 1 would give 1 here, so size 0 is a case of its
  // own.
  EXPECT_EQ(nothing.GetBins(), 0u);
  float untouched = 7.0f;
  // With no bins there is nothing to write, so the float passed as output must keep its value.
  nothing.TimeToMagnitudes(FFT::Window(none, true), silence.data(), &untouched);
  EXPECT_EQ(untouched, 7.0f);
}

TEST(FFT, TransformsOfAPowerOfTwoTakeNothingFromTheHeapAndNoLock) {
  // The library's buffered algorithms take a buffer from the heap on every
  // run. Measuring chose them for 2048 points where the heap is fast (a build
  // without sanitizers), and the time-stretch players allocated on the audio
  // thread; below 512 points the estimated plans took them in every build.
  for (unsigned int size = 16; size <= 4096; size *= 2) {
    const FFT::Plan plan(size);
    const FFT::Window window(plan, true);
    // The plan, window, spectrum and buffers are all made before the counter starts, because
    // making them may use the heap or a lock. Only the transforms are measured.
    FFT::RealSpectrum steps(plan);
    const std::vector<float> time = RealNoise(size);
    const std::vector<Complex> noise = ToComplex(Signal("noise", size));
    FFT::Buffer aligned(size);
    std::copy(noise.begin(), noise.end(), aligned.GetData());
    std::vector<Complex> room(noise);
    room.push_back(Complex(0.0f, 0.0f));
    // Both aligned and unaligned data are run, as they may take different transforms and neither
    // may allocate.
    Complex* shifted = room.data() + (reinterpret_cast<std::uintptr_t>(room.data()) % 16 == 0 ? 1 : 0);
    std::vector<float> magnitudes(steps.GetBins());
    Vantor::Testing::AudioThreadCounter counter;
    for (const FFT::FftDirection direction : {FFT::kForward, FFT::kBackward}) {
      FFT::Process(plan, aligned.GetData(), direction);
      FFT::Process(plan, shifted, direction);
    }
    // The aligned buffer is reused for the output, so this step needs no storage of its own.
    FFT::TimeToFrequency(plan, window, time.data(), aligned.GetData());
    steps.TimeToMagnitudes(window, time.data(), magnitudes.data());
    // Counting ends before the checks, so what the test framework does there isn't included.
    counter.Stop();
    EXPECT_EQ(counter.GetHeapCalls(), 0u) << size << " points";
    EXPECT_EQ(counter.GetMutexLocks(), 0u) << size << " points";
  }
}

TEST(FFT, PlansMadeAndEndedOnManyThreadsAtOnceTransformAlike) {
  // The planner is not thread-safe: without the plans' lock this corrupts it.
  const std::vector<float> values = Signal("noise", 512);
  std::vector<Complex> reference = ToComplex(values);
  FFT::Process(FFT::Plan(512), reference.data(), FFT::kForward);
  // The vector has its full size before any thread starts. Each thread keeps a reference to its
  // own element, which growing the vector later would break.
  std::vector<std::vector<Complex>> results(8);
  std::vector<std::thread> threads;
  for (std::vector<Complex>& result : results)
    threads.emplace_back([&result, &values] {
      // Forty plans are made and ended on each thread, which keeps planning on the eight threads
      // overlapping.
      for (unsigned int size = 100; size < 140; ++size) FFT::Plan unused(size);
      result = ToComplex(values);
      FFT::Process(FFT::Plan(512), result.data(), FFT::kForward);
    });
  // The threads must finish before their results are read below.
  for (std::thread& thread : threads) thread.join();
  // Equality is exact, so plans for 512 points must give the same bits whichever thread made them
  // and whatever was planned before.
  for (const std::vector<Complex>& result : results) EXPECT_TRUE(result == reference);
}

}  // namespace
}  // namespace DSP::Testing
