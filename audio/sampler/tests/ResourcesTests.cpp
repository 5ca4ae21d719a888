/*
 * Checks which files of a sampler's zones are reported as resources or as missing, and what
 * happens to zones when files are relocated. The tests build zones from samples that loaded, that
 * do not exist or that are no audio, call the engine and then read the component's zone list
 * again. Relocation replaces a zone by a new one, so a reference to the moved zone must not be
 * used afterwards. A zone without its file carries its stored trim and loop as remembered ranges
 * until a file is found.
 */
#include "audio/sampler/tests/SamplerTesting.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/ObjectOf.h"

#include <string>
#include <vector>

namespace Sampler::Testing {
namespace {

class Resources : public SamplerTest {
 protected:
  Zone& AddZone(const Vantor::Reference<DSP::Sample>& sample) {
    // The zone is not inserted by hand: it is built with the component and the tests then find it
    // in GetZones().
    return *new (Vantor::Heap{}) Zone(Component(), *sample);
  }

  std::vector<std::wstring> ZoneFiles() const {
    std::vector<std::wstring> files;
    for (const Zone& zone : Component().GetZones()) files.push_back(Text(zone.GetSample().GetName()));
    return files;
  }

  Nodal::Module::RelocationMap Moves(const std::vector<std::pair<std::string, std::string>>& moves) const {
    Nodal::Module::RelocationMap map;
    // An empty new name must reach the map as an empty path, which asks for the zone's removal,
    // and so does not go through Path().
    for (const auto& [from, to] : moves) map.Retrieve(Path(from)) = to.empty() ? Vantor::WString() : Path(to);
    return map;
  }
};

TEST_F(Resources, OnlyFilesThatLoadedAsAudioAreCollected) {
  WriteNative(Native("private.txt"), "a file of the user's that is no sample");
  AddZone(Wav("loop.wav"));
  AddZone(Retrieve("gone.wav"));
  // This file exists but does not decode as audio, whereas gone.wav is not there at all. Neither
  // may be collected.
  AddZone(Retrieve("private.txt"));
  Nodal::Module::ResourceMap resources;
  engine.CollectResources(resources);
  // Every zone's file used to be listed: a preset naming a private file got
  // that file embedded in a monolith or copied into "Samples/".
  ASSERT_EQ(resources.GetSize(), 1u);
  EXPECT_EQ(Text(resources[0].key), Text(Path("loop.wav")));
  EXPECT_EQ(resources[0].value, Vantor::Detail::TypeIndexOf<DSP::Sample>());
}

TEST_F(Resources, TheMissingListingHoldsEveryMissingZoneFileAndNothingElse) {
  WriteNative(Native("private.txt"), "a file of the user's that is no sample");
  AddZone(Wav("loop.wav"));
  AddZone(Retrieve("gone.wav"));
  AddZone(Retrieve("private.txt"));
  AddZone(Retrieve("also gone.wav"));
  Nodal::Module::ResourceMap missing;
  CollectMissingSamples(engine, missing);
  std::vector<std::wstring> files;
  for (const auto& entry : missing) {
    files.push_back(Text(entry.key));
    EXPECT_EQ(entry.value, Vantor::Detail::TypeIndexOf<DSP::Sample>());
  }
  // The order is that of the paths and not of the zones: "also gone.wav" was added last.
  // private.txt is absent because the file exists, even though it gave no sample.
  EXPECT_EQ(files, (std::vector<std::wstring>{Text(Path("also gone.wav")), Text(Path("gone.wav"))}));
  Nodal::Module::ResourceMap embedded;
  engine.CollectResources(embedded);
  EXPECT_EQ(embedded.GetSize(), 1u) << "embedding still leaves missing files out";
}

TEST_F(Resources, AModuleThatIsNoSamplerListsNoMissingFiles) {
  AddZone(Retrieve("gone.wav"));
  Nodal::Module::ResourceMap missing;
  CollectMissingSamples(network->GetRoot(), missing);
  EXPECT_TRUE(missing.Empty());
}

TEST_F(Resources, AMovedFilePlaysInANewZoneWithTheOldSettings) {
  Zone& old = AddZone(Wav("before.wav"));
  old.SetTrim(100, 1000);
  old.SetFadeOut(0.25f);
  old.SetProperty(Vantor::Key32("Tag"), DSP::Integral32(7));
  Zone& kept = AddZone(Wav("kept.wav"));
  Wav("after.wav", 500);
  engine.RelocateResources(Moves({{"before.wav", "after.wav"}}));
  // The replacement zone goes to the end of the list, so the untouched zone is now first.
  EXPECT_EQ(ZoneFiles(), (std::vector<std::wstring>{Text(Path("kept.wav")), Text(Path("after.wav"))}));
  const Zone& moved = *GetZone(engine, 1);
  // The length gives way first, from 1000 to the 500 frames there are; that leaves 0 as the only
  // start that fits.
  EXPECT_EQ(moved.GetTrim().Get<0>(), 0) << "kept inside the 500 frames of the new file";
  EXPECT_EQ(moved.GetTrim().Get<1>(), 500);
  EXPECT_EQ(moved.GetFadeOut(), 0.25f);
  EXPECT_EQ(moved.GetProperty(Vantor::Key32("Tag"), DSP::Integral32(0)).GetInt(), 7);
  // Addresses are compared, so a zone whose file is not listed has to remain the same object.
  EXPECT_EQ(&*Component().GetZones().begin(), &kept);
}

TEST_F(Resources, AnEmptyNewPathRemovesTheZoneAndAnUnlistedFileChangesNothing) {
  AddZone(Wav("a.wav"));
  AddZone(Wav("b.wav"));
  engine.RelocateResources(Moves({{"elsewhere.wav", "c.wav"}}));
  EXPECT_EQ(ZoneFiles().size(), 2u);
  engine.RelocateResources(Moves({{"a.wav", ""}}));
  EXPECT_EQ(ZoneFiles(), (std::vector<std::wstring>{Text(Path("b.wav"))}));
}

TEST_F(Resources, AFoundFileTakesTheRememberedTrimAndLoop) {
  Zone& missing = AddZone(Retrieve("lost.wav"));
  // The ranges are put where reading a stored state would leave them, since SetTrim and SetLoop
  // have no effect on a missing sample.
  Remember(missing, Zone::kRememberedTrim, 100, 2000);
  Remember(missing, Zone::kRememberedLoop, 300, 400);
  EXPECT_EQ(Stored(missing), (std::vector<std::int32_t>{100, 2000, 300, 400})) << "stored as it was read";
  Wav("found.wav");
  engine.RelocateResources(Moves({{"lost.wav", "found.wav"}}));
  ASSERT_EQ(Component().GetZones().GetCount(), 1u);
  const Zone& found = *Component().GetZones().begin();
  // Both ranges fit the 4410 frames of the new file, and the loop 300 to 700 lies within the trim
  // 100 to 2100, so nothing is clamped.
  EXPECT_EQ(found.GetTrim().Get<0>(), 100);
  EXPECT_EQ(found.GetTrim().Get<1>(), 2000);
  EXPECT_EQ(found.GetLoop().Get<0>(), 300);
  EXPECT_EQ(found.GetLoop().Get<1>(), 400);
  Zone::Range range;
  EXPECT_FALSE(found.GetRemembered(Zone::kRememberedTrim, range)) << "no longer needed";
  EXPECT_FALSE(found.GetRemembered(Zone::kRememberedLoop, range));
}

TEST_F(Resources, AFileStillMissingKeepsTheRememberedRangesForALaterRelocation) {
  Zone& missing = AddZone(Retrieve("lost.wav"));
  Remember(missing, Zone::kRememberedTrim, 100, 2000);
  Remember(missing, Zone::kRememberedLoop, 300, 400);
  engine.RelocateResources(Moves({{"lost.wav", "also-lost.wav"}}));
  ASSERT_EQ(Component().GetZones().GetCount(), 1u);
  const Zone& still = *Component().GetZones().begin();
  EXPECT_TRUE(still.GetSample().IsMissing());
  // They used to be dropped, and the state then held the placeholder's one frame.
  EXPECT_EQ(Stored(still), (std::vector<std::int32_t>{100, 2000, 300, 400}));
}

TEST_F(Resources, TrimAndLoopEditsOfAMissingSampleChangeNothing) {
  Zone& missing = AddZone(Retrieve("lost.wav"));
  const Zone::Range loop = missing.GetLoop();
  missing.SetTrim(5, 10);
  missing.SetLoop(5, 10);
  EXPECT_EQ(missing.GetTrim().Get<1>(), 1);
  EXPECT_EQ(missing.GetLoop(), loop);
  Zone& present = AddZone(Wav("here.wav"));
  {
    const auto edit = present.Begin();
    EXPECT_EQ(present.Begin().Get(), edit.Get()) << "edits while one is open share its record";
    present.SetTrim(10, 100);
    present.SetLoop(0, 1000);
  }
  // The loop asked for was 0 with length 1000. The trim covers 10 to 110, so the length is cut to
  // 100 and the start moves up to 10.
  EXPECT_EQ(present.GetLoop().Get<0>(), 10);
  EXPECT_EQ(present.GetLoop().Get<1>(), 100);
}

}  // namespace
}  // namespace Sampler::Testing
