/*
 * Calls the members of the sampler's routine tables directly by index, where playback would pick
 * just the one that fits the current state, and checks the output or the lanes after each call.
 * The fixture prepares a group and starts notes first, because the routines work on blocks that
 * voices occupy. In several tables the bits of the index say what a member does, and those tests
 * derive the expected result from the same bits. State carries over from one call to the next
 * within a test, so the order of the loops matters.
 */
#include "audio/sampler/tests/VoiceTesting.h"

#include "audio/network/MatrixComponent.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/system/VecMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Every member of every family runs once on a live block (the sanitizers
// watch its reads and writes): the group modulates with every kind of
// source, plays a mono and a stereo zone and has two voice effects, one of
// them stereo only.

namespace Sampler::Testing {
namespace {

using V4 = Vantor::Vec::TypeV4;

bool IsFinite(V4 lanes) {
  for (int lane = 0; lane < 4; ++lane)
    if (!std::isfinite(lanes[lane])) return false;
  return true;
}

// The steps of SetUp depend on each other: zones, connections and effects have to be in place
// before Prepare, and the notes come last so that they start voices on the finished group.
class FamilyTest : public VoiceTest {
 protected:
  // In SetUp: the test's folder does not exist while the fixture is
  // constructed, and the zones' files used to land in "/", shared by every
  // test process running at the same time.
  void SetUp() override {
    VoiceTest::SetUp();
    mono = &AddZone("mono.wav", 1);
    stereo = &AddZone("stereo.wav", 2);
    stereo->EnableLoop(true);
    GroupImpl& group = PlayerGroup();
    const Nodal::Matrix::Connection connections[] = {
        {true, kSrcLfo[1], kDstPitch, 0.5f},      {true, kSrcModEnv[1], kDstAmp, 0.5f},
        {true, kSrcRandom1, kDstPan, 0.5f},       {true, kSrcCC1, kDstFX[1], 0.5f},
        {true, kSrcModEnv[0], kDstStart, 0.25f},  {true, kSrcLfo[0], kDstLoop, 0.5f},
        {true, kSrcModEnv[0], kDstAmpEnvAtk, 0.2f}, {true, kSrcModEnv[0], kDstModEnvAtk[1], 0.2f}};
    for (const Nodal::Matrix::Connection& connection : connections) group.GetMatrix().AddConnection(connection);
    const Nodal::VoiceFX::Map& effects = Player().GetTables().GetVoiceFXMap();
    // One of the two types works in stereo only, and with it the group's whole effect processor
    // reports stereo.
    Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 0, {effects.GetType(1).key, true, 0});
    Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 1, {effects.GetType(12).key, true, 0});
    Prepare();
    rig.Run({NoteOn(0, 0), NoteOn(0, 1), NoteOn(0, 2)});
  }

  // The cast is unchecked and relies on the pool holding only VoiceBlockImpl. The reference is
  // useful as long as the notes from SetUp keep the block in the group's list.
  VoiceBlockImpl& FirstBlock() const {
    return static_cast<VoiceBlockImpl&>(*PlayerGroup().GetVoiceBlocks(Player().GetAccess()).GetLast());
  }
  BufferInfo Span() const {
    BufferInfo info{Vantor::Vec::Splat(2.0f), Player().GetVoiceBuffer(), {}};
    for (unsigned int c = 0; c < BufferInfo::kChannels; ++c) info.channels[c] = PlayerGroup().GetChannel(c);
    return info;
  }
  // Looks at 128 frames of both channels, which is more than the longest span requested below, 96
  // frames.
  bool OutputIsFinite() const {
    for (unsigned int i = 0; i < 128; ++i)
      if (!std::isfinite(rig.Channel(0, 0)[i]) || !std::isfinite(rig.Channel(0, 1)[i])) return false;
    return true;
  }

  Zone* mono = nullptr;
  Zone* stereo = nullptr;
};

TEST_F(FamilyTest, TheGroupUsesEveryKindOfModulationAndTwoEffects) {
  const GroupImpl& group = PlayerGroup();
  EXPECT_EQ(group.GetModEnvCount(), 2u);
  EXPECT_EQ(group.GetLfoCount(), 2u);
  EXPECT_EQ(group.GetHeldVoiceFX().GetNumActive(), 2u);
  EXPECT_TRUE(group.GetHeldVoiceFX().IsStereo());
  // Requires all of the lowest seven bits to be set, and the mask keeps higher bits out of the
  // comparison.
  EXPECT_EQ(group.GetMatrixFlags() & 0x7Fu, 0x7Fu) << "all but the table source";
  // Three notes need no more than three of a block's four lanes, so one block for each kind of
  // zone is enough.
  EXPECT_EQ(PlayerGroup().GetVoiceBlocks(Player().GetAccess()).GetCount(), 2u) << "a mono and a stereo block";
}

TEST_F(FamilyTest, EveryNoteTriggerMemberStartsALane) {
  GroupImpl& group = PlayerGroup();
  VoiceBlockImpl& block = FirstBlock();
  const Trigger trigger;
  for (unsigned int index = 0; index < 256; ++index) {
    // Lane 1 is started over again by every member, on top of whatever the one before it left
    // there.
    GroupImpl::TriggerRoutine(index)(group, block.voiceRefs[1], {mono, &trigger});
    EXPECT_GT(block.increment[1], 0.0) << index;
    EXPECT_TRUE(IsFinite(block.ampEnvParams.attackStep) && IsFinite(block.gainLeft)) << index;
  }
}

