/*
 * Calls the group's render routines directly, by index, on voice blocks whose routine and effect
 * callbacks are swapped for functions that write to one shared log. The fixture starts three
 * notes, fills the resulting blocks with random state, and can snapshot and restore it, so that a
 * member and the reference start from the same bytes. A run restores, installs the spies, clears
 * the log, renders, then gathers the log, the state, the settle flags and the next routine.
 * Further tests pin how spans are cut, how the sub-step counter carries over and what a group
 * without blocks does.
 */
#include "audio/sampler/tests/VoiceTesting.h"
#include "audio/sampler/tests/GroupRenderReference.h"

#include "audio/network/MatrixComponent.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

// The group render family against its flag rules: each member, run on
// randomised voice blocks whose render routine is a spy and whose effects
// record their Update calls, does what a reference with run-time flag
// tests (written here, apart from the family's frame) does, call for call
// and bit for bit; and the frame's edge cases, counter cases and timing.

namespace Sampler::Testing {
namespace {

using V4 = Vantor::Vec::TypeV4;
using Vantor::Vec::Splat;
using Slot = VoiceBlockState::ModulationSlot;

/// What the spy and the recording effects saw, in order.
struct Call {
  const void* who;        ///< the block rendered, or the effect's state
  unsigned int samples;   ///< frames rendered; for an effect ~0u
  unsigned int offset;    ///< the frame's first sample in the group's left channel
  std::uint64_t digest;   ///< the block's render state (or the effect's inputs) at the call
  bool operator==(const Call&) const = default;
};

// The spy and the effect callbacks are plain function pointers with nowhere to carry a log, so
// they share this static one, and a run must clear it first.
std::vector<Call>& Calls() {
  static std::vector<Call> calls = ReservedLog<Call>();
  return calls;
}

// 64-bit FNV-1a with unsigned wrap-around. It reads raw bytes, so 0.0f and -0.0f give different
// digests although they compare equal.
std::uint64_t Digest(const void* bytes, std::size_t size) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
  return hash;
}

// The offset is a pointer difference, so info must point into the group's own left channel. Taking
// the block as its VoiceBlockState base keeps VoiceBlockImpl's own members out of the digest.
void Spy(GroupImpl& group, VoiceBlockImpl& block, const BufferInfo& info, unsigned int samples) noexcept {
  const auto offset = static_cast<unsigned int>(info.channels[BufferInfo::kLeft] - group.GetChannel(BufferInfo::kLeft));
  const VoiceBlockState& state = block;
  LogIfRoom(Calls(), {&block, samples, offset, Digest(&state, sizeof(VoiceBlockState))});
}

// Hashes six floats picked from different lanes and entries, as the pointers don't tell how long
// the arrays are.
void RecordUpdate(void* state, const V4& voicePitch, const float* values, const V4* modulation) noexcept {
  const float seen[] = {voicePitch[0], voicePitch[3], values[0], values[1], modulation[0][0], modulation[1][2]};
  LogIfRoom(Calls(), {state, ~0u, 0, Digest(seen, sizeof(seen))});
}

class GroupRenderTest : public VoiceTest {
 protected:
  // The connections together raise all seven matrix flags. The middle effect slot is off, which
  // leaves two active effects whose parameter bases have a gap between them. The notes come last
  // because the voice blocks exist only once notes play.
  GroupRenderTest() {
    AddZone("mono.wav", 1);
    AddZone("stereo.wav", 2).EnableLoop(true);
    GroupImpl& group = PlayerGroup();
    const Nodal::Matrix::Connection connections[] = {
        {true, kSrcLfo[1], kDstPitch, 0.5f}, {true, kSrcModEnv[1], kDstAmp, 0.5f}, {true, kSrcCC1, kDstPan, 0.5f},
        {true, kSrcLfo[0], kDstFX[0], 0.5f}, {true, kSrcLfo[0], kDstLoop, 0.5f},  {true, kSrcPB, kDstFX[4], -0.25f}};
    for (const Nodal::Matrix::Connection& connection : connections) group.GetMatrix().AddConnection(connection);
    const Nodal::VoiceFX::Map& effects = Player().GetTables().GetVoiceFXMap();
    Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 0, {effects.GetType(1).key, true, 0});
    Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 1, {effects.GetType(1).key, false, 0});
    Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 2, {effects.GetType(1).key, true, 0});
    Prepare();
    rig.Run({NoteOn(0, 0), NoteOn(0, 1), NoteOn(0, 2)});
  }

  GroupImpl& Group() const { return PlayerGroup(); }
  // Runs from the list's last block to its first, which is also the order in which the members
  // render them.
  std::vector<VoiceBlockImpl*> Blocks() const {
    std::vector<VoiceBlockImpl*> blocks;
    for (auto* at = Group().GetVoiceBlocks(Player().GetAccess()).GetLast(); at; at = at->GetPrevious())
      blocks.push_back(static_cast<VoiceBlockImpl*>(at));
    return blocks;
  }
  /// Every block renders through the spy and its effects record.
  void Spy() const {
    // GetNumActive bounds the walk along the effect chain; the pointer fetched after the last
    // effect is not read. Testing::Spy is qualified because this method hides the free function of
    // that name.
    for (VoiceBlockImpl* block : Blocks()) {
      block->renderRoutine = &Testing::Spy;
      Nodal::VoiceFX::Instance* effect = block->fxEntries;
      for (unsigned int i = 0; i < Group().GetHeldVoiceFX().GetNumActive(); ++i, effect = effect->GetNext())
        effect->callbacks.Update = &RecordUpdate;
    }
  }
  BufferInfo Span(unsigned int offset = 0) const {
    BufferInfo info{Splat(2.0f), Player().GetVoiceBuffer(), {}};
    for (unsigned int c = 0; c < BufferInfo::kChannels; ++c) info.channels[c] = Group().GetChannel(c) + offset;
    return info;
  }
  /// The calls of member index over a span of count samples starting at offset.
  std::vector<Call> RenderBy(unsigned int index, std::uint32_t count, unsigned int offset = 0) const {
    // The returned vector is a copy, so a later run can't change a result that the caller still
    // holds.
    Spy();
    Calls().clear();
    GroupImpl::RenderRoutine(index)(Group(), Span(offset), count);
    return Calls();
  }
  /// The frames of each call for block.
  static std::vector<unsigned int> Samples(const std::vector<Call>& calls, const void* block) {
    std::vector<unsigned int> samples;
    for (const Call& call : calls)
      if (call.who == block) samples.push_back(call.samples);
    return samples;
  }
  /// Random render state in every block: values, glides, levels, effect
  /// values, loops, envelopes, LFO phases, sources and counters.
  void Randomise(std::mt19937& random) const {
    // Draws lie in [-1, 1) and are then scaled: loop lengths span 500 to 1500, attack steps 0.01
    // to 0.09. Envelope phases span 0 to 2 around a hold that ends at 1.5, so lanes can fall on
    // either side of it.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto vector = [&] { return V4{unit(random), unit(random), unit(random), unit(random)}; };
    for (VoiceBlockImpl* block : Blocks()) {
      block->pitchCurrent = vector() * Splat(3.0f);
      block->glideTarget = vector();
      block->glideCurrent = vector();
      block->levelCurrent = vector();
      for (float& value : block->fxCurrent) value = unit(random);
      block->loopLengthBase = Splat(1000.0f) + vector() * Splat(500.0f);
      block->loopStart = Splat(100.0f) + vector();
      block->controllers = vector();
      for (unsigned int i = 0; i < VoiceBlockState::kLfos; ++i) block->lfoPhase[i] = vector() * Splat(0.5f);
      for (unsigned int e = 0; e < VoiceBlockState::kModEnvelopes; ++e) {
        block->modEnvParams[e].attackStep = Splat(0.05f) + vector() * Splat(0.04f);
        block->modEnvParams[e].holdEnd = Splat(1.5f);
        block->modEnv[e].phase = Splat(1.0f) + vector();
        block->modEnv[e].stageMult = Splat(0.99f);
        block->modEnv[e].fallSpan = Splat(0.5f);
      }
      for (unsigned int slot = 0; slot < Slot::kModStart; ++slot) block->modulation[slot] = vector();
      block->modulation[Slot::kModLfoAmount1] = block->modulation[Slot::kModLfoAmount1 + 1] = Splat(1.0f) + vector();
      // 0 to 3 samples already counted towards the next step of four, so a span can begin in the
      // middle of a step.
      block->subStepSamples = static_cast<std::uint32_t>(random() % 4);
    }
  }
  struct Snapshot {
    std::vector<VoiceBlockState> states;
  };
  Snapshot Take() const {
    Snapshot snapshot;
    for (VoiceBlockImpl* block : Blocks()) snapshot.states.push_back(*block);
    return snapshot;
  }
  void Restore(const Snapshot& snapshot) const {
    const std::vector<VoiceBlockImpl*> blocks = Blocks();
    // Blocks and states are matched by position: the list must hold the same blocks, in the same
    // order, as when the snapshot was taken.
    for (std::size_t i = 0; i < blocks.size(); ++i)
      std::memcpy(static_cast<VoiceBlockState*>(blocks[i]), &snapshot.states[i], sizeof(VoiceBlockState));
  }
  bool SameStates(const Snapshot& a, const Snapshot& b) const {
    for (std::size_t i = 0; i < a.states.size(); ++i)
      if (std::memcmp(&a.states[i], &b.states[i], sizeof(VoiceBlockState)) != 0) return false;
    return true;
  }
  /// What member index does to the state of before over count samples.
  struct Outcome {
    Snapshot after;
    std::vector<Call> calls;
    std::uint8_t settle;
    GroupImpl::RenderFn next;
  };
  // Must run before RunReference. For a member that stores nothing, next is the routine found
  // before the run; RunReference looks it up after this run, so a member such as 8 that selected
  // another routine would make the two outcomes differ.
  Outcome RunMember(unsigned int index, const Snapshot& before, std::uint32_t count) {
    Restore(before);
    const GroupImpl::RenderFn previous = Group().GetRenderRoutine();
    std::vector<Call> calls = RenderBy(index, count);
    const bool stores = (index & 7u) != 0;
    return {Take(), calls, stores ? Group().GetSettleFlags() : std::uint8_t{0xFF},
            stores ? Group().GetRenderRoutine() : previous};
  }
  Outcome RunReference(unsigned int index, const Snapshot& before, std::uint32_t count) {
    Restore(before);
    const GroupImpl::RenderFn previous = Group().GetRenderRoutine();
    Spy();
    Calls().clear();
    // The reference returns its settle flags, and the expected routine is worked out from them.
    // With the fixture's matrix flags, settle flags of 5 give 5 | 0x7F = 127.
    const std::uint8_t settle = GroupRenderReference(index, Group(), Span(), count);
    const bool stores = (index & 7u) != 0;
    return {Take(), Calls(), stores ? settle : std::uint8_t{0xFF},
            stores ? GroupImpl::RenderRoutine(settle | Group().GetMatrixFlags()) : previous};
  }
};

