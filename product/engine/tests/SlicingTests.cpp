#include "product/engine/tests/EngineTesting.h"

#include "audio/dsp/FindZeroX.h"
#include "audio/network/ParamTransaction.h"

#include <cmath>
#include <cstdlib>

namespace Kerf::Testing {
namespace {

using SliceGrid = Engine::SliceGrid;

class Slicing : public EngineTest {
 protected:
  void Load(const std::string& name = "bursts.wav", int beats = 0) {
    engine.SetSample(*Bursts(name, {0.0, 0.5, 1.0, 1.5}, 2.0, beats), false);
  }

  /// Whether start is within tolerance frames of each expected frame, in order.
  static ::testing::AssertionResult Near(const std::vector<std::int32_t>& starts, const std::vector<int>& expected,
                                         int tolerance) {
    if (starts.size() != expected.size())
      return ::testing::AssertionFailure() << starts.size() << " slices, not " << expected.size();
    for (size_t i = 0; i < starts.size(); ++i)
      if (std::abs(starts[i] - expected[i]) > tolerance)
        return ::testing::AssertionFailure() << "slice " << i << " at " << starts[i] << ", not near " << expected[i];
    return ::testing::AssertionSuccess();
  }
};

TEST_F(Slicing, ANewEngineHasOneSliceOverTheNullSample) {
  EXPECT_EQ(&engine.GetSample(), Vantor::Detail::NullInstance<DSP::Sample>::instance);
  ASSERT_EQ(Starts(), std::vector<std::int32_t>{0});
  EXPECT_EQ(engine.GetSlices().frames, 1u);
  EXPECT_STREQ(engine.GetClass().GetName(), "Kerf::EngineImpl");
  EXPECT_TRUE(engine.IsA<Engine>());
  EXPECT_EQ(Engine::kObjectType.GetParent(), &Plexa::Engine::Module::kObjectType);
  EXPECT_EQ(Engine::kClass.GetID(), 833665u);
  EXPECT_EQ(Engine::kClass.GetKey(), Vantor::Key32("Kerf"));
  EXPECT_EQ(Engine::kClass.GetVersion(), 0x02000033u);
  EXPECT_EQ(Engine::kClass.GetChunkVersion(), 0x03000000u);
  EXPECT_EQ(Text(Engine::kClass.GetExtension()), L"kf");
  EXPECT_EQ(Text(Engine::kClass.GetInitPreset()), L"Kerf-125-01.kf");
  EXPECT_EQ(Engine::kClass.GetConfig().maxVoices, 32);
  EXPECT_EQ(Engine::kClass.GetConfig().defaultPolyphony, 1);
}

TEST_F(Slicing, DetectFindsTheFourBurstsOnKeysFromTheRoot) {
  Load();
  engine.Detect(0.75f);
  EXPECT_TRUE(Near(Starts(), {0, 22050, 44100, 66150}, 220));
  EXPECT_EQ(Keys(), (std::vector<std::uint16_t>{36, 37, 38, 39}));
  EXPECT_EQ(NewestStep(), L"Detect Transients");
  const SliceData stored = StoredSliceData();
  EXPECT_EQ(stored.GetMode(), 0);
  EXPECT_EQ(stored.GetSensitivity(), static_cast<std::uint16_t>(0.75f * 65535.0f));
  EXPECT_FALSE(stored.IsEdited());
  // The detector ran once and tagged its result with the class key.
  const auto* cache = DSP::Sample::Transients::Find(engine.GetSample(), Vantor::Key32());
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->tag, Vantor::Key32("Kerf"));
  EXPECT_FALSE(EngineImpl::IsREX(engine.GetSample()));
}

TEST_F(Slicing, DetectingAgainKeepsTheGroupsAndSettingsOfSurvivingStarts) {
  Load();
  engine.Detect(0.75f);
  const std::vector<Sampler::Group*> before = Groups();
  ASSERT_EQ(before.size(), 4u);
  Nodal::SetReal(before[2]->GetParameters(), 2, 0.25f);
  engine.Detect(0.3f);
  EXPECT_EQ(Groups(), before);
  EXPECT_EQ(Nodal::GetReal(before[2]->GetParameters(), 2), 0.25f);
}

TEST_F(Slicing, SplitIntoSixtyFourPartsSnapsEveryStartToAZeroCrossing) {
  Load();
  engine.Split(8, true);
  const std::vector<std::int32_t> starts = Starts();
  ASSERT_EQ(starts.size(), 64u);
  EXPECT_EQ(starts[0], 0);
  const DSP::Sample& sample = engine.GetSample();
  const float* x = sample.GetPlane(0);
  for (int k = 1; k < 64; ++k) {
    const int point = static_cast<int>(k * (88200.0 / 64));
    EXPECT_LE(std::abs(starts[k] - point), 512) << k;
    const bool crossing = (x[starts[k] - 1] < 0.0f) != (x[starts[k]] < 0.0f);
    bool anyNear = false;
    for (int i = point - 512; i <= point + 512; ++i) anyNear |= (x[i - 1] < 0.0f) != (x[i] < 0.0f);
    EXPECT_TRUE(crossing || !anyNear) << "slice " << k << " at " << starts[k];
  }
  EXPECT_EQ(NewestStep(), L"Apply Split");
  EXPECT_EQ(StoredSliceData().GetMode(), 2);
}

TEST_F(Slicing, CoarseSplitsGiveOneSlice) {
  Load();
  for (const SliceGrid grid : {0, 1, 2}) {
    engine.Split(grid, true);
    EXPECT_EQ(Starts(), std::vector<std::int32_t>{0}) << int{grid};
  }
}

TEST_F(Slicing, AGridOfBeatsFollowsTheAcidChunk) {
  Load("acid.wav", 4);
  EXPECT_DOUBLE_EQ(engine.GetNumBeats(), 4.0);
  engine.Split(4, false);
  EXPECT_TRUE(Near(Starts(), {0, 22050, 44100, 66150}, 512));
  EXPECT_EQ(NewestStep(), L"Apply Grid");
}

TEST_F(Slicing, SliceSettingsOfferTheGridsBetweenATenthOfASecondAndTheLoop) {
  Load("acid.wav", 4);
  const Engine::SliceSettings settings = engine.GetSliceSettings();
  EXPECT_EQ(std::vector<SliceGrid>(settings.grids, settings.grids + settings.count),
            (std::vector<SliceGrid>{3, 4, 5, 6}));
  EXPECT_EQ(settings.grid, 6);
  EXPECT_EQ(settings.mode, 0);
  EXPECT_NEAR(settings.sensitivity, 0.75f, 1e-4f);
  engine.GetSampleRef().SetTrim(0, 1000);
  EXPECT_EQ(engine.GetSliceSettings().count, 0u) << "no grid of a tenth of a second fits";
}

/// A mono loop of frames at 0.5 with no zero crossing, but for the
/// negative stretches [first, end) of dips.
Vantor::Reference<DSP::Sample> Level(unsigned int frames, const std::vector<std::pair<int, int>>& dips = {}) {
  Vantor::Reference<DSP::Sample> loop(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"level"), kRate, 1, frames));
  float* x = loop->GetPlane(0);
  std::fill(x, x + frames, 0.5f);
  for (const auto& [first, end] : dips) std::fill(x + first, x + end, -0.5f);
  return loop;
}

