/*
 * Drives an engine through edits and directly stored settings, and checks the slice map it derives
 * from them: order, keys, bounds, fades and loops. Edits go through the engine's own methods,
 * while StoreValue and StoreBytes stand in for values that a saved state may hold. Each check
 * fetches the map again through GetSlices, as an edit changes what it lists. The last two tests
 * leave the map and check the stored slice data block behind it.
 */
#include "product/engine/tests/EngineTesting.h"

#include "product/engine/SliceLoop.h"

#include <limits>

namespace Kerf::Testing {
namespace {

constexpr std::uint16_t kNone = Engine::Slice::kNoKey;

class SliceMaps : public EngineTest {
 protected:
  /// The bursts file with one slice at each position (the first at 0).
  void Slices(const std::vector<std::int32_t>& positions) {
    engine.SetSample(*Bursts("bursts.wav"), false);
    for (size_t i = 1; i < positions.size(); ++i) engine.AddSlice(positions[i], false);
    // Positions must ascend from 0 to match the map's order. A failed ASSERT leaves only this
    // helper, so the calling test still runs on.
    ASSERT_EQ(Starts(), positions);
  }
  // The index follows the map's order, not the order in which groups were made. A test that moves
  // a slice takes the group's reference first and finds its slice by group afterwards.
  Sampler::Group& GroupAt(unsigned int index) { return *engine.GetSlices().slices[index].value.group; }
  const Engine::Slice& SliceAt(unsigned int index) { return engine.GetSlices().slices[index].value; }
};

TEST_F(SliceMaps, KeysRunFromTheRootOrFromEachUserKey) {
  // In the last case the root is not used at all. Slice 0 lies before the first user key and gets
  // none, slices 1 and 2 get 60 and 61, and slice 3 is disabled. Slice 4 would get 62, but that is
  // slice 5's user key, so it gets none.
  const struct {
    const char* name;
    unsigned int slices;
    std::uint8_t root;
    bool white;
    std::vector<unsigned int> disabled;
    std::vector<std::pair<unsigned int, std::uint16_t>> userKeys;
    std::vector<std::uint16_t> keys;
  } cases[] = {
      {"a disabled slice uses no key", 3, 36, false, {1}, {}, {36, kNone, 37}},
      {"white keys", 4, 36, true, {}, {}, {36, 38, 40, 41}},
      {"a black root is used once", 3, 37, true, {}, {}, {37, 38, 40}},
      {"runs stop at the next user key", 7, 36, false, {3}, {{1, 60}, {5, 62}}, {kNone, 60, 61, kNone, kNone, 62, 63}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> positions;
    for (unsigned int i = 0; i < c.slices; ++i) positions.push_back(static_cast<std::int32_t>(i * 1000));
    Slices(positions);
    engine.SetRootKey(c.root);
    engine.EnableWhiteKeysOnly(c.white);
    for (const unsigned int i : c.disabled) engine.Enable(GroupAt(i), false);
    for (const auto& [i, key] : c.userKeys) engine.SetNote(GroupAt(i), key);
    EXPECT_EQ(Keys(), c.keys);
    // Without user keys, bit 0 follows the white keys switch; in the case with user keys it is set
    // although the switch is off.
    EXPECT_EQ(engine.GetSlices().flags & 1, c.userKeys.empty() ? std::uint32_t{c.white} : 1u);
  }
}

TEST_F(SliceMaps, AHundredSlicesRunPastTheLastMidiKey) {
  std::vector<std::int32_t> positions;
  for (int i = 0; i < 100; ++i) positions.push_back(i * 400);
  Slices(positions);
  // The root is 36, so slice 99 gets 36 + 99 = 135. The map does not stop at 127, and code that
  // reads its keys must expect higher ones.
  EXPECT_EQ(Keys().back(), 135);
}

TEST_F(SliceMaps, AssigningAKeyTakesItFromTheSliceThatHadItInOneStep) {
  Slices({0, 1000, 2000});
  engine.SetNote(GroupAt(0), 60);
  engine.SetNote(GroupAt(2), 60);
  // Slice 0 loses its key, and as 60 on slice 2 is now the first user key, slices 0 and 1 lie
  // before every run and get none.
  EXPECT_EQ(Keys(), (std::vector<std::uint16_t>{kNone, kNone, 60}));
  EXPECT_EQ(NewestStep(), L"Assign Key");
  network->Undo();
  // One undo gives slice 0 its key back and takes it from slice 2, so the run from 60 covers all
  // three again.
  EXPECT_EQ(Keys(), (std::vector<std::uint16_t>{60, 61, 62}));
}

TEST_F(SliceMaps, BoundsFollowTheNextSliceAndTheTrim) {
  Slices({0, 1000, 2000});
  const std::int32_t frames = 88200;
  // An own length past the next slice plays only up to it.
  StoreValue(SettingsOf(GroupAt(0)), kLength, 5000);
  // A shorter one is its own.
  StoreValue(SettingsOf(GroupAt(1)), kLength, 300);
  // StoreValue writes past the engine's own methods, so the change is counted by hand before the
  // map is read.
  engine.GetState().CountChange();
  EXPECT_EQ(SliceAt(0).length, 1000);
  // The flag says that the stored length is in effect, not merely that one is stored.
  EXPECT_EQ(SliceAt(0).flags & Engine::Slice::kOwnLength, 0u);
  EXPECT_EQ(SliceAt(1).length, 300);
  EXPECT_EQ(SliceAt(1).available, 1000);
  EXPECT_NE(SliceAt(1).flags & Engine::Slice::kOwnLength, 0u);
  EXPECT_EQ(SliceAt(2).available, frames - 2000);
  // The last slice outside the trim still ends at the trim end.
  engine.GetSampleRef().SetTrim(0, 1500);
  // The room is the trim end minus the start and may be negative, here -500; only the length is
  // held at 1 or more.
  EXPECT_EQ(SliceAt(2).available, 1500 - 2000);
  EXPECT_EQ(SliceAt(2).length, 1);
  // A position beyond the sample is its last frame.
  StoreValue(SettingsOf(GroupAt(2)), kPosition, frames + 10);
  engine.GetState().CountChange();
  EXPECT_EQ(SliceAt(2).start, frames - 1);
}

TEST_F(SliceMaps, StoredPositionsAndLengthsOutsideTheSampleGiveBoundsInsideIt) {
  // A state is outside input: a position of -2^31 used to give the slice
  // 2^31 frames more than the sample, and its tail rendering asked for 8 GB.
  const struct {
    const char* what;
    std::int32_t position;
    std::int32_t length;
    std::int32_t start;
    std::int32_t boundLength;
  } cases[] = {
      {"the lowest position", std::numeric_limits<std::int32_t>::min(), kNoLength, 0, 1000},
      {"a position before the sample", -1, 500, 0, 500},
      {"a negative length", 0, -5, 0, 1},
      {"no length", 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Slices({0, 1000});
    Sampler::Group& first = GroupAt(0);
    StoreValue(SettingsOf(first), kPosition, c.position);
    StoreValue(SettingsOf(first), kLength, c.length);
    engine.GetState().CountChange();
    const Engine::Slice& slice = *GetSlice(engine.GetSlices(), first);
    EXPECT_EQ(slice.start, c.start);
    // The room is measured from the corrected start to the next slice at 1000, so it is the same
    // in every case, however far off the stored position is.
    EXPECT_EQ(slice.available, 1000);
    EXPECT_EQ(slice.length, c.boundLength);
  }
}

TEST_F(SliceMaps, TwoEqualStartsBothListUntilTheStepCloses) {
  Slices({0, 1000, 2000});
  Sampler::Group& earlier = GroupAt(1);
  Sampler::Group& later = GroupAt(2);
  {
    // While this step is open, both slices stay in the map; the one that loses its place is
    // removed when the scope ends.
    const Engine::Transaction step(engine, L"Set Position");
    engine.SetSliceProperty(later, kPosition, std::int32_t{1000}, {});
    const Engine::SliceMap& map = engine.GetSlices();
    ASSERT_EQ(map.slices.GetSize(), 3u);
    EXPECT_EQ(map.slices[1].value.group.Get(), &later);
    EXPECT_EQ(map.slices[2].value.group.Get(), &earlier);
    const Engine::Slice& squeezed = *GetSlice(map, earlier);
    EXPECT_EQ(squeezed.available, 0);
    // Even a slice with no room keeps a length of 1.
    EXPECT_EQ(squeezed.length, 1);
  }
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 1000}));
  // The moved slice wins: the group that was at 1000 before is the one that goes.
  EXPECT_EQ(GetSlice(engine.GetSlices(), earlier), nullptr);
}

TEST_F(SliceMaps, WithTheTailOnAStoredFadeOutIsIgnored) {
  Slices({0, 1000});
  StoreValue(SettingsOf(GroupAt(0)), kFadeOut, 50.0f);
  StoreValue(SettingsOf(GroupAt(1)), kFadeOut, 50.0f);
  engine.EnableTail(GroupAt(1), false);
  // Both slices store 50. Slice 0 still has its tail and gets 15 instead; slice 1, with its tail
  // off, uses the stored value.
  EXPECT_EQ(SliceAt(0).fadeOut, 15.0f);
  EXPECT_EQ(SliceAt(0).tailTime, 125.0f);
  EXPECT_NE(SliceAt(0).flags & Engine::Slice::kTail, 0u);
  EXPECT_EQ(SliceAt(1).fadeOut, 50.0f);
  EXPECT_EQ(SliceAt(1).tailTime, 0.0f);
}

TEST_F(SliceMaps, TheLoopIsKeptInsideTheSlice) {
  Slices({0, 1000});
  // With no stored loop, the region is the middle half of the slice: from 1000 / 4, for 1000 / 2
  // frames.
  EXPECT_EQ(SliceAt(0).loopStart, 250);
  EXPECT_EQ(SliceAt(0).loopLength, 500);
  StoreValue(SettingsOf(GroupAt(0)), kLoop, LoopValue{1, 900, 5000, 10.0f});
  engine.GetState().CountChange();
  // The length of 5000 is cut to the slice's 1000 frames, which leaves 0 as the only start where
  // the loop fits.
  EXPECT_EQ(SliceAt(0).loopStart, 0);
  EXPECT_EQ(SliceAt(0).loopLength, 1000);
  EXPECT_NE(SliceAt(0).flags & Engine::Slice::kLoop, 0u);
  // A loop over the whole slice has no region of its own: unlinking it gives the middle half.
  engine.SetLoopFlag(GroupAt(0), Engine::kLoopUnlinked, true);
  EXPECT_EQ(SliceAt(0).loopStart, 250);
  EXPECT_EQ(SliceAt(0).loopLength, 500);
  EXPECT_EQ(SliceAt(0).loopFlags, 1u | 8u);
}

TEST_F(SliceMaps, BytesTheEngineDoesNotReadSurviveEveryRewrite) {
  engine.SetSample(*Bursts("bursts.wav"), false);
  SliceData old;
  // Each byte gets a value of its own, 0xA6 to 0xAC, so that a shifted copy fails as well as a
  // cleared one.
  for (unsigned int i = 6; i < 13; ++i) old.bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
  old.bytes[1] = 0x5A;
  old.Store(engine.GetPropertySet());
  engine.Detect(0.5f);
  engine.Split(3, true);
  engine.AddSlice(5000, false);
  engine.Manual();
  const SliceData now = StoredSliceData();
  EXPECT_EQ(now.bytes[1], 0x5A);
  for (unsigned int i = 6; i < 13; ++i) EXPECT_EQ(now.bytes[i], 0xA0 + i) << i;
  const ORV::Bytes* stored = FindBytes(engine.GetPropertySet(), kSliceData);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetValue().GetSize(), 14u);
}

