/*
 * Checks when the activity pass ends a voice, and in what state it leaves the lane, the block and
 * the group. The first tests write masks, ramps and levels straight into a live block and run the
 * activity code on it, so no rendering comes between the set-up and the result. The later ones
 * play whole notes through a second rig with blocks of 256 frames and count blocks or samples
 * until a voice ends. Both rigs drive the same component, so the notes of either land in the same
 * voice blocks.
 */
#include "audio/sampler/tests/VoiceTesting.h"

#include "audio/dsp/SamplePlayerV4.h"
#include "framework/system/VecMath.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

// Where voices end: the activity family on live blocks, and whole notes at
// 48 kHz in blocks of 256 frames through the release and the activity pass.

namespace Sampler::Testing {
namespace {

using Activity = ComponentImpl::Activity;

// Given as bits because the tests depend on the exact float: after hold a level equal to it ends
// the voice, while the next float above it keeps the voice.
constexpr float kFloor = std::bit_cast<float>(0x3A830FAAu);

class VoiceActivity : public VoiceTest {
 protected:
  VoiceActivity() {
    network->SetVariable(Engine::kSampleRate, DSP::Integral32(48000.0f));
    Prepare();
  }

  /// A mono zone on a 48 kHz sine of frames frames.
  Zone& AddZone48(const std::string& name, unsigned int frames) {
    return *new (Vantor::Heap{}) Zone(Player(), *Wav(name, frames, 1, 48000, " gain -3"));
  }
  // The empty block after the refresh lets the new map and the sample rate take effect before a
  // test sends its first note.
  void Prepare256() {
    wide.Refresh();
    wide.Run({}, 256);
  }
  VoiceBlockImpl& FirstBlock() const {
    return static_cast<VoiceBlockImpl&>(*PlayerGroup().GetVoiceBlocks(Player().GetAccess()).GetLast());
  }
  /// Four fresh voices in one block, nothing else sounding.
  VoiceBlockImpl& FourVoices() {
    // Starting from silence is what puts the four new notes into lanes 0 to 3 of one block. The
    // wait is bounded at 40 blocks, so a voice that hangs fails the check below instead of looping
    // forever.
    player.Panic();
    for (int i = 0; i < 40 && Voices().GetNumActive() > 0; ++i) rig.Run();
    EXPECT_EQ(Voices().GetNumActive(), 0);
    rig.Run({NoteOn(0, 60), NoteOn(0, 62), NoteOn(0, 64), NoteOn(0, 65)});
    VoiceBlockImpl& block = FirstBlock();
    EXPECT_EQ(block.GetLaneBits(), 0xFu);
    return block;
  }
  // The member is picked by the lane bits at the moment of the call, so a block that lost a lane
  // goes to another member next time: 0x3 first, then 0x2 once lane 0 has ended.
  static void Call(VoiceManager& voices, VoiceBlockImpl& block) {
    Activity::Table::kFunctions[block.GetLaneBits()](voices, block);
  }