TEST_F(GroupRenderTest, TheFixtureHasTwoBlocksTwoEffectsAndEveryKindOfStepSource) {
  ASSERT_EQ(Blocks().size(), 2u);
  std::vector<unsigned int> parameters;
  Nodal::VoiceFX::Instance* effect = Blocks()[0]->fxEntries;
  for (unsigned int i = 0; i < Group().GetHeldVoiceFX().GetNumActive(); ++i, effect = effect->GetNext())
    parameters.push_back(effect->parameterBase);
  // Two values per slot: index 0 starts at 0 and index 2 at 4. The disabled slot between them
  // still takes up its two.
  EXPECT_EQ(parameters, (std::vector<unsigned int>{0, 4})) << "slots 1 and 3";
  EXPECT_EQ(Group().GetLfoCount(), 2u);
  EXPECT_EQ(Group().GetModEnvCount(), 2u);
  EXPECT_EQ(Group().GetMatrixFlags(), 0x7Fu) << "pitch, effects, amp and pan, loop, controllers, envelopes, LFOs";
}

TEST_F(GroupRenderTest, EveryMemberDoesWhatTheRunTimeReferenceDoes) {
  std::mt19937 random(24);
  for (unsigned int index = 0; index < 256; ++index) {
    Randomise(random);
    // 1 to 127 samples: spans shorter than a step of four, spans with a tail and spans without
    // one.
    const std::uint32_t count = 1 + random() % 127;
    const Snapshot before = Take();
    const Outcome member = RunMember(index, before, count);
    const Outcome reference = RunReference(index, before, count);
    ASSERT_EQ(member.calls, reference.calls) << "member " << index << " over " << count;
    EXPECT_TRUE(SameStates(member.after, reference.after)) << "member " << index << " over " << count;
    EXPECT_EQ(member.settle, reference.settle) << index;
    EXPECT_EQ(member.next, reference.next) << index;
  }
}

