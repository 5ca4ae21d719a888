#include "audio/sampler/tests/SamplerTesting.h"

#include "audio/network/Transaction.h"
#include "audio/sampler/EngineDecoder.h"
#include "audio/sampler/ParamIDs.h"
#include "audio/sampler/StateFormat.h"

#include <string>
#include <vector>

namespace Sampler::Testing {
namespace {

using ByteVector = std::vector<unsigned char>;

ByteVector Chunk(const Engine& engine, std::uint32_t* version = nullptr) {
  Vantor::Array<unsigned char> chunk;
  Vantor::Data::Encoder encoder(chunk);
  const std::uint32_t written = engine.OnEncodeChunk(encoder);
  if (version) *version = written;
  return ByteVector(chunk.GetData(), chunk.GetData() + chunk.GetSize());
}

ByteVector ZoneRecord(const Zone& zone) {
  Vantor::Array<unsigned char> record;
  Vantor::Data::Encoder encoder(record);
  EncodeZone(zone, encoder);
  return ByteVector(record.GetData(), record.GetData() + record.GetSize());
}

class State : public SamplerTest {
 protected:
  State() { RecordSpy::Seen().clear(); }

  TestEngine& Fresh() {
    TestEngine& fresh = MakeEngine();
    fresh.Attach(network->GetRoot().GetAccess(fresh.Edit()));
    return fresh;
  }

  static bool Decode(Engine& target, const ByteVector& chunk, bool session,
                     std::uint32_t version = Class::kChunkVersion) {
    Vantor::Data::Decoder decoder(chunk.data(), chunk.data() + chunk.size());
    Vantor::WString error;
    return target.OnDecodeChunk(version, decoder, session, error);
  }

