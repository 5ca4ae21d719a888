/*
 * Checks two voice filters, a state-variable one and a four-stage ladder, against scalar models of
 * a single lane and against transfer functions computed in Python. In the bit-for-bit tests a
 * filter gets Update first, the model is built from the cutoff the filter reports, and the same
 * noise runs through both; the cutoff has tests of its own through ReferenceCutoff. Models and
 * filters keep memories from sample to sample, so blocks have to reach both in the same order. The
 * order of operations in a model is part of the expectation, since regrouping a sum can change the
 * last bit.
 */
#include "instrument/engine/voicefx/Ladder.h"
#include "instrument/engine/voicefx/SVF.h"

#include "audio/dsp/tests/SampleTesting.h"
#include "instrument/engine/tests/VoiceFXTesting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace Plexa::Engine::VoiceFX::Testing {
namespace {

constexpr float kRate = 44100.0f;
constexpr float kPi = 3.14159265358979f;
constexpr FilterType kLP = FilterType::kLowPass;
constexpr FilterType kBP = FilterType::kBandPass;
constexpr FilterType kHP = FilterType::kHighPass;
constexpr FilterType kNotch = FilterType::kNotch;

/// The lanes' pitch: one lane 12 semitones up, one down.
const V4 kPitch = {0.0f, 12.0f, -12.0f, 5.0f};

/// The cutoff as the filters' Update reads: the note from middle C, plus the
/// pitch with key tracking, to Hz by the fast 2^x, limited.
float ReferenceCutoff(float value, float modulation, float pitch, bool keyTrack, float highest) {
  // Value 0.5 gives 0.5 * 112 - 36 = 20, and 440 * 2^((20 - 9) / 12) = 830.6 Hz; value 1 gives
  // note 76 and 21096 Hz.
  float note = (value + modulation) * 112.0f + -36.0f;
  if (keyTrack) note = note + pitch;
  const float hz = Reference::Exp2((note - 9.0f) * (1.0f / 12.0f)) * 440.0f;
  return std::fmin(std::fmax(hz, 1.0f), highest);
}

/// One lane of the state-variable filter, step by step as written.
struct ReferenceSVF {
  // Takes the limited cutoff and the r in force; the inversion for the notch, r = 1 - resonance,
  // is left to the caller.
  ReferenceSVF(float cutoff, float r) {
    const float w = kPi * cutoff * (1.0f / kRate);
    const float w2 = w * w;
    // The tangent's series w + w^3 / 3 + 2 w^5 / 15, nested; 1 / 7.5 is 2 / 15.
    g = (w2 * (1.0f / 7.5f) + 1.0f / 3.0f) * (w2 * w) + w;
    // The damping: r = 0 gives k = 2, and r = 1 gives k = 0, where the linear filter would ring on
    // and Saturate is what holds the memories.
    const float k = 2.0f * (1.0f - r);
    c1 = k + 2.0f * g;
    c2 = (k + g) * g;
    // 1 + c2 is 1 + k g + g^2, the divisor that remains when the delay-free loop is solved for hp
    // in Tick.
    a = Reference::Rcp(1.0f + c2);
    const float r2 = r * r;
    // Moves with r^4 from 1 at r = 0 to the constant at r = 1; at r = 0.5 it has gone a sixteenth
    // of the way.
    gain = 1.0f + (std::bit_cast<float>(0x3F353544u) - 1.0f) * (r2 * r2);
  }
  // c * (1 - |c| / 1000): nearly linear for small values and 250 at the limit of 500, where the
  // slope is 0. The clamp has to come first, since beyond 500 the parabola would turn back down.
  static float Saturate(float v) {
    const float c = std::fmin(std::fmax(v, -500.0f), 500.0f);
    return c * (1.0f - std::fabs(c) * Reference::RcpRefined(250.0f) * 0.25f);
  }
  // Puts this sample's bp and lp into hp = x - k bp - lp and solves for hp, so the two integrators
  // that follow can use it without a delay in the loop.
  float Tick(FilterType type, float x) {
    const float hp = (x - c1 * bp1 - c2 * hp1 - lp1) * a;
    const float bp = bp1 + g * (hp1 + hp);
    const float lp = lp1 + g * (bp1 + bp);
    // The memories take the limited bp and lp, while the output below uses the unlimited ones; hp1
    // is stored as it is.
    hp1 = hp;
    bp1 = Saturate(bp);
    lp1 = Saturate(lp);
    switch (type) {
      case kLP:
        return lp * gain;
      case kBP:
        return 2.0f * bp * gain;
      case kHP:
        return hp * gain;
      // The notch is the sum of low-pass and high-pass.
      default:
        return (lp + hp) * gain;
    }
  }
  float g, c1, c2, a, gain;
  float hp1 = 0.0f, bp1 = 0.0f, lp1 = 0.0f;
};

/// One lane of the ladder, step by step as written.
struct ReferenceLadder {
  // A rational approximation of tan, with e as an estimate of 1 / d. The return adds the remainder
  // n - d t times e, one correction step that removes most of the estimate's error.
  static float Tan(float w) {
    const float n = w * (1.00005f + w * (0.0388452f - 0.0896638f * w));
    const float d = 1.0f + w * (0.0404318f - 0.430871f * w);
    const float e = Reference::Rcp(d);
    const float t = n * e;
    return t + (n - d * t) * e;
  }
  // tanh in three ranges. Near 0 it is the series u - u^3 / 3, since e - 1 would lose digits
  // there; above 20 it is 1 to float precision. In between it is (e - 1) / (e + 1) with e =
  // exp(2u), made as a power of two and divided with the same correction as in Tan.
  static float Saturate(float u) {
    if (std::fabs(u) <= 0.05f) return u - u * u * u * (1.0f / 3.0f);
    if (std::fabs(u) > 20.0f) return u < 0.0f ? -1.0f : 1.0f;
    const float e = Reference::Exp2(2.0f * u * 1.4426949f);
    const float n = e - 1.0f;
    const float d = e + 1.0f;
    const float r = Reference::Rcp(d);
    const float t = n * r;
    return t + (n - d * t) * r;
  }
  ReferenceLadder(float cutoff, float resonance) {
    // The one-pole in the feedback path stays at 50 Hz whatever the cutoff.
    a50 = Tan(std::fmin(kPi * 50.0f * (1.0f / kRate), 1.50845f));
    h50 = Reference::Rcp(1.0f + a50);
    const float r = std::fmax(resonance, 0.0f);
    k = -4.0f * r;
    // The limit keeps the angle clear of the pole near pi / 2. At 44100 Hz it is reached from
    // about 21175 Hz, so cutoffs between there and the ladder's 22000 Hz share the same a.
    a = Tan(std::fmin(kPi * cutoff * (1.0f / kRate), 1.50845f));
    h = Reference::Rcp(1.0f + a);
    G = a * h;
    const float G2 = G * G;
    const float G4 = G2 * G2;
    // The loop gain around the four stages, k G^4 in exact arithmetic, as a50 h50 + h50 is then 1.
    // b0 = 1 / (1 - c0) closes the loop.
    c0 = k * (a50 * G4 * h50 + G4 * h50);
    b0 = Reference::Rcp(1.0f - c0);
    const float limited = std::fmin(r, 0.75f);
    // 0.1660984 is log2(10) / 20, which turns decibels into a power of two: at most 12 * 0.75 = 9
    // dB for the low-pass, and -3 * 0.75 = -2.25 dB for the high-pass.
    lowPassGain = Reference::Exp2(12.0f * limited * 0.16609840f);
    highPassGain = Reference::Exp2(-3.0f * limited * 0.16609840f);
  }
  float Tick(FilterType type, float x) {
    x = x * (type == kLP ? lowPassGain : highPassGain);
    // What the four stages would give for an input of 0, from their memories alone; the input adds
    // G^4 times itself to that.
    const float y1z = s[0] - G * s[0];
    const float y2z = s[1] + G * (y1z - s[1]);
    const float y3z = s[2] + G * (y2z - s[2]);
    const float y4z = s[3] + G * (y3z - s[3]);
    const float q = (y4z - s5) * h50;
    // q is the high-pass and s5 + a50 q the low-pass of the 50 Hz pole. In exact arithmetic their
    // sum is y4z again, but h50 is an estimate, so shortening this would change the last bits.
    const float f = q + s5 + a50 * q;
    // Solves u = x + k y4 as if the ladder were linear, and saturates afterwards. The 0.25 here
    // and the 4 below put the ceiling at 4.
    const float u = (x + (c0 * x + k * f) * b0) * 0.25f;
    const float ut = 4.0f * Saturate(u);
    float y[4];
    float in = ut;
    for (int j = 0; j < 4; ++j) {
      // One trapezoidal stage: v is (in - s[j]) * G, reached in another order; the output is the
      // memory plus v, and the new memory is the output plus v.
      const float v = ((-a * in - s[j]) * h + in) * a;
      y[j] = s[j] + v;
      s[j] = y[j] + v;
      in = y[j];
    }
    s5 = s5 + 2.0f * a50 * ((-a50 * y[3] - s5) * h50 + y[3]);
    // The high-pass is (1 - H)^4 multiplied out, with the weights 1, -4, 6, -4, 1 on ut and the
    // four stages.
    return type == kLP ? y[3] : ut - 4.0f * y[0] + 6.0f * y[1] - 4.0f * y[2] + y[3];
  }
  float a50, h50, k, a, h, G, c0, b0, lowPassGain, highPassGain;
  float s[4] = {};
  float s5 = 0.0f;
};

template <class Filter>
void ExpectCutoffs(float value, V4 modulation, bool keyTrack, float highest) {
  // Bit 0 of the options turns on key tracking. The pitch is passed either way, so an untracked
  // filter that read it would miss the expectation.
  Built<Filter> filter(kRate, keyTrack ? 1 : 0);
  filter.Update(value, 0.3f, modulation, kPitch);
  EXPECT_TRUE(SameBits(
      filter->cutoff,
      [&](unsigned int lane) { return ReferenceCutoff(value, modulation[lane], kPitch[lane], keyTrack, highest); }))
      << "value " << value << (keyTrack ? " with key tracking" : "");
}

// The bit comparison would pass if model and filter shared a mistake; the plain frequencies in the
// second half tie both to real numbers.
TEST(VoiceFXFilters, CutoffIs830HzAtHalfAndKeyTrackingAddsEachLanesPitch) {
  for (const bool keyTrack : {false, true}) {
    ExpectCutoffs<SVF<kLP>>(0.5f, V4{}, keyTrack, 21100.0f);
    ExpectCutoffs<Ladder<kHP>>(0.5f, V4{}, keyTrack, 22000.0f);
    ExpectCutoffs<SVF<kNotch>>(0.3f, Lanes(0.1f, -0.2f, 0.05f, 0.0f), keyTrack, 21100.0f);
  }
  Built<SVF<kBP>> tracked(kRate, 1);
  tracked.Update(0.5f, 0.0f, V4{}, kPitch);
  EXPECT_NEAR(tracked->cutoff[0], 830.6f, 0.05f);
  EXPECT_NEAR(tracked->cutoff[1], 1661.2f, 0.1f) << "an octave up";
  EXPECT_NEAR(tracked->cutoff[2], 415.3f, 0.05f);
  Built<SVF<kBP>> plain(kRate, 0);
  plain.Update(0.5f, 0.0f, V4{}, kPitch);
  EXPECT_TRUE(SameBits(plain->cutoff, Splat(plain->cutoff[0]))) << "without key tracking the pitch is not read";
}

TEST(VoiceFXFilters, CutoffIsHeldWithinOneHzAndTheHighestOfEachFilter) {
  // Lane 2 is the top of the range, 21096 Hz, just below both limits.
  const V4 modulation = Lanes(2.0f, -2.0f, 0.5f, -1.2f);
  // The limit of 1e9 is out of reach, so this is the raw top. Lane 3 asks for value -0.7, which is
  // note -114.4 or about 0.35 Hz, and is held at 1 Hz.
  const float top = ReferenceCutoff(0.5f, 0.5f, 0.0f, false, 1e9f);
  Built<SVF<kHP>> svf;
  svf.Update(0.5f, 0.0f, modulation);
  EXPECT_TRUE(SameBits(svf->cutoff, Lanes(21100.0f, 1.0f, top, 1.0f)));
  Built<Ladder<kLP>> ladder;
  ladder.Update(0.5f, 0.0f, modulation);
  EXPECT_TRUE(SameBits(ladder->cutoff, Lanes(22000.0f, 1.0f, top, 1.0f)));
}

TEST(VoiceFXFilters, EveryStateVariableResponseFollowsItsArithmeticBitForBitInBothChannels) {
  const float resonance = 0.7f;
  const V4 modulation = Lanes(0.0f, 0.1f, -0.15f, 0.3f);
  // No argument carries kType, so the calls below name operator() to pass it. ASSERT_EQ returns
  // from this lambda and not from the test, so after a failure in one type the others still run.
  const auto check = [&]<FilterType kType>() {
    Built<SVF<kType>> filter(kRate, 1);
    filter.Update(0.6f, resonance, modulation, kPitch);
    // The notch's parameter is its depth, the reverse of a resonance: 0.7 becomes r = 0.3.
    const float r = kType == kNotch ? 1.0f - resonance : resonance;
    std::vector<ReferenceSVF> left, right;
    // Built from the cutoffs read back, so that a cutoff error does not show up here as a filter
    // error.
    for (unsigned int lane = 0; lane < 4; ++lane) left.emplace_back(static_cast<float>(filter->cutoff[lane]), r);
    right = left;
    std::vector<StereoV4> samples = StereoNoise(512);
    const std::vector<StereoV4> input = samples;
    filter.Stereo(samples);
    for (unsigned int i = 0; i < samples.size(); ++i) {
      for (unsigned int lane = 0; lane < 4; ++lane) {
        ASSERT_EQ(samples[i].left[lane], left[lane].Tick(kType, input[i].left[lane])) << lane << " at " << i;
        ASSERT_EQ(samples[i].right[lane], right[lane].Tick(kType, input[i].right[lane])) << lane << " at " << i;
      }
    }
    // A mono block goes on with the left memories and leaves the right ones.
    const V4 rightMemory = filter->right.lp1;
    std::vector<V4> mono = Noise(64);
    const std::vector<V4> monoInput = mono;
    filter.Mono(mono);
    for (unsigned int i = 0; i < mono.size(); ++i)
      for (unsigned int lane = 0; lane < 4; ++lane)
        ASSERT_EQ(mono[i][lane], left[lane].Tick(kType, monoInput[i][lane])) << lane << " at " << i;
    EXPECT_TRUE(SameBits(filter->right.lp1, rightMemory));
  };
  check.template operator()<kLP>();
  check.template operator()<kBP>();
  check.template operator()<kHP>();
  check.template operator()<kNotch>();
}

// r = 1 - depth here: depth 1 gives r = 0 and with it k = 2, depth 0 gives r = 1.
TEST(VoiceFXFilters, NotchGainIsOneAtFullDepthAndTheResonantConstantAtNone) {
  Built<SVF<kNotch>> notch;
  notch.Update(0.5f, 1.0f);
  EXPECT_EQ(notch->resonance[0], 0.0f);
  EXPECT_EQ(notch->gain[0], 1.0f);
  EXPECT_EQ(notch->c1[0] - notch->g[0] * 2.0f, 2.0f) << "k = 2";
  notch.Update(0.5f, 0.0f);
  EXPECT_EQ(notch->gain[0], std::bit_cast<float>(0x3F353544u)) << "0.707844, not 1/sqrt(2)";
  EXPECT_EQ(notch->gain2[0], notch->gain[0]);
}

// Resonance 1 leaves no damping, and the square wave runs at the filter's own cutoff, about 830
// Hz, so the memories build up from cycle to cycle until the soft limit with its peak of 250 holds
// them.
TEST(VoiceFXFilters, StateVariableMemoriesStayWithin250AtFullResonanceOnAFullScaleSquare) {
  const auto check = [&]<FilterType kType>(float amplitude) {
    Built<SVF<kType>> filter;
    filter.Update(0.5f, 1.0f);
    const float cutoff = filter->cutoff[0];
    float largest = 0.0f;
    std::vector<V4> block(64);
    for (unsigned int start = 0; start < 3 * 44100; start += 64) {
      for (unsigned int i = 0; i < 64; ++i) {
        const float phase = std::fmod(static_cast<float>(start + i) * cutoff / kRate, 1.0f);
        block[i] = Splat(phase < 0.5f ? amplitude : -amplitude);
      }
      filter.Mono(block);
      // Read once per block of 64 samples and in lane 0, as the lanes get the same input. hp1 has
      // no soft limit, so below it just has to be finite.
      for (const V4 memory : {filter->left.bp1, filter->left.lp1}) {
        ASSERT_LE(std::fabs(memory[0]), 250.0f) << "at " << start;
        largest = std::max(largest, std::fabs(memory[0]));
      }
      ASSERT_TRUE(std::isfinite(filter->left.hp1[0]));
    }
    // The soft limit damps the resonance long before it reaches L; a square
    // far beyond full scale drives the memories to it.
    EXPECT_GT(largest, amplitude > 1.0f ? 200.0f : 2.0f) << amplitude;
  };
  for (const float amplitude : {1.0f, 1000.0f}) {
    check.template operator()<kLP>(amplitude);
    check.template operator()<kBP>(amplitude);
    check.template operator()<kHP>(amplitude);
  }
}

TEST(VoiceFXFilters, LadderFollowsItsArithmeticBitForBitThroughEverySaturationRange) {
  const V4 modulation = Lanes(0.0f, 0.2f, -0.1f, 0.35f);
  const auto check = [&]<FilterType kType>(float resonance, float amplitude) {
    Built<Ladder<kType>> filter(kRate, 1);
    filter.Update(0.55f, resonance, modulation, kPitch);
    std::vector<StereoV4> samples = StereoNoise(1024, amplitude);
    const std::vector<StereoV4> input = samples;
    filter.Stereo(samples);
    for (unsigned int lane = 0; lane < 4; ++lane) {
      // One pair of models per lane, since the cutoffs differ. The copy is made before the first
      // Tick, so both channels start with empty memories.
      ReferenceLadder left(filter->cutoff[lane], resonance);
      ReferenceLadder right = left;
      for (unsigned int i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i].left[lane], left.Tick(kType, input[i].left[lane]))
            << "resonance " << resonance << " amplitude " << amplitude << " lane " << lane << " at " << i;
        ASSERT_EQ(samples[i].right[lane], right.Tick(kType, input[i].right[lane])) << "lane " << lane << " at " << i;
      }
    }
  };
  // A quarter of the amplitude reaches the saturation, before gain and feedback: 0.0025 lies in
  // the cubic range, 0.25 in the exponential one and 37.5 beyond 20.
  for (const float amplitude : {0.01f, 1.0f, 150.0f}) {
    check.template operator()<kLP>(0.9f, amplitude);
    check.template operator()<kHP>(0.4f, amplitude);
  }
  // A negative resonance has to act as 0, as the model's fmax makes it.
  check.template operator()<kLP>(-0.5f, 1.0f);
}