  BlockRig wide{player.GetComponent(), 256};
};

// The rows change lane 1 alone. It is kept if its mask is set and either the ramp is below holdEnd
// or the level is above kFloor. An ordered compare with NaN is false, so a NaN level ends the lane
// after hold but does not matter during it, and a NaN ramp leaves the decision to the level.
TEST_F(VoiceActivity, TheKeepTestUsesOrderedComparesAndTestsTheLevelOnlyAfterHold) {
  AddZone("tone.wav");
  Prepare();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct Row {
    const char* what;
    bool alive;
    float ramp, holdEnd, level;
    bool kept;
  } rows[] = {
      {"attack from silence", true, 0.5f, 1.0f, 0.0f, true},
      {"at the floor after hold", true, 1.5f, 1.0f, kFloor, false},
      {"just above the floor", true, 1.5f, 1.0f, std::nextafter(kFloor, 1.0f), true},
      {"NaN level after hold", true, 1.5f, 1.0f, nan, false},
      {"NaN level during hold", true, 0.5f, 1.0f, nan, true},
      {"NaN ramp above the floor", true, nan, 1.0f, 0.5f, true},
      {"NaN ramp at the floor", true, nan, 1.0f, kFloor, false},
      {"out of its range", false, 0.5f, 1.0f, 1.0f, false},
      {"decayed to the floor's half, no note-off", true, 3.0f, 1.0f, kFloor * 0.5f, false},
  };
  for (const Row& row : rows) {
    VoiceBlockImpl& block = FourVoices();
    const std::int32_t active = Voices().GetNumActive();
    // The mask is a bit pattern, not a number: all ones read as a float is a NaN, hence the
    // bit_cast.
    block.aliveMask[1] = std::bit_cast<float>(row.alive ? 0xFFFFFFFFu : 0u);
    block.ampEnv.phase[1] = row.ramp;
    block.ampEnvParams.holdEnd[1] = row.holdEnd;
    block.ampEnv.level[1] = row.level;
    Call(Voices(), block);
    // 0xD is binary 1101, the block without lane 1, so the check also shows that lanes 0, 2 and 3
    // stay.
    EXPECT_EQ(block.GetLaneBits(), row.kept ? 0xFu : 0xDu) << row.what;
    EXPECT_EQ(Voices().GetNumActive(), active - (row.kept ? 0 : 1)) << row.what;
  }
}

TEST_F(VoiceActivity, AFreedLaneIsResetAndItsVoiceLeavesTheListWhileTheBlockStays) {
  AddZone("tone.wav");
  Prepare();
  VoiceBlockImpl& block = FourVoices();
  const std::uint32_t voices = Voices().GetVoices().GetCount();
  block.aliveMask[2] = 0.0f;
  Call(Voices(), block);
  EXPECT_EQ(block.laneActive[2], 0);
  // A freed lane's planes point into st_null instead of being null pointers, so nothing in the
  // lane refers to the ended voice's sample any more.
  EXPECT_EQ(block.samplePlanes[0][2], DSP::SamplePlayerV4::st_null + 4);
  EXPECT_EQ(block.samplePlanes[1][2], DSP::SamplePlayerV4::st_null + 4);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(block.forwardMask[2]), 0u);
  EXPECT_EQ(block.rangeFirst[2], 0.0f);
  EXPECT_EQ(block.rangeLast[2], 1.0f);
  EXPECT_EQ(block.increment[2], 0.0);
  EXPECT_EQ(block.position[2], 0.0);
  EXPECT_EQ(block.voiceSample[2], Vantor::Detail::NullInstance<DSP::Sample>::instance);
  EXPECT_EQ(block.triggerTag[2], 0u);
  EXPECT_EQ(block.voiceRefs[2].GetList(), nullptr);
  EXPECT_EQ(Voices().GetVoices().GetCount(), voices - 1);
  EXPECT_EQ(block.group, &PlayerGroup()) << "three lanes still play";
  EXPECT_EQ(block.increment[1] > 0.0, true) << "the other lanes are untouched";
}

TEST_F(VoiceActivity, ABlockWhoseLastLaneEndsIsTheNextOneTakenAndItsGroupLeavesTheActiveGroups) {
  AddZone("tone.wav");
  Prepare();
  rig.Run({NoteOn(0, 60), NoteOn(0, 62)});
  VoiceBlockImpl& block = FirstBlock();
  ASSERT_EQ(block.GetLaneBits(), 0x3u);
  // Stale all-ones masks of the free lanes keep nothing alive.
  block.aliveMask = Vantor::Vec::Splat(std::bit_cast<float>(0xFFFFFFFFu));
  block.aliveMask[0] = 0.0f;
  Call(Voices(), block);
  EXPECT_EQ(block.group, &PlayerGroup()) << "lane 1 still plays";
  block.aliveMask[1] = 0.0f;
  // With lane 1 gone no lane is left, so this one call must detach the block from its group, put
  // it at the head of the free list and take the group off the active groups.
  Call(Voices(), block);
  EXPECT_EQ(block.group, nullptr);
  EXPECT_EQ(Voices().GetFreeBlocks().GetFirst(), &block) << "the most recently freed block";
  EXPECT_TRUE(Player().GetActiveGroups().IsEmpty());
  rig.Run({NoteOn(0, 67)});
  EXPECT_EQ(&FirstBlock(), &block) << "reused first";
}

// Five notes fill one block and open a second. Both are freed in one walk, so the pass must still
// reach the next block after the current one has left the list.
TEST_F(VoiceActivity, ThePassTestsEveryBlockAlsoAfterOneItFreed) {
  AddZone("tone.wav");
  Prepare();
  rig.Run({NoteOn(0, 60), NoteOn(0, 62), NoteOn(0, 64), NoteOn(0, 65), NoteOn(0, 67)});
  const auto& blocks = PlayerGroup().GetVoiceBlocks(Player().GetAccess());
  ASSERT_EQ(blocks.GetCount(), 2u) << "four voices and one";
  for (VoiceManager::AbstractVoiceBlock* at = blocks.GetLast(); at; at = at->GetPrevious())
    static_cast<VoiceBlockImpl&>(*at).aliveMask = Vantor::Vec::kFalseV4;
  PlayerGroup().ProcessActivityRt(Voices());
  EXPECT_TRUE(blocks.IsEmpty());
  EXPECT_EQ(Voices().GetNumActive(), 0);
  EXPECT_TRUE(Player().GetActiveGroups().IsEmpty());
}

TEST_F(VoiceActivity, AnActivityPassFreeingBlocksAndAReplacedMapNeitherAllocatesNorLocksNorFreesTheMap) {
  AddZone("tone.wav");
  Prepare();
  rig.Run({NoteOn(0, 60), NoteOn(0, 62)});
  // The voices hold a map the refreshes replaced.
  Prepare();
  Prepare();
  const Map* held = FirstBlock().voiceMap[0].Get();
  ASSERT_NE(held, &Player().GetCurrentMap());
  rig.Run({NoteOff(0, 60), NoteOff(0, 62)});  // the keys let go of the map too
  const std::uint32_t maps = Player().GetMaps().GetSize();
  FirstBlock().aliveMask = Vantor::Vec::kFalseV4;
  // Counting starts after the set-up, because the refreshes and notes above are not part of the
  // claim.
  Vantor::Testing::AudioThreadCounter counter;
  PlayerGroup().ProcessActivityRt(Voices());
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u) << "the replaced map is not deleted on the audio thread";
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(Voices().GetNumActive(), 0);
  EXPECT_EQ(Player().GetMaps().GetSize(), maps) << "the component still holds it";
  EXPECT_EQ(held->GetRetainCount(), 1u) << "and only the component";
  const auto holds = [this, held] {
    for (unsigned int i = 0; i < Player().GetMaps().GetSize(); ++i)
      if (Player().GetMaps()[i].Get() == held) return true;
    return false;
  };
  // The old map is now compared by address and not dereferenced, since a refresh may already have
  // deleted it.
  for (int i = 0; i < 3 && holds(); ++i) Prepare();
  EXPECT_FALSE(holds()) << "the main thread retires it";
}