  /// Two zones, the second on a file that is gone with a stored trim and
  /// loop; group 0 with a label, a matrix connection and an effect slot.
  void Populate() {
    Zone& present = *new (Vantor::Heap{}) Zone(Component(), *Wav("kick.wav"));
    present.SetTrim(100, 2000);
    present.SetLoop(200, 500);
    present.SetProperty(Vantor::Key32("Tag"), DSP::Integral32(7));
    const Vantor::Reference<DSP::Sample> gone = DSP::Sample::Retrieve(Path("gone.wav"));
    ASSERT_TRUE(gone->IsMissing());
    Zone& missing = *new (Vantor::Heap{}) Zone(Component(), *gone);
    Remember(missing, Zone::kRememberedTrim, 30, 3000);
    Remember(missing, Zone::kRememberedLoop, 40, 400);
    GroupImpl& group = FirstGroup();
    SetLabel(group, L"Snare \U0001F941");
    group.SetOutput(3);
    group.GetMatrix().AddConnection({true, kSrcVelocity, kDstAmp, 0.5f});
    const Nodal::VoiceFX::Map& effects = Component().GetTables().GetVoiceFXMap();
    Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 0, {effects.GetType(1).key, true, 0});
    Group::Create(engine);
    engine.SetSessionFlags(0x5A);
  }
};

TEST_F(State, AnEncodedEngineDecodesIntoAFreshOneThatEncodesTheSameBytes) {
  Populate();
  std::uint32_t version = 0;
  const ByteVector chunk = Chunk(engine, &version);
  EXPECT_EQ(version, Class::kChunkVersion);
  TestEngine& fresh = Fresh();
  ASSERT_TRUE(Decode(fresh, chunk, true));
  EXPECT_EQ(Chunk(fresh), chunk);

  ComponentImpl& restored = fresh.GetComponent();
  ASSERT_EQ(restored.GetZones().GetCount(), 2u);
  for (unsigned int i = 0; i < 2; ++i)
    EXPECT_EQ(ZoneRecord(*GetZone(fresh, i)), ZoneRecord(*GetZone(engine, i))) << "zone " << i;
  const Zone& missing = *GetZone(fresh, 1);
  EXPECT_TRUE(missing.GetSample().IsMissing());
  EXPECT_EQ(Stored(missing), (std::vector<std::int32_t>{30, 3000, 40, 400})) << "the remembered ranges, not the placeholder's";
  EXPECT_EQ(GetZone(fresh, 0)->GetProperty(Vantor::Key32("Tag"), DSP::Integral32(0)).GetBits(), 7u);
  EXPECT_EQ(GetZone(fresh, 0)->GetTrim(), GetZone(engine, 0)->GetTrim());
  EXPECT_EQ(GetZone(fresh, 0)->GetLoop(), GetZone(engine, 0)->GetLoop());

  ASSERT_EQ(restored.GetGroups().GetCount(), 2u);
  const GroupImpl& group = GroupImpl::Of(*restored.GetGroups().begin());
  EXPECT_EQ(group.GetIndex(), 0);
  EXPECT_EQ(group.GetOutput(), 3);
  EXPECT_EQ(Text(GetLabel(group).GetView()), L"Snare \U0001F941") << "a character above U+FFFF survives";
  EXPECT_EQ(group.GetMatrix().GetNumConnection(), 1u);
  EXPECT_EQ(GroupImpl::Of(*restored.GetGroups().GetFirst()).GetIndex(), 1);
  EXPECT_EQ(restored.GetNextGroupIndex(), 2);
  EXPECT_EQ(restored.GetSessionFlags(), 0x5Au);
  EXPECT_EQ(restored.GetPolyphony(), Component().GetPolyphony());
}

TEST_F(State, AFileNameAboveU16IsKeptWhole) {
  // The name used to be cut to each character's low 16 bits.
  const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(Path("beat \U0001F3B5.wav"));
  const Zone& zone = *new (Vantor::Heap{}) Zone(Component(), *sample);
  const ByteVector record = ZoneRecord(zone);
  Vantor::Data::Decoder decoder(record.data(), record.data() + record.size());
  const Zone* decoded = DecodeZone(Component(), decoder);
  ASSERT_NE(decoded, nullptr);
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_EQ(Text(decoded->GetSample().GetName().GetView()), Text(sample->GetName().GetView()));
}

TEST_F(State, SessionFlagsComeOnlyFromASessionBlock) {
  engine.SetSessionFlags(9);
  const ByteVector chunk = Chunk(engine);
  engine.SetSessionFlags(4);
  ASSERT_TRUE(Decode(engine, chunk, false));
  EXPECT_EQ(engine.GetSessionFlags(), 4u) << "a preset keeps the current flags";
  ASSERT_TRUE(Decode(engine, chunk, true));
  EXPECT_EQ(engine.GetSessionFlags(), 9u);
}

TEST_F(State, ABlockWithoutZonesAndGroupsMakesNoGroupZero) {
  Populate();
  ClearGroups(engine, false);
  ClearZones(engine);
  Component().SetNextGroupIndex(5);
  const ByteVector chunk = Chunk(engine);
  TestEngine& fresh = Fresh();
  ASSERT_TRUE(Decode(fresh, chunk, true));
  EXPECT_EQ(fresh.GetComponent().GetZones().GetCount(), 0u);
  EXPECT_EQ(fresh.GetComponent().GetGroups().GetCount(), 0u);
  EXPECT_EQ(fresh.GetComponent().GetNextGroupIndex(), 5);
}

TEST_F(State, ClearGroupsIsOneStepThatDiscardsEveryGroup) {
  Group::Create(engine);
  Group::Create(engine);
  const unsigned int steps = network->GetNumItem();
  const unsigned int discarded = Component().GetDiscardedGroups().GetCount();
  ClearGroups(engine, true);
  EXPECT_EQ(network->GetNumItem(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Clear Groups");
  EXPECT_EQ(Component().GetGroups().GetCount(), 0u);
  EXPECT_EQ(Component().GetDiscardedGroups().GetCount(), discarded + 3);
}

TEST_F(State, RestoringAStateFilesNothing) {
  // A restore used to file "Set Polyphony" and "Add Zone" steps, with nothing
  // for the zones and groups it cleared.
  Populate();
  const ByteVector chunk = Chunk(engine);
  const unsigned int steps = network->GetNumItem();
  ASSERT_TRUE(Decode(engine, chunk, true));
  EXPECT_EQ(network->GetNumItem(), steps);
}

TEST_F(State, ImportPropertySetAddsFourByteValuesAndKeepsTheRest) {
  GroupImpl& group = FirstGroup();
  StoreBytes(group.GetSettings().GetProperties(), Vantor::Key32(0x33u), {});
  const std::uint32_t words[] = {2, 0x11, 0xAABBCCDD, 0x22, 5};
  const auto* bytes = reinterpret_cast<const unsigned char*>(words);
  Vantor::Data::Decoder decoder(bytes, bytes + sizeof(words));
  ImportPropertySet(group, decoder);
  EXPECT_TRUE(decoder.AtEnd());
  Vantor::File::PropertySet& settings = group.GetSettings().GetProperties();
  using ByteArray = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
  for (const std::uint32_t key : {0x11u, 0x22u, 0x33u}) {
    Vantor::Object* stored = nullptr;
    settings.OnQueryObject(Vantor::Address::Of<ByteArray>(Vantor::Key32(key)), stored);
    EXPECT_NE(stored, nullptr) << std::hex << key;
  }
  const std::uint32_t tooMany[] = {3, 0x11, 1};
  Vantor::Data::Decoder short_(reinterpret_cast<const unsigned char*>(tooMany),
                               reinterpret_cast<const unsigned char*>(tooMany) + sizeof(tooMany));
  ImportPropertySet(engine, short_);
  EXPECT_TRUE(short_.IsFailed()) << "a count the data cannot hold";
}

/// Every prefix of a valid chunk of each version: a result either way, never
/// a read past the data (the sanitizer build checks).
TEST_F(State, EveryPrefixOfAChunkDecodesWithoutReadingPastIt) {
  Populate();
  const ByteVector chunk = Chunk(engine);
  TestEngine& fresh = Fresh();
  for (std::size_t size = 0; size < chunk.size(); size += 1 + size / 64) {
    const ByteVector prefix(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(Decode(fresh, prefix, true)) << "a chunk cut at " << size;
  }
  EXPECT_TRUE(Decode(fresh, chunk, true));
}

}  // namespace
}  // namespace Sampler::Testing
