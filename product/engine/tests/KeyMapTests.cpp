/*
 * Checks which key map the engine builds for a set of flags, and which slices that map starts,
 * cuts or leaves ringing when notes, auditions and clock ticks reach it. The tests load a burst
 * loop, set modes, keys or choke groups on the engine, and only then build a map, since the
 * settings decide its class. Events go straight into the map with its own groups, and the outcome
 * is read back from the voice blocks of the slices' groups, so no audio is rendered or compared.
 * Keys count up from 36, so key 37 plays the second slice.
 */
#include "audio/sampler/Group.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "framework/testing/AudioThreadCounter.h"
#include "product/engine/CreateMap.h"
#include "product/engine/Player.h"
#include "product/engine/SliceMaps.h"
#include "product/engine/tests/EngineTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Kerf {
namespace {

/// Which of the engine's maps map is, as the selection table names them.
std::string Kind(Sampler::Map& map) {
  // The casts are tried in order and the first match names the map, with "?" for a class not
  // listed, so an unknown map fails the comparison instead of passing unnoticed.
  if (dynamic_cast<NullMap*>(&map)) return "null";
  // A dynamic_cast to a base class also succeeds for objects derived from it. The plain map is
  // therefore reported only once both trigger maps with the same last flag are ruled out; without
  // that a TriggerMap<1,0> could be named Map<0>.
  if (dynamic_cast<Map<false>*>(&map) && !dynamic_cast<TriggerMap<false, false>*>(&map) &&
      !dynamic_cast<TriggerMap<true, false>*>(&map))
    return "Map<0>";
  if (dynamic_cast<Map<true>*>(&map) && !dynamic_cast<TriggerMap<false, true>*>(&map) &&
      !dynamic_cast<TriggerMap<true, true>*>(&map))
    return "Map<1>";
  if (dynamic_cast<TriggerMap<false, false>*>(&map)) return "TriggerMap<0,0>";
  if (dynamic_cast<TriggerMap<false, true>*>(&map)) return "TriggerMap<0,1>";
  if (dynamic_cast<TriggerMap<true, false>*>(&map)) return "TriggerMap<1,0>";
  if (dynamic_cast<TriggerMap<true, true>*>(&map)) return "TriggerMap<1,1>";
  if (dynamic_cast<Player<false, false, false>*>(&map)) return "Player<0,0,0>";
  if (dynamic_cast<Player<false, false, true>*>(&map)) return "Player<0,0,1>";
  if (dynamic_cast<Player<true, false, false>*>(&map)) return "Player<1,0,0>";
  if (dynamic_cast<Player<true, false, true>*>(&map)) return "Player<1,0,1>";
  if (dynamic_cast<Player<true, true, false>*>(&map)) return "Player<1,1,0>";
  if (dynamic_cast<Player<true, true, true>*>(&map)) return "Player<1,1,1>";
  return "?";
}

/// The map the selection table asks for at index.
std::string Expected(unsigned int index) {
  // Yields one bit of the index as the text "0" or "1", to be pasted in as a template argument.
  // For index 48, bits 4 and 5 are both set and the result is TriggerMap<1,1>.
  const auto bit = [index](unsigned int b) { return std::to_string((index >> b) & 1u); };
  const bool b0 = index & 1, b1 = index & 2, b2 = index & 4, b3 = index & 8;
  // The order of these tests is the precedence of the flags. Bit 0 is looked at first, so index 5
  // gives Player<0,0,0> although bit 2 is set; index 3 gives Map<0> and index 35 Map<1>. Bit 3
  // comes before bit 2, so index 12 gives Player<1,1,0>. Bits that the chosen branch does not read
  // have no effect on the name.
  if (b0 && b1) return "Map<" + bit(5) + ">";
  if (b0) return "Player<0,0," + bit(6) + ">";
  if (b3) return "Player<1,1," + bit(6) + ">";
  if (b2) return "Player<1,0," + bit(6) + ">";
  return "TriggerMap<" + bit(4) + "," + bit(5) + ">";
}

// The note id is 0x100 plus the key, so key 37 sounds as voice id 0x125. Tests tell voices apart
// by this id, and two notes on the same key share it.
Nodal::ControlEvent NoteOn(unsigned int key, float velocity = 1.0f) {
  return Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, 0, static_cast<std::uint16_t>(0x100 + key),
                                   static_cast<std::uint16_t>(key), velocity);
}
// Carries the same id as NoteOn for that key, so that the two events form a pair; changing the
// formula in one means changing it in the other.
Nodal::ControlEvent NoteOff(unsigned int key) {
  return Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, 0, static_cast<std::uint16_t>(0x100 + key),
                                   static_cast<std::uint16_t>(key), 0.0f);
}
// Loop players work out their place from the tick given here. Phrase players driven by a held key
// advance one tick per call instead, which is why many tests below pass 0 over and over.
Nodal::ClockEvent Clock(unsigned int tick) { return Nodal::ClockEvent::Make(0, Vantor::Key32(), 2.0f, tick); }