/// Starts at k x segment for k from 0 while within length, segment = length / parts.
std::vector<std::int32_t> OnTheBeat(std::int32_t length, double parts) {
  std::vector<std::int32_t> starts;
  const double segment = length / parts;
  for (unsigned int k = 0; k < static_cast<unsigned int>(std::floor(length / segment)); ++k)
    starts.push_back(static_cast<std::int32_t>(k * segment));
  return starts;
}

// Without a zero crossing near, a boundary lies on the frame the division
// gives, the remainder dropped; a crossing within 512 frames of it takes it
// instead (the nearest, the earlier of two as near), so that no slice starts
// with a click.
TEST_F(Slicing, SplitAndGridBoundariesLieOnTheDivisionsFrameOrTheNearestCrossingWithin512Frames) {
  const struct {
    const char* what;
    std::int32_t length;
    SliceGrid grid;
    bool split;
    double beats;
    std::vector<std::pair<int, int>> dips;
    std::vector<std::int32_t> starts;
  } cases[] = {
      {"split 8 of 8 s", 352800, 5, true, 0, {}, {0, 44100, 88200, 132300, 176400, 220500, 264600, 308700}},
      {"split 2 of 8 s", 352800, 3, true, 0, {}, {0, 176400}},
      {"split 4 of an odd length", 100001, 4, true, 0, {}, {0, 25000, 50000, 75000}},
      {"split 64 of 2 s", 88200, 8, true, 0, {}, OnTheBeat(88200, 64)},
      {"split 16 of 1.5 s and 7 frames", 66157, 6, true, 0, {}, OnTheBeat(66157, 16)},
      {"grid of beats, 16 at 120 BPM", 352800, 4, false, 16, {}, OnTheBeat(352800, 16)},
      {"grid of 1/8 notes at 120 BPM", 352800, 5, false, 16, {}, OnTheBeat(352800, 32)},
      {"grid of 1/16 notes at 120 BPM", 352800, 6, false, 16, {}, OnTheBeat(352800, 64)},
      {"grid of 1/8 notes, 17 beats in 8 s", 352800, 5, false, 17, {}, OnTheBeat(352800, 34)},
      {"grid of 1/16 notes at 125 BPM", 176400, 6, false, 125.0 / 15, {}, OnTheBeat(176400, 4 * 125.0 / 15)},
      {"grid of 2 beats, 7 beats", 352800, 3, false, 7, {}, OnTheBeat(352800, 3.5)},
      {"a crossing 10 frames early", 352800, 5, true, 0, {{44090, 44200}}, {0, 44090, 88200, 132300, 176400, 220500,
                                                                          264600, 308700}},
      {"the nearer of two crossings", 352800, 5, true, 0, {{43900, 44103}}, {0, 44103, 88200, 132300, 176400, 220500,
                                                                            264600, 308700}},
      {"a crossing 600 frames late", 352800, 3, true, 0, {{177000, 178000}}, {0, 176400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine.SetSample(*Level(static_cast<unsigned int>(c.length), c.dips), false);
    if (c.beats > 0) engine.SetNumBeats(c.beats);
    engine.Split(c.grid, c.split);
    EXPECT_EQ(Starts(), c.starts);
    // Each slice ends on the frame before the next one's start, the last on the loop's last frame.
    const Engine::SliceMap& map = engine.GetSlices();
    for (unsigned int i = 0; i < map.slices.GetSize(); ++i) {
      const std::int32_t end = i + 1 < map.slices.GetSize() ? map.slices[i + 1].value.start : c.length;
      EXPECT_EQ(map.slices[i].value.start + map.slices[i].value.length, end) << "slice " << i;
    }
  }
}

TEST_F(Slicing, ManualLeavesTheSliceAtTheTrimStartWithItsSettings) {
  Load();
  engine.Detect(0.75f);
  Sampler::Group* first = Groups()[0];
  engine.Manual();
  EXPECT_EQ(Groups(), std::vector<Sampler::Group*>{first});
  EXPECT_EQ(StoredSliceData().GetMode(), 3);
}

// The halves of a detection, the search between them free to run on another
// thread, give what Detect gives: with the transients cached or not yet
// detected, and when the trim moved between the search and its landing.
TEST_F(Slicing, ADetectionInHalvesEqualsDetect) {
  const struct {
    const char* name;
    bool cached;
    bool trimMoves;
  } cases[] = {{"cached", true, false}, {"detected by the search", false, false}, {"trim moved", true, true}};
  for (const auto& c : cases) {
    Load();
    if (c.cached) engine.Detect(0.75f);
    const std::vector<std::int32_t> before = Starts();
    const Vantor::Reference<Engine::Detection> detection = engine.PrepareDetect(0.3f);
    detection->Search();
    EXPECT_EQ(Starts(), before) << c.name << ": the search changes nothing";
    if (c.trimMoves) engine.GetSampleRef().SetTrim(30000, 50000);
    detection->Apply();
    const std::vector<std::int32_t> halves = Starts();
    EXPECT_EQ(NewestStep(), L"Detect Transients") << c.name;
    EXPECT_EQ(StoredSliceData().GetSensitivity(), static_cast<std::uint16_t>(0.3f * 65535.0f)) << c.name;
    const auto* cache = DSP::Sample::Transients::Find(engine.GetSample(), Vantor::Key32());
    ASSERT_NE(cache, nullptr) << c.name;
    EXPECT_FALSE(cache->GetValue().Empty()) << c.name << ": the search's transients are cached";
    EXPECT_EQ(cache->tag, Vantor::Key32("Kerf")) << c.name;
    engine.Detect(0.75f);
    engine.Detect(0.3f);
    EXPECT_EQ(halves, Starts()) << c.name;
    EXPECT_GE(halves.size(), c.trimMoves ? 1u : 4u) << c.name;
  }
}

TEST_F(Slicing, EachRunIsOneStepNamedAfterItsModeThatUndoRestores) {
  Load();
  engine.Detect(0.75f);
  const std::vector<std::int32_t> detected = Starts();
  ASSERT_EQ(detected.size(), 4u);
  const struct {
    void (*run)(Engine& engine);
    const wchar_t* label;
    std::uint8_t mode;
  } runs[] = {
      {[](Engine& e) { e.Split(8, true); }, L"Apply Split", 2},
      {[](Engine& e) { e.Split(5, false); }, L"Apply Grid", 1},
      {[](Engine& e) { e.Manual(); }, L"Manual Slice", 3},
      {[](Engine& e) { e.Detect(0.1f); }, L"Detect Transients", 0},
  };
  for (const auto& run : runs) {
    // A hand edit marks the slicing as edited; every run clears the mark.
    engine.AddSlice(30000, false);
    ASSERT_TRUE(StoredSliceData().IsEdited());
    const std::vector<std::int32_t> before = Starts();
    const std::uint8_t modeBefore = StoredSliceData().GetMode();
    run.run(engine);
    EXPECT_EQ(NewestStep(), run.label);
    EXPECT_EQ(StoredSliceData().GetMode(), run.mode) << Text(run.label);
    EXPECT_FALSE(StoredSliceData().IsEdited()) << Text(run.label);
    network->Undo();
    EXPECT_EQ(Starts(), before) << Text(run.label);
    EXPECT_TRUE(StoredSliceData().IsEdited()) << Text(run.label);
    // The new mode used to be stored before the step opened, so an undo kept
    // it beside the slices another mode had made.
    EXPECT_EQ(StoredSliceData().GetMode(), modeBefore) << Text(run.label);
    network->Undo();
    EXPECT_EQ(Starts(), detected) << Text(run.label);
  }
}

TEST_F(Slicing, AStoredModeOrGridOutOfRangeRunsTheNearestOne) {
  // Presets are outside input: a mode byte of 7 used to index past the
  // table of modes, and a grid byte of 200 went raw into 2^i.
  Load();
  SliceData stored;
  stored.SetMode(7);
  stored.SetGrid(200);
  stored.Store(engine.GetPropertySet());
  engine.SetSample(engine.GetSample(), true);
  EXPECT_EQ(Starts(), std::vector<std::int32_t>{0});
  const Engine::SliceSettings settings = engine.GetSliceSettings();
  EXPECT_EQ(settings.mode, 3);
  EXPECT_EQ(settings.grid, 8);
  stored.SetMode(2);
  stored.Store(engine.GetPropertySet());
  engine.SetSample(engine.GetSample(), true);
  EXPECT_EQ(Starts().size(), 64u) << "the finest split, 2^8 / 4 parts";
}

TEST_F(Slicing, AHugeBeatCountLeavesSlicesLongerThanTheCleanupRemoves) {
  // Beats come from files and presets: a billion of them used to divide the
  // trim into slices of no frames, one group each.
  Load();
  engine.Split(6, false);
  engine.GetSampleRef().SetTrim(2000, 400);
  engine.SetNumBeats(1e9);
  const std::vector<std::int32_t> starts = Starts();
  ASSERT_EQ(starts.size(), 100u);
  for (const auto& entry : engine.GetSlices().slices) EXPECT_GE(entry.value.length, 4) << entry.value.start;
  EXPECT_EQ(starts.front(), 2000);
}

TEST_F(Slicing, DetectionOnATrimShorterThanTheOnsetWindowKeepsItsStart) {
  // The end test used to drop the trim start itself, and the fallback then
  // put the only slice at frame 0, outside the trim.
  Load();
  engine.GetSampleRef().SetTrim(22000, 882);
  engine.Detect(0.75f);
  EXPECT_EQ(Starts(), std::vector<std::int32_t>{22000});
}

TEST_F(Slicing, AnEmptyComponentGetsItsSliceAtTheTrimStart) {
  Load();
  engine.GetSampleRef().SetTrim(1000, 5000);
  ClearGroups(engine);
  EngineImpl::Apply(engine, SliceData(), false);
  EXPECT_EQ(Starts(), std::vector<std::int32_t>{1000});
}

TEST_F(Slicing, PreservedSettingsComeFromTheNextOldSliceWithoutItsKeyOrLength) {
  Load();
  engine.Detect(0.75f);
  Sampler::Group& source = *engine.GetSlices().slices[2].value.group;
  Nodal::SetReal(source.GetParameters(), 2, 0.25f);
  engine.SetNote(source, 70);
  engine.SetSliceProperty(source, kLength, std::int32_t{1000}, L"Set Length");
  engine.Split(5, true);
  const Engine::SliceMap& map = engine.GetSlices();
  ASSERT_EQ(map.slices.GetSize(), 8u);
  // 33075 is a new start; the first old slice at or after it is the one at 44100.
  const Engine::Slice& made = map.slices[3].value;
  EXPECT_NEAR(made.start, 33075, 512);
  EXPECT_NE(made.group.Get(), &source);
  EXPECT_EQ(Nodal::GetReal(made.group->GetParameters(), 2), 0.25f);
  EXPECT_FALSE(HasValue(SettingsOf(*made.group), kNote));
  EXPECT_FALSE(HasValue(SettingsOf(*made.group), kLength));
}

}  // namespace
}  // namespace Kerf::Testing