// 4800 / 256 is 18.75: after 18 blocks 4608 frames have played, the 19th runs past the end, and
// the pass that opens the 20th frees the lane.
TEST_F(VoiceActivity, AFortyEightHundredFrameOneShotEndsWithinTwentyBlocksOfTwoHundredFiftySix) {
  AddZone48("shot.wav", 4800);
  Prepare256();
  wide.Run({NoteOn(0, 60)}, 256);
  VoiceBlockImpl& block = FirstBlock();
  // The tolerance leaves room for the quartic in PitchExp2, which gives 1.0000026 and not 1 at
  // zero pitch.
  ASSERT_NEAR(block.increment[0], 1.0, 1e-5) << "a 48 kHz sample at 48 kHz";
  for (int b = 1; b < 18; ++b) wide.Run({}, 256);
  EXPECT_EQ(Voices().GetNumActive(), 1) << "still inside its 4800 frames after 18 blocks";
  for (int b = 18; b < 20; ++b) wide.Run({}, 256);
  EXPECT_EQ(Voices().GetNumActive(), 0) << "no voice by block 20";
  EXPECT_EQ(Voices().GetFreeBlocks().GetFirst(), &block) << "its block the most recently freed";
}

// The fade is exponential, so the time to the floor follows from the time to 5%: ln(0.001) /
// ln(0.05) is about 2.306, and 2.306 * 719 is about 1658 samples.
TEST_F(VoiceActivity, ANoteOffFadesToFivePercentIn719SamplesAndFreesTheLaneAfterAbout1658) {
  AddZone48("tone48.wav", 48000);
  FadeOnRelease(PlayerGroup());
  Prepare256();
  wide.Run({NoteOn(0, 60), NoteOn(0, 62)}, 256);
  for (int b = 0; b < 3; ++b) wide.Run({}, 256);
  VoiceBlockImpl& block = FirstBlock();
  ASSERT_EQ(block.ampEnv.level[0], 1.0f) << "held at full level";
  wide.Run({NoteOff(0, 60)}, 256);
  wide.Run({}, 256);
  // 256 + 256 + 207 = 719 samples since the note-off, which came at offset 0 of its block.
  wide.Run({}, 207);
  EXPECT_NEAR(block.ampEnv.level[0], 0.05f, 0.0005f) << "719 samples after the note-off";
  EXPECT_EQ(block.ampEnv.level[1], 1.0f) << "the other note sounds on";
  unsigned int rendered = 719;
  // Blocks of one frame run the pass after each sample, so the count is exact to the sample. The
  // pass that sees sample 1658 opens the next block, hence 1659 below.
  while (Voices().GetNumActive() == 2 && rendered < 4000) {
    wide.Run({}, 1);
    ++rendered;
  }
  // The pass at the start of a block sees the level of the last rendered sample.
  EXPECT_NEAR(static_cast<double>(rendered), 1659.0, 2.0);
  EXPECT_EQ(block.GetLaneBits(), 0x2u) << "only the released lane ended";
  for (int b = 0; b < 20; ++b) wide.Run({}, 256);
  EXPECT_EQ(Voices().GetNumActive(), 1);
}