TEST(VoiceFXFilters, LadderResonanceBelowZeroIsZeroAndItsLowPassGainStopsAtNineDecibels) {
  Built<Ladder<kLP>> ladder;
  EXPECT_EQ(ladder->k[0], -2.0f) << "resonance 0.5 from the start";
  ladder.Update(0.5f, -0.3f);
  EXPECT_EQ(ladder->resonance[0], 0.0f);
  // Compared by value and not by bits: in the model's formula -4 * 0 is -0, which equals 0.
  EXPECT_EQ(ladder->k[0], 0.0f);
  ladder.Update(0.5f, 0.75f);
  const float atThreeQuarters = ladder->lowPassGain[0];
  EXPECT_NEAR(20.0f * std::log10(atThreeQuarters), 9.0f, 0.001f);
  EXPECT_NEAR(20.0f * std::log10(ladder->highPassGain[0]), -2.25f, 0.001f);
  // Beyond 0.75 the gain stands still while k goes on growing in size.
  ladder.Update(0.5f, 1.0f);
  EXPECT_EQ(ladder->lowPassGain[0], atThreeQuarters);
  EXPECT_EQ(ladder->k[0], -4.0f);
}

// The noise fills the memories first, so a nonzero lane 1 shows that the start of lane 2 left its
// neighbour alone.
TEST(VoiceFXFilters, AVoiceStartClearsItsLaneInBothChannelsOnly) {
  Built<Ladder<kHP>> ladder;
  Built<SVF<kLP>> svf;
  std::vector<StereoV4> samples = StereoNoise(32);
  ladder.Stereo(samples);
  svf.Stereo(samples);
  ladder.InitVoice(2);
  svf.InitVoice(2);
  for (const V4 memory : {ladder->left.s1, ladder->right.s3, ladder->left.s5, ladder->right.s5, svf->left.hp1,
                          svf->right.bp1, svf->right.lp1}) {
    EXPECT_EQ(memory[2], 0.0f);
    EXPECT_NE(memory[1], 0.0f);
  }
}