TEST_F(GroupRenderTest, FlagSevenAddsNothingToAMemberWithLfosAndSomethingToEveryOther) {
  std::mt19937 random(7);
  for (unsigned int index = 0; index < 128; ++index) {
    Randomise(random);
    const Snapshot before = Take();
    // 39 is 9 * 4 + 3. Bit 7 makes a member without LFOs count samples, so the counter ends
    // elsewhere and the pair differs even where both cut the span alike, as 8 and 136 do. A
    // multiple of four would bring the counter back to its start. From 64 on, the lower member
    // counts already.
    const Outcome without = RunMember(index, before, 39);
    const Outcome with = RunMember(index + 128, before, 39);
    const bool alike = without.calls == with.calls && SameStates(without.after, with.after);
    EXPECT_EQ(alike, index >= 64) << index << " and " << index + 128;
  }
}

TEST_F(GroupRenderTest, EveryEntryIsADifferentRoutine) {
  std::set<GroupImpl::RenderFn> entries;
  // The set drops repeats. Members 64 to 127 act like those 128 above them, yet need separate
  // addresses here, so a build that folds identical functions could fail this.
  for (unsigned int index = 0; index < 256; ++index) entries.insert(GroupImpl::RenderRoutine(index));
  EXPECT_EQ(entries.size(), 256u);
}

