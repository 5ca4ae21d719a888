#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/render/AmpPanStage.h"
#include "audio/sampler/render/LfoStage.h"
#include "audio/sampler/render/LoopStage.h"
#include "audio/sampler/render/PitchStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The group render's stages on a bare voice block state, against the values
// their rules give: pitch increments, the pan law, loop lengths, the LFO
// wave and the settling of a gain step.

namespace Sampler::Render {
namespace {

using V4 = Vantor::Vec::TypeV4;
using Vantor::Vec::Splat;
using Slot = VoiceBlockState::ModulationSlot;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// A block state with its matrix destinations at their bases.
VoiceBlockState Fresh() {
  VoiceBlockState block{};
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
  block.rateScale = 1.0f / outputRate;
  block.pitchCurrent = V4{semitones, 0.0f, 0.0f, 0.0f};
  PitchStep(block, block.pitchCurrent, Splat(0.5f), Splat(0.5f));
  return block.increment[0];
}

TEST(PitchStage, IncrementsFollowTheQuarticPowerOfTwoAndTheRateRatio) {
  struct Case {
    float semitones, sampleRate, outputRate, increment;
  };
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
  const double start[4] = {0.5, -0.5, 0.0, -0.0};
  for (int lane = 0; lane < 4; ++lane) block.increment[lane] = start[lane];
  block.pitchCurrent = V4{12.0f, 0.0f, 0.0f, 0.0f};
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
  block.pitchCurrent[0] = 0.99f;
  EXPECT_TRUE(PitchIsMoving(block));
  block.pitchCurrent[0] = 1.0f;
  block.glideTarget[3] = 0.001f;
  EXPECT_TRUE(PitchIsMoving(block)) << "a gliding lane";
  block.glideCurrent[3] = kNaN;
  EXPECT_FALSE(PitchIsMoving(block)) << "a difference that is not a number counts as settled";
}

/// The gains of lane 0 for a smoothed gain and pan, trigger pan and "Pan" and "Amp".
std::pair<float, float> Gains(float gain, float pan, float triggerPan = 0.0f, float amp = 1.0f) {
  VoiceBlockState block = Fresh();
  block.levelCurrent = V4{gain, pan, 1.0f, 1.0f};
  block.triggerPan = Splat(triggerPan);
  block.modulation[Slot::kModAmp] = Splat(amp);
  AmpPanStep(block, block.levelCurrent, Splat(0.5f));
  return {block.gainLeft[0], block.gainRight[0]};
}

TEST(AmpPanStage, ThePanLawGivesTheAmplitudeAtTheCentreAndFourThirdsAtASide) {
  struct Case {
    float gain, pan, triggerPan, amp, left, right;
  };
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
  EXPECT_EQ(Gains(1.0f, 0.0f).first, 1.0f) << "exact at the centre";
  EXPECT_TRUE(std::isnan(Gains(kNaN, 0.0f).first)) << "an amplitude that is not a number stays one";
}

TEST(AmpPanStage, AGainStepToZeroIsAtOnePercentAfterItsTimeAndSettlesAfterAboutThreeThousandSteps) {
  const float controlRate = 48000.0f * 0.25f;
  const V4 coefficient = Splat(ComponentImpl::SmootherCoefficient(125.0f, controlRate));
  VoiceBlockState block = Fresh();
  block.levelCurrent = block.levelTarget = V4{1.0f, 0.0f, 1.0f, 1.0f};
  const V4 silent = {0.0f, 0.0f, 1.0f, 1.0f};
  unsigned int steps = 0;
  for (; steps < 1500; ++steps) AmpPanStep(block, silent, coefficient);
  EXPECT_NEAR(block.levelCurrent[0], 0.01f, 0.0005f) << "125 ms of control steps";
  while (AmpPanIsMoving(block) && steps < 10000) {
    AmpPanStep(block, silent, coefficient);
    ++steps;
  }
  EXPECT_NEAR(steps, 3000, 30) << "0.0001 is 1 % of 1 %: twice the smoothing time";
}

TEST(AmpPanStage, ASendLevelAloneKeepsTheLevelsMovingAndAtTheThresholdTheyRest) {
  VoiceBlockState block = Fresh();
  block.levelTarget = V4{1.0f, 0.0f, 0.5f, 1.0f};
  block.levelCurrent = V4{1.0f, 0.0f, 1.0f, 1.0f};
  EXPECT_TRUE(AmpPanIsMoving(block));
  block.levelTarget = V4{1.0f, 0.0f, 0.0f, 1.0f};
  block.levelCurrent = V4{1.0f, 0.0f, std::bit_cast<float>(0x38D1B717u), 1.0f};
  EXPECT_FALSE(AmpPanIsMoving(block)) << "a difference equal to the threshold is settled";
}

TEST(LoopStage, TheLengthScalesWithTheFactorAndOnlyLoopingLanesMoveTheirEnd) {
  struct Case {
    float base, start, factor, length, end;
  };
  const Case cases[] = {
      {1000.0f, 2000.0f, 0.5f, 500.0f, 2499.0f}, {6.0f, 100.0f, 0.25f, 1.5f, 100.5f},
      {1000.0f, 2000.0f, 0.0f, 1.0f, 2000.0f},   {1000.0f, 2000.0f, kNaN, 1.0f, 2000.0f},
      {0.0f, 10.0f, 1.0f, 1.0f, 10.0f},          {441.0f, 7.0f, 1.0f, 441.0f, 447.0f},
  };
  for (const Case& c : cases) {
    VoiceBlockState block = Fresh();
    block.loopLengthBase = Splat(c.base);
    block.loopStart = Splat(c.start);
    block.loopEnd = Splat(-5.0f);
    block.modulation[Slot::kModLoop] = Splat(c.factor);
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
  lfo.shapeMix = std::fmin(2.0f * shape, 1.0f);
  lfo.shapeDrive = gain;
  lfo.shapeDriveInverse = 1.0f / gain;
  return LfoShape(lfo, Splat(phase))[0];
}

TEST(LfoStage, TheWaveFollowsTheShapeTable) {
  struct Row {
    float shape, gain, outputs[9];
  };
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
  EXPECT_EQ(Wave(0.0f, 2.0f, 0.3f), 0.3f * 4.0f - 1.0f) << "shape 0 is exactly the triangle";
}

TEST(LfoStage, APhaseReachingOneHalfStaysThereAndTheNextAdvanceWraps) {
  VoiceBlockState block = Fresh();
  GroupImpl::GroupLfo lfos[2];
  lfos[0].phaseStep = 0.125f;
  block.lfoPhase[0] = Splat(0.375f);
  block.modulation[Slot::kModLfoAmount1] = Splat(1.0f);
  AdvanceLfos(block, lfos, 1);
  EXPECT_EQ(block.lfoPhase[0][0], 0.5f);
  EXPECT_EQ(block.modulation[Slot::kModLfo1][0], 1.0f) << "the triangle's top";
  AdvanceLfos(block, lfos, 1);
  EXPECT_EQ(block.lfoPhase[0][0], -0.375f);
  block.modulation[Slot::kModLfoAmount1] = Splat(0.0f);
  AdvanceLfos(block, lfos, 1);
  EXPECT_EQ(block.modulation[Slot::kModLfo1][0], 0.0f) << "an amount of 0 silences the wave";
  EXPECT_EQ(block.lfoPhase[1][0], 0.0f) << "an LFO past the count stays";
}

}  // namespace
}  // namespace Sampler::Render