TEST_F(SliceMaps, AShortOrEmptyStoredBlobReadsOverTheDefaults) {
  // An empty stored array used to be copied from its null buffer.
  const struct {
    // The mode is byte 0, the sensitivity bytes 2 and 3 with the low byte first, and the grid byte
    // 4. Bytes that are not stored keep their defaults, a grid of 200 is read as 8, and a
    // fifteenth byte is ignored.
    std::vector<unsigned char> stored;
    std::uint8_t mode;
    std::uint16_t sensitivity;
    std::uint8_t grid;
  } cases[] = {
      {{}, 0, 0xBFFF, 6},
      {{2}, 2, 0xBFFF, 6},
      {{1, 0, 0x34, 0x12}, 1, 0x1234, 6},
      {{3, 0, 0, 0, 200, 1, 0, 0, 0, 0, 0, 0, 0, 0, 99}, 3, 0, 8},
  };
  for (const auto& c : cases) {
    StoreBytes(engine.GetPropertySet(), kSliceData, {c.stored.data(), static_cast<unsigned int>(c.stored.size())});
    bool present = false;
    const SliceData data = SliceData::Read(engine.GetPropertySet(), &present);
    // An empty array still counts as present: the flag tells that the property exists, not that it
    // holds bytes.
    EXPECT_TRUE(present);
    EXPECT_EQ(data.GetMode(), c.mode) << c.stored.size();
    EXPECT_EQ(data.GetSensitivity(), c.sensitivity) << c.stored.size();
    EXPECT_EQ(data.GetGrid(), c.grid) << c.stored.size();
  }
}

}  // namespace
}  // namespace Kerf::Testing
