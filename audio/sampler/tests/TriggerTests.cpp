/*
 * Checks the 256 start routines of a voice group, one for each combination of eight flags, in two
 * ways. The first fixture starts a lane from a seeded scrambled state, once by the table's routine
 * and once by a reference that reads the flags at run time, and compares state, random generator
 * and effect calls. The second pins exact values for gains, ranges, envelopes, LFOs, random draws
 * and effects after a start with chosen flags. The last checks which routine a group selects after
 * a prepare step. Rig runs put the block's pristine state back, so values written to the block by
 * hand must come after them.
 */
#include "audio/sampler/tests/TriggerTesting.h"

#include "audio/sampler/RenderMath.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <set>

namespace Sampler::Testing {
namespace {

using V4 = Vantor::Vec::TypeV4;

/// The index whose behaviour index has: flag 6 counts only with flag 1, flag 7 only with flag 3.
unsigned int BehaviourOf(unsigned int index) {
  // A flag that cannot act is cleared, which leaves the smallest index of its class. 224 is 128 +
  // 64 + 32 with neither 2 nor 8 set, so it becomes 32; 226 also has 2, so it keeps 64, loses only
  // 128 and becomes 98.
  if ((index & 2u) == 0) index &= ~64u;
  if ((index & 8u) == 0) index &= ~128u;
  return index;
}

// What a start can leave behind, compared as a whole. The state is held as raw bytes, so -0 and 0
// count as different and equal NaN patterns count as equal, which a comparison of floats would
// turn round.
struct Outcome {
  std::vector<unsigned char> state;
  std::uint32_t random;
  std::vector<FxCall> calls;
  bool operator==(const Outcome&) const = default;
};

// Runs two starts from identical conditions, so that a difference between their outcomes can only
// come from the routine that ran.
class TriggerFamily : public TriggerTest {
 protected:
  /// A start of lane from the scrambled state of seed, by the table's entry or the reference.
  Outcome Run(unsigned int index, unsigned int lane, unsigned int seed, bool reference) {
    // The seed fixes both the scrambled cells and the generator's state, so a second call with the
    // same seed begins where the first began, whatever the first one wrote.
    std::mt19937 random(seed);
    Scramble(random);
    Player().SetRandomState(seed * 2654435761u);
    // The call log outlives a start; without this the outcome would also hold the calls of earlier
    // ones.
    FxCalls().clear();
    Trigger trigger;
    trigger.pitch = 0.5f;
    trigger.gain = 0.9f;
    trigger.pan = 0.125f;
    trigger.velocity = 0.6f;
    // The velocity is needed in two places: the trigger carries it, and the matrix has it as a
    // source cell of the lane. Scramble has just filled that cell with noise, so it is written
    // afterwards.
    block->modulation[Slot::kModVelocity][lane] = trigger.velocity;
    if (reference)
      ReferenceTrigger(index, PlayerGroup(), *block, lane, *zone, trigger);
    else
      Start(index, lane, trigger);
    return {State(), Player().GetRandomState(), FxCalls()};
  }
};

TEST_F(TriggerFamily, EveryEntryStartsALaneAsTheRunTimeFlagReferenceDoes) {
  for (const bool reverse : {false, true}) {
    TriggerTesting::Reverse(PlayerGroup()) = reverse ? 1 : 0;
    for (unsigned int index = 0; index < 256; ++index) {
      // The direction shifts the lane by one, so each index is tried in two lanes: index 5 starts
      // lane 1 forwards and lane 2 in reverse.
      const unsigned int lane = (index + reverse) % 4;
      const Outcome table = Run(index, lane, index + 1, false);
      const Outcome reference = Run(index, lane, index + 1, true);
      EXPECT_TRUE(table.state == reference.state) << "index " << index << " reverse " << reverse;
      EXPECT_EQ(table.random, reference.random) << index;
      EXPECT_TRUE(table.calls == reference.calls) << index;
    }
  }
}

TEST_F(TriggerFamily, EntriesAreDistinctAndOnlyFlagsThatActMakeADifference) {
  std::set<GroupImpl::TriggerFn> entries;
  // The set holds function addresses, so two indices that shared one routine would make it smaller
  // than 256. TriggerSelection relies on this to turn a routine back into its index.
  for (unsigned int index = 0; index < 256; ++index) entries.insert(GroupImpl::TriggerRoutine(index));
  EXPECT_EQ(entries.size(), 256u);

  std::vector<Outcome> outcomes;
  // Lane and seed are the same for all indices, which leaves the flags as the only cause of a
  // difference.
  for (unsigned int index = 0; index < 256; ++index) outcomes.push_back(Run(index, 1, 7, false));
  std::set<unsigned int> classes;
  for (unsigned int index = 0; index < 256; ++index) {
    classes.insert(BehaviourOf(index));
    EXPECT_TRUE(outcomes[index] == outcomes[BehaviourOf(index)]) << index << " behaves as " << BehaviourOf(index);
  }
  // Flags 1 and 6 have three combinations that differ instead of four, and so do flags 3 and 7;
  // the other four flags are free. That makes 3 * 3 * 16 = 144.
  EXPECT_EQ(classes.size(), 144u);
  for (unsigned int a : classes) {
    for (unsigned int b : classes) {
      // Takes each pair of classes once and never a class with itself. For two classes to differ
      // here, the fixture must give every flag something to do, so a feature taken out of its
      // setup shows up as a failure in this loop.
      if (a >= b) continue;
      EXPECT_FALSE(outcomes[a] == outcomes[b]) << a << " and " << b << " differ";
    }
  }
  for (const auto& [same, as] : {std::pair{64u, 0u}, {128u, 0u}, {224u, 32u}, {226u, 98u}})
    EXPECT_TRUE(outcomes[same] == outcomes[as]) << same << " as " << as;
}

TEST_F(TriggerFamily, AStartInOneLaneLeavesTheOtherLanesAsTheyWere) {
  for (const unsigned int index : {0u, 2u, 34u, 255u}) {
    std::mt19937 random(3);
    Scramble(random);
    // Copies only the state part of the block, by value, as the start writes into the block
    // itself.
    const VoiceBlockState before = *block;
    Trigger trigger;
    trigger.velocity = 0.5f;
    Start(index, 2, trigger);
    // Without flag 1 the start copies the gate envelope's parameters for all four lanes at once,
    // so the neighbours' amplitude parameters do change and are left out below. Their levels are
    // still compared.
    const bool gateCopy = (index & 2u) == 0;
    // Compares bit patterns, since a float comparison would let a 0 that became -0 pass. Lane 2 is
    // the started one and is skipped.
    auto same = [&](const V4& now, const V4& was, const char* name) {
      for (unsigned int l : {0u, 1u, 3u})
        EXPECT_EQ(std::bit_cast<std::uint32_t>(now[l]), std::bit_cast<std::uint32_t>(was[l]))
            << name << " lane " << l << " index " << index;
    };
    for (unsigned int c = 0; c < Slot::kModulationSlots; ++c) same(block->modulation[c], before.modulation[c], "cell");
    for (unsigned int n = 0; n < 3; ++n) same(block->lfoPhase[n], before.lfoPhase[n], "lfoPhase");
    same(block->gainLeft, before.gainLeft, "gainLeft");
    same(block->voicePitch, before.voicePitch, "voicePitch");
    same(block->loopEnd, before.loopEnd, "loopEnd");
    same(block->rangeLast, before.rangeLast, "rangeLast");
    same(block->ampEnv.level, before.ampEnv.level, "ampEnv.level");
    same(block->ampEnv.baseLevel, before.ampEnv.baseLevel, "ampEnv.baseLevel");
    for (unsigned int e = 0; e < 3; ++e) same(block->modEnvParams[e].holdEnd, before.modEnvParams[e].holdEnd, "mod");
    if (!gateCopy) same(block->ampEnvParams.decayMult, before.ampEnvParams.decayMult, "decayMult");
    for (unsigned int l : {0u, 1u, 3u}) EXPECT_EQ(block->position[l], before.position[l]) << index;
  }
}

/// Starts lane 0 by entry index with the group's matrix as the fixture set it, velocity v.
class TriggerValues : public TriggerTest {
 protected:
  // The velocity also serves as the source value in tests that connect it to a destination, so it
  // may lie outside 0..1. Each call scrambles the block anew: cells a test writes beforehand
  // survive only if Scramble leaves them alone, as it does levelCurrent.
  void StartWith(unsigned int index, float velocity = 1.0f, unsigned int lane = 0) {
    std::mt19937 random(11);
    Scramble(random);
    block->pitchCurrent[0] = 0.0f;
    Trigger trigger;
    trigger.velocity = velocity;
    block->modulation[Slot::kModVelocity][lane] = velocity;
    Start(index, lane, trigger);
  }
  /// An empty matrix: every destination at its base.
  void ClearMatrix() {
    while (!PlayerGroup().GetMatrix().GetConnections().Empty()) PlayerGroup().GetMatrix().RemoveConnection(0);
    // The refresh makes the group take over the changed matrix. It also puts the block's state
    // back to the pristine copy.
    RunBlock(true);
  }
  // Runs the rig with a refresh like ClearMatrix, so block cells and group values that a test
  // needs are to be set after the last connection.
  void Connect(Vantor::Key32 source, Vantor::Key32 destination, float amount) {
    PlayerGroup().GetMatrix().AddConnection({true, source, destination, amount});
    RunBlock(true);
  }
};

TEST(TriggerMath, ThePlaybackRatioIsTheCubicOfTheNearestOctave) {
  const std::pair<float, float> cases[] = {{0.0f, 1.0f},        {12.0f, 2.0f},       {-12.0f, 0.5f},
                                           {24.0f, 4.0f},       {36.0f, 8.0f},       {6.0f, 1.4140000f},
                                           {18.0f, 2.8280001f}, {-6.0f, 0.7070000f}, {1.0f, 1.0594630f},
                                           {7.0f, 1.4984260f}};
  // Whole octaves are exact and the steps between them come from the cubic: 6 semitones give
  // 1.414, not 1.41421, and 18 give twice that. The comparison is exact on purpose, so a more
  // accurate formula would fail here too.
  for (const auto& [semitones, ratio] : cases) EXPECT_EQ(Detail::PitchRatio(semitones), ratio) << semitones;
}

TEST(TriggerMath, TheTableExponentialAndEnvelopeCoefficientsKeepTheirBits) {
  EXPECT_EQ(DSP::TableExp2(-0.00014407f), 0.99990064f);
  EXPECT_EQ(DSP::TableExp2(DSP::EnvelopeAHDSR<>::Parameters::st_ms2mult), 0.049999978f);
  DSP::EnvelopeAHDSR<>::Parameters p{};
  p.outputRate = Vantor::Vec::Splat(48000.0f);
  p.SetLane(1, V4{0.5f, 0.25f, 0.5f, 0.19679897f}, 0.5f);
  // The pinned numbers agree with times of 10 * t^4 seconds: 0.5 gives 0.625 s, which is 30000
  // samples at 48000 Hz and a step of 1/30000. A hold of 0.25 lasts 1875 samples, or 0.0625 of the
  // attack, and as the hold is counted on from 1 it ends at 1.0625.
  EXPECT_EQ(p.attackStep[1], 3.3333330e-5f);
  EXPECT_EQ(p.holdEnd[1], 1.0625f);
  EXPECT_EQ(p.decayMult[1], 0.99990064f);
  EXPECT_EQ(p.releaseMult[1], 0.99584222f);
  EXPECT_EQ(p.attackStep[0], 0.0f) << "other lanes untouched";
  // A time sum that is not a number clamps to 0, as the SSE maximum orders its operands.
  const V4 moved = DSP::EnvelopeAHDSR<>::ModulatedTimes(V4{0.5f, 0.5f, 0.5f, 0.5f}, std::nanf(""), 0.75f);
  EXPECT_EQ(moved[0], 0.0f);
  // The second offset takes the decay to 0.5 + 0.75 = 1.25, which clamps to 1. The hold time in
  // cell 1 has no offset and stays at 0.5.
  EXPECT_EQ(moved[2], 1.0f);
  EXPECT_EQ(moved[1], 0.5f);
}

TEST_F(TriggerValues, GainsFollowThePanLawOfTheGroupsOwnLevels) {
  ClearMatrix();
  // The pairs fit x * (4 - x) / 3, with x = 1 + pan on the right and 1 - pan on the left. Pan 0.5
  // gives 1.5 * 2.5 / 3 = 1.25 and 0.5 * 3.5 / 3 = 0.58333. Pan 2 gives the gains of pan 1, as the
  // pan is clamped first.
  const std::pair<float, std::pair<float, float>> cases[] = {
      {0.0f, {1.0f, 1.0f}}, {1.0f, {0.0f, 1.3333334f}}, {-1.0f, {1.3333334f, 0.0f}},
      {0.5f, {0.58333337f, 1.25f}}, {2.0f, {0.0f, 1.3333334f}}};
  for (const auto& [pan, gains] : cases) {
    TriggerTesting::Levels(PlayerGroup()) = V4{1.0f, pan, 1.0f, 1.0f};
    block->levelCurrent = V4{0.25f, 0.0f, 1.0f, 1.0f};  // the smoothed copy is not read
    StartWith(0);
    EXPECT_EQ(block->gainLeft[0], gains.first) << pan;
    EXPECT_EQ(block->gainRight[0], gains.second) << pan;
  }
}

TEST_F(TriggerValues, StartMovesTheEndPlayBeginsAtInsideTheSample) {
  ClearMatrix();
  Connect(kSrcVelocity, kDstStart, 1.0f);
  struct Row {
    float start;
    bool reverse;
    float first, last, position;
  };
  // Start counts in spans of the trimmed range, 1500 - 1000 = 500 frames. Forwards it moves the
  // first frame, so 0.5 gives 1250; in reverse it moves the last one, so 0.25 gives 1500 - 125 =
  // 1375. The moved end may leave the trim but not the sample: -2.5 would be -250 and becomes 0, 2
  // would be 2000 and becomes 1999. The other end stays, so first can pass last.
  const Row rows[] = {{0, false, 1000, 1500, 1000},    {0, true, 1000, 1500, 1500},     {0.5f, false, 1250, 1500, 1250},
                      {0.5f, true, 1000, 1250, 1250},  {0.25f, true, 1000, 1375, 1375}, {1, false, 1500, 1500, 1500},
                      {1, true, 1000, 1000, 1000},     {-1, false, 500, 1500, 500},     {-2.5f, false, 0, 1500, 0},
                      {-1, true, 1000, 1999, 1999},    {2, false, 1999, 1500, 1999},    {0.001f, false, 1000.5f, 1500, 1000.5f}};
  for (const Row& row : rows) {
    TriggerTesting::Reverse(PlayerGroup()) = row.reverse ? 1 : 0;
    StartWith(32, row.start);
    EXPECT_EQ(block->rangeFirst[0], row.first) << row.start << " " << row.reverse;
    EXPECT_EQ(block->rangeLast[0], row.last) << row.start << " " << row.reverse;
    EXPECT_EQ(block->position[0], row.position) << row.start << " " << row.reverse;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(block->forwardMask[0]), row.reverse ? 0u : 0xFFFFFFFFu);
  }
}

/// An engine extension that notes what its Start is handed.
class RecordingStart final : public VoiceBlockX {
 public:
  // Keeps the two pointers as they came, without copying what they point at, so that the test can
  // compare addresses.
  void Start(VoiceBlockImpl& block, std::uint32_t lane, double start, double end, float rate, bool reverse,
             const float* values, const DSP::Integral32* cells) noexcept override {
    seen = {&block, lane, start, end, rate, reverse, values, cells};
  }
  void Update(VoiceBlockImpl&, const V4&, const V4&, const V4&) noexcept override {}
  V4 ProcessSamples(unsigned int, V4*) noexcept override { return Vantor::Vec::kFalseV4; }
  V4 ProcessSamples(unsigned int, DSP::Stereo<V4>*) noexcept override { return Vantor::Vec::kFalseV4; }
  V4 GetPosition(const VoiceBlockImpl&) const noexcept override { return Vantor::Vec::kfZero; }

