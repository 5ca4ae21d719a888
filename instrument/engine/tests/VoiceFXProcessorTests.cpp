/*
 * Checks a shaper, amplitude and frequency modulation, a sample-rate and a bit-depth reducer, a
 * chorus and a stereo width, lane by lane, against scalar arithmetic written out here. Models with
 * memory begin in the state of a new or freshly started effect and advance sample by sample, so
 * blocks have to reach model and effect in the same order. The FM and chorus models keep one write
 * position for two ReferenceLines, which moves both channels together. Beside exact equality,
 * several tests check plain properties within a tolerance, such as passing the input on at a zero
 * setting.
 */
#include "instrument/engine/voicefx/BitDepth.h"
#include "instrument/engine/voicefx/Chorus.h"
#include "instrument/engine/voicefx/Modulation.h"
#include "instrument/engine/voicefx/SampleRate.h"
#include "instrument/engine/voicefx/Shape.h"
#include "instrument/engine/voicefx/StereoWidth.h"

#include "instrument/engine/tests/VoiceFXTesting.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Plexa::Engine::VoiceFX::Testing {
namespace {

constexpr float kRate = 44100.0f;
const V4 kPitch = {0.0f, 12.0f, -7.0f, 30.0f};
// The lanes differ so that swapped lanes would show. The last one takes some parameters past 1 and
// so reaches the clamp: 0.8 + 0.4 counts as 1.
const V4 kModulation = {0.0f, 0.15f, -0.2f, 0.4f};

float Clamp01(float x) { return std::fmin(std::fmax(x, 0.0f), 1.0f); }
// Semitones from 440 Hz: callers take 69 off a note in MIDI numbering, or 9 off one counted from
// middle C.
float Hz(float semitones) { return Reference::Exp2(semitones * (1.0f / 12.0f)) * 440.0f; }
float OnePercent(float milliseconds, float rate) {
  return Reference::Exp2(static_cast<float>(std::log2(0.01)) / std::fmax(milliseconds * rate * 0.001f, 1.0f));
}

/// The parameters of one lane of an Update.
struct LaneValues {
  // Values and modulations stay apart, since the models add and clamp them themselves.
  float value0, value1, modulation0, modulation1, pitch;
};

/// Lane lane of the values Built::Update passes for value0, value1 with
/// kModulation on both parameters and kPitch.
LaneValues Lane(unsigned int lane, float value0, float value1) {
  return {value0, value1, kModulation[lane], kModulation[lane], kPitch[lane]};
}

/// A delay line of one lane and channel, on a write position the caller
/// shares, read as the effects read.
struct ReferenceLine {
  // The size is a power of two above longest, so that a mask can wrap the index: 2646 gives 4096.
  // The four extra entries repeat the first four past the end.
  explicit ReferenceLine(unsigned int longest) : size(1024) {
    while (size < longest + 1) size *= 2;
    entries.assign(size + 4, 0.0f);
  }
  // Reads delay + 1 samples back by cubic interpolation, so a delay of 0 gives the entry before
  // this one. The write and its copy past the end come first, because the four entries read can
  // include them.
  float WriteAndRead(unsigned int position, float x, float delay) {
    entries[position] = x;
    if (position < 4) entries[position + size] = x;
    const int whole = static_cast<int>(delay);
    // The way from s[1] to s[2]: 1 for a whole delay, and falling towards 0 as the fraction grows,
    // since older samples lie at lower indices.
    const float t = static_cast<float>(whole) + 1.0f - delay;
    // At position 0 with delay 0 in a line of 1024, -3 & 1023 is 1021, and s[3] is entry 1024, the
    // copy of entry 0 written just above.
    const float* s = &entries[(static_cast<int>(position) - 3 - whole) & static_cast<int>(size - 1)];
    const float c1 = (s[2] - s[0]) * 0.5f;
    const float c2 = s[0] - 2.5f * s[1] + 2.0f * s[2] - 0.5f * s[3];
    const float c3 = (s[3] - s[0]) * 0.5f + 1.5f * (s[1] - s[2]);
    return s[1] + ((c3 * t + c2) * t + c1) * t;
  }
  unsigned int size;
  std::vector<float> entries;
};

// ---------------------------------------------------------------- Shape

struct ReferenceShape {
  // drive is clamped here, compress is taken as it comes. The dry share falls from 1 to 0 between
  // drive 0 and 1/8; the wet share rises over the same stretch and then sinks towards 0.15,
  // against a gain g that grows to 60 dB.
  void Update(float compress, float drive) {
    c = compress;
    const float open = 1.0f - c;
    w = 0.5f * (open * open * open) + 0.5f;
    const float d = Clamp01(drive);
    g = Reference::Exp2(60.0f * d * 0.16609840f);
    const float o = std::fmin(8.0f * d, 1.0f);
    dry = 1.0f - o;
    const float rest = 1.0f - d;
    const float rest2 = rest * rest;
    wet = o * (0.85f * (rest2 * rest2 * rest2) + 0.15f);
  }
  // The envelope jumps to a louder sample and otherwise decays by release; the gain glides towards
  // y / e, the wanted level over the measured one. Both move with the call, so it belongs once to
  // each sample.
  float Level(float a) {
    envelope = a > envelope ? a : envelope * release;
    // Keeps the division by e defined in silence, when the envelope decays towards 0.
    const float e = envelope + 0.0001f;
    const float t = 1.0f - e;
    const float t2 = t * t;
    const float t4 = t2 * t2;
    const float t8 = t4 * t4;
    const float c2 = c * c;
    // Compress 0 makes w = 1 and y = e, a gain of 1. At compress 1 the terms cancel to y = 0.5 (1
    // - (1 - e)^16), which raises very quiet signals by a factor of up to about 8.
    const float y = w * (e + c * ((t - t4) + c2 * c2 * (t4 - t8 * t8)));
    gain = gain + (y * Reference::RcpRefined(e) - gain) * smoothing;
    return gain;
  }
  // A parabola with its top at 8, where 8 * (1 - 8 / 16) = 4. The clamp keeps louder input at that
  // 4 instead of letting the curve bend back.
  float Shaped(float x) const {
    const float s = std::fmin(std::fmax(x * g, -8.0f), 8.0f);
    return s * (1.0f - std::fabs(s) * (1.0f / 16.0f));
  }
  float release = OnePercent(2.5f, kRate);
  float smoothing = 1.0f - OnePercent(3.0f, kRate);
  float c = 0.0f, w = 1.0f, g = 1.0f, dry = 1.0f, wet = 0.0f;
  // The state a voice start leaves, which is why the Shape tests call InitVoice before they
  // compare.
  float envelope = 0.75f, gain = 0.75f;
};

TEST(VoiceFXShape, AtDriveAndCompressZeroItPassesTheInputOnceItsGainHasSettled) {
  Built<Shape> shape;
  shape.Update(0.0f, 0.0f);
  for (unsigned int lane = 0; lane < 4; ++lane) shape.InitVoice(lane);
  std::vector<V4> samples = Noise(2048, 0.5f);
  const std::vector<V4> input = samples;
  shape.Mono(samples);
  for (unsigned int lane = 0; lane < 4; ++lane) {
    ReferenceShape reference;
    reference.Update(0.0f, 0.0f);
    for (unsigned int i = 0; i < samples.size(); ++i) {
      const float x = input[i][lane] * reference.Level(std::fabs(input[i][lane]));
      ASSERT_EQ(samples[i][lane], reference.Shaped(x) * reference.wet + x * reference.dry) << lane << " at " << i;
    }
  }
  // From 0.75 at the voice start to 1 within 1 % after 3 ms.
  for (unsigned int i = 1024; i < samples.size(); ++i) EXPECT_NEAR(samples[i][0], input[i][0], 1e-5f) << i;
  EXPECT_EQ(shape->dry[0], 1.0f);
  EXPECT_EQ(shape->wet[0], 0.0f);
}

TEST(VoiceFXShape, MonoAndStereoFollowTheirArithmeticAndDifferOnlyInTheShapersShare) {
  Built<Shape> mono;
  Built<Shape> stereo;
  for (Built<Shape>* shape : {&mono, &stereo}) {
    // The arguments are the two values, the first modulation, the pitch and the second modulation.
    // So just the drive is modulated, to 0.05, 0.2, 0 (clamped from -0.15) and 0.45.
    shape->Update(0.6f, 0.05f, V4{}, V4{}, kModulation);
    for (unsigned int lane = 0; lane < 4; ++lane) shape->InitVoice(lane);
  }
  std::vector<V4> monoSamples = Noise(512, 0.8f);
  std::vector<StereoV4> stereoSamples(monoSamples.size());
  // The right channel is the negated left, so both have the magnitude of the mono input and one
  // model's Level serves mono and stereo.
  for (unsigned int i = 0; i < monoSamples.size(); ++i) stereoSamples[i] = {monoSamples[i], -monoSamples[i]};
  const std::vector<V4> input = monoSamples;
  mono.Mono(monoSamples);
  stereo.Stereo(stereoSamples);
  for (unsigned int lane = 0; lane < 4; ++lane) {
    ReferenceShape reference;
    reference.Update(0.6f, 0.05f + kModulation[lane]);
    EXPECT_EQ(mono->wet[lane], reference.wet);
    for (unsigned int i = 0; i < input.size(); ++i) {
      const float x = input[i][lane] * reference.Level(std::fabs(input[i][lane]));
      const float q = reference.Shaped(x);
      ASSERT_EQ(monoSamples[i][lane], q * reference.wet + x * reference.dry) << lane << " at " << i;
      // In stereo the wet share carries the difference the shaper makes, q - x, where mono carries
      // q itself.
      ASSERT_EQ(stereoSamples[i].left[lane], (q - x) * reference.wet + x * reference.dry) << lane << " at " << i;
    }
  }
  // 8 * 0.125 is 1, the point where the dry share is just used up.
  mono.Update(0.6f, 0.125f);
  EXPECT_EQ(mono->dry[0], 0.0f) << "from drive 1/8 no dry signal";
}

// ---------------------------------------------------------------- AM, FM

TEST(VoiceFXModulation, AmplitudeModulationFollowsTheUnipolarSineAndPassesTheInputWithoutDepth) {
  Built<Modulation<AM>> am(kRate, 1);
  am.Update(0.4f, 0.0f, kModulation, kPitch);
  std::vector<V4> samples = Noise(256);
  const std::vector<V4> input = samples;
  am.Mono(samples);
  for (unsigned int i = 0; i < samples.size(); ++i) ASSERT_TRUE(SameBits(samples[i], input[i])) << i;

  am.Update(0.4f, 1.0f, kModulation, kPitch);
  // The first block has moved the phases on; without a start the models, which begin at -0.25,
  // could not follow.
  am.InitVoice(1);
  EXPECT_TRUE(SameBits(am->phase, Splat(-0.25f))) << "a voice start restarts every lane's oscillator";
  // Constant inputs turn the output into the level itself on the left and -0.5 times it on the
  // right. 700 samples hold a full cycle even in the slowest lane: note 30 + 90 * 0.2 - 7 = 41 is
  // 87 Hz, about 505 samples.
  std::vector<StereoV4> stereo(700, StereoV4{Splat(1.0f), Splat(-0.5f)});
  am.Stereo(stereo);
  for (unsigned int lane = 0; lane < 4; ++lane) {
    const float note = 30.0f + 90.0f * Clamp01(0.4f + kModulation[lane]) + kPitch[lane];
    const float increment = Hz(note - 69.0f) * (1.0f / kRate);
    float phase = -0.25f;
    float lowest = 1.0f, highest = 0.0f;
    for (unsigned int i = 0; i < stereo.size(); ++i) {
      phase = Reference::Wrap(phase + increment);
      // The form sine * depth + (1 - depth), with the depth of 1 put in.
      const float level = Reference::UnipolarSine(phase) * 1.0f + (1.0f - 1.0f);
      ASSERT_EQ(stereo[i].left[lane], level) << lane << " at " << i;
      ASSERT_EQ(stereo[i].right[lane], -0.5f * level) << lane << " at " << i;
      lowest = std::min(lowest, level);
      highest = std::max(highest, level);
    }
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
  }
}

/// One lane of FM, as written: two samples per input sample at twice the
/// rate, each through the swept delay line.
struct ReferenceFM {
  // highest is the note whose frequency is rate / 2, 136.8 at 44100 Hz. inverseRate and scale
  // count in samples at twice the rate, so the longest sweep of 30 ms is 0.06 * rate samples,
  // which is the length asked of the lines.
  explicit ReferenceFM(float rate)
      : left(static_cast<unsigned int>(0.06f * rate)),
        right(static_cast<unsigned int>(0.06f * rate)),
        inverseRate(1.0f / (2.0f * rate)),
        scale(0.002f * rate),
        highest(12.0f * std::log2(rate / 880.0f) + 69.0f) {}
  void Update(const LaneValues& values, bool keyTrack) {
    float note = 30.0f + 90.0f * Clamp01(values.value0 + values.modulation0);
    if (keyTrack) note = note + values.pitch;
    // Limited after key tracking, so that the pitch cannot carry the modulator past the limit; the
    // depth below goes by the limited note as well.
    note = std::fmin(note, highest);
    frequency = Hz(note - 69.0f);
    increment = frequency * inverseRate;
    const float d = Clamp01(values.value1 + values.modulation1);
    // 30 ms times the cube of d, halved per octave above note 72 and left alone below it: d = 0.7
    // gives 0.343 * 30 = 10.3 ms before that factor.
    depth =
        30.0f * (d * d * d) * scale * std::fmin(Reference::Rcp(Reference::Exp2((note - 72.0f) * (1.0f / 12.0f))), 1.0f);
  }
  // Moves the oscillator one step, so it is called once per doubled sample; Stereo shares the
  // result between its channels for that reason.
  float Delay() {
    phase = Reference::Wrap(phase + increment);
    return Reference::UnipolarSine(phase) * depth;
  }
  void Advance() { position = (position + 1) & (left.size - 1); }
  // Doubles the rate by putting the midpoint between the previous input and this one first, sends
  // both through the line and returns the mean of the two results. The right line and
  // previousRight stay untouched while the shared position moves on.
  float Mono(float x) {
    const float doubled[2] = {(previousLeft + x) * 0.5f, x};
    previousLeft = x;
    float sum = 0.0f;
    for (const float u : doubled) {
      sum = sum + left.WriteAndRead(position, u, Delay());
      Advance();
    }
    return sum * 0.5f;
  }
  void Stereo(float& l, float& r) {
    const float doubled[2][2] = {{(previousLeft + l) * 0.5f, (previousRight + r) * 0.5f}, {l, r}};
    previousLeft = l;
    previousRight = r;
    float sums[2] = {0.0f, 0.0f};
    for (const auto& u : doubled) {
      const float delay = Delay();
      sums[0] = sums[0] + left.WriteAndRead(position, u[0], delay);
      // The right channel reads at what the left one leaves of the depth: as one delay grows, the
      // other shrinks by as much.
      sums[1] = sums[1] + right.WriteAndRead(position, u[1], depth - delay);
      Advance();
    }
    l = sums[0] * 0.5f;
    r = sums[1] * 0.5f;
  }
  ReferenceLine left, right;
  float inverseRate, scale, highest;
  float frequency = 0.0f, increment = 0.0f, depth = 0.0f, phase = -0.25f;
  float previousLeft = 0.0f, previousRight = 0.0f;
  unsigned int position = 0;
};

TEST(VoiceFXModulation, FrequencyModulationFollowsItsArithmeticInMonoAndInOppositeSweepsInStereo) {
  for (const float rate : {44100.0f, 96000.0f}) {
    Built<Modulation<FM>> fm(rate, 1);
    fm.Update(0.45f, 0.7f, kModulation, kPitch, kModulation);
    for (unsigned int lane = 0; lane < 4; ++lane) fm.InitVoice(lane);
    std::vector<StereoV4> samples = StereoNoise(3000);
    const std::vector<StereoV4> input = samples;
    fm.Stereo(samples);
    // The mono block goes on in the same effect, so phase, position and left line have to carry
    // over from stereo; the models below run the two blocks in the same order.
    std::vector<V4> mono = Noise(500);
    const std::vector<V4> monoInput = mono;
    fm.Mono(mono);
    for (unsigned int lane = 0; lane < 4; ++lane) {
      ReferenceFM reference(rate);
      reference.Update(Lane(lane, 0.45f, 0.7f), true);
      EXPECT_EQ(fm->kernel.depth[lane], reference.depth) << lane;
      for (unsigned int i = 0; i < samples.size(); ++i) {
        float l = input[i].left[lane], r = input[i].right[lane];
        reference.Stereo(l, r);
        ASSERT_EQ(samples[i].left[lane], l) << rate << " lane " << lane << " at " << i;
        ASSERT_EQ(samples[i].right[lane], r) << rate << " lane " << lane << " at " << i;
      }
      for (unsigned int i = 0; i < mono.size(); ++i)
        ASSERT_EQ(mono[i][lane], reference.Mono(monoInput[i][lane])) << rate << " lane " << lane << " at " << i;
    }
  }
}

// With a delay of 0 the line gives the entry before. For previous input p and input x that is p
// first and then the midpoint (p + x) / 2, and their mean is 0.75 p + 0.25 x.
TEST(VoiceFXModulation, FrequencyModulationWithoutDepthIsThreeQuartersOfThePreviousInputAndAQuarterOfThis) {
  Built<Modulation<FM>> fm;
  fm.Update(0.5f, 0.0f);
  std::vector<V4> samples = Noise(400);
  const std::vector<V4> input = samples;
  fm.Mono(samples);
  for (unsigned int lane = 0; lane < 4; ++lane) {
    ReferenceFM reference(kRate);
    reference.Update({0.5f, 0.0f, 0.0f, 0.0f, 0.0f}, false);
    // At depth 0 the delay comes out as 0 whatever the phase, so this value does not reach the
    // output.
    reference.phase = 0.0f;
    for (unsigned int i = 0; i < samples.size(); ++i) {
      ASSERT_EQ(samples[i][lane], reference.Mono(input[i][lane])) << lane << " at " << i;
      const float previous = i ? input[i - 1][lane] : 0.0f;
      ASSERT_NEAR(samples[i][lane], 0.75f * previous + 0.25f * input[i][lane], 1e-6f) << lane << " at " << i;
    }
  }
}

// The value is clamped to 1, and note 120 plus 48 semitones lies far above the limit. The two
// bounds together pin the frequency to rate / 2, with room for the error of the fast 2^x.
TEST(VoiceFXModulation, TheModulatorNeverRunsAboveHalfTheSampleRate) {
  for (const float rate : {44100.0f, 22050.0f}) {
    Built<Modulation<FM>> fm(rate, 1);
    fm.Update(1.0f, 1.0f, Splat(0.5f), Splat(48.0f));
    for (unsigned int lane = 0; lane < 4; ++lane) EXPECT_LE(fm->frequency[lane], rate / 2 * 1.00001f) << rate;
    EXPECT_GT(fm->frequency[0], rate / 2 * 0.9999f);
  }
}

TEST(VoiceFXModulation, AVoiceStartClearsItsLanesLinesAndEveryLanesPreviousInput) {
  Built<Modulation<FM>> fm;
  fm.Update(0.5f, 0.5f);
  std::vector<StereoV4> samples = StereoNoise(64);
  fm.Stereo(samples);
  fm.InitVoice(3);
  // These are expected to be 0 in the four lanes, so a start in lane 3 also acts on the next
  // midpoint of the other lanes, whose lines are kept.
  EXPECT_TRUE(SameBits(fm->kernel.previousLeft, V4{}));
  EXPECT_TRUE(SameBits(fm->kernel.previousRight, V4{}));
  for (const DSP::Delay::Processor<V4>* line : {&fm->kernel.lines.left, &fm->kernel.lines.right}) {
    const float* three = line->GetLine(3);
    const float* two = line->GetLine(2);
    // The range takes in the four entries past the end, since an old copy there would still be
    // read near the wrap.
    EXPECT_TRUE(std::all_of(three, three + line->GetSize() + 4, [](float f) { return f == 0.0f; }));
    EXPECT_FALSE(std::all_of(two, two + line->GetSize() + 4, [](float f) { return f == 0.0f; }));
  }
  EXPECT_EQ(fm->kernel.lines.master.GetSize(), 4096) << "0.06 fs = 2646 entries need 4096";
}

// ---------------------------------------------------------------- SampleRate

struct ReferenceSampleRate {
  void Update(const LaneValues& values, bool keyTrack) {
    const float r = Clamp01(values.value0 + values.modulation0);
    float note = SampleRate::st_lo + (SampleRate::st_hi - SampleRate::st_lo) * r;
    if (keyTrack) note = note + values.pitch;
    // The limit keeps the increment at about 1 or less, so one capture per sample is enough and
    // Clock need take off just a single 1.
    increment = std::fmin(kRate, Hz(note - 9.0f)) * (1.0f / kRate);
    // Raises the wet signal from r = 1.742 / 2.65 = 0.657 on; at r = 1 the factor is 1.908.
    gain = std::fmax(2.65f * r - 0.742f, 1.0f);
    const float d = Clamp01(values.value1 + values.modulation1);
    dry = 1.0f - d;
    // The shares need not add up to 1: d = 0.5 gives 0.5 dry and 0.25 wet.
    wet = d * d;
  }
  // Called once per sample and before Hold, which reads the phase left here. The phase starts at
  // 1, so the first sample captures.
  bool Clock() {
    const float c = phase + increment;
    const bool capture = c >= 1.0f;
    phase = capture ? c - 1.0f : c;
    return capture;
  }
  // On a capture the output lies between the old held value and x, as far along as the phase left
  // after the 1 is taken off, while held takes x at once. With an increment of 1 the phase stays 1
  // and the output is x itself.
  float Hold(float& held, float x, bool capture) const {
    const float old = held;
    held = capture ? x : old;
    return x * dry + (capture ? (old + (x - old) * phase) * gain : old * gain) * wet;
  }
  float increment = 0.0f, gain = 0.0f, dry = 1.0f, wet = 0.0f, phase = 1.0f;
  float left = 0.0f, right = 0.0f;
};

TEST(VoiceFXSampleRate, HoldsAtItsRateWithOneClockForBothChannelsAsWritten) {
  Built<SampleRate> reducer(kRate, 1);
  // The modulation spreads the rate value to 0.8, 0.95, 0.6 and 1. The gain is raised in three
  // lanes and stays 1 in lane 2, where 2.65 * 0.6 - 0.742 = 0.848.
  reducer.Update(0.8f, 0.9f, kModulation, kPitch, kModulation);
  std::vector<StereoV4> samples = StereoNoise(2000);
  const std::vector<StereoV4> input = samples;
  reducer.Stereo(samples);
  for (unsigned int lane = 0; lane < 4; ++lane) {
    ReferenceSampleRate reference;
    reference.Update(Lane(lane, 0.8f, 0.9f), true);
    for (unsigned int i = 0; i < samples.size(); ++i) {
      const bool capture = reference.Clock();
      ASSERT_EQ(samples[i].left[lane], reference.Hold(reference.left, input[i].left[lane], capture)) << lane;
      ASSERT_EQ(samples[i].right[lane], reference.Hold(reference.right, input[i].right[lane], capture)) << lane;
    }
  }
  EXPECT_NEAR(reducer->outputGain[3], 2.65f * 1.0f - 0.742f, 1e-6f) << "above 0.657 the held signal is raised";
}

// On a capturing sample the held signal used to be interpolated by the clock
// before its 1 was taken off (1 to 2), overshooting the new value: at "Rate"
// 0, where every sample captures, the effect gave 2x - (previous x) instead
// of the input.
TEST(VoiceFXSampleRate, AtRateZeroItPassesTheInput) {
  Built<SampleRate> reducer;
  reducer.Update(0.0f, 1.0f);
  std::vector<V4> samples = Noise(1000);
  const std::vector<V4> input = samples;
  reducer.Mono(samples);
  for (unsigned int i = 0; i < samples.size(); ++i)
    for (unsigned int lane = 0; lane < 4; ++lane) ASSERT_NEAR(samples[i][lane], input[i][lane], 0.01f) << i;
}

TEST(VoiceFXSampleRate, NeverHoldsFasterThanTheSampleRateNorPassesWithoutDepth) {
  Built<SampleRate> reducer(kRate, 1);
  // Rate value 0 with 24 semitones of key tracking puts lanes 0 to 2 on the limit; lane 3, at 0.4,
  // has to stay below it.
  reducer.Update(0.0f, 0.0f, Lanes(-1.0f, 0.0f, 0.0f, 0.4f), Splat(24.0f));
  // Lane 3 is compared with itself here; the line after checks it.
  EXPECT_TRUE(SameBits(reducer->holdRate, Lanes(kRate, kRate, kRate, reducer->holdRate[3])));
  EXPECT_LT(reducer->holdRate[3], kRate);
  std::vector<V4> samples = Noise(300);
  const std::vector<V4> input = samples;
  reducer.Mono(samples);
  for (unsigned int i = 0; i < samples.size(); ++i) ASSERT_TRUE(SameBits(samples[i], input[i])) << i;

  reducer.Update(1.0f, 1.0f);
  EXPECT_NEAR(reducer->holdRate[0], 99.516f, 0.01f);
  std::vector<V4> held = Noise(800);
  reducer.Mono(held);
  unsigned int changes = 0;
  for (unsigned int i = 1; i < held.size(); ++i) changes += held[i][0] != held[i - 1][0];
  // At 443 samples apart at most two captures fall into 800. A capture can change the output
  // twice, to the interpolated value and then to the held one, which makes 4.
  EXPECT_LE(changes, 4u) << "about one new value per 443 samples";
}

// ---------------------------------------------------------------- BitDepth

struct ReferenceBitDepth {
  // Value 0 gives 12 bits and value 1 gives 1 bit. Up to 5 bits the step is shrunk by bits / 5:
  // value 0.7 is 4.3 bits and a factor of 0.86, and at 1 bit the step is 0.2.
  explicit ReferenceBitDepth(float bitsValue, float mix) {
    const float bits = 12.0f - 11.0f * Clamp01(bitsValue);
    scale = Reference::Exp2(bits - 1.0f);
    step = (bits <= 5.0f ? bits * (1.0f / 5.0f) : 1.0f) * Reference::Rcp(scale);
    const float d = Clamp01(mix);
    dry = 1.0f - d;
    wet = d * d;
  }
  // The levels are odd multiples of half a step, so 0 is not among them: at 1 bit 0.3 becomes (1 -
  // 0.5) * 0.2 = 0.1, and -0.3 becomes (0 - 0.5) * 0.2 = -0.1.
  float Tick(float x) const { return (std::nearbyint(x * scale + 0.5f) - 0.5f) * step * wet + x * dry; }
  float scale, step, dry, wet;
};

TEST(VoiceFXBitDepth, RoundsToTwelveBitsAtZeroAndToOneFifthScaledBitAtOne) {
  Built<BitDepth> reducer;
  // Exact in a new effect; after an Update the value comes from the fast 2^x, hence the tolerance
  // further down.
  EXPECT_EQ(reducer->scale[0], 2048.0f);
  for (const float bits : {0.0f, 1.0f, 0.7f}) {
    for (const float mix : {1.0f, 0.4f}) {
      reducer.Update(bits, mix);
      std::vector<StereoV4> samples = StereoNoise(300);
      const std::vector<StereoV4> input = samples;
      reducer.Stereo(samples);
      const ReferenceBitDepth reference(bits, mix);
      for (unsigned int i = 0; i < samples.size(); ++i) {
        for (unsigned int lane = 0; lane < 4; ++lane) {
          ASSERT_EQ(samples[i].left[lane], reference.Tick(input[i].left[lane])) << bits << " " << mix;
          ASSERT_EQ(samples[i].right[lane], reference.Tick(input[i].right[lane])) << bits << " " << mix;
        }
      }
    }
  }
  reducer.Update(0.0f, 1.0f);
  EXPECT_NEAR(reducer->scale[0], 2048.0f, 0.01f);
  reducer.Update(1.0f, 1.0f);
  // With inputs below 0.5 in size, x + 0.5 lies between 0 and 1 and rounds to one of the two, so
  // the output is 0.1 or -0.1.
  std::vector<V4> samples = Noise(100, 0.49f);
  reducer.Mono(samples);
  for (const V4& sample : samples)
    for (unsigned int lane = 0; lane < 4; ++lane) EXPECT_NEAR(std::fabs(sample[lane]), 0.1f, 1e-3f);
}

// ---------------------------------------------------------------- Chorus

struct ReferenceChorus {
  // 0.2 s of line covers the longest sweep, 100 ms times the largest factor of 2.
  explicit ReferenceChorus(bool replaceDry)
      : left(static_cast<unsigned int>(0.2f * kRate)),
        right(static_cast<unsigned int>(0.2f * kRate)),
        replace(replaceDry) {}
  void Update(const LaneValues& values, bool keyTrack) {
    // Value 0 is note -84 and value 1 is note 12, which is 0.064 Hz to 16.35 Hz before key
    // tracking.
    float note = 96.0f * Clamp01(values.value0 + values.modulation0) + -84.0f;
    if (keyTrack) note = note + values.pitch;
    increment = Hz(note - 60.0f - 9.0f) * (1.0f / kRate);
    const float d = Clamp01(values.value1 + values.modulation1);
    // Halves the depth per octave above note -48 and doubles it below, held between 1/16 and 2.
    // Value 0.6 is note -26.4, a factor of 2^-1.8 = 0.287.
    const float factor =
        std::fmin(std::fmax(Reference::Rcp(Reference::Exp2((note + 48.0f) * (1.0f / 12.0f))), 0.0625f), 2.0f);
    target = 100.0f * (d * d * d) * (0.001f * kRate) * factor;
    // The fade lasts 2 * target samples. For a target of 0 the step has to be large enough to
    // reach 1 in one Tick, which the test without depth relies on.
    step = 0.5f * Reference::Rcp(target);
  }
  // Copies the target, so Update has to come first. The voice then begins at its full depth
  // instead of gliding there with the 100 ms smoothing.
  void InitVoice() {
    phase = 0.5f;
    fade = 0.0f;
    depth = target;
  }
  void Tick(float& l, float& r) {
    phase = Reference::Wrap(phase + increment);
    depth = depth + (target - depth) * smoothing;
    const float delay = Reference::UnipolarSine(phase) * depth;
    const float yl = left.WriteAndRead(position, l, delay);
    const float yr = right.WriteAndRead(position, r, depth - delay);
    const float level = fade * fade * fade;
    // With replace the dry signal goes out in a straight line while the wet one comes in by the
    // cube of the fade. Otherwise the dry signal stays and the sum is scaled by 0.75. The fade
    // moves on after this, so a voice's first sample has no wet part.
    if (replace) {
      l = yl * level + l * (1.0f - fade);
      r = yr * level + r * (1.0f - fade);
    } else {
      l = (yl * level + l) * 0.75f;
      r = (yr * level + r) * 0.75f;
    }
    position = (position + 1) & (left.size - 1);
    fade = std::fmin(fade + step, 1.0f);
  }
  ReferenceLine left, right;
  bool replace;
  float smoothing = 1.0f - OnePercent(100.0f, kRate);
  float increment = 0.0f, target = 0.0f, depth = 0.0f, step = 0.0f, phase = 0.0f, fade = 0.0f;
  unsigned int position = 0;
};

TEST(VoiceFXChorus, SweepsBothChannelsOppositeAndFadesInAsWrittenWithAndWithoutW) {
  // Bit 0 is key tracking, bit 1 the replacement of the dry signal.
  for (const unsigned int options : {0u, 1u, 2u, 3u}) {
    const bool keyTrack = options & 1;
    const bool replace = options & 2;
    Built<Chorus> chorus(kRate, options);
    chorus.Update(0.6f, 0.5f, kModulation, kPitch, kModulation);
    for (unsigned int lane = 0; lane < 4; ++lane) chorus.InitVoice(lane);
    // Well past the fade of lane 0, whose target is 100 * 0.125 * 44.1 * 0.287 = 158 samples,
    // which makes about 317 samples to fade in.
    std::vector<StereoV4> samples = StereoNoise(6000);
    const std::vector<StereoV4> input = samples;
    chorus.Stereo(samples);
    for (unsigned int lane = 0; lane < 4; ++lane) {
      ReferenceChorus reference(replace);
      reference.Update(Lane(lane, 0.6f, 0.5f), keyTrack);
      reference.InitVoice();
      for (unsigned int i = 0; i < samples.size(); ++i) {
        float l = input[i].left[lane], r = input[i].right[lane];
        reference.Tick(l, r);
        ASSERT_EQ(samples[i].left[lane], l) << "options " << options << " lane " << lane << " at " << i;
        ASSERT_EQ(samples[i].right[lane], r) << "options " << options << " lane " << lane << " at " << i;
      }
    }
    EXPECT_EQ(chorus->fade[0], 1.0f) << "faded in";
  }
}

// A depth of 0 makes the target 0 and with it both delays, so the lines give the previous input of
// their channel.
TEST(VoiceFXChorus, WithoutDepthItFadesInAtOnceAndGivesThePreviousInputOrTheMixOfBoth) {
  for (const bool replace : {false, true}) {
    Built<Chorus> chorus(kRate, replace ? 2 : 0);
    chorus.Update(0.25f, 0.0f);
    // Lane 0 alone is started, and lane 0 alone is compared below.
    chorus.InitVoice(0);
    std::vector<StereoV4> samples = StereoNoise(200);
    const std::vector<StereoV4> input = samples;
    chorus.Stereo(samples);
    ReferenceChorus reference(replace);
    reference.Update({0.25f, 0.0f, 0.0f, 0.0f, 0.0f}, false);
    reference.InitVoice();
    for (unsigned int i = 0; i < samples.size(); ++i) {
      float l = input[i].left[0], r = input[i].right[0];
      reference.Tick(l, r);
      ASSERT_EQ(samples[i].left[0], l) << i;
      ASSERT_EQ(samples[i].right[0], r) << i;
      if (i == 0) continue;  // the fade starts at 0
      const float previous = input[i - 1].left[0];
      const float expected = replace ? previous : 0.75f * (previous + input[i].left[0]);
      ASSERT_NEAR(samples[i].left[0], expected, 1e-6f) << (replace ? "W" : "sum") << " at " << i;
    }
    EXPECT_EQ(chorus->fade[0], 1.0f);
  }
}

// ---------------------------------------------------------------- Stereo Width

TEST(VoiceFXStereoWidth, EachOptionWordPicksTheVariantOfItsBits) {
  // Bit 0 swaps the outputs, bit 1 negates the left input and bit 2 the right one. The order
  // counts: the signs turn before the middle is formed, and the swap comes last.
  for (unsigned int options = 0; options < 8; ++options) {
    for (const float depth : {1.0f, 0.3f, 0.0f}) {
      Built<StereoWidth> width(kRate, options);
      width.Update(depth, 0.0f, kModulation);
      std::vector<StereoV4> samples = StereoNoise(64);
      const std::vector<StereoV4> input = samples;
      width.Stereo(samples);
      for (unsigned int i = 0; i < samples.size(); ++i) {
        for (unsigned int lane = 0; lane < 4; ++lane) {
          // The way towards the middle: 0 keeps the channels as they are, 1 makes them equal. The
          // modulation counts even at depth 0, where lane 3 has k = 0.6.
          const float k = 1.0f - Clamp01(depth + kModulation[lane]);
          const float l = options & 2 ? -input[i].left[lane] : input[i].left[lane];
          const float r = options & 4 ? -input[i].right[lane] : input[i].right[lane];
          const float m = (l + r) * 0.5f;
          const float outLeft = l + (m - l) * k;
          const float outRight = r + (m - r) * k;
          ASSERT_EQ(samples[i].left[lane], options & 1 ? outRight : outLeft) << options << " " << depth;
          ASSERT_EQ(samples[i].right[lane], options & 1 ? outLeft : outRight) << options << " " << depth;
        }
      }
    }
  }
  // The three bits together at full width: k = 0 leaves the negated channels alone, and the swap
  // then exchanges them.
  Built<StereoWidth> all(kRate, 7);
  all.Update(1.0f, 0.0f);
  std::vector<StereoV4> samples = StereoNoise(16);
  const std::vector<StereoV4> input = samples;
  all.Stereo(samples);
  for (unsigned int i = 0; i < samples.size(); ++i) {
    EXPECT_TRUE(SameBits(samples[i].left, -input[i].right));
    EXPECT_TRUE(SameBits(samples[i].right, -input[i].left));
  }
}

}  // namespace
}  // namespace Plexa::Engine::VoiceFX::Testing