TEST_F(VoiceActivity, WithTheEnvelopeOffANoteOffLetsALoopingVoicePlayToItsRangeEnd) {
  Zone& zone = AddZone48("loop48.wav", 4800);
  zone.EnableLoop(true);
  Prepare256();
  wide.Run({NoteOn(0, 60)}, 256);
  for (int b = 0; b < 40; ++b) wide.Run({}, 256);
  ASSERT_EQ(Voices().GetNumActive(), 1) << "looping past its 4800 frames";
  VoiceBlockImpl& block = FirstBlock();
  const float stage = block.ampEnv.stageMult[0];
  wide.Run({NoteOff(0, 60)}, 256);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(block.loopingMask[0]), 0u);
  // As a float this is about 1.59e8, far past the 4800 frames, so the lane reaches the end of its
  // range first. LoopStep keeps the value, because it moves the loop end of looping lanes only.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(block.loopEnd[0]), 0x4D1767C4u);
  EXPECT_EQ(block.ampEnv.stageMult[0], stage) << "the amplitude is left alone";
  int blocks = 0;
  while (Voices().GetNumActive() == 1 && blocks < 40) {
    wide.Run({}, 256);
    ++blocks;
  }
  // One run through the 4800 frames takes 18.75 blocks at most, wherever in the loop the note-off
  // came, and the rest of the 21 covers the pass that frees the lane.
  EXPECT_LE(blocks, 21) << "it ends at the end of its range";
  EXPECT_EQ(Voices().GetNumActive(), 0);
}

}  // namespace
}  // namespace Sampler::Testing