/// Impulse responses compared with the transfer functions scipy makes of the
/// filters' coefficients.
class VoiceFXFilterResponse : public DSP::Testing::SampleTest {
 protected:
  // Also the length of the Fourier transform: a response has to die away within it, or the cut
  // would show as a difference from freqz.
  static constexpr unsigned int kLength = 4096;
  /// Small enough for the memories' soft limit to stay out of the way.
  static constexpr float kImpulse = 1e-3f;
  /// About four times the reciprocal estimate's error, 2^-12, which the
  /// coefficients carry.
  static constexpr double kTolerance = 1e-3;

  /// The first lane's impulse response of a new filter with the values.
  template <class Filter>
  static std::vector<float> Response(float cutoff, float resonance, Built<Filter>& filter) {
    // The caller owns the filter and reads its coefficients after the run. It has to be new, as
    // older memories would add to the response.
    filter.Update(cutoff, resonance);
    std::vector<V4> samples(kLength);
    samples[0] = Splat(kImpulse);
    filter.Mono(samples);
    std::vector<float> response(kLength);
    for (unsigned int i = 0; i < kLength; ++i) response[i] = samples[i][0];
    return response;
  }

  // 17 significant digits bring a double back exactly when Python reads the text.
  static std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
  }

  /// The largest distance of the measured responses (kLength samples each,
  /// one after the other in x) from freqz of the numerators over den, in
  /// units of each theory's peak.
  std::vector<double> Errors(const std::vector<float>& x, const std::string& numerators, const std::string& den) const {
    // numerators and den are Python expressions, a list of arrays and one shared denominator.
    // Numerator i is compared with the samples from i * n, so both have to be in the same order.
    // The bins of rfft lie at 2 pi j / n, the points freqz is asked for.
    return Numpy(
        "import scipy.signal as signal\n"
        "n = " +
            std::to_string(kLength) +
            "\n"
            "nums = " +
            numerators +
            "\n"
            "den = " +
            den +
            "\n"
            "y = []\n"
            "for i, num in enumerate(nums):\n"
            "    h = x[i * n:(i + 1) * n].astype(np.float64) / " +
            Number(kImpulse) +
            "\n"
            "    measured = np.fft.rfft(h)\n"
            "    w = 2 * np.pi * np.arange(len(measured)) / n\n"
            "    _, theory = signal.freqz(num, den, worN=w)\n"
            "    y.append(np.max(np.abs(measured - theory)) / np.max(np.abs(theory)))\n",
        x);
  }
};

