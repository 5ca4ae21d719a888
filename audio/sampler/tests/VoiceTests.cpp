/*
 * Checks how the sampler hands out, steals, chokes and frees voices, by running audio blocks by
 * hand and then reading the voice blocks, the pool and the groups directly. A test that plays
 * notes makes its zones and settings first, calls Prepare so the rig picks them up, and then sends
 * notes with rig.Run. PlayMap starts one voice per group for a note, from the zone at note number
 * modulo zone count. Voices fill the four lanes of a block, and the pool has eight blocks.
 */
#include "audio/sampler/tests/VoiceTesting.h"

#include "audio/dsp/Sample.h"

#include <gtest/gtest.h>

#include <vector>

namespace Sampler::Testing {
namespace {

using V4 = Vantor::Vec::TypeV4;

std::vector<Nodal::ControlEvent> Notes(unsigned int first, unsigned int count, unsigned int stride = 1) {
  std::vector<Nodal::ControlEvent> notes;
  for (unsigned int i = 0; i < count; ++i) notes.push_back(NoteOn(0, first + i * stride));
  return notes;
}

// The result is a snapshot in the group's list order: after a run that adds, moves or frees a
// block, call it again.
std::vector<VoiceBlockImpl*> BlocksOf(GroupImpl& group) {
  std::vector<VoiceBlockImpl*> blocks;
  for (auto& block : group.GetVoiceBlocks(group.GetComponent().GetAccess()))
    blocks.push_back(&static_cast<VoiceBlockImpl&>(block));
  return blocks;
}

// All three conditions must hold: the lane runs at the choke multiplier, its hold phase is over
// and its base level is zero. The multiplier alone would also pass a lane still in its hold.
bool IsChoked(const VoiceBlockImpl& block, unsigned int lane) {
  return block.ampEnv.stageMult[lane] == block.ampEnvParams.chokeMult &&
         block.ampEnv.phase[lane] >= block.ampEnvParams.holdEnd[lane] && block.ampEnv.baseLevel[lane] == 0.0f;
}

TEST_F(VoiceTest, VoicesOfOneRenderFlagWordShareABlockAndAStereoNoteTakesAnother) {
  AddZone("mono.wav", 1);
  AddZone("stereo.wav", 2);
  Prepare();
  // With two zones the even keys 0, 2, 4 and 6 pick the mono one, and key 1 picks the stereo one
  // (1 % 2 = 1).
  rig.Run({NoteOn(0, 0), NoteOn(0, 2), NoteOn(0, 4), NoteOn(0, 6), NoteOn(0, 1)});
  const std::vector<VoiceBlockImpl*> blocks = BlocksOf(PlayerGroup());
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]->GetLaneBits(), 0xFu) << "four mono notes fill the first block";
  EXPECT_EQ(blocks[0]->renderFlags, 0u);
  EXPECT_EQ(blocks[1]->GetLaneBits(), 0x1u) << "the stereo note plays in lane 0 of a block of its own";
  EXPECT_EQ(blocks[1]->renderFlags & 1u, 1u);
  EXPECT_EQ(Voices().GetNumActive(), 5);
  EXPECT_EQ(Voices().GetVoices().GetCount(), 5u);
  EXPECT_EQ(&Voices().GetVoices().GetFirst()->GetBlock(), blocks[1]) << "the newest voice is last";
  EXPECT_EQ(Voices().GetFreeBlocks().GetCount(), 6u);
}

TEST_F(VoiceTest, AFullPoolGivesUpTheBlockOfTheOldestSlotWhole) {
  AddZone("mono.wav");
  // A limit far above the 32 voices of the pool keeps polyphony from choking, so only the pool's
  // size forces the steal.
  Player().SetPolyphony(1000);
  Prepare();
  rig.Run(Notes(0, 32));
  ASSERT_EQ(Voices().GetFreeBlocks().GetCount(), 0u);
  VoiceBlockImpl& oldest = static_cast<VoiceBlockImpl&>(Voices().GetSlot(1).GetBlock());
  ASSERT_EQ(oldest.GetLaneBits(), 0xFu);

  rig.Run(Notes(40, 1));
  // Slot 1 held the second voice: its block goes, with the three voices
  // beside it, and the new voice plays in lane 0.
  EXPECT_EQ(oldest.GetLaneBits(), 0x1u);
  EXPECT_EQ(oldest.noteId[0], 0x100u + 40);
  EXPECT_EQ(BlocksOf(PlayerGroup()).back(), &oldest) << "at the end of the group's list";
  // 32 voices less the four of the stolen block, plus the new one: 32 - 4 + 1 = 29.
  EXPECT_EQ(Voices().GetNumActive(), 29);
  EXPECT_EQ(Voices().GetVoices().GetCount(), 29u);
  EXPECT_EQ(&Voices().GetSlot(32 % 32), &oldest.voiceRefs[0]);
}

