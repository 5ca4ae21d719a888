/*
 * Checks how the component turns a block's events, posted notes and refreshes into map calls,
 * rendered spans and bus output. Most tests send events through the rig and then read the log, in
 * which the test map records its calls in order, or look at the voice block's envelope. The log
 * grows until a test clears it, so counts cover everything since the last clear. A refresh brings
 * in a new map, while voices and keys may still hold an older one, and several tests rest on that
 * difference.
 */
#include "audio/sampler/tests/VoiceTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Sampler::Testing {
namespace {

/// The map calls of a kind, in order.
std::vector<Happened> Calls(unsigned int kind) {
  // The entries are copied, so a result stays valid when the test clears the log or runs more
  // blocks.
  std::vector<Happened> calls;
  for (const Happened& happened : Log())
    if (happened.kind == kind) calls.push_back(happened);
  return calls;
}

// One bit per key in words of 64: key 60 is bit 60 of word 0, key 67 is bit 3 of word 1.
bool IsHeld(const ComponentImpl::Keyboard& keyboard, unsigned int key) {
  return ((keyboard.held[key / 64] >> (key % 64)) & 1u) != 0;
}

// Starts at 0, so a cleared channel gives exactly 0.0f and the tests can compare for equality.
float Peak(const float* channel, unsigned int frames = 128) {
  float peak = 0.0f;
  for (unsigned int i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(channel[i]));
  return peak;
}

TEST_F(VoiceTest, ANoteOnForASoundingKeyChokesItsOldNoteInItsOldMapAtTheNewOffset) {
  Prepare();
  rig.Run({NoteOn(10, 60, 1.0f, 0x201)});
  const Map* first = &Player().GetCurrentMap();
  Prepare();
  ASSERT_NE(&Player().GetCurrentMap(), first) << "a refresh plays a new map";
  rig.Run({NoteOn(20, 60, 1.0f, 0x202)});
  const std::vector<Happened> offs = Calls(Happened::kNoteOff);
  ASSERT_EQ(offs.size(), 1u);
  // The choke takes its offset, 20, from the new note but its id, 0x201, and its map from the old
  // one, so the map that started the note is also the one told to end it.
  EXPECT_EQ(offs[0], (Happened{Happened::kNoteOff, Nodal::kEventTypeControlChoke, 20, 0x201, 60, first}));
  const std::vector<Happened> ons = Calls(Happened::kNoteOn);
  ASSERT_EQ(ons.size(), 2u);
  EXPECT_EQ(ons[1].map, &Player().GetCurrentMap());
  EXPECT_EQ(Log().back(), ons[1]) << "the choke goes first";
}

// The notes start in the order 64, 60, 62, but the pedal releases them by key, 60 before 64. Key
// 62 went up under the pedal and was played again, so it is held when the pedal lifts and is left
// out.
TEST_F(VoiceTest, LiftingThePedalReleasesTheKeysNoLongerHeldInKeyOrder) {
  Prepare();
  rig.Run({Controller(0, 64, 1.0f), NoteOn(1, 64), NoteOn(2, 60), NoteOn(3, 62), NoteOff(4, 64), NoteOff(5, 60),
           NoteOff(6, 62), NoteOn(7, 62, 1.0f, 0x300)});
  EXPECT_TRUE(Player().IsPedalDown());
  EXPECT_FALSE(IsHeld(Player().GetKeyboard(), 60)) << "a note off under the pedal still lets the key up";
  const std::vector<Happened> held = Calls(Happened::kNoteOff);
  ASSERT_EQ(held.size(), 1u) << "only the choke of 62 played again";
  EXPECT_EQ(held[0].type, unsigned{Nodal::kEventTypeControlChoke});
  Log().clear();
  rig.Run({Controller(20, 64, 0.0f)});
  EXPECT_FALSE(Player().IsPedalDown());
  const std::vector<Happened> released = Calls(Happened::kNoteOff);
  ASSERT_EQ(released.size(), 2u) << "62 is held again";
  EXPECT_EQ(released[0], (Happened{Happened::kNoteOff, Nodal::kEventTypeControlRelease, 20, 0x100 + 60, 60,
                                   &Player().GetCurrentMap()}));
  EXPECT_EQ(released[1].number, 64u);
}

// Numbers 0, 1 and 128 land in elements 0, 1 and 2, the three that ControllerStep publishes as
// matrix sources. Controller 7 is not kept, and element 3 stays 0.
TEST_F(VoiceTest, TheControllersAreKeptAndThePedalAtExactlyOneHalfIsUp) {
  Prepare();
  rig.Run({Controller(0, 0, -0.5f), Controller(0, 1, 0.25f), Controller(0, 128, 0.75f), Controller(0, 7, 0.1f)});
  const Vantor::Vec::TypeV4 controllers = Player().GetControllers();
  EXPECT_EQ(controllers[0], -0.5f);
  EXPECT_EQ(controllers[1], 0.25f);
  EXPECT_EQ(controllers[2], 0.75f);
  EXPECT_EQ(controllers[3], 0.0f);
  rig.Run({Controller(0, 64, 0.5f)});
  EXPECT_FALSE(Player().IsPedalDown());
  rig.Run({Controller(0, 64, 0.51f)});
  EXPECT_TRUE(Player().IsPedalDown());
  // The same 0.5 that did not press the pedal also lifts it: the test is strictly above one half
  // in both directions.
  rig.Run({Controller(0, 64, 0.5f)});
  EXPECT_FALSE(Player().IsPedalDown());
}

TEST_F(VoiceTest, TheBlockIsSplitIntoOneSpanPerEventOffsetAndNoneBeforeOffsetZero) {
  AddZone("mono.wav");
  player.flags = Map::kWantsClock;
  Prepare();
  rig.Run({NoteOn(0, 60)});
  // Until every glide has settled the group chooses its routines again.
  for (int i = 0; i < 100; ++i) rig.Run();
  VoiceBlockImpl& block =
      static_cast<VoiceBlockImpl&>(*PlayerGroup().GetVoiceBlocks(Player().GetAccess()).GetLast());
  // The group render reads this pointer for each span, so the log render stays in place as long as
  // the group does not choose its routines again.
  block.renderRoutine = &LogRender;
  Log().clear();
  const Nodal::ClockEvent clocks[] = {Clock(0, 1), Clock(40, 2), Clock(40, 3), Clock(100, 4)};
  for (const Nodal::ClockEvent& clock : clocks) rig.GetInput().Insert(clock);
  rig.RunInput();
  std::vector<unsigned int> order;  // ticks, and spans as 1000 + first frame
  unsigned int end = 0;
  for (const Happened& happened : Log()) {
    if (happened.kind == Happened::kClock) {
      order.push_back(happened.number);
      continue;
    }
    // One span may come as several render calls, for example 40 frames as 32 and 8, and these are
    // joined while they follow on. A call right after a tick opens a new span even if it starts
    // where the last one ended, which is how 1040 appears after ticks 2 and 3.
    if (happened.offset != end || order.empty() || order.back() < 1000) order.push_back(1000 + happened.offset);
    end = happened.offset + happened.number;
  }
  // Tick 1 comes before any span, so an event at offset 0 makes no empty span, and the two clocks
  // at 40 share one split.
  EXPECT_EQ(order, (std::vector<unsigned int>{1, 1000, 2, 3, 1040, 4, 1100}));
  EXPECT_EQ(end, 128u);
}

TEST_F(VoiceTest, EightPostsAreHandledInPostingOrderAtOffsetZeroOfTheNextPreparedBlock) {
  Prepare();
  for (std::uint8_t key = 60; key < 68; ++key) Player().PlayNote(key, 0.5f);
  EXPECT_EQ(Player().GetNumPosted(), 8u);
  // This block runs without a refresh, so the eight posts must stay in the ring while the input's
  // own notes are handled.
  rig.Run({NoteOn(0, 30), NoteOn(5, 31)});
  EXPECT_EQ(Calls(Happened::kNoteOn).size(), 2u) << "only the next prepare step drains the ring";
  Log().clear();
  rig.Refresh();
  rig.Run({NoteOn(0, 30, 1.0f, 0x400), NoteOn(5, 31)});
  std::vector<unsigned int> keys;
  // Packs offset and key into one number: key 31 at offset 5 becomes 5031, while the posted keys
  // at offset 0 stay 60 to 67.
  for (const Happened& on : Calls(Happened::kNoteOn)) keys.push_back(on.offset * 1000 + on.number);
  EXPECT_EQ(keys, (std::vector<unsigned int>{30, 60, 61, 62, 63, 64, 65, 66, 67, 5031}))
      << "after the input's events at offset 0";
  // A posted note's id is the complement of its key in 16 bits, 0xFFC3 for key 60. Index 1 is the
  // first posted note, after the input's key 30.
  EXPECT_EQ(Calls(Happened::kNoteOn)[1].id, static_cast<std::uint16_t>(~60u));
  EXPECT_EQ(Player().GetNumPosted(), 0u);
}

TEST_F(VoiceTest, TwentyNotePairsPostedAtOnceLeaveNothingSounding) {
  // A ninth post used to overwrite an unread entry, and the drain read
  // slots twice: releases were lost and voices hung on.
  AddZone("mono.wav");
  FadeOnRelease(PlayerGroup());  // a note-off fades only an enabled envelope
  Prepare();
  for (std::uint8_t key = 40; key < 60; ++key) {
    Player().PlayNote(key, 1.0f);
    Player().ReleaseNote(key);
  }
  EXPECT_EQ(Player().GetNumPosted(), 40u);
  // Feeding comes before the prepare step, which drains what the ring holds. The limit of ten
  // ticks turns a post that gets stuck into a failed check instead of an endless loop.
  for (int tick = 0; tick < 10 && Player().GetNumPosted() > 0; ++tick) {
    Player().FeedRing();  // what the main thread's tick does
    Prepare();
  }
  EXPECT_EQ(Player().GetNumPosted(), 0u);
  EXPECT_EQ(Calls(Happened::kNoteOn).size(), 20u);
  EXPECT_EQ(Calls(Happened::kNoteOff).size(), 20u);
  for (int i = 0; i < 100; ++i) rig.Run();
  EXPECT_EQ(Voices().GetNumActive(), 0);
  for (unsigned int key = 40; key < 60; ++key) EXPECT_FALSE(IsHeld(Player().GetKeyboard(), key)) << key;
}

// Key 61 is already up when the stream changes, so key 60 alone is choked, at offset 0. The second
// prepare step sees the same stream and must add no further choke.
TEST_F(VoiceTest, ANewInputStreamChokesTheHeldKeysOnce) {
  Prepare();
  rig.Run({NoteOn(3, 60), NoteOn(4, 61), NoteOff(5, 61)});
  Log().clear();
  rig.ReplaceInput();
  Prepare();
  const std::vector<Happened> chokes = Calls(Happened::kNoteOff);
  ASSERT_EQ(chokes.size(), 1u);
  EXPECT_EQ(chokes[0].type, unsigned{Nodal::kEventTypeControlChoke});
  EXPECT_EQ(chokes[0].number, 60u);
  EXPECT_EQ(chokes[0].offset, 0u);
  EXPECT_FALSE(IsHeld(Player().GetKeyboard(), 60));
  Prepare();
  EXPECT_EQ(Calls(Happened::kNoteOff).size(), 1u);
}

TEST_F(VoiceTest, GroupTriggersStartAgainWithoutReleaseAndAnUntriggeredReleaseDoesNothing) {
  Group& second = Group::Create(player);
  Prepare();
  Player().PlayGroup(second, 0.5f);
  Player().PlayGroup(second, 0.5f);
  // This group was not triggered, so its release must not reach the map, although it is posted
  // like the others.
  Player().ReleaseGroup(PlayerGroup());
  rig.Refresh();
  rig.Run();
  EXPECT_EQ(Calls(Happened::kTriggerGroup).size(), 2u);
  EXPECT_TRUE(Calls(Happened::kReleaseGroup).empty());
  ASSERT_EQ(Player().GetGroupTriggers().GetSize(), 1u);
  EXPECT_EQ(Player().GetGroupTriggers()[0].value.group, &second);

  // A trigger of an index the map does not have leaves an entry without a
  // group; its release used to call the map with no group.
  Player().PlayGroup(second, 0.5f);
  const Nodal::ControlEvent missing = Nodal::ControlEvent::Make(
      static_cast<Nodal::EventType>(ComponentImpl::kEventTypeGroupTrigger), 0, 77, 0, 1.0f);
  const Nodal::ControlEvent release = Nodal::ControlEvent::Make(
      static_cast<Nodal::EventType>(ComponentImpl::kEventTypeGroupRelease), 1, 77, 0, 0.0f);
  rig.Refresh();
  rig.Run({missing, release});
  EXPECT_TRUE(Calls(Happened::kReleaseGroup).empty());
  // The one entry left is that of the second group: the release of 77 removed its entry without a
  // group and made no map call.
  EXPECT_EQ(Player().GetGroupTriggers().GetSize(), 1u);
}

// With two outputs, bus 5 falls back to bus 0 and the send to bus 6 is dropped, so one bus is in
// use and the component picks its OnProcessRt<false> member.
TEST_F(VoiceTest, AGroupsBusPastTheOutputsPlaysOnBusZeroAndASendThereIsOff) {
  AddZone("mono.wav");
  PlayerGroup().SetOutput(5);
  PlayerGroup().EnableAuxes(true);
  PlayerGroup().SetAux(0, true, 6);
  rig.Refresh();
  rig.Run({}, 128, 2);
  rig.Run({NoteOn(0, 60)}, 128, 2);
  EXPECT_GT(Peak(rig.Channel(0, 0)), 0.01f);
  EXPECT_EQ(Peak(rig.Channel(1, 0)), 0.0f);
  EXPECT_EQ(Player().GetOutputsUsed(), 1u);
  EXPECT_EQ(rig.GetFunction(), &ComponentImpl::OnProcessRt<false>);
}

TEST_F(VoiceTest, AGroupOnAHigherBusMakesEveryBlockClearTheBusesUpToIt) {
  AddZone("mono.wav");
  FadeOnRelease(PlayerGroup());  // a note-off fades only an enabled envelope
  PlayerGroup().SetOutput(3);
  Prepare();
  // The count runs up to the highest bus in use, so bus 3 alone gives 4, and the component
  // switches to the OnProcessRt<true> member.
  EXPECT_EQ(Player().GetOutputsUsed(), 4u);
  EXPECT_EQ(rig.GetFunction(), &ComponentImpl::OnProcessRt<true>);
  rig.Run({NoteOn(0, 60)});
  EXPECT_GT(Peak(rig.Channel(3, 1)), 0.01f);
  EXPECT_EQ(Peak(rig.Channel(0, 0)), 0.0f);
  rig.Run({NoteOff(0, 60)});
  // The 40 blocks let the released voice fade out and end. After that nothing writes to bus 3, so
  // exact silence there shows that the bus is cleared.
  for (int i = 0; i < 40; ++i) rig.Run();
  EXPECT_EQ(Peak(rig.Channel(3, 0)), 0.0f) << "cleared, not left with the last block's sound";
}

TEST_F(VoiceTest, OutputsBeyondTheNewCountMoveToTheLastAndNoneKeepsOne) {
  PlayerGroup().SetOutput(5);
  Group& low = Group::Create(player);
  low.SetOutput(1);
  // Two outputs leave 0 and 1 valid: output 5 moves down to 1, and the group already on 1 stays.
  player.SetNumOutput(2);
  EXPECT_EQ(PlayerGroup().GetOutput(), 1u);
  EXPECT_EQ(low.GetOutput(), 1u);
  player.SetNumOutput(0);
  EXPECT_EQ(player.GetOutputs().GetCount(), 1u) << "an engine keeps one output";
  EXPECT_EQ(PlayerGroup().GetOutput(), 0u);
}

TEST_F(VoiceTest, ThePanicEventChokesTheVoicesOfTheCurrentMap) {
  AddZone("mono.wav");
  Prepare();
  rig.Run({NoteOn(0, 60)});
  const Nodal::ControlEvent panic =
      Nodal::ControlEvent::Make(static_cast<Nodal::EventType>(ComponentImpl::kEventTypePanic), 3, 0, 0, 0.0f);
  rig.Run({panic});
  const auto& block = static_cast<const VoiceBlockImpl&>(*PlayerGroup().GetVoiceBlocks(Player().GetAccess()).GetLast());
  // A choke does not end the voice at once. It swaps the envelope's stage multiplier for the
  // choke's, and the activity pass frees the lane later, when the level has fallen far enough.
  EXPECT_EQ(block.ampEnv.stageMult[0], block.ampEnvParams.chokeMult);
}

TEST_F(VoiceTest, ATempoChangeMarksTheLfoPagesAndEveryClockKeepsItsTick) {
  Prepare();
  rig.Run({});
  const Nodal::ClockEvent clock = Clock(0, 77, 2.5f);
  rig.GetInput().Insert(clock);
  rig.RunInput();
  EXPECT_EQ(Player().GetTempo(), 2.5f);
  EXPECT_EQ(Player().GetSongTick(), 77u);
  // The new tempo marks the LFO page as pending, so the parameters that depend on it are brought
  // up to date later and not while the clock is handled.
  EXPECT_NE(PlayerGroup().GetParameters().GetAllocation().GetPendingMask() & GroupImpl::kLfoPage, 0);
  EXPECT_TRUE(Calls(Happened::kClock).empty()) << "a map that does not want the clock hears none";
}

TEST_F(VoiceTest, AGroupDiscardedWithAChokeFadesOutAndTheRefreshFreesItOnceSilent) {
  AddZone("mono.wav");
  FadeOnRelease(PlayerGroup());  // a note-off fades only an enabled envelope
  Group& doomed = Group::Create(player);
  Prepare();
  rig.Run({NoteOn(0, 60)});
  const auto& block = static_cast<const VoiceBlockImpl&>(*doomed.GetVoiceBlocks(Player().GetAccess()).GetLast());
  doomed.Discard(true);
  Prepare();
  // Out of the new map, the group was out of the prepare step's reach too,
  // and its voices played on.
  EXPECT_EQ(block.ampEnv.stageMult[0], block.ampEnvParams.chokeMult);
  EXPECT_EQ(Player().GetDiscardedGroups().GetCount(), 1u) << "the reset's group 0, without voices, is gone";
  // The note-off lets the key give up its hold on the old map, and the 40 blocks give the choked
  // voice time to end, so that neither keeps the group alive.
  rig.Run({NoteOff(0, 60)});
  for (int i = 0; i < 40; ++i) rig.Run();
  Prepare();
  EXPECT_EQ(Player().GetDiscardedGroups().GetCount(), 1u) << "a map played before still held it";
  // The first refresh still leaves a previously played map that holds the group. The second one
  // replaces that map too, and the group can go.
  Prepare();
  EXPECT_EQ(Player().GetDiscardedGroups().GetCount(), 0u);
}

TEST_F(VoiceTest, TheRefreshKeepsOnlyTheMapsSomethingStillHolds) {
  AddZone("mono.wav");
  FadeOnRelease(PlayerGroup());  // a note-off fades only an enabled envelope
  Prepare();
  rig.Run({NoteOn(0, 60)});
  // More refreshes than maps expected, so the count of 3 shows that the ones in between were
  // dropped and not merely that few were made.
  for (int i = 0; i < 5; ++i) Prepare();
  // The voice's map, the one played before the newest, and the newest.
  EXPECT_EQ(Player().GetMaps().GetSize(), 3u);
  rig.Run({NoteOff(0, 60)});
  for (int i = 0; i < 40; ++i) rig.Run();
  Prepare();
  // With the voice ended and the key up, its map goes, which leaves the newest and the one played
  // before it.
  EXPECT_EQ(Player().GetMaps().GetSize(), 2u);
}

}  // namespace
}  // namespace Sampler::Testing