TEST_F(FamilyTest, EveryGroupRenderMemberRendersASpan) {
  GroupImpl& group = PlayerGroup();
  for (unsigned int index = 0; index < 256; ++index) {
    // The length runs from 37 to 96 frames and then starts over: index 59 gives 96, index 60 gives
    // 37 again. That covers odd lengths as well as multiples of four.
    GroupImpl::RenderRoutine(index)(group, Span(), 37 + index % 60);
    ASSERT_TRUE(OutputIsFinite()) << index;
  }
}

TEST_F(FamilyTest, EveryVoiceBlockMemberRendersUpToThirtyTwoFrames) {
  GroupImpl& group = PlayerGroup();
  VoiceBlockImpl& block = FirstBlock();
  for (unsigned int index = 0; index < 256; ++index) {
    // The remainder runs from 0 to 32, so the members also meet an empty span and the full 32
    // frames.
    ComponentImpl::VoiceBlockRoutine(index)(group, block, Span(), index % 33);
    ASSERT_TRUE(OutputIsFinite()) << index;
  }
}

// The upper four bits of the index name the lanes and bit 1 the amplitude envelope. Index 0x32
// gives lanes 0 and 1 their release factor and leaves 0.5 in lanes 2 and 3; index 0x30 names the
// same lanes without bit 1 and changes no factor.
TEST_F(FamilyTest, EveryReleaseMemberWithTheAmplitudeBitReleasesItsLanesOnly) {
  VoiceBlockImpl& block = FirstBlock();
  for (unsigned int index = 0; index < 256; ++index) {
    const V4 before = block.ampEnv.stageMult;
    // A known value in every lane makes it visible which lanes a member wrote.
    block.ampEnv.stageMult = Vantor::Vec::Splat(0.5f);
    GroupImpl::ReleaseRoutine(index)(block);
    for (unsigned int lane = 0; lane < 4; ++lane) {
      // The amplitude envelope releases only with bit 1 (the group sustains).
      const bool named = ((index >> (4 + lane)) & 1u) != 0 && (index & 2u) != 0;
      EXPECT_EQ(block.ampEnv.stageMult[lane], named ? block.ampEnvParams.releaseMult[lane] : 0.5f)
          << index << " lane " << lane;
    }
    block.ampEnv.stageMult = before;
  }
}

TEST_F(FamilyTest, EveryParameterPageMemberComputesItsPages) {
  GroupImpl& group = PlayerGroup();
  group.GetParameters().GetAllocation().SetValueMT(0, DSP::Integral32(7.0f));
  for (unsigned int index = 0; index < 128; ++index) {
    GroupImpl::ParametersRoutine(index)(group);
    // Only index 0 expects 0, as it computes no page and nothing has run before it. Index 1
    // computes the page with the pitch and sets 7. Index 2 leaves that page alone, but the 7 is
    // still there from the call before, so the loop has to count upwards.
    EXPECT_EQ(group.GetPitchVector()[0], (index & 1u) != 0 || index > 1 ? 7.0f : 0.0f) << index;
  }
  EXPECT_NEAR(group.GetLevelVector()[0], 1.0f, 1e-3f) << "the default gain tapers to about 1";
  EXPECT_EQ(group.GetAmpEnvSettings().velocity, 0.5f);
}

TEST_F(FamilyTest, EveryActivityMemberEndsTheLanesItTests) {
  player.Panic();
  // A choke falls to 5 % in 25 ms: under the floor in about 60 ms.
  for (int i = 0; i < 40; ++i) rig.Run();
  ASSERT_EQ(Voices().GetNumActive(), 0);
  for (unsigned int index = 0; index < 16; ++index) {
    rig.Run({NoteOn(0, 10), NoteOn(0, 12), NoteOn(0, 14), NoteOn(0, 16)});
    VoiceBlockImpl& block = static_cast<VoiceBlockImpl&>(Voices().GetVoices().GetFirst()->GetBlock());
    ASSERT_EQ(block.GetLaneBits(), 0xFu) << index;
    const std::int32_t active = Voices().GetNumActive();
    // Marks all four lanes as finished, so that the index alone decides which of them the member
    // ends.
    block.aliveMask = Vantor::Vec::kFalseV4;
    ComponentImpl::Activity::Table::kFunctions[index](Voices(), block);
    // For index 5, binary 0101, lanes 0 and 2 end: the bits go from 0xF to 0xA and the active
    // count falls by 2.
    EXPECT_EQ(block.GetLaneBits(), 0xFu & ~index) << index;
    EXPECT_EQ(Voices().GetNumActive(), active - static_cast<std::int32_t>(Vantor::Vec::Detail::kCount[index]));
    // Ends the remaining lanes with the member for exactly those bits, so the block is free before
    // the next round. Index 15 leaves none, and the call is skipped.
    if (const unsigned int left = block.GetLaneBits()) ComponentImpl::Activity::Table::kFunctions[left](Voices(), block);
    EXPECT_EQ(block.group, nullptr) << "a block with no lane left is free";
  }
}

}  // namespace
}  // namespace Sampler::Testing
