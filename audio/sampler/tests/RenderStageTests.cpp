/*
 * Runs the pitch, amp and pan, loop, modulation envelope and LFO steps on hand-filled blocks of
 * four lanes and compares the resulting fields with fixed numbers or with a numpy script. Most
 * helpers start from Fresh(), set the few fields that matter, take one step and hand back lane 0.
 * The steps share state through the block: a step reads the smoothed values, phases and increments
 * that the step before it left there, so a test's outcome depends on how many steps it has taken.
 * The last test interleaves the five stages over several blocks and demands equal bits, which pins
 * the order of the floating-point operations as well as the results.
 */
#include "audio/sampler/ComponentImpl.h"
#include "audio/dsp/tests/SampleTesting.h"
#include "audio/sampler/render/AmpPanStage.h"
#include "audio/sampler/render/LfoStage.h"
#include "audio/sampler/render/LoopStage.h"
#include "audio/sampler/render/ModEnvStage.h"
#include "audio/sampler/render/PitchStage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

// The group render's stages on a bare voice block state, against the values
// their rules give: pitch increments, the pan law, loop lengths, the LFO
// wave and the settling of a gain step.

namespace Sampler::Render {
namespace {

using V4 = Vantor::Vec::TypeV4;
using Vantor::Vec::Splat;
using Slot = VoiceBlockState::ModulationSlot;
using Envelope = VoiceBlockState::Envelope;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// A block state with its matrix destinations at their bases.
VoiceBlockState Fresh() {
  VoiceBlockState block{};
  // Amp and loop modulation are factors, so their neutral value is 1; left at 0 they would silence
  // the gains and shrink loops to one frame. Pitch and pan modulation are added, so they need no
  // such line.
  block.modulation[Slot::kModAmp] = block.modulation[Slot::kModLoop] = Splat(1.0f);
  block.triggerAmp = Splat(1.0f);
  block.sampleRate = Splat(1.0f);
  block.rateScale = 1.0f;
  return block;
}

/// The increment of lane 0 after one pitch step at voicePitch semitones.
double IncrementAt(float semitones, float sampleRate, float outputRate) {
  VoiceBlockState block = Fresh();
  block.sampleRate = Splat(sampleRate);
  // The stage multiplies by the reciprocal of the output rate: 44100 on 48000 gives a ratio of
  // 0.91875.
  block.rateScale = 1.0f / outputRate;
  block.pitchCurrent = V4{semitones, 0.0f, 0.0f, 0.0f};
  // The target equals the current pitch, so the smoothing has no distance to cover and the
  // coefficient of 0.5 changes nothing. The increment then belongs to exactly the semitones asked
  // for.
  PitchStep(block, block.pitchCurrent, Splat(0.5f), Splat(0.5f));
  return block.increment[0];
}

TEST(PitchStage, IncrementsFollowTheQuarticPowerOfTwoAndTheRateRatio) {
  struct Case {
    float semitones, sampleRate, outputRate, increment;
  };
  // The expected values carry the error of the polynomial, so an exact power of two would fail
  // here. At 0 semitones the fraction is 0 and only the constant term remains, 1.0000026. At 12
  // the octave 1.0 splits into exponent 0 and fraction 1, giving the sum of the coefficients,
  // 1.9999949. At 24 the split is 2 and 0, giving 4 x 1.0000026; at -12 it is -2 and 1, giving
  // 0.25 x 1.9999949.
  const Case cases[] = {
      {0.0f, 44100.0f, 44100.0f, 1.0000026f},   {0.0f, 48000.0f, 48000.0f, 1.0000026f},
      {0.0f, 88200.0f, 88200.0f, 1.0000026f},   {0.0f, 96000.0f, 96000.0f, 1.0000026f},
      {0.0f, 192000.0f, 192000.0f, 1.0000026f}, {0.0f, 44100.0f, 48000.0f, 0.9187524f},
      {12.0f, 44100.0f, 44100.0f, 1.9999949f},  {24.0f, 44100.0f, 44100.0f, 4.0000105f},
      {-12.0f, 44100.0f, 44100.0f, 0.4999987f}, {7.0f, 44100.0f, 44100.0f, 1.4983037f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(static_cast<float>(IncrementAt(c.semitones, c.sampleRate, c.outputRate)), c.increment)
        << c.semitones << " semitones, " << c.sampleRate << " on " << c.outputRate;
}

TEST(PitchStage, EachLaneKeepsItsDirectionMinusZeroBeingBackward) {
  VoiceBlockState block = Fresh();
  // The direction of a lane lives only in the sign of its last increment. 0.0 and -0.0 compare
  // equal, so a test such as "less than 0" would turn lane 3 around; the sign bit has to be read.
  const double start[4] = {0.5, -0.5, 0.0, -0.0};
  for (int lane = 0; lane < 4; ++lane) block.increment[lane] = start[lane];
  block.pitchCurrent = V4{12.0f, 0.0f, 0.0f, 0.0f};
  // Coefficients of 0 hold the pitch at 12 semitones, and the rates are 1, so the magnitude is
  // about 1.9999949 in the four lanes and 1.9 is a sufficient bound.
  PitchStep(block, block.pitchCurrent, Splat(0.0f), Splat(0.0f));
  EXPECT_GT(block.increment[0], 1.9);
  EXPECT_LT(block.increment[1], -1.9);
  EXPECT_GT(block.increment[2], 1.9) << "+0.0 plays forward";
  EXPECT_LT(block.increment[3], -1.9) << "-0.0 plays backward";
}

TEST(PitchStage, VoicePitchSumsGroupPitchGlideAndModulation) {
  VoiceBlockState block = Fresh();
  block.glideTarget = V4{2.0f, 0.0f, -1.0f, 0.0f};
  block.modulation[Slot::kModPitch] = V4{0.0f, 0.25f, 0.0f, 0.0f};
  // Both smoothers go halfway from 0. The group pitch reaches 0.5 and is shared by the lanes; lane
  // 0 adds a glide of 1.0 for 1.5, lane 1 adds 0.25 of modulation for 0.75, and lane 2 adds a
  // glide of -0.5 for 0.
  PitchStep(block, V4{1.0f, 0.0f, 0.0f, 0.0f}, Splat(0.5f), Splat(0.5f));
  EXPECT_EQ(block.pitchCurrent[0], 0.5f);
  EXPECT_EQ(block.glideCurrent[0], 1.0f);
  EXPECT_EQ(block.voicePitch[0], 1.5f);
  EXPECT_EQ(block.voicePitch[1], 0.75f);
  EXPECT_EQ(block.voicePitch[2], 0.0f);
}

TEST(PitchStage, ThePitchSettlesWithinItsThresholdsAndElementThreeNeverMatters) {
  VoiceBlockState block = Fresh();
  block.pitchTarget = V4{1.0f, 0.0f, 0.0f, 0.0f};
  block.pitchCurrent = V4{1.0f - 0.007f, 0.0f, 0.0f, 0.0f};
  EXPECT_FALSE(PitchIsMoving(block)) << "within 0.0072 semitones";
  // The distance is now 0.01 semitones, beyond the 0.0072 that still counted as settled.
  block.pitchCurrent[0] = 0.99f;
  EXPECT_TRUE(PitchIsMoving(block));
  block.pitchCurrent[0] = 1.0f;
  // The group pitch is at rest here, so this one lane has to keep the block moving by itself. Its
  // 0.001 would be far inside the group pitch's threshold: glides are held to a finer one.
  block.glideTarget[3] = 0.001f;
  EXPECT_TRUE(PitchIsMoving(block)) << "a gliding lane";
  // A comparison with a NaN difference is false, so the check has to ask whether the distance
  // exceeds the threshold. Asked the other way round, a NaN would keep the block moving for good.
  block.glideCurrent[3] = kNaN;
  EXPECT_FALSE(PitchIsMoving(block)) << "a difference that is not a number counts as settled";
}

/// The gains of lane 0 for a smoothed gain and pan, trigger pan and "Pan" and "Amp".
std::pair<float, float> Gains(float gain, float pan, float triggerPan = 0.0f, float amp = 1.0f) {
  VoiceBlockState block = Fresh();
  // Element 0 is the smoothed gain and element 1 the pan. As in IncrementAt, the current levels
  // are also the target, so the step leaves them where they are.
  block.levelCurrent = V4{gain, pan, 1.0f, 1.0f};
  block.triggerPan = Splat(triggerPan);
  block.modulation[Slot::kModAmp] = Splat(amp);
  AmpPanStep(block, block.levelCurrent, Splat(0.5f));
  const float left = block.gainLeft[0], right = block.gainRight[0];
  return {left, right};
}

TEST(AmpPanStage, ThePanLawGivesTheAmplitudeAtTheCentreAndFourThirdsAtASide) {
  struct Case {
    float gain, pan, triggerPan, amp, left, right;
  };
  // With q the clamped pan sum, left is gain x (1 - q)(3 + q) / 3 and right mirrors it with q
  // negated. For q = -0.5 that is 1.5 x 2.5 / 3 = 1.25 on the left and 0.5 x 3.5 / 3 = 0.5833334
  // on the right; at q = -1 it is 2 x 2 / 3 and 0.
  const Case cases[] = {
      {1.0f, -1.0f, 0.0f, 1.0f, 4.0f / 3.0f, 0.0f},
      {1.0f, -0.5f, 0.0f, 1.0f, 1.25f, 0.5833334f},
      {1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
      {1.0f, 0.5f, 0.0f, 1.0f, 0.5833334f, 1.25f},
      {1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 4.0f / 3.0f},
      {0.5f, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f},
      {2.0f, 0.0f, 0.0f, 1.0f, 2.0f, 2.0f},
      {1.0f, 0.75f, 0.5f, 1.0f, 0.0f, 4.0f / 3.0f},  // the pan sum is clamped
      {1.0f, kNaN, 0.0f, 1.0f, 4.0f / 3.0f, 0.0f},   // a pan that is not a number is hard left
      {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},          // "Amp" 0 silences
  };
  for (const Case& c : cases) {
    const auto [left, right] = Gains(c.gain, c.pan, c.triggerPan, c.amp);
    EXPECT_FLOAT_EQ(left, c.left) << "gain " << c.gain << " pan " << c.pan << " + " << c.triggerPan;
    EXPECT_FLOAT_EQ(right, c.right) << "gain " << c.gain << " pan " << c.pan << " + " << c.triggerPan;
  }
  // The factor 1/3 is itself rounded, but three times it rounds back to exactly 1, so unity gain
  // at the centre leaves samples unchanged.
  EXPECT_EQ(Gains(1.0f, 0.0f).first, 1.0f) << "exact at the centre";
  // Unlike the pan, the amplitude passes through no clamp, only through products, and these carry
  // a NaN on.
  EXPECT_TRUE(std::isnan(Gains(kNaN, 0.0f).first)) << "an amplitude that is not a number stays one";
}

TEST(AmpPanStage, AGainStepToZeroIsAtOnePercentAfterItsTimeAndSettlesAfterAboutThreeThousandSteps) {
  // One control step covers four output frames, so there are 12000 steps a second and 125 ms are
  // 1500 steps.
  const float controlRate = 48000.0f * 0.25f;
  const V4 coefficient = Splat(ComponentImpl::SmootherCoefficient(125.0f, controlRate));
  VoiceBlockState block = Fresh();
  block.levelCurrent = block.levelTarget = V4{1.0f, 0.0f, 1.0f, 1.0f};
  const V4 silent = {0.0f, 0.0f, 1.0f, 1.0f};
  unsigned int steps = 0;
  for (; steps < 1500; ++steps) AmpPanStep(block, silent, coefficient);
  EXPECT_NEAR(block.levelCurrent[0], 0.01f, 0.0005f) << "125 ms of control steps";
  // AmpPanIsMoving gets nothing but the block, so the step must also leave the target it was given
  // there; otherwise the levels would seem ever further from rest. The cap of 10000 ends the loop
  // when they do not settle.
  while (AmpPanIsMoving(block) && steps < 10000) {
    AmpPanStep(block, silent, coefficient);
    ++steps;
  }
  // The decay is exponential: 1500 steps take the gain to 0.01, and 1500 more multiply it by 0.01
  // again, to 0.0001.
  EXPECT_NEAR(steps, 3000, 30) << "0.0001 is 1 % of 1 %: twice the smoothing time";
}

TEST(AmpPanStage, ASendLevelAloneKeepsTheLevelsMovingAndAtTheThresholdTheyRest) {
  VoiceBlockState block = Fresh();
  // Gain and pan are already at their targets; only element 2 differs.
  block.levelTarget = V4{1.0f, 0.0f, 0.5f, 1.0f};
  block.levelCurrent = V4{1.0f, 0.0f, 1.0f, 1.0f};
  EXPECT_TRUE(AmpPanIsMoving(block));
  block.levelTarget = V4{1.0f, 0.0f, 0.0f, 1.0f};
  // With a target of 0 the difference is the value itself, free of rounding, so this lands exactly
  // on the threshold and proves the comparison strict.
  block.levelCurrent = V4{1.0f, 0.0f, std::bit_cast<float>(0x38D1B717u), 1.0f};
  EXPECT_FALSE(AmpPanIsMoving(block)) << "a difference equal to the threshold is settled";
}

TEST(LoopStage, TheLengthScalesWithTheFactorAndOnlyLoopingLanesMoveTheirEnd) {
  struct Case {
    float base, start, factor, length, end;
  };
  // The length is base x factor but at least 1, and the end is the last frame inside the loop:
  // start + length - 1. So 1000 x 0.5 from 2000 ends at 2499, and 6 x 0.25 from 100 gives 1.5
  // frames ending at 100.5, fractions being kept. A NaN factor falls to the lower bound of 1 like
  // a factor of 0.
  const Case cases[] = {
      {1000.0f, 2000.0f, 0.5f, 500.0f, 2499.0f}, {6.0f, 100.0f, 0.25f, 1.5f, 100.5f},
      {1000.0f, 2000.0f, 0.0f, 1.0f, 2000.0f},   {1000.0f, 2000.0f, kNaN, 1.0f, 2000.0f},
      {0.0f, 10.0f, 1.0f, 1.0f, 10.0f},          {441.0f, 7.0f, 1.0f, 441.0f, 447.0f},
  };
  for (const Case& c : cases) {
    VoiceBlockState block = Fresh();
    block.loopLengthBase = Splat(c.base);
    block.loopStart = Splat(c.start);
    // A value that no case produces, so an end that was left alone can be told from one that was
    // written.
    block.loopEnd = Splat(-5.0f);
    block.modulation[Slot::kModLoop] = Splat(c.factor);
    // The cast keeps the bits: -1 turns into a lane of all ones, the form a select needs, and not
    // into -1.0f. Lane 3 stays off to show the other branch.
    block.loopingMask = (V4)Vantor::Vec::TypeI4{-1, -1, -1, 0};
    LoopStep(block);
    EXPECT_EQ(block.loopLength[0], c.length) << c.base << " x " << c.factor;
    EXPECT_EQ(block.loopEnd[0], c.end) << c.base << " x " << c.factor;
    EXPECT_EQ(block.loopLength[3], c.length) << "a lane that does not loop takes the length";
    EXPECT_EQ(block.loopEnd[3], -5.0f) << "but keeps its end";
  }
}

/// The wave of an LFO of shape (the LFO page's blend and an exact reciprocal
/// of gain) at phase.
float Wave(float shape, float gain, float phase) {
  GroupImpl::GroupLfo lfo;
  // The blend reaches 1 at shape 0.5 and stays there; for higher shapes only the gain still
  // changes the wave.
  lfo.shapeMix = std::fmin(2.0f * shape, 1.0f);
  lfo.shapeDrive = gain;
  lfo.shapeDriveInverse = 1.0f / gain;
  return LfoShape(lfo, Splat(phase))[0];
}

TEST(LfoStage, TheWaveFollowsTheShapeTable) {
  struct Row {
    float shape, gain, outputs[9];
  };
  // Columns are the phases 0/16 to 8/16, where the triangle t = 4 x phase - 1 climbs from -1 to 1
  // in steps of 0.25. The fully blended rows fit x - x * x / 4 with x = gain x |t| held at 2,
  // under the sign of t. With gain 3.512 and t = 0.25, x is 0.878 and the output 0.6853. The row
  // for shape 0.25 lies halfway between that curve and the triangle.
  const Row rows[] = {
      {0.0f, 2.0f, {-1, -0.75f, -0.5f, -0.25f, 0, 0.25f, 0.5f, 0.75f, 1}},
      {0.25f, 2.0f, {-1, -0.8438f, -0.625f, -0.3438f, 0, 0.3438f, 0.625f, 0.8438f, 1}},
      {0.5f, 2.0f, {-1, -0.9375f, -0.75f, -0.4375f, 0, 0.4375f, 0.75f, 0.9375f, 1}},
      {0.6f, 3.512f, {-1, -1, -0.9851f, -0.6853f, 0, 0.6853f, 0.9851f, 1, 1}},
      {0.75f, 11.0f, {-1, -1, -1, -1, 0, 1, 1, 1, 1}},
  };
  for (const Row& row : rows)
    for (int sixteenth = 0; sixteenth <= 8; ++sixteenth) {
      const float phase = static_cast<float>(sixteenth) / 16.0f;
      // The processor's reciprocal estimate: about 12 bits.
      EXPECT_NEAR(Wave(row.shape, row.gain, phase), row.outputs[sixteenth], 1e-3f) << row.shape << " at " << phase;
      EXPECT_EQ(Wave(row.shape, row.gain, -phase), Wave(row.shape, row.gain, phase)) << "symmetric";
    }
  // The blend is 0 here, so the error of the reciprocal must not leak in and exact equality is
  // required.
  EXPECT_EQ(Wave(0.0f, 2.0f, 0.3f), 0.3f * 4.0f - 1.0f) << "shape 0 is exactly the triangle";
}

TEST(LfoStage, APhaseReachingOneHalfStaysThereAndTheNextAdvanceWraps) {
  VoiceBlockState block = Fresh();
  GroupImpl::GroupLfo lfos[2];
  // The phase step and start are exact in binary, so the phases can be compared with EXPECT_EQ.
  lfos[0].phaseStep = 0.125f;
  block.lfoPhase[0] = Splat(0.375f);
  block.modulation[Slot::kModLfoAmount1] = Splat(1.0f);
  AdvanceLfos(block, lfos, 1);
  EXPECT_EQ(block.lfoPhase[0][0], 0.5f);
  EXPECT_EQ(block.modulation[Slot::kModLfo1][0], 1.0f) << "the triangle's top";
  // The wrap subtracts the nearest integer, with ties going to the even one. 0.375 + 0.125 = 0.5
  // rounds to 0 and stays, while 0.5 + 0.125 = 0.625 rounds to 1 and becomes -0.375.
  AdvanceLfos(block, lfos, 1);
  EXPECT_EQ(block.lfoPhase[0][0], -0.375f);
  block.modulation[Slot::kModLfoAmount1] = Splat(0.0f);
  AdvanceLfos(block, lfos, 1);
  EXPECT_EQ(block.modulation[Slot::kModLfo1][0], 0.0f) << "an amount of 0 silences the wave";
  EXPECT_EQ(block.lfoPhase[1][0], 0.0f) << "an LFO past the count stays";
}

// The same control steps in numpy float32, one rounding per operation as
// written (the values stay normal, so flushing denormals plays no part).
constexpr const char* kNumpySteps = R"(
f = np.float32
def take(n):
    global x
    v, x = x[:n], x[n:]
    return v
steps, blocks = int(take(1)[0]), int(take(1)[0])
pitch_values, level_values = take(4), take(4)
pitch_k, glide_k, level_k, rate_scale, phase_step = take(5)
third, twelfth = np.array([0x3EAAAAAB, 0x3DAAAAAB], dtype=np.uint32).view(np.float32)
c = np.array([0x3C5DBE69, 0x3D5509F9, 0x3E773CC5, 0x3F3168B3, 0x3F800016], dtype=np.uint32).view(np.float32)
y = []
for b in range(blocks):
    (pc, gt, gc, pm, rates, inc, lc, ta, tp, am, pan_m, lb, ls, le, lf, mask,
     att, hold, mult, span, base, ph, fg, lph, amt) = [take(4) for _ in range(25)]
    inc = inc.astype(np.float64)
    for s in range(steps):
        pc = (pitch_values - pc) * pitch_k + pc
        gc = (gt - gc) * glide_k + gc
        v = (pc[0] + gc) + pm
        u = np.maximum(np.minimum(v * twelfth, f(129.0)), np.array([0xC2FDFFFF], dtype=np.uint32).view(np.float32)[0])
        i = np.rint(u - f(0.5)).astype(np.int32)
        fr = u - i.astype(np.float32)
        power = ((i + 127) << 23).astype(np.int32).view(np.float32)
        p = (((fr * c[0] + c[1]) * fr + c[2]) * fr + c[3]) * fr + c[4]
        sign = np.where(np.signbit(inc.astype(np.float32)), f(-1), f(1))
        inc = ((((power * sign) * rates) * rate_scale) * p).astype(np.float64)
        lc = (level_values - lc) * level_k + lc
        q = np.minimum(np.maximum((lc[1] + tp) + pan_m, f(-1)), f(1))
        a = ((lc[0] * ta) * am) * third
        xl, yr = f(1) - q, q + f(1)
        left, right = (xl * a) * (f(4) - xl), (a * yr) * (f(4) - yr)
        length = np.maximum(lf * lb, f(1))
        le = np.where(mask != 0, (length - f(1)) + ls, le)
        ph = att + ph
        fg = np.where(hold <= ph, fg * mult, fg)
        env = np.minimum(ph, f(1)) * (fg * span + base)
        xp = lph + phase_step
        lph = xp - np.rint(xp)
        lfo = (np.abs(lph) * f(4) - f(1)) * amt
        y += [inc, left, right, length, le, env, lfo]
y = np.concatenate(y)
)";

// The base fixture supplies Numpy(), which runs the script above on a flat list of floats.
class GoldenSteps : public DSP::Testing::SampleTest {};

TEST_F(GoldenSteps, SixtyFourControlStepsOfThreeBlocksMatchNumpyBitForBit) {
  constexpr unsigned int kSteps = 64, kBlocks = 3;
  // The seed is fixed, so a failure can be repeated. The script receives the drawn values
  // themselves and never draws its own.
  std::mt19937 random(64);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const auto vector = [&](float centre, float spread) {
    return V4{centre + spread * unit(random), centre + spread * unit(random), centre + spread * unit(random),
              centre + spread * unit(random)};
  };
  const V4 pitchValues = {5.0f, 0.3f, -0.2f, 0.0f}, levelValues = {0.5f, -0.25f, 0.7f, 0.2f};
  const float pitchK = 0.0417f, glideK = 0.0832f, levelK = 0.0334f, rateScale = 1.0f / 48000.0f, phaseStep = 0.0123f;
  // This list has no labels. Its order must equal the order of the take() calls in kNumpySteps, so
  // a field added here needs its counterpart there at the same place.
  std::vector<float> in = {kSteps, kBlocks};
  const auto add = [&in](V4 v) { in.insert(in.end(), {v[0], v[1], v[2], v[3]}); };
  add(pitchValues);
  add(levelValues);
  in.insert(in.end(), {pitchK, glideK, levelK, rateScale, phaseStep});
  std::vector<float> expected;
  for (unsigned int b = 0; b < kBlocks; ++b) {
    VoiceBlockState block = Fresh();
    block.pitchCurrent = vector(0.0f, 2.0f);
    block.glideTarget = vector(0.0f, 12.0f);
    block.glideCurrent = vector(0.0f, 12.0f);
    block.modulation[Slot::kModPitch] = vector(0.0f, 3.0f);
    block.sampleRate = V4{44100.0f, 48000.0f, 22050.0f, 96000.0f};
    // Block 1 reverses the directions, so the lanes are stepped both forward and backward.
    const V4 direction = V4{1.0f, -1.0f, 1.0f, -1.0f} * Splat(b == 1 ? -1.0f : 1.0f);
    for (int lane = 0; lane < 4; ++lane) block.increment[lane] = direction[lane];
    block.levelCurrent = vector(0.5f, 0.5f);
    block.triggerAmp = vector(1.0f, 0.2f);
    block.triggerPan = vector(0.0f, 0.5f);
    block.modulation[Slot::kModAmp] = vector(0.8f, 0.2f);
    // Together with the smoothed pan and the trigger pan this can pass 1 in either direction,
    // which brings the pan clamp into play.
    block.modulation[Slot::kModPan] = vector(0.0f, 0.9f);
    block.loopLengthBase = vector(1000.0f, 900.0f);
    block.loopStart = vector(5000.0f, 4000.0f);
    block.loopEnd = vector(9000.0f, 100.0f);
    block.modulation[Slot::kModLoop] = vector(0.6f, 0.6f);
    block.loopingMask = (V4)Vantor::Vec::TypeI4{-1, 0, -1, b == 1 ? -1 : 0};
    Envelope::Parameters& parameters = block.modEnvParams[0];
    Envelope& envelope = block.modEnv[0];
    // At the centre values the phase starts at 0.5 and rises by 0.05 a step: it reaches full level
    // at 1 after 10 steps and holdEnd 1.5 after 20, and from then on fallGain shrinks by 0.97 a
    // step. Attack, hold and fall thus fit into the 64 steps.
    parameters.attackStep = vector(0.05f, 0.04f);
    parameters.holdEnd = vector(1.5f, 0.4f);
    envelope.stageMult = vector(0.97f, 0.02f);
    envelope.fallSpan = vector(0.5f, 0.3f);
    envelope.baseLevel = vector(0.4f, 0.3f);
    envelope.phase = vector(0.5f, 0.5f);
    envelope.fallGain = vector(0.9f, 0.1f);
    block.lfoPhase[0] = vector(0.0f, 0.5f);
    block.modulation[Slot::kModLfoAmount1] = vector(0.5f, 0.5f);
    // The inputs have to be copied before the steps run, since these overwrite the current pitch,
    // glide, levels and loop ends.
    for (const V4 v : {block.pitchCurrent, block.glideTarget, block.glideCurrent, block.modulation[Slot::kModPitch],
                       block.sampleRate, direction, block.levelCurrent, block.triggerAmp, block.triggerPan,
                       block.modulation[Slot::kModAmp], block.modulation[Slot::kModPan], block.loopLengthBase,
                       block.loopStart, block.loopEnd, block.modulation[Slot::kModLoop]})
      add(v);
    // A lane of all ones is a NaN when read as a float, so the mask travels as 1 or 0 and the
    // script tests it against 0.
    const Vantor::Vec::TypeI4 mask = (Vantor::Vec::TypeI4)block.loopingMask;
    add(V4{mask[0] ? 1.0f : 0.0f, mask[1] ? 1.0f : 0.0f, mask[2] ? 1.0f : 0.0f, mask[3] ? 1.0f : 0.0f});
    for (const V4 v : {parameters.attackStep, parameters.holdEnd, envelope.stageMult, envelope.fallSpan,
                       envelope.baseLevel, envelope.phase, envelope.fallGain, block.lfoPhase[0],
                       block.modulation[Slot::kModLfoAmount1]})
      add(v);
    block.rateScale = rateScale;
    // Only the phase step is set, because the script computes the plain triangle; a shaped wave
    // would not match it.
    GroupImpl::GroupLfo lfo;
    lfo.phaseStep = phaseStep;
    for (unsigned int step = 0; step < kSteps; ++step) {
      PitchStep(block, pitchValues, Splat(pitchK), Splat(glideK));
      AmpPanStep(block, levelValues, Splat(levelK));
      LoopStep(block);
      ModEnvStep(block, 1);
      AdvanceLfos(block, &lfo, 1);
      // The script rounds the increment to float32 before widening it, so the narrowing here loses
      // nothing that is compared.
      const V4 increments = {static_cast<float>(block.increment[0]), static_cast<float>(block.increment[1]),
                             static_cast<float>(block.increment[2]), static_cast<float>(block.increment[3])};
      // Seven vectors of four lanes make 28 values a step, in the order of the script's y list and
      // of names below.
      for (const V4 v : {increments, block.gainLeft, block.gainRight, block.loopLength, block.loopEnd,
                         block.modulation[Slot::kModEnvelope1], block.modulation[Slot::kModLfo1]})
        expected.insert(expected.end(), {v[0], v[1], v[2], v[3]});
    }
  }
  const std::vector<double> numpy = Numpy(kNumpySteps, in);
  // The loop below indexes numpy by the size of expected, so a difference in length has to stop
  // the test here.
  ASSERT_EQ(numpy.size(), expected.size());
  const char* names[] = {"increment", "gain left", "gain right", "loop length", "loop end", "envelope", "LFO"};
  // Comparing bits also tells 0.0 from -0.0. The message decodes the index: i = 1800 is past the
  // 1792 values of block 0, at step 0 of block 1, vector 2, lane 0, so "gain right".
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(numpy[i])), std::bit_cast<std::uint32_t>(expected[i]))
        << names[(i / 4) % 7] << " of block " << i / (4 * 7 * kSteps) << ", step " << (i / 28) % kSteps << ", lane "
        << i % 4 << ": numpy " << numpy[i] << ", stage " << expected[i];
}

}  // namespace
}  // namespace Sampler::Render