TEST_F(GroupRenderTest, TheFrameCutsSpansAsItsRulesSay) {
  struct Case {
    unsigned int index;
    std::uint32_t count;
    std::vector<unsigned int> samples;
  };
  // Whole steps come first, then one call for the rest, even when that is 0: member 0 steps by 32,
  // so 64 gives 32, 32, 0. The other members listed step by 4, so 10 gives 4, 4, 2.
  const Case cases[] = {
      {0, 64, {32, 32, 0}}, {0, 37, {32, 5}},          {0, 20, {20}},    {0, 0, {0}},
      {1, 3, {3}},          {255, 10, {4, 4, 2}},      {255, 0, {0}},    {8, 11, {4, 4, 3}},
      {64, 4, {4, 0}},      {128, 33, {4, 4, 4, 4, 4, 4, 4, 4, 1}},
  };
  for (const Case& c : cases) {
    const std::vector<Call> calls = RenderBy(c.index, c.count);
    for (VoiceBlockImpl* block : Blocks())
      EXPECT_EQ(Samples(calls, block), c.samples) << "member " << c.index << " over " << c.count;
  }
}

TEST_F(GroupRenderTest, EveryBlockStartsAtTheSpansFirstSample) {
  // Eight samples from 16 make two steps, at 16 and 20, and an empty tail call at 24. Effect
  // entries log an offset of 0 and are filtered out below.
  const std::vector<Call> calls = RenderBy(1, 8, 16);
  std::vector<std::pair<const void*, unsigned int>> seen;
  for (const Call& call : calls)
    if (call.samples != ~0u) seen.emplace_back(call.who, call.offset);
  const std::vector<VoiceBlockImpl*> blocks = Blocks();
  const std::vector<std::pair<const void*, unsigned int>> expected = {
      {blocks[0], 16}, {blocks[0], 20}, {blocks[0], 24}, {blocks[1], 16}, {blocks[1], 20}, {blocks[1], 24}};
  EXPECT_EQ(seen, expected) << "in list order, the second block on top of the first";
}

TEST_F(GroupRenderTest, TheCounterCatchesUpTheLfosOfSpanTails) {
  struct Case {
    unsigned int index;
    std::uint32_t counter, count, after, advances;
  };
  // Counter plus span gives one advance per full four and keeps the remainder: 3 + 5 = 8 is two
  // advances and 0 left, 1 + 8 = 9 is two and 1 left. Members 32 and 16 leave the counter alone;
  // 128 counts without moving the phase.
  const Case cases[] = {
      {64, 0, 3, 3, 0}, {64, 2, 3, 1, 1}, {64, 3, 5, 0, 2}, {64, 1, 8, 1, 2}, {64, 2, 0, 2, 0},
      {32, 3, 11, 3, 0}, {128, 2, 3, 1, 0}, {16, 3, 7, 3, 0}, {255, 3, 5, 0, 2},
  };
  // A power of two, so one or two steps add up exactly in float and the phase can be compared for
  // equality.
  const float step = 1.0f / 1024.0f;
  const_cast<GroupImpl::GroupLfo&>(Group().GetLfo(0)).phaseStep = step;
  for (const Case& c : cases) {
    VoiceBlockImpl& block = *Blocks()[0];
    block.subStepSamples = c.counter;
    block.lfoPhase[0] = Splat(0.0f);
    RenderBy(c.index, c.count);
    EXPECT_EQ(block.subStepSamples, c.after) << "member " << c.index << ", " << c.counter << " + " << c.count;
    EXPECT_EQ(block.lfoPhase[0][0], static_cast<float>(c.advances) * step)
        << "member " << c.index << ", " << c.counter << " + " << c.count;
  }
}

