/*
 * Exercises zones through what can be observed from outside: the component's zone list, the steps
 * counted by the network and the records RecordSpy collects. Tests that count steps read the
 * number first and compare differences, so steps made during setup do not matter. The last two
 * tests store a zone through an encoder and restore it into a zone on another sample.
 */
#include "audio/sampler/tests/SamplerTesting.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

#include <vector>

namespace Sampler::Testing {
namespace {

class Zones : public SamplerTest {
 protected:
  Zones() {
    RecordSpy::On<Zone::kAddZone, Zone::kRemoveZone, Zone::kEditZone>(Component().GetTables());
    // The log belongs to RecordSpy and not to the fixture, so records of an earlier test could
    // otherwise still be in it.
    RecordSpy::Seen().clear();
  }

  Zone& AddZone(unsigned int frames = 1000) {
    const Vantor::Reference<DSP::Sample> sample(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(), 44100.0f, 1, frames));
    // Constructing the zone is what puts it in the component's list, so no insert follows. The
    // local reference holds the sample until the constructor is done.
    return *new (Vantor::Heap{}) Zone(Component(), *sample);
  }

  static std::vector<SeenRecord> Records(std::uint32_t key, std::vector<int> indices) {
    std::vector<SeenRecord> records;
    for (int index : indices) records.push_back({key, index});
    return records;
  }
};

TEST_F(Zones, ANewZoneIsOneAddZoneStepAtTheEndOfTheList) {
  const unsigned int steps = network->GetNumItem();
  Zone& first = AddZone();
  Zone& second = AddZone();
  EXPECT_EQ(network->GetNumItem(), steps + 2);
  EXPECT_EQ(NewestStep(), L"Add Zone");
  EXPECT_EQ(RecordSpy::Seen(), Records(Zone::kAddZone, {-1, -1})) << "the key alone";
  EXPECT_EQ(GetZone(engine, 0), &first);
  EXPECT_EQ(GetZone(engine, 1), &second);
  EXPECT_EQ(GetZone(engine, 2), nullptr) << "past the end: no zone";
  EXPECT_EQ(GetZone(static_cast<const Engine&>(engine), 7), nullptr);
}

TEST_F(Zones, EditsMadeWhileOneIsOpenAreOneEditZoneStep) {
  AddZone();
  Zone& zone = AddZone();
  RecordSpy::Seen().clear();
  const unsigned int steps = network->GetNumItem();
  {
    // The edit stays open until the closing brace, and the three setters below join it. The step
    // is counted after the brace, once the edit has ended.
    const auto edit = zone.Begin();
    zone.SetTrim(10, 500);
    zone.SetLoop(20, 100);
    zone.SetProperty(Vantor::Key32("Tag"), DSP::Integral32(3));
  }
  EXPECT_EQ(network->GetNumItem(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Edit Zone");
  zone.SetTrim(0, 1000);
  EXPECT_EQ(network->GetNumItem(), steps + 2) << "each edit of its own when none is open";
  // One record comes from the closed edit and one from the single SetTrim after it; the zone was
  // added second, hence index 1.
  EXPECT_EQ(RecordSpy::Seen(), Records(Zone::kEditZone, {1, 1})) << "the zone's index";
}

TEST_F(Zones, ClearZonesIsOneStepOfOneRemoveZoneRecordPerZoneAllAtIndexZero) {
  for (int i = 0; i < 3; ++i) AddZone();
  RecordSpy::Seen().clear();
  const unsigned int steps = network->GetNumItem();
  ClearZones(engine);
  EXPECT_TRUE(Component().GetZones().IsEmpty());
  EXPECT_EQ(network->GetNumItem(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Clear Zones");
  EXPECT_EQ(RecordSpy::Seen(), Records(Zone::kRemoveZone, {0, 0, 0})) << "each the first as it goes";
}

TEST_F(Zones, ADiscardedZoneLeavesTheListOnceAndOnlyOnce) {
  AddZone();
  Zone& zone = AddZone();
  // Without this reference the zone could be destroyed with its removal, and the later GetIndex
  // and Discard need it alive.
  const Vantor::Reference<Zone> held(zone);
  RecordSpy::Seen().clear();
  zone.Discard();
  EXPECT_EQ(NewestStep(), L"Remove Zone");
  EXPECT_EQ(zone.GetIndex(), -1);
  const unsigned int steps = network->GetNumItem();
  zone.Discard();
  EXPECT_EQ(network->GetNumItem(), steps) << "a zone in no list is left alone";
  EXPECT_EQ(RecordSpy::Seen(), Records(Zone::kRemoveZone, {1}));
}

TEST_F(Zones, StoreAndRestoreCarryTheSettingsAndPropertiesIntoAnotherSample) {
  Zone& zone = AddZone(1000);
  zone.SetTrim(100, 800);
  zone.SetLoop(200, 300);
  zone.SetFadeOut(0.25f);
  zone.EnableLoop(true);
  zone.SetLoopMode(true, false);
  zone.SetLoopXFade(0.5f);
  zone.SetProperty(Vantor::Key32("Tag"), DSP::Integral32(7));
  Vantor::Array<unsigned char> block;
  Vantor::Data::Encoder encoder(block);
  zone.Store(encoder);

  Zone& shorter = AddZone(500);
  Vantor::Data::Decoder decoder(block.GetView());
  shorter.Restore(decoder);
  // Restore must read exactly as much as Store wrote; a remainder would be taken for whatever is
  // decoded next.
  EXPECT_TRUE(decoder.AtEnd());
  // The stored length of 800 is cut to 500, which leaves room only for a start of 0. The loop fits
  // unchanged: 200 + 300 = 500.
  EXPECT_EQ(shorter.GetTrim().Get<0>(), 0) << "kept inside the 500 frames";
  EXPECT_EQ(shorter.GetTrim().Get<1>(), 500);
  EXPECT_EQ(shorter.GetLoop().Get<0>(), 200);
  EXPECT_EQ(shorter.GetLoop().Get<1>(), 300);
  EXPECT_EQ(shorter.GetFadeOut(), 0.25f);
  EXPECT_EQ(shorter.GetLoopFlags(), 3u);
  EXPECT_EQ(shorter.GetLoopXFade(), 0.5f);
  EXPECT_EQ(shorter.GetRenderFlags(), zone.GetRenderFlags());
  EXPECT_EQ(shorter.GetProperty(Vantor::Key32("Tag"), DSP::Integral32(0)).GetInt(), 7);
  EXPECT_EQ(shorter.GetProperty(Vantor::Key32("Other"), DSP::Integral32(-1)).GetInt(), -1);
}

TEST_F(Zones, AZoneOnAMissingSampleStoresTheTrimAndLoopItWasRestoredWith) {
  Zone& zone = AddZone();
  // 2000 lies beyond the sample's 1000 frames, so the stored value can only be the remembered one
  // and not the zone's current trim.
  Remember(zone, Zone::kRememberedTrim, 100, 2000);
  Remember(zone, Zone::kRememberedLoop, 300, 400);
  Vantor::Array<unsigned char> block;
  Vantor::Data::Encoder encoder(block);
  zone.Store(encoder);

  Zone& missing = *new (Vantor::Heap{}) Zone(Component(), *Retrieve("lost.wav"));
  Vantor::Data::Decoder decoder(block.GetView());
  missing.Restore(decoder);
  EXPECT_EQ(missing.GetTrim().Get<1>(), 1) << "the placeholder's one frame";
  // The live trim was cut to one frame, yet storing the zone again must give back all four
  // original numbers.
  EXPECT_EQ(Stored(missing), (std::vector<std::int32_t>{100, 2000, 300, 400}));
}

}  // namespace
}  // namespace Sampler::Testing