  struct Seen {
    const VoiceBlockImpl* block = nullptr;
    std::uint32_t lane = 0;
    double start = 0, end = 0;
    float rate = 0;
    bool reverse = false;
    const float* values = nullptr;
    const DSP::Integral32* cells = nullptr;
  } seen;
};

TEST_F(TriggerValues, AMovedStartGoesThroughTheBlocksEngineWithItsValuesAndCells) {
  ClearMatrix();
  Connect(kSrcVelocity, kDstStart, 1.0f);
  VoiceBlockX* standard = block->extension;
  Vantor::Reference<RecordingStart> engine(new (Vantor::Heap{}) RecordingStart);
  // The block holds a plain pointer here while the reference keeps the object alive. The standard
  // extension goes back before the checks, so the block does not point at the recorder once the
  // reference is gone.
  block->extension = engine.Get();
  TriggerTesting::Reverse(PlayerGroup()) = 1;
  StartWith(32, 0.25f, 1);
  block->extension = standard;
  const RecordingStart::Seen& seen = engine->seen;
  EXPECT_EQ(seen.block, block);
  EXPECT_EQ(seen.lane, 1u);
  // Start and end stay in ascending order in reverse as well; the direction travels only in the
  // flag. The moved end is 1500 - 0.25 * 500 = 1375.
  EXPECT_EQ(seen.start, 1000.0);
  EXPECT_EQ(seen.end, 1375.0);
  EXPECT_EQ(seen.rate, Detail::PitchRatio(block->voicePitch[1]));
  EXPECT_TRUE(seen.reverse);
  EXPECT_EQ(seen.values, reinterpret_cast<const float*>(&block->pitchCurrent) + 1) << "the engine values";
  EXPECT_EQ(seen.cells, TriggerTesting::EngineCells(PlayerGroup()));
}

TEST_F(TriggerValues, TheFrameWritesPitchRangeAndLoopAsTheyStand) {
  ClearMatrix();
  // Written after ClearMatrix, whose rig run would have replaced it with the pristine value.
  block->pitchCurrent[0] = 3.0f;
  Trigger trigger;
  Start(0, 0, trigger);
  EXPECT_EQ(block->glideTarget[0], 0.0f);
  EXPECT_EQ(block->glideCurrent[0], 0.0f);
  EXPECT_EQ(block->voicePitch[0], 3.0f);
  EXPECT_EQ(block->rangeFirst[0], 1000.0f);
  EXPECT_EQ(block->rangeLast[0], 1500.0f);
  EXPECT_EQ(block->loopStart[0], 1100.0f);
  EXPECT_EQ(block->loopLength[0], 50.0f);
  EXPECT_EQ(block->loopLengthBase[0], 50.0f);
  // Ends are inclusive: the loop of 50 frames from 1100 ends at 1100 + 50 - 1 = 1149, just as the
  // trim of 501 frames from 1000 ends at 1500.
  EXPECT_EQ(block->loopEnd[0], 1149.0f);
  EXPECT_EQ(block->fadeOutSpan[0], 1.0f);
  EXPECT_EQ(block->crossfadeRate[0], 1.0f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(block->loopingMask[0]), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(static_cast<float>(block->increment[0]),
                  44100.0f * Detail::PitchRatio(3.0f) * block->rateScale);
}

TEST_F(TriggerValues, TheAmplitudeEnvelopeIsTheGatesOrTheGroupsScaledByVelocity) {
  ClearMatrix();
  block->ampEnvParams.outputRate = Vantor::Vec::Splat(48000.0f);
  // The four times are followed by the sustain level and the amount by which velocity scales the
  // envelope. Velocity 0.8 at amount 0.5 gives a factor of 1 - 0.5 * (1 - 0.8) = 0.9.
  TriggerTesting::AmpEnv(PlayerGroup()) = {V4{0.5f, 0.25f, 0.5f, 0.19679897f}, 0.5f, 0.5f};
  Trigger trigger;
  trigger.velocity = 0.8f;
  Start(2, 0, trigger);
  EXPECT_EQ(block->ampEnvParams.attackStep[0], 3.3333330e-5f);
  EXPECT_EQ(block->ampEnvParams.holdEnd[0], 1.0625f);
  EXPECT_EQ(block->ampEnvParams.decayMult[0], 0.99990064f);
  EXPECT_EQ(block->ampEnvParams.releaseMult[0], 0.99584222f);
  // The factor is split at the sustain level: 0.5 * 0.9 remains as the base and (1 - 0.5) * 0.9 is
  // the part that decays, so the two add up to the peak of 0.9.
  EXPECT_EQ(block->ampEnv.baseLevel[0], 0.45f);
  EXPECT_EQ(block->ampEnv.fallSpan[0], 0.45f);
  EXPECT_EQ(block->ampEnv.stageMult[0], 0.99990064f);
  EXPECT_EQ(block->ampEnv.phase[0], 0.0f);
  EXPECT_EQ(block->ampEnv.level[0], 1.0f);

  Start(0, 1, trigger);
  const auto& gate = Player().GetGateEnvParams();
  // All four lanes are checked, although only lane 1 was started: the gate's parameters replace
  // the whole block's, those just set for lane 0 included.
  for (unsigned int l = 0; l < 4; ++l) EXPECT_EQ(block->ampEnvParams.decayMult[l], gate.decayMult[l]) << l;
  EXPECT_EQ(block->ampEnvParams.chokeMult, gate.chokeMult);
  EXPECT_EQ(block->ampEnv.baseLevel[1], 0.9f) << "sustain 1 times the velocity factor";
  EXPECT_EQ(block->ampEnv.fallSpan[1], 0.0f);
}

TEST_F(TriggerValues, ModulationEnvelopesStartAtAQuarterRateWithTheirTimesMoved) {
  ClearMatrix();
  // A quarter of 48000 Hz. The rate belongs to the block's state, so it has to be set again after
  // each later rig run.
  for (unsigned int e = 0; e < 3; ++e) block->modEnvParams[e].outputRate = Vantor::Vec::Splat(12000.0f);
  TriggerTesting::ModEnv(PlayerGroup(), 0) = {V4{0.3f, 0.2f, 0.4f, 0.5f}, 0.25f, 0.5f};
  TriggerTesting::ModEnv(PlayerGroup(), 1) = {V4{0.9f, 0.1f, 0.9f, 0.9f}, 0.0f, 1.0f};
  Trigger trigger;
  trigger.velocity = 0.6f;
  block->modulation[Slot::kModEnvAttack1 + 1][0] = 0.5f;
  block->modulation[Slot::kModEnvDecay1 + 1][0] = 0.5f;
  Start(8, 0, trigger);
  const auto& first = block->modEnvParams[0];
  // Attack 0.3 lasts 10 * 0.3^4 = 0.081 s, or 972 samples at 12000 Hz, and the step is 1/972. The
  // hold of 0.2 takes 192 samples, and 1 + 192/972 = 1.19753.
  EXPECT_EQ(first.attackStep[0], 0.00102880655f);
  EXPECT_EQ(first.holdEnd[0], 1.19753087f);
  EXPECT_EQ(first.decayMult[0], 0.999024868f);
  EXPECT_EQ(first.releaseMult[0], 0.999601007f);
  // Velocity 0.6 at amount 0.5 gives the factor 0.8, so the sustain of 0.25 becomes 0.2 and the
  // remaining 0.75 becomes 0.6.
  EXPECT_EQ(block->modEnv[0].baseLevel[0], 0.2f);
  EXPECT_EQ(block->modEnv[0].fallSpan[0], 0.6f);
  EXPECT_EQ(block->modulation[Slot::kModEnvelope1][0], 0.0f) << "its source cleared";
  EXPECT_NE(block->modEnvParams[1].attackStep[0], 8.33333252e-06f) << "no offsets without flag 7";

  // The matrix start resets the destinations; the offsets come from connections.
  Connect(kSrcVelocity, kDstModEnvAtk[1], 1.0f);
  Connect(kSrcVelocity, kDstModEnvDcy[1], 1.0f);
  // Both connections ran the rig, so the envelope, the rate and the velocity cell are all set up
  // once more before the start.
  TriggerTesting::ModEnv(PlayerGroup(), 1) = {V4{0.9f, 0.1f, 0.9f, 0.9f}, 0.0f, 1.0f};
  block->modEnvParams[1].outputRate = Vantor::Vec::Splat(12000.0f);
  block->modulation[Slot::kModVelocity][0] = 0.5f;
  trigger.velocity = 0.5f;
  Start(8 | 128, 0, trigger);
  // The attack of 0.9 plus 0.5 clamps to 1, which is 10 s or 120000 samples. The decay offset
  // moves the release as well, which is why both multipliers below are equal.
  EXPECT_EQ(block->modEnvParams[1].attackStep[0], 8.33333252e-06f);
  EXPECT_EQ(block->modEnvParams[1].holdEnd[0], 1.00010002f);
  EXPECT_EQ(block->modEnvParams[1].decayMult[0], 0.999975562f);
  EXPECT_EQ(block->modEnvParams[1].releaseMult[0], 0.999975562f);
}

TEST_F(TriggerValues, LfosStartAtTheirPhaseAndLockedOnesAtTheSongsPlace) {
  ClearMatrix();
  alignas(16) DSP::Integral32 values[4] = {DSP::Integral32(0.0f), DSP::Integral32(0.0f), DSP::Integral32(0.5f),
                                           DSP::Integral32(2)};
  GroupImpl::GroupLfo& lfo = TriggerTesting::Lfo(PlayerGroup(), 0);
  TriggerTesting::SetCounts(PlayerGroup(), 0, 1);
  // The group's page now points at the local array, so writing values[1] is enough to change the
  // phase that the next start reads.
  lfo.page = {values, 4};
  lfo.shapeMix = 0.0f;  // the triangle
  struct Row {
    std::int32_t mode;
    std::uint32_t tick;
    float phase;
    float expectedPhase, expectedValue;
  };
  // The stored phase is the set phase plus 0.25, wrapped into -0.5 up to but not including 0.5,
  // and the triangle is 4 * |phase| - 1: phase 0.1 is stored as 0.35 and gives 0.4. Mode 2 adds
  // the song's place in the cycle: tick 1000 is 232 ticks into a cycle of 384, and 0.604167 + 0.25
  // - 1 = -0.145833. Mode 1 ignores the tick.
  const Row rows[] = {{0, 0, 0.0f, 0.25f, 0.0f},       {0, 0, 0.25f, -0.5f, 1.0f},
                      {0, 0, 0.5f, -0.25f, 0.0f},      {0, 0, 0.75f, 0.0f, -1.0f},
                      {0, 0, 1.0f, 0.25f, 0.0f},       {0, 0, 0.1f, 0.35000002f, 0.4000001f},
                      {2, 96, 0.0f, -0.5f, 1.0f},      {2, 480, 0.0f, -0.5f, 1.0f},
                      {2, 1000, 0.0f, -0.14583325f, -0.41666698f}, {2, 0, 0.0f, 0.25f, 0.0f},
                      {1, 1000, 0.0f, 0.25f, 0.0f}};
  for (const Row& row : rows) {
    const Nodal::ClockEvent clock = Clock(0, row.tick);
    // The clock event reaches the group only through a run of the rig, so the LFO is set up after
    // it, for each row anew.
    RunBlock(false, &clock);
    lfo.page = {values, 4};
    lfo.shapeMix = 0.0f;
    lfo.syncMode = row.mode;
    lfo.cycleTicks = 384;
    lfo.cycleTicksInverse = 1.0f / 384.0f;
    values[1] = DSP::Integral32(row.phase);
    TriggerTesting::SetCounts(PlayerGroup(), 0, 1);
    StartWith(16);
    EXPECT_EQ(block->lfoPhase[0][0], row.expectedPhase) << row.mode << " " << row.tick << " " << row.phase;
    EXPECT_EQ(block->modulation[Slot::kModLfo1][0], row.expectedValue) << row.mode << " " << row.tick;
  }
  // Locked before its period is known: no offset.
  const Nodal::ClockEvent clock = Clock(0, 1000);
  RunBlock(false, &clock);
  lfo.page = {values, 4};
  lfo.shapeMix = 0.0f;
  lfo.syncMode = 2;
  // A cycle of 0 ticks stands for an unknown period. The start then uses the set phase alone,
  // although the song is at tick 1000.
  lfo.cycleTicks = 0;
  TriggerTesting::SetCounts(PlayerGroup(), 0, 1);
  StartWith(16);
  EXPECT_EQ(block->lfoPhase[0][0], 0.25f);
}

TEST_F(TriggerValues, TwoRandomValuesPerStartFromTheEnginesOwnGenerator) {
  ClearMatrix();
  Player().SetRandomState(0);
  StartWith(4);
  EXPECT_EQ(block->modulation[Slot::kModRandom1][0], -0.34485242f);
  EXPECT_EQ(block->modulation[Slot::kModRandom2][0], -0.32504544f);
  // The second value is this state read as a signed number and scaled: -698016724 / 2^31 *
  // 1.0000187 = -0.325045. The scale is slightly above 1, so draws can pass 1 by a hair, as the
  // two limits below show.
  EXPECT_EQ(static_cast<std::int32_t>(Player().GetRandomState()), -698016724);
  StartWith(0);
  EXPECT_EQ(static_cast<std::int32_t>(Player().GetRandomState()), -698016724) << "no draw without flag 2";
  EXPECT_EQ(ReferenceRandom(0x7FFFFFFFu), 1.0000187f);
  EXPECT_EQ(ReferenceRandom(0x80000000u), -1.0000187f);
}

TEST_F(TriggerValues, EffectsAreUpdatedThenInitialisedSlotBySlot) {
  ClearMatrix();
  FxCalls().clear();
  StartWith(1, 1.0f, 3);
  // Two effects with two calls each. The update comes before the initialisation of the same state,
  // and the first effect is finished before the second begins.
  ASSERT_EQ(FxCalls().size(), 4u);
  EXPECT_TRUE(FxCalls()[0].update);
  EXPECT_FALSE(FxCalls()[1].update);
  EXPECT_EQ(FxCalls()[1].lane, 3u);
  EXPECT_EQ(FxCalls()[0].state, FxCalls()[1].state);
  EXPECT_EQ(FxCalls()[2].values[0], block->fxCurrent[4]) << "the third position's values";
  EXPECT_EQ(FxCalls()[2].mods[0][3], block->modulation[Slot::kModFX1A + 4][3]);
  EXPECT_NE(FxCalls()[2].state, FxCalls()[0].state);
  FxCalls().clear();
  StartWith(0);
  EXPECT_TRUE(FxCalls().empty());
}

class TriggerSelection : public VoiceTest {
 protected:
  unsigned int Selected() {
    // Finds the index by comparing addresses, which works because no two entries share a routine.
    // 256 lies outside the table and means that none matched.
    for (unsigned int index = 0; index < 256; ++index)
      if (GroupImpl::TriggerRoutine(index) == PlayerGroup().GetTriggerRoutine()) return index;
    return 256;
  }
};

TEST_F(TriggerSelection, TheIndexFollowsEveryRefresh) {
  AddZone("selection.wav", 1, 2000);
  Prepare();
  EXPECT_EQ(Selected(), 0u);
  PlayerGroup().EnableAmpEnv(true);
  Prepare();
  EXPECT_EQ(Selected(), 2u);
  PlayerGroup().EnableAmpEnv(false);
  Prepare();
  EXPECT_EQ(Selected(), 0u);

  Nodal::Matrix::Component& matrix = PlayerGroup().GetMatrix();
  matrix.AddConnection({true, kSrcRandom1, kDstPitch, 0.5f});
  Prepare();
  EXPECT_EQ(Selected(), 4u);
  matrix.RemoveConnection(0);
  Prepare();
  EXPECT_EQ(Selected(), 0u) << "rebuilt from scratch: nothing of the removed connection is left";

  // An amount of 0 still counts: the source in use sets flag 3, not the strength of the
  // connection.
  matrix.AddConnection({true, kSrcModEnv[1], kDstAmp, 0.0f});
  Prepare();
  EXPECT_EQ(Selected(), 8u);
  EXPECT_EQ(PlayerGroup().GetModEnvCount(), 2u) << "the second envelope alone starts both";
  matrix.RemoveConnection(0);

  matrix.AddConnection({true, kSrcVelocity, kDstLoop, 0.5f});
  Prepare();
  EXPECT_EQ(Selected(), 32u);
  rig.Run({NoteOn(0, 0)});
  const auto& block = static_cast<const VoiceBlockImpl&>(*PlayerGroup().GetVoiceBlocks(Player().GetAccess()).GetLast());
  // Velocity is connected to the loop and not to the start, so flag 5 is set while the range stays
  // the full 2000 frames, 0 to 1999.
  EXPECT_EQ(block.rangeFirst[0], 0.0f) << "the trim window: Start is 0";
  EXPECT_EQ(block.rangeLast[0], 1999.0f);
}

TEST_F(TriggerSelection, TheLfoPageGivesTheWaveAndALockedLfoItsCycleInTicks) {
  network->SetVariable(Engine::kPPQ, DSP::Integral32(384));
  GroupImpl& group = PlayerGroup();
  group.SetLfoSyncMode(0, 2);
  Prepare();
  Nodal::Param::Allocation& allocation = group.GetParameters().GetAllocation();
  // The allocation is addressed by parameter index, and the distance of the LFO's page from the
  // main page gives the index of its first parameter.
  const auto first = static_cast<unsigned int>(group.GetLfoPage(0).GetData() - group.GetMainPage().GetData());
  struct Row {
    float shape, speed;
    float mix, drive;
  };
  // "1/4" at "One": 384 ticks a cycle.
  for (const Row& row : {Row{0.5f, 4.0f / 7.0f, 1.0f, 2.0000026f}, Row{0.0f, 4.5f / 7.0f, 0.0f, 2.0000026f},
                         Row{1.0f, 4.0f / 7.0f, 1.0f, 101.0f}}) {
    allocation.SetValueMT(first, DSP::Integral32(row.shape));
    allocation.SetValueMT(first + 2, DSP::Integral32(row.speed));
    // Runs the page's routine directly, so the new values take effect without a prepare step.
    GroupImpl::ParametersRoutine(GroupImpl::kLfoPage)(group);
    const GroupImpl::GroupLfo& lfo = group.GetLfo(0);
    // Shape 0 to 0.5 takes the mix from 0 to 1 at an unchanged drive; at shape 1 the mix is still
    // 1 and the drive has gone up to 101. Speeds 4/7 and 4.5/7 both give 384 ticks, so a value
    // between two steps falls back to the lower one.
    EXPECT_EQ(lfo.shapeMix, row.mix) << row.shape;
    EXPECT_NEAR(lfo.shapeDrive, row.drive, row.drive * 1e-3f) << row.shape;
    // The tolerance is the error bound of the SSE reciprocal estimate, 1.5 * 2^-12. The inverse of
    // the cycle is compared exactly.
    EXPECT_NEAR(lfo.shapeDriveInverse * lfo.shapeDrive, 1.0f, 1.5f / 4096.0f) << row.shape;
    EXPECT_EQ(lfo.cycleTicks, 384u);
    EXPECT_EQ(lfo.cycleTicksInverse, 1.0f / 384.0f);
  }
}

TEST_F(TriggerValues, SixtyFourStartsOfEveryFeatureNeitherAllocateNorLock) {
  Trigger trigger;
  // One start with all flags runs before the counter exists, so that work done only on a first
  // start is not counted.
  Start(255, 0, trigger);
  FxCalls().clear();
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int i = 0; i < 64; ++i) Start(255, i % 4, trigger);
  // Stopped before the checks, whose own allocations would otherwise be counted.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(FxCalls().size(), 64u * 4u);
}

}  // namespace
}  // namespace Sampler::Testing