TEST_F(GroupRenderTest, ATwoHertzLfoKeepsItsPeriodOverSpansOfSixtyTwoSamples) {
  // 2 Hz at 48 kHz: one cycle in 24000 samples, 6000 control steps.
  const_cast<GroupImpl::GroupLfo&>(Group().GetLfo(0)).phaseStep = 1.0f / 6000.0f;
  VoiceBlockImpl& block = *Blocks()[0];
  block.subStepSamples = 0;
  block.lfoPhase[0] = Splat(0.125f);
  std::uint32_t rendered = 0;
  // 387 spans of 62 make 23994 samples, and the last call adds the other 6. Since 62 is 15 steps
  // and 2 samples, dropping the tails would give 387 * 15 + 1 = 5806 steps instead of 6000.
  for (; rendered + 62 <= 24000; rendered += 62) RenderBy(64, 62);
  RenderBy(64, 24000 - rendered);
  // The phase has to wrap to come back to 0.125 and not reach 1.125. The tolerance covers the
  // rounding of 1/6000 added 6000 times.
  EXPECT_NEAR(block.lfoPhase[0][0], 0.125f, 1e-3f) << "a whole cycle, however the spans fall";
  EXPECT_EQ(block.subStepSamples, 0u);
}

TEST_F(GroupRenderTest, AGroupWithoutBlocksStoresAndSelectsOnlyInTheGlidingMembers) {
  player.Panic();
  for (int i = 0; i < 40 && !Blocks().empty(); ++i) rig.Run();
  ASSERT_TRUE(Blocks().empty());
  GroupImpl& group = Group();
  group.GetParameters().GetAllocation().SetValueMT(0, DSP::Integral32(5.0f));
  rig.Run();
  // Member 8 has none of bits 0 to 2, so it stores and selects nothing. Member 1 does both: with
  // no block to keep a bit set the flags are 0, and the matrix flags alone choose the routine.
  GroupImpl::RenderRoutine(8)(group, Span(), 64);
  const GroupImpl::RenderFn unchanged = group.GetRenderRoutine();
  GroupImpl::RenderRoutine(1)(group, Span(), 64);
  EXPECT_EQ(group.GetSettleFlags(), 0u);
  EXPECT_EQ(group.GetRenderRoutine(), GroupImpl::RenderRoutine(group.GetMatrixFlags()));
  EXPECT_EQ(unchanged, group.GetRenderRoutine()) << "the last block run already selected the matrix's member";
}

TEST_F(GroupRenderTest, ASettleBitStaysUntilTheLastBlockHasSettled) {
  const std::vector<VoiceBlockImpl*> blocks = Blocks();
  // Target and current start at the group's level, so nothing glides until one lane of the second
  // block is moved by 0.5. The flags are gathered over the blocks: that one lane keeps bit 2 set.
  for (VoiceBlockImpl* block : blocks) block->levelTarget = block->levelCurrent = Group().GetLevelVector();
  blocks[1]->levelCurrent[2] = Group().GetLevelVector()[2] + 0.5f;
  RenderBy(4, 3);
  EXPECT_EQ(Group().GetSettleFlags(), 4u) << "a send level alone keeps bit 2: the second block still moves";
  blocks[1]->levelCurrent = Group().GetLevelVector();
  RenderBy(4, 3);
  EXPECT_EQ(Group().GetSettleFlags(), 0u);
  RenderBy(1, 3);
  EXPECT_EQ(Group().GetSettleFlags() & ~1u, 0u) << "member 1 stores only bit 0";
}

TEST_F(GroupRenderTest, TheFullMemberNeitherAllocatesNorLocks) {
  // Installing the spies builds a vector of blocks, so it must come before the counter starts. The
  // counter stops before the checks so that they can't add to it.
  Spy();
  Calls().clear();
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int block = 0; block < 32; ++block) GroupImpl::RenderRoutine(255)(Group(), Span(), 128);
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace Sampler::Testing
