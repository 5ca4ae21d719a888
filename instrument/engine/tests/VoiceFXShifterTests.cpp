/*
 * Checks the frequency shifter against its own formulas, a NumPy and SciPy model and a measured
 * spectrum. Each test builds the effect, sets its two values with Update and processes a whole
 * buffer in place, so any input needed later is copied first. At zero depth the output must equal
 * the input bit for bit; at full depth it must match two all-pass chains mixed by two sines a
 * quarter cycle apart. The last test measures the shifted peak and the remaining mirror frequency.
 */
#include "instrument/engine/voicefx/FrequencyShifter.h"

#include "audio/dsp/tests/SampleTesting.h"
#include "instrument/engine/tests/VoiceFXTesting.h"

#include <cmath>
#include <string>
#include <vector>

namespace Plexa::Engine::VoiceFX::Testing {
namespace {

constexpr float kRate = 44100.0f;
constexpr double kPi = 3.14159265358979323846;

/// The "Frequency" value that shifts by hz.
float ShiftValue(float hz) { return (12.0f * std::log2(hz / 440.0f) + 81.0f) / 108.0f; }

class VoiceFXShifter : public DSP::Testing::SampleTest {};

TEST_F(VoiceFXShifter, WithoutDepthItPassesTheInputAndItsCoefficientsAreThoseOfThePoles) {
  Built<FrequencyShifter> shifter;
  shifter.Update(0.4f, 0.0f);
  std::vector<StereoV4> samples = StereoNoise(256);
  const std::vector<StereoV4> input = samples;
  shifter.Stereo(samples);
  for (unsigned int i = 0; i < samples.size(); ++i) {
    ASSERT_TRUE(SameBits(samples[i].left, input[i].left)) << i;
    ASSERT_TRUE(SameBits(samples[i].right, input[i].right)) << i;
  }
  for (unsigned int chain = 0; chain < 2; ++chain) {
    for (unsigned int k = 0; k < FrequencyShifter::kStages; ++k) {
      // A table entry p stands for a pole at 15 * p Hz, and w is half its angular frequency per
      // sample. For p = 1, w is about 0.00107 and the coefficient about -0.99787.
      const double w = 15.0 * kPi * FrequencyShifter::kPoles[chain][k] / kRate;
      EXPECT_NEAR(shifter->coefficients[chain][k][0], -(1.0 - w) / (1.0 + w), 2e-6) << chain << " " << k;
    }
  }
}

TEST_F(VoiceFXShifter, ItsChainsAreTheAllPassesLfilterMakesOfItsCoefficientsMixedByTheQuadratureSines) {
  constexpr unsigned int kLength = 4096;
  Built<FrequencyShifter> shifter;
  shifter.Update(0.3f, 1.0f);
  std::vector<V4> samples = Noise(kLength);
  // The Python script slices x by position: kLength inputs, kLength outputs, six coefficients for
  // each of the two chains, then the increment. The input has to be appended before Mono
  // overwrites the samples. Only lane 0 is compared.
  std::vector<float> x;
  for (const V4& sample : samples) x.push_back(sample[0]);
  shifter.Mono(samples);
  for (const V4& sample : samples) x.push_back(sample[0]);
  for (const auto& chain : shifter->coefficients)
    for (const V4& coefficient : chain) x.push_back(coefficient[0]);
  x.push_back(shifter->increment[0]);
  // Each lfilter call is the first-order all-pass y[n] = a * x[n] + x[n-1] - a * y[n-1], six in a
  // row per chain. The sine is a parabola over a phase in cycles, reaching 1 at a quarter: (8 - 4)
  // * 0.25. The phase advances before the first sample is mixed and is rounded to 32-bit floats at
  // each step, because a phase kept in doubles would drift away from the effect's.
  const std::vector<double> error = Numpy(
      "import scipy.signal as signal\n"
      "n = " +
          std::to_string(kLength) +
          "\n"
          "signal_in = x[:n].astype(np.float64)\n"
          "measured = x[n:2 * n].astype(np.float64)\n"
          "coefficients = x[2 * n:2 * n + 12].astype(np.float64)\n"
          "increment = x[2 * n + 12]\n"
          "chains = []\n"
          "for c in (coefficients[:6], coefficients[6:]):\n"
          "    v = signal_in\n"
          "    for a in c:\n"
          "        v = signal.lfilter([a, 1.0], [1.0, a], v)\n"
          "    chains.append(v)\n"
          "f = np.float32\n"
          "def sine(p):\n"
          "    return f((f(8) - f(16) * f(abs(p))) * p)\n"
          "def wrap(p):\n"
          "    return f(p - f(np.rint(p)))\n"
          "phase = f(0)\n"
          "sa = np.zeros(n)\n"
          "sb = np.zeros(n)\n"
          "for i in range(n):\n"
          "    phase = wrap(f(phase + increment))\n"
          "    sa[i] = sine(phase)\n"
          "    sb[i] = sine(wrap(f(phase - f(0.25))))\n"
          "y = [np.max(np.abs(chains[0] * sa + chains[1] * sb - measured))]\n",
      x);
  ASSERT_EQ(error.size(), 1u);
  EXPECT_LT(error[0], 1e-4);
}

TEST_F(VoiceFXShifter, OneKilohertzShiftedByAHundredPeaksAt1100HzWithTheMirrorThirtyDecibelsDown) {
  constexpr unsigned int kSettle = 8820;
  // One second of samples makes the spectrum's bins 1 Hz wide, so 900 and 1100 Hz each fall on a
  // bin. The 0.2 seconds before it let the filters settle and are left out.
  constexpr unsigned int kLength = 44100;
  Built<FrequencyShifter> shifter;
  shifter.Update(ShiftValue(100.0f), 1.0f);
  // Confirms the shift itself first, so that a wrong ShiftValue isn't taken for a fault in the
  // spectrum.
  ASSERT_NEAR(shifter->frequency[0], 100.0f, 0.01f);
  std::vector<V4> samples(kSettle + kLength);
  for (unsigned int i = 0; i < samples.size(); ++i)
    samples[i] = Splat(static_cast<float>(0.5 * std::sin(2.0 * kPi * 1000.0 * i / kRate)));
  shifter.Mono(samples);
  std::vector<float> x;
  for (unsigned int i = kSettle; i < samples.size(); ++i) x.push_back(samples[i][0]);
  // The result is the peak's frequency and its level minus that at 900 Hz. Being a difference in
  // decibels, it doesn't depend on the input's amplitude or the window's gain; 30 dB is a ratio of
  // about 32.
  const std::vector<double> result = Numpy(
      "spectrum = np.abs(np.fft.rfft(x.astype(np.float64) * np.hanning(len(x))))\n"
      "hz = np.fft.rfftfreq(len(x), 1 / 44100)\n"
      "peak = np.argmax(spectrum)\n"
      "def level(f):\n"
      "    return 20 * np.log10(spectrum[np.argmin(np.abs(hz - f))])\n"
      "y = [hz[peak], 20 * np.log10(spectrum[peak]) - level(900)]\n",
      x);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_NEAR(result[0], 1100.0, 1.0) << "shifted up";
  EXPECT_GE(result[1], 30.0) << "the mirror at 900 Hz, in dB below the peak";
}

}  // namespace
}  // namespace Plexa::Engine::VoiceFX::Testing