// The theory puts s = (1 / g) (1 - z^-1) / (1 + z^-1) into 1 / (s^2 + k s + 1) and multiplies
// through by g^2 (1 + z^-1)^2. With r = 0.5 in the four filters k is 1, and one g, k and gain
// serve them together.
TEST_F(VoiceFXFilterResponse, StateVariableOutputsAreTheTrapezoidalFilterOfTheirGAndK) {
  Built<SVF<kLP>> lp;
  Built<SVF<kBP>> bp;
  Built<SVF<kHP>> hp;
  Built<SVF<kNotch>> notch;
  // The responses follow one another as low-pass, band-pass, high-pass and notch, the order of
  // nums and names below.
  std::vector<float> x = Response(0.5f, 0.5f, lp);
  for (const std::vector<float>& more :
       {Response(0.5f, 0.5f, bp), Response(0.5f, 0.5f, hp), Response(0.5f, 0.5f, notch)})
    x.insert(x.end(), more.begin(), more.end());
  const double g = lp->g[0];
  const double k = 2.0 * (1.0 - 0.5);
  const double gain = lp->gain[0];
  ASSERT_EQ(notch->resonance[0], 0.5f) << "depth 0.5: the same r";
  const std::string G = Number(g), Gain = Number(gain);
  const std::string low = "np.array([" + G + "**2, 2*" + G + "**2, " + G + "**2])";
  const std::string high = "np.array([1.0, -2.0, 1.0])";
  const std::string band = "np.array([2*" + G + ", 0.0, -2*" + G + "])";
  const std::string nums = "[" + Gain + "*" + low + ", " + Gain + "*" + band + ", " + Gain + "*" + high + ", " + Gain +
                           "*(" + low + " + " + high + ")]";
  const std::string K = Number(k);
  const std::string den =
      "[1 + " + K + "*" + G + " + " + G + "**2, 2*" + G + "**2 - 2, 1 - " + K + "*" + G + " + " + G + "**2]";
  const std::vector<double> errors = Errors(x, nums, den);
  ASSERT_EQ(errors.size(), 4u);
  const char* names[] = {"low-pass", "band-pass", "high-pass", "notch"};
  for (unsigned int i = 0; i < 4; ++i) EXPECT_LT(errors[i], kTolerance) << names[i];
}