TEST_F(VoiceTest, NineOneVoiceGroupsPlayOnEightBlocks) {
  // The ninth voice steals before the ring has gone round: its oldest entry
  // used to be unwritten, and the steal read a block through nothing.
  AddZone("mono.wav");
  // With the group the player already has, these make nine. A block serves a single group, so one
  // note asks for nine blocks although each would hold only one voice.
  for (int i = 0; i < 8; ++i) Group::Create(player);
  Prepare();
  rig.Run({NoteOn(0, 60)});
  EXPECT_EQ(Voices().GetNumActive(), 8);
  EXPECT_EQ(Voices().GetFreeBlocks().GetCount(), 0u);
  const std::vector<VoiceBlockImpl*> last = BlocksOf(PlayerGroup(8));
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0]->GetLaneBits(), 0x1u);
  EXPECT_EQ(last[0]->blockIndex, 9u % 8u) << "ring entry 9 names lane 0 of block 1";
  unsigned int groupsWithVoices = 0;
  // The sum does not depend on which group was robbed: eight of nine means exactly one lost its
  // voice.
  for (unsigned int g = 0; g < 9; ++g) groupsWithVoices += BlocksOf(PlayerGroup(g)).empty() ? 0 : 1;
  EXPECT_EQ(groupsWithVoices, 8u);
  EXPECT_EQ(Player().GetActiveGroups().GetCount(), 8u) << "the robbed group left the active groups";
}

TEST_F(VoiceTest, PolyphonyOneChokesOlderVoicesAndTheLiveListKeepsOnlyLivingOnes) {
  AddZone("mono.wav");
  Player().SetPolyphony(1);
  Prepare();
  // The offsets rise, so each note finds the one before it already sounding. Choked voices keep
  // their lanes while they fade, so the three still fill lanes 0 to 2.
  rig.Run({NoteOn(0, 60), NoteOn(1, 62), NoteOn(2, 64)});
  const std::vector<VoiceBlockImpl*> blocks = BlocksOf(PlayerGroup());
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_TRUE(IsChoked(*blocks[0], 0));
  EXPECT_TRUE(IsChoked(*blocks[0], 1));
  EXPECT_FALSE(IsChoked(*blocks[0], 2)) << "never by its own creation";
  // Choked voices fade, then the activity pass frees them; their references
  // used to stay listed, and every later voice choked them again and again.
  for (int i = 0; i < 40; ++i) rig.Run();
  // 40 blocks of 128 frames are 5120 frames, about 116 ms at 44100 Hz: enough for the choke fades
  // to end.
  EXPECT_EQ(Voices().GetNumActive(), 1);
  EXPECT_EQ(Voices().GetVoices().GetCount(), 1u);
  rig.Run({NoteOn(0, 65)});
  EXPECT_TRUE(IsChoked(*blocks[0], 2));
  EXPECT_FALSE(IsChoked(*blocks[0], 0)) << "the new voice took the freed lane 0";
}

TEST_F(VoiceTest, AReleaseByNoteIdReleasesOnlyItsLanes) {
  AddZone("mono.wav");
  PlayerGroup().EnableAmpEnv(true);
  Prepare();
  rig.Run({NoteOn(0, 60), NoteOn(0, 62)});
  VoiceBlockImpl& block = *BlocksOf(PlayerGroup())[0];
  // Lane 1 holds note 62, which the release does not name, so its multiplier must stay exactly as
  // read here.
  const float before = block.ampEnv.stageMult[1];
  PlayerGroup().ReleaseVoices(Player().GetAccess(), static_cast<std::uint16_t>(0x100 + 60));
  EXPECT_EQ(block.ampEnv.stageMult[0], block.ampEnvParams.releaseMult[0]);
  EXPECT_EQ(block.ampEnv.baseLevel[0], 0.0f);
  EXPECT_EQ(block.ampEnv.stageMult[1], before);
  EXPECT_NE(block.ampEnv.baseLevel[1], 0.0f);
}