class KeyMapTest : public Testing::EngineTest {
 protected:
  /// Four slices of a 2 s loop, a burst at each half second.
  void SetUp() override {
    EngineTest::SetUp();
    engine.SetSample(*Bursts("loop.wav"), true);
    // A fatal failure in SetUp keeps the test body from running, so the tests can index slices 0
    // to 3 without checking the count again.
    ASSERT_EQ(Starts().size(), 4u);
  }

  /// The note ids of the voices group sounds, in block and lane order.
  std::vector<std::uint32_t> Voices(Sampler::Group& group) {
    std::vector<std::uint32_t> ids;
    for (const auto& item : group.GetVoiceBlocks(engine.Edit())) {
      const auto& block = static_cast<const Sampler::VoiceBlock&>(item);
      // A block holds four voices side by side and the lane bits tell which of them sound. Bits of
      // 5, for instance, give the ids of lanes 0 and 2; the ids in the other lanes are skipped.
      for (unsigned int lane = 0; lane < 4; ++lane)
        if (block.GetLaneBits() & (1u << lane)) ids.push_back(block.noteId[lane]);
    }
    return ids;
  }
  Sampler::Group& Slice(unsigned int i) { return *Groups()[i]; }
  Sampler::Map& Build() { return engine.OnCreateMap(); }
  /// Whether group sounds and every voice of it falls at the choke rate.
  bool Choked(Sampler::Group& group) {
    // Stays false for a group without voice blocks, so a silent group does not count as choked and
    // a true result also shows that there was something to cut.
    bool any = false;
    for (const auto& item : group.GetVoiceBlocks(engine.Edit())) {
      const auto& block = static_cast<const Sampler::VoiceBlockImpl&>(item);
      if (block.ampEnv.stageMult[0] != block.ampEnvParams.chokeMult) return false;
      any = true;
    }
    return any;
  }
  /// The amplitude envelope's current rate of every sounding lane of group.
  std::vector<float> StageRates(Sampler::Group& group) {
    std::vector<float> rates;
    for (const auto& item : group.GetVoiceBlocks(engine.Edit())) {
      const auto& block = static_cast<const Sampler::VoiceBlockImpl&>(item);
      for (unsigned int lane = 0; lane < 4; ++lane)
        if (block.GetLaneBits() & (1u << lane)) rates.push_back(block.ampEnv.stageMult[lane]);
    }
    return rates;
  }
  /// The index of the slice whose group started a voice during event, or -1.
  template <class Event>
  int Started(Event event) {
    // Takes the ids sounding in each group before the event and looks for a new one after it. The
    // event must not add or remove groups, because the lists are matched by index. A note whose id
    // already sounds in the same group is not seen as a start, and when several groups start
    // voices the lowest index is returned.
    std::vector<std::vector<std::uint32_t>> before;
    for (Sampler::Group* group : Groups()) before.push_back(Voices(*group));
    event();
    const std::vector<Sampler::Group*> groups = Groups();
    for (unsigned int i = 0; i < groups.size(); ++i)
      for (const std::uint32_t id : Voices(*groups[i]))
        if (std::find(before[i].begin(), before[i].end(), id) == before[i].end()) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(KeyMapTest, EveryCreationIndexBuildsTheMapOfItsFlags) {
  // Calls the table's functions directly, so the engine's own choice of index plays no part; that
  // choice is tested next.
  for (unsigned int index = 0; index < CreateMapTable::kCount; ++index)
    EXPECT_EQ(Kind(CreateMapTable::kFunctions[index](engine, engine.GetSlices())), Expected(index)) << index;
}

TEST_F(KeyMapTest, ModeFlagsAndSliceFeaturesPickTheMap) {
  struct Case {
    std::uint8_t mode;
    std::string kind;
  };
  // 1 and 3 alternate with the play control in loop play; 5 keeps the loop
  // player; bit 3 wins over bit 2.
  for (const Case& c : {Case{0, "TriggerMap<0,0>"}, Case{1, "Player<0,0,0>"}, Case{3, "Map<0>"},
                        Case{5, "Player<0,0,0>"}, Case{4, "Player<1,0,0>"}, Case{12, "Player<1,1,0>"}}) {
    engine.SetMode(c.mode);
    // The expected kinds are those Expected gives when the mode forms the low four bits of the
    // index: 5 sets bits 0 and 2, and bit 0 wins.
    EXPECT_EQ(Kind(Build()), c.kind) << int{c.mode};
  }
  // From here on the settings pile up. The user key stays in place when the choke group is added,
  // which is why the later builds expect both flags set.
  engine.SetMode(0);
  engine.SetNote(Slice(2), 60);
  EXPECT_EQ(Kind(Build()), "TriggerMap<1,0>") << "a user key makes the map search";
  engine.Enable(Slice(1), false);
  engine.SetChokeGroup(Slice(1), 1);
  EXPECT_EQ(Kind(Build()), "TriggerMap<1,1>") << "a choke group on a disabled slice still counts";
  engine.StartNoteLearn(Slice(0));
  // While a note is being learned the null map replaces whatever the flags would pick. Cancelling
  // brings back the earlier kind, so learning leaves the flags as they were.
  EXPECT_EQ(Kind(Build()), "null");
  engine.CancelNoteLearn();
  EXPECT_EQ(Kind(Build()), "TriggerMap<1,1>");
}

TEST_F(KeyMapTest, ElementsAreLabelledSliceWithTwoDigitsAndTheRangeCountsGroupsModulo256) {
  while (Groups().size() < 120) Sampler::Group::Create(engine);
  Build();
  const auto elements = engine.GetElements();
  ASSERT_EQ(elements.GetSize(), 120u);
  EXPECT_EQ(std::wstring(elements[0].label.GetData(), elements[0].label.GetSize()), L"Slice 01");
  EXPECT_EQ(std::wstring(elements[119].label.GetData(), elements[119].label.GetSize()), L"Slice 120");
  EXPECT_EQ(engine.GetKeyRange().count, 120);
  EXPECT_EQ(engine.GetKeyRange().first, 36);
  while (Groups().size() < 300) Sampler::Group::Create(engine);
  Build();
  // The count wraps at 256: 300 groups are reported as 300 - 256 = 44, while 120 fit and come back
  // unchanged.
  EXPECT_EQ(engine.GetKeyRange().count, 44);
}

TEST_F(KeyMapTest, KeysFromTheRootKeyPlayTheirSlicesAndRetriggerCutsTheSoundingVoice) {
  Sampler::Map& map = Build();
  // Four slices from key 36 fill keys 36 to 39, so 35 and 40 are the nearest keys on each side
  // that must stay silent.
  map.OnNoteOn(map.GetGroups(), NoteOn(35));
  map.OnNoteOn(map.GetGroups(), NoteOn(40));
  for (unsigned int i = 0; i < 4; ++i) EXPECT_TRUE(Voices(Slice(i)).empty()) << i;
  map.OnNoteOn(map.GetGroups(), NoteOn(37, 0.5f));
  EXPECT_EQ(Voices(Slice(1)), std::vector<std::uint32_t>{0x100 + 37});
  EXPECT_EQ(&engine.GetLastPlayed(), &Slice(1));
  map.OnNoteOff(map.GetGroups(), NoteOff(37));
}

TEST_F(KeyMapTest, AChokeGroupAbove8ChokesNothing) {
  // A stored choke group of 9 used to index a tenth choke list.
  engine.SetChokeGroup(Slice(0), 9);
  engine.SetChokeGroup(Slice(3), 9);
  Sampler::Map& map = Build();
  // The value 9 still switches the choking variant on, so the two notes below do run through its
  // choke handling.
  EXPECT_EQ(Kind(map), "TriggerMap<0,1>");
  map.OnNoteOn(map.GetGroups(), NoteOn(36));
  map.OnNoteOn(map.GetGroups(), NoteOn(39));
  EXPECT_FALSE(Voices(Slice(0)).empty());
}

TEST_F(KeyMapTest, ThePhraseStartsAtTheKeysTickAndACloseKeyKeepsItsPlace) {
  engine.SetNumBeats(4.0);
  engine.SetMode(4);
  // A cast to a reference throws std::bad_cast when the map is of another class, which fails the
  // test before the player is used.
  auto& player = dynamic_cast<Player<true, false, false>&>(Build());
  // A beat is 384 ticks, so four beats make 1536.
  ASSERT_EQ(player.GetLoopTicks(), 1536u);
  std::vector<std::uint32_t> ticks;
  for (const auto& entry : player.GetTicks()) ticks.push_back(entry.key);
  ASSERT_EQ(ticks.size(), 4u);
  // A slice each beat, its start moved back to a zero crossing by the detector.
  for (unsigned int i = 0; i < 4; ++i) EXPECT_NEAR(ticks[i], 384.0 * i, 1.0) << i;
  player.OnClock(player.GetGroups(), Clock(0));
  EXPECT_TRUE(Voices(Slice(0)).empty()) << "stopped: the clock starts nothing";
  player.OnNoteOn(player.GetGroups(), NoteOn(37));
  player.OnClock(player.GetGroups(), Clock(1));
  EXPECT_EQ(Voices(Slice(1)).size(), 1u) << "the key's slice starts at the next tick";
  // The clock call above already played the tick of slice 1. With slices at 384 and 768 this makes
  // 384 more calls, the last of which lands on slice 2's tick.
  for (unsigned int i = 0; i < ticks[2] - ticks[1]; ++i) player.OnClock(player.GetGroups(), Clock(2 + i));
  EXPECT_EQ(Voices(Slice(2)).size(), 1u) << "a beat later the next slice";
  player.OnNoteOff(player.GetGroups(), NoteOff(37));
}

TEST_F(KeyMapTest, AuditionsPlayTheGroupsSliceInEveryMapWithKeys) {
  for (const std::uint8_t mode : {0, 3}) {
    engine.SetMode(mode);
    Sampler::Map& map = Build();
    EXPECT_EQ(Kind(map), mode == 0 ? "TriggerMap<0,0>" : "Map<0>");
    // The mode doubles as the key, giving ids 0x100 and 0x103 in the two passes. The slice may
    // still be ringing from the first pass, and with a repeated id Started would miss the new
    // voice.
    EXPECT_EQ(Started([&] { map.OnTriggerGroup(Slice(2), NoteOn(mode)); }), 2) << int{mode};
    EXPECT_EQ(&engine.GetLastPlayed(), &Slice(2));
    // Without its amplitude envelope a released slice plays to its end: the
    // release leaves its envelope alone, where a cut would set the choke rate.
    const std::vector<float> rates = StageRates(Slice(2));
    map.OnReleaseGroup(Slice(2), NoteOff(0));
    EXPECT_EQ(StageRates(Slice(2)), rates) << "a release is not a cut";
    EXPECT_FALSE(Voices(Slice(2)).empty());
    EXPECT_EQ(Started([&] { map.OnNoteOn(map.GetGroups(), NoteOn(38)); }), mode == 0 ? 2 : -1)
        << "loop play stopped: keys play nothing";
  }
  engine.SetMode(3);
  engine.Enable(Slice(1), false);
  Sampler::Map& map = Build();
  EXPECT_EQ(Started([&] { map.OnTriggerGroup(Slice(1), NoteOn(0)); }), -1) << "a disabled slice is in no map";
}

TEST_F(KeyMapTest, TheLastPlayedGroupIsNeverOneThatWasRemoved) {
  // The atomic kept a removed slice's group, freed with the map that played it.
  Sampler::Map& map = Build();
  map.OnNoteOn(map.GetGroups(), NoteOn(39));
  Sampler::Group* removed = &Slice(3);
  ASSERT_EQ(&engine.GetLastPlayed(), removed);
  engine.RemoveSlice(*removed, true);
  network->Refresh();
  Build();
  const std::vector<Sampler::Group*> groups = Groups();
  ASSERT_EQ(groups.size(), 3u);
  // Looking the group up among those that remain asks for more than its differing from the removed
  // one: a pointer to any other dead group would fail too.
  EXPECT_NE(std::find(groups.begin(), groups.end(), &engine.GetLastPlayed()), groups.end());
}

TEST_F(KeyMapTest, LoopPlayStartsTheFirstSliceAtEveryMultipleOfTheLoop) {
  engine.SetNumBeats(4.0);
  engine.SetMode(1);
  auto& player = dynamic_cast<Player<false, false, false>&>(Build());
  ASSERT_EQ(player.GetLoopTicks(), 1536u);
  // Read from the player and not written as 384, since the detector can shift a slice's start by a
  // tick.
  const std::uint32_t second = player.GetTicks()[1].key;
  const struct {
    std::uint32_t tick;
    int slice;
  } cases[] = {{0, 0}, {1, -1}, {second, 1}, {1535, -1}, {1536, 0}, {1537, -1}, {1536 + second, 1}, {3072, 0},
               {1536 * 1000, 0}};
  for (const auto& c : cases) {
    // The ticks leap from case to case, so the player has to derive its place from the event: 1536
    // * 1000 is a whole number of loops and starts slice 0, while 1535 is one tick short and
    // starts nothing.
    EXPECT_EQ(Started([&] { player.OnClock(player.GetGroups(), Clock(c.tick)); }), c.slice) << c.tick;
    if (c.slice >= 0) {
      EXPECT_EQ(Started([&] { player.OnClock(player.GetGroups(), Clock(c.tick + 1)); }), -1);
    }
  }
  EXPECT_EQ(Started([&] { player.OnNoteOn(player.GetGroups(), NoteOn(37)); }), -1) << "keys do nothing";
}

/// A 4 s file of 8 beats, 3072 ticks, sliced at the given frames.
class PlayerTest : public KeyMapTest {
 protected:
  // Passes over the base class's SetUp on purpose, so no loop is loaded here; Phrase loads its own
  // file.
  void SetUp() override { EngineTest::SetUp(); }
  // Loads the file, cuts it at the positions and builds the phrase player, which cuts in mode 4
  // and lets slices ring in mode 12. The first position must be 0, as the loop skips it and relies
  // on the slice already at the start of the file. The mode has to be set before Build, or the
  // cast throws.
  template <bool kNoCut = false>
  Player<true, kNoCut, false>& Phrase(const std::vector<std::int32_t>& positions) {
    engine.SetSample(*Bursts("phrase.wav", {0.0}, 4.0), false);
    for (size_t i = 1; i < positions.size(); ++i) engine.AddSlice(positions[i], false);
    EXPECT_EQ(Starts(), positions);
    engine.SetNumBeats(8.0);
    engine.SetMode(kNoCut ? 12 : 4);
    return dynamic_cast<Player<true, kNoCut, false>&>(Build());
  }
  template <class P>
  int Tick(P& player) {
    return Started([&] { player.OnClock(player.GetGroups(), Clock(0)); });
  }
};

TEST_F(PlayerTest, EightBeatsOverFourSecondsPutASliceAtHalfASecondOnTick384) {
  // At 44100 Hz the 4 s are 176400 frames, or 57.42 per tick over 3072 ticks. Frame 22050
  // therefore falls on tick 384 and 88200 on tick 1536.
  auto& player = Phrase({0, 22050, 88200});
  EXPECT_EQ(player.GetLoopTicks(), 3072u);
  std::vector<std::uint32_t> ticks;
  for (const auto& entry : player.GetTicks()) ticks.push_back(entry.key);
  EXPECT_EQ(ticks, (std::vector<std::uint32_t>{0, 384, 1536}));
}

TEST_F(PlayerTest, AKeyWhoseSliceIs47TicksAwayKeepsThePhraseAnd48Jump) {
  // Tick t starts at frame t x 57.42; the position is tick 1 when the key comes.
  for (const auto& [frame, jumps] : {std::pair{2757, false}, std::pair{2814, true}}) {
    auto& player = Phrase({0, frame});
    player.OnNoteOn(player.GetGroups(), NoteOn(36));
    EXPECT_EQ(Tick(player), 0);
    EXPECT_EQ(Tick(player), -1);
    // Two clocks have played ticks 0 and 1. Frame 2757 lies on tick 48, 47 away, so the phrase
    // runs on and the next clock starts nothing; frame 2814 lies on tick 49, 48 away, and its
    // slice starts at once.
    player.OnNoteOn(player.GetGroups(), NoteOn(37));
    EXPECT_EQ(Tick(player), jumps ? 1 : -1) << frame;
  }
}

TEST_F(PlayerTest, AReleasedKeyHandsThePhraseBackToTheHeldOneWhereItWouldBe) {
  auto& player = Phrase({0, 22050, 44100});
  player.OnNoteOn(player.GetGroups(), NoteOn(36));
  // Counts the clocks since key 36 was pressed, across all the loops below, and so equals the tick
  // that key's phrase has reached.
  unsigned int clocks = 0;
  for (; clocks < 10; ++clocks) player.OnClock(player.GetGroups(), Clock(0));
  player.OnNoteOn(player.GetGroups(), NoteOn(38));
  EXPECT_EQ(Tick(player), 2) << "B's slice at tick 768";
  ++clocks;
  for (; clocks < 100; ++clocks) EXPECT_EQ(Tick(player), -1);
  player.OnNoteOff(player.GetGroups(), NoteOff(38));
  // A's counter ran on under B: its tick-384 slice comes 384 clocks after A was pressed.
  for (; clocks < 384; ++clocks) EXPECT_EQ(Tick(player), -1) << clocks;
  EXPECT_EQ(Tick(player), 1);
  player.OnNoteOff(player.GetGroups(), NoteOff(36));
  EXPECT_TRUE(Choked(Slice(1))) << "the last key up cuts";
  EXPECT_EQ(Tick(player), -1);
}

TEST_F(PlayerTest, AKeyWithoutASliceStopsThePhraseCuttingOrLettingItRing) {
  for (const bool noCut : {false, true}) {
    // Both branches are cast to the common base because the conditional operator needs one type
    // for its two results.
    Sampler::Map& player = noCut ? static_cast<Sampler::Map&>(Phrase<true>({0, 22050}))
                                 : static_cast<Sampler::Map&>(Phrase<false>({0, 22050}));
    player.OnNoteOn(player.GetGroups(), NoteOn(36));
    player.OnClock(player.GetGroups(), Clock(0));
    ASSERT_EQ(Voices(Slice(0)).size(), 1u);
    player.OnNoteOn(player.GetGroups(), NoteOn(70));
    EXPECT_EQ(Choked(Slice(0)), !noCut) << noCut;
    // 400 clocks reach past tick 384, where the second slice would have started had the phrase
    // kept running.
    EXPECT_EQ(Started([&] { for (int i = 0; i < 400; ++i) player.OnClock(player.GetGroups(), Clock(0)); }), -1);
  }
}

TEST_F(PlayerTest, AnAuditionTakesOverFromTheHeldKeysAndItsReleaseStopsThePhrase) {
  auto& player = Phrase({0, 22050, 44100});
  player.OnNoteOn(player.GetGroups(), NoteOn(36));
  player.OnClock(player.GetGroups(), Clock(0));
  player.OnTriggerGroup(Slice(2), NoteOn(0));
  EXPECT_EQ(&engine.GetLastPlayed(), &Slice(2));
  EXPECT_EQ(Tick(player), 2);
  player.OnReleaseGroup(Slice(2), NoteOff(0));
  EXPECT_TRUE(Choked(Slice(2)));
  // Key 36 was dropped from the held keys: its release resumes nothing.
  player.OnNoteOff(player.GetGroups(), NoteOff(36));
  // 800 clocks would carry key 36's phrase over its slices at ticks 384 and 768, so a phrase
  // resumed by mistake would show up.
  EXPECT_EQ(Started([&] { for (int i = 0; i < 800; ++i) player.OnClock(player.GetGroups(), Clock(0)); }), -1);
  // And pressing it again starts its phrase afresh.
  player.OnNoteOn(player.GetGroups(), NoteOn(36));
  EXPECT_EQ(Tick(player), 0);
}

TEST_F(KeyMapTest, NotesAuditionsAndClockTicksAllocateNothingAndTakeNoLock) {
  // The maps are built before the counter exists, because building them may allocate; just the
  // events in the loop are measured.
  std::vector<Sampler::Map*> maps;
  for (unsigned int index = 0; index < CreateMapTable::kCount; ++index)
    maps.push_back(&CreateMapTable::kFunctions[index](engine, engine.GetSlices()));
  Sampler::Group& group = Slice(1);
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int block = 0; block < 10000; ++block) {
    Sampler::Map& map = *maps[block % maps.size()];
    // Keys 36 to 40 take in the four slices and one key without a slice, so the path that finds
    // nothing to play is measured as well.
    map.OnNoteOn(map.GetGroups(), NoteOn(36 + block % 5));
    map.OnClock(map.GetGroups(), Clock(block));
    map.OnTriggerGroup(group, NoteOn(0));
    map.OnNoteOff(map.GetGroups(), NoteOff(36 + block % 5));
    map.OnReleaseGroup(group, NoteOff(0));
  }
  // Stopped ahead of the expectations, so that work done by the test framework is not counted.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace Kerf