// At resonance 0 k is 0 and the feedback falls away. The impulse reaches the saturation as
// 0.00025, where the cubic term is far below the tolerance, so the ladder is as good as linear.
TEST_F(VoiceFXFilterResponse, LadderWithoutResonanceIsFourTrapezoidalOnePoles) {
  Built<Ladder<kLP>> lp;
  Built<Ladder<kHP>> hp;
  std::vector<float> x = Response(0.55f, 0.0f, lp);
  const std::vector<float> high = Response(0.55f, 0.0f, hp);
  x.insert(x.end(), high.begin(), high.end());
  const double a = lp->stage.a[0];
  // One G goes into both theories, so the two filters have to agree on a.
  ASSERT_EQ(a, hp->stage.a[0]);
  const std::string G = Number(a / (1.0 + a));
  // One pole: G (1 + z^-1) / (1 - (1 - 2G) z^-1); four of them over a common
  // denominator, and the high-pass as (1 - H)^4.
  const std::string pole = "np.array([1.0, -(1 - 2*" + G + ")])";
  const std::string lowOne = "np.array([" + G + ", " + G + "])";
  const std::string highOne = "(" + pole + " - " + lowOne + ")";
  // polypow takes coefficients by rising powers, here of z^-1, which is also the order freqz
  // reads.
  const std::string nums = "[" + Number(lp->lowPassGain[0]) + "*np.polynomial.polynomial.polypow(" + lowOne + ", 4), " +
                           Number(hp->highPassGain[0]) + "*np.polynomial.polynomial.polypow(" + highOne + ", 4)]";
  const std::string den = "np.polynomial.polynomial.polypow(" + pole + ", 4)";
  const std::vector<double> errors = Errors(x, nums, den);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_LT(errors[0], kTolerance) << "low-pass";
  EXPECT_LT(errors[1], kTolerance) << "high-pass";
}

}  // namespace
}  // namespace Plexa::Engine::VoiceFX::Testing