TEST_F(VoiceTest, PanicChokesEveryLaneOfThePoolAtTheNextBlock) {
  AddZone("mono.wav");
  Prepare();
  rig.Run({NoteOn(0, 60)});
  VoiceBlockImpl& block = Block(3);
  // The four levels differ, so a fall span can be traced to its own lane: lane 1 starts at 0.25
  // and must fall by 0.25.
  block.ampEnv.level = V4{0.5f, 0.25f, 1.0f, 0.0f};
  block.ampEnvParams.holdEnd = V4{2.0f, 2.0f, 2.0f, 2.0f};
  player.Panic();
  // Only asked for: the pool belongs to the audio thread, which chokes it
  // next. Panic used to write the envelopes from the caller's thread.
  EXPECT_NE(block.ampEnv.stageMult[1], block.ampEnvParams.chokeMult);
  rig.Run();
  for (unsigned int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(block.ampEnv.stageMult[lane], block.ampEnvParams.chokeMult) << lane;
    EXPECT_EQ(block.ampEnv.fallGain[lane], 1.0f) << lane;
    EXPECT_EQ(block.ampEnv.baseLevel[lane], 0.0f) << lane;
  }
  EXPECT_EQ(block.ampEnv.fallSpan[1], 0.25f) << "from the level it had";
  for (auto& sounding : BlocksOf(PlayerGroup()))
    EXPECT_EQ(sounding->ampEnv.stageMult[0], sounding->ampEnvParams.chokeMult) << "sounding voices too";
}

TEST_F(VoiceTest, AGlideOfZeroTakesOneStep) {
  // A coefficient of 0.99 covers 99 % of the remaining distance in a step: of 12 semitones, 0.12
  // are left after the first.
  PlayerGroup().SetGlideTime(Player().GetAccess(), 0.0f);
  for (int lane = 0; lane < 4; ++lane) EXPECT_NEAR(PlayerGroup().GetGlideCoefficient()[lane], 0.99f, 2e-6) << lane;
}

TEST_F(VoiceTest, AChangedPitchMakesTheGroupRenderItsPitch) {
  AddZone("mono.wav");
  Prepare();
  rig.Run({NoteOn(0, 60)});
  VoiceBlockImpl& block = *BlocksOf(PlayerGroup())[0];
  const double before = block.increment[0];
  block.ChangePitchRt(Player().GetAccess(), V4{12.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_EQ(block.glideTarget[0], 12.0f);
  EXPECT_EQ(PlayerGroup().GetRenderRoutine(), GroupImpl::RenderRoutine(GroupImpl::kRenderPitch));
  rig.Run();
  EXPECT_GT(block.increment[0], before);
  EXPECT_LT(block.increment[0], 1.5 * before) << "the lane glides toward the new pitch";
  // The glide is 99 % done after 50 ms; 150 ms leave a millionth of it.
  for (int i = 0; i < 52; ++i) rig.Run();
  // 53 blocks of 128 frames have run since the change, about 154 ms. That is three spans of 50 ms,
  // each leaving a hundredth: 0.01 * 0.01 * 0.01 = 0.000001.
  EXPECT_NEAR(block.increment[0], 2.0 * before, 1e-3 * before) << "an octave up";
  EXPECT_EQ(PlayerGroup().GetRenderRoutine(), GroupImpl::RenderRoutine(0)) << "the settled group leaves the pitch stage";
}

TEST_F(VoiceTest, TheEnginesOfOneKeyAreOne) {
  // The engine made for a key was stored where no lookup looked, so every
  // Aquire of that key made another.
  EngineX& first = EngineX::Aquire(player, Vantor::Key32("Other"));
  EXPECT_EQ(&EngineX::Aquire(player, Vantor::Key32("Other")), &first);
  EXPECT_NE(&first, &Player().GetStandardEngine());
}

TEST_F(VoiceTest, ThePoolReleasesTheMapsOfItsVoicesWhenItGoes) {
  AddZone("mono.wav");
  Prepare();
  rig.Run({NoteOn(0, 60), NoteOn(0, 62)});
  // This reference is taken before the count is read, so it is in both counts and keeps the map
  // alive after the pool lets go.
  const Vantor::Reference<Map> map(&Player().GetCurrentMap());
  const unsigned int held = map->GetRetainCount();
  Voices().Deallocate();
  EXPECT_EQ(map->GetRetainCount(), held - 2) << "one per voice";
  EXPECT_EQ(Voices().GetNumActive(), 0);
  EXPECT_TRUE(Player().GetActiveGroups().IsEmpty());
  EXPECT_TRUE(BlocksOf(PlayerGroup()).empty());
}

}  // namespace
}  // namespace Sampler::Testing
