#include "audio/sampler/Group.h"
#include "framework/testing/AudioThreadCounter.h"
#include "product/engine/CreateMap.h"
#include "product/engine/Player.h"
#include "product/engine/SliceMaps.h"
#include "product/engine/tests/EngineTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kerf {
namespace {

/// Which of the engine's maps map is, as the selection table names them.
std::string Kind(Sampler::Map& map) {
  if (dynamic_cast<NullMap*>(&map)) return "null";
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
  const auto bit = [index](unsigned int b) { return std::to_string((index >> b) & 1u); };
  const bool b0 = index & 1, b1 = index & 2, b2 = index & 4, b3 = index & 8;
  if (b0 && b1) return "Map<" + bit(5) + ">";
  if (b0) return "Player<0,0," + bit(6) + ">";
  if (b3) return "Player<1,1," + bit(6) + ">";
  if (b2) return "Player<1,0," + bit(6) + ">";
  return "TriggerMap<" + bit(4) + "," + bit(5) + ">";
}

Nodal::ControlEvent NoteOn(unsigned int key, float velocity = 1.0f) {
  return Nodal::ControlEvent::Make(Nodal::kEventTypeControlTrigger, 0, static_cast<std::uint16_t>(0x100 + key),
                                   static_cast<std::uint16_t>(key), velocity);
}
Nodal::ControlEvent NoteOff(unsigned int key) {
  return Nodal::ControlEvent::Make(Nodal::kEventTypeControlRelease, 0, static_cast<std::uint16_t>(0x100 + key),
                                   static_cast<std::uint16_t>(key), 0.0f);
}
Nodal::ClockEvent Clock(unsigned int tick) { return Nodal::ClockEvent::Make(0, Vantor::Key32(), 2.0f, tick); }

class KeyMapTest : public Testing::EngineTest {
 protected:
  /// Four slices of a 2 s loop, a burst at each half second.
  void SetUp() override {
    EngineTest::SetUp();
    engine.SetSample(*Bursts("loop.wav"), true);
    ASSERT_EQ(Starts().size(), 4u);
  }

  /// The note ids of the voices group sounds, in block and lane order.
  std::vector<std::uint32_t> Voices(Sampler::Group& group) {
    std::vector<std::uint32_t> ids;
    for (const auto& item : group.GetVoiceBlocks(engine.Edit())) {
      const auto& block = static_cast<const Sampler::VoiceBlock&>(item);
      for (unsigned int lane = 0; lane < 4; ++lane)
        if (block.GetLaneBits() & (1u << lane)) ids.push_back(block.noteId[lane]);
    }
    return ids;
  }
  Sampler::Group& Slice(unsigned int i) { return *Groups()[i]; }
  Sampler::Map& Build() { return engine.OnCreateMap(); }
};

TEST_F(KeyMapTest, EveryCreationIndexBuildsTheMapOfItsFlags) {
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
    EXPECT_EQ(Kind(Build()), c.kind) << int{c.mode};
  }
  engine.SetMode(0);
  engine.SetNote(Slice(2), 60);
  EXPECT_EQ(Kind(Build()), "TriggerMap<1,0>") << "a user key makes the map search";
  engine.Enable(Slice(1), false);
  engine.SetChokeGroup(Slice(1), 1);
  EXPECT_EQ(Kind(Build()), "TriggerMap<1,1>") << "a choke group on a disabled slice still counts";
  engine.StartNoteLearn(Slice(0));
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
  EXPECT_EQ(engine.GetKeyRange().count, 44);
}

TEST_F(KeyMapTest, KeysFromTheRootKeyPlayTheirSlicesAndRetriggerCutsTheSoundingVoice) {
  Sampler::Map& map = Build();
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
  EXPECT_EQ(Kind(map), "TriggerMap<0,1>");
  map.OnNoteOn(map.GetGroups(), NoteOn(36));
  map.OnNoteOn(map.GetGroups(), NoteOn(39));
  EXPECT_FALSE(Voices(Slice(0)).empty());
}

TEST_F(KeyMapTest, ThePhraseStartsAtTheKeysTickAndACloseKeyKeepsItsPlace) {
  engine.SetNumBeats(4.0);
  engine.SetMode(4);
  auto& player = dynamic_cast<Player<true, false, false>&>(Build());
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
  for (unsigned int i = 0; i < ticks[2] - ticks[1]; ++i) player.OnClock(player.GetGroups(), Clock(2 + i));
  EXPECT_EQ(Voices(Slice(2)).size(), 1u) << "a beat later the next slice";
  player.OnNoteOff(player.GetGroups(), NoteOff(37));
}

TEST_F(KeyMapTest, NotesAuditionsAndClockTicksAllocateNothingAndTakeNoLock) {
  std::vector<Sampler::Map*> maps;
  for (unsigned int index = 0; index < CreateMapTable::kCount; ++index)
    maps.push_back(&CreateMapTable::kFunctions[index](engine, engine.GetSlices()));
  Sampler::Group& group = Slice(1);
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int block = 0; block < 10000; ++block) {
    Sampler::Map& map = *maps[block % maps.size()];
    map.OnNoteOn(map.GetGroups(), NoteOn(36 + block % 5));
    map.OnClock(map.GetGroups(), Clock(block));
    map.OnTriggerGroup(group, NoteOn(0));
    map.OnNoteOff(map.GetGroups(), NoteOff(36 + block % 5));
    map.OnReleaseGroup(group, NoteOff(0));
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace Kerf
