/*
 * Checks that an engine's state survives being written to bytes and read back, and that damaged or
 * older data is handled without harm to the engine. Chunk and Decode are the two directions;
 * Populate fills the fixture's engine with content worth comparing, and Fresh supplies a second
 * engine on the same network to decode into. The legacy tests feed chunks written by a script, or
 * byte arrays laid out by hand, through the same Decode with another version number. Many tests
 * depend on the order of encode, change and decode, since a later decode must be seen to undo or
 * keep what came between.
 */
#include "audio/sampler/tests/SamplerTesting.h"

#include "audio/network/Transaction.h"
#include "audio/sampler/EngineDecoder.h"
#include "audio/sampler/ParamIDs.h"
#include "audio/sampler/StateFormat.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Sampler::Testing {
namespace {

using ByteVector = std::vector<unsigned char>;

// Encodes the engine and copies the bytes into a vector, so that two states can be compared with
// ==. The version the engine reports is handed out only when the caller passes a place for it.
ByteVector Chunk(const Engine& engine, std::uint32_t* version = nullptr) {
  Vantor::Array<unsigned char> chunk;
  Vantor::Data::Encoder encoder(chunk);
  const std::uint32_t written = engine.OnEncodeChunk(encoder);
  if (version) *version = written;
  return ByteVector(chunk.GetData(), chunk.GetData() + chunk.GetSize());
}

// The bytes of one zone alone, which lets zones of two engines be compared without the rest of
// their state.
ByteVector ZoneRecord(const Zone& zone) {
  Vantor::Array<unsigned char> record;
  Vantor::Data::Encoder encoder(record);
  EncodeZone(zone, encoder);
  return ByteVector(record.GetData(), record.GetData() + record.GetSize());
}

class State : public SamplerTest {
 protected:
  // Seen() is reached without an object, so its content can outlast a test; it is emptied here so
  // that each test starts from nothing.
  State() { RecordSpy::Seen().clear(); }

  // Keeps what follows the last slash, so the expected names need not hold the test's directory. A
  // name without a slash stays whole, as npos + 1 is 0.
  std::vector<std::wstring> ZoneNames() const {
    std::vector<std::wstring> names;
    for (const Zone& zone : Component().GetZones()) {
      const std::wstring path = Text(zone.GetSample().GetName().GetView());
      names.push_back(path.substr(path.find_last_of(L'/') + 1));
    }
    return names;
  }

  // The engine must be attached before it is used; the access for that comes from the root of the
  // network the fixture's own engine uses.
  TestEngine& Fresh() {
    TestEngine& fresh = MakeEngine();
    fresh.Attach(network->GetRoot().GetAccess(fresh.Edit()));
    return fresh;
  }

  // The error text is dropped: the tests judge only the result and the engine's state afterwards.
  // session says whether the chunk is read as part of a session or as a preset, which decides what
  // happens to the session flags.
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
    // A failed assertion here returns from Populate only, not from the test that called it, which
    // would go on with a half-filled engine.
    ASSERT_TRUE(gone->IsMissing());
    Zone& missing = *new (Vantor::Heap{}) Zone(Component(), *gone);
    // The four numbers all differ, so a swapped or lost bound shows when Stored lists them as 30,
    // 3000, 40, 400.
    Remember(missing, Zone::kRememberedTrim, 30, 3000);
    Remember(missing, Zone::kRememberedLoop, 40, 400);
    GroupImpl& group = FirstGroup();
    // The drum character takes two units in UTF-16, so a label cut to 16 bits per character would
    // come back changed.
    SetLabel(group, L"Snare \U0001F941");
    group.SetOutput(3);
    group.GetMatrix().AddConnection({true, kSrcVelocity, kDstAmp, 0.5f});
    const Nodal::VoiceFX::Map& effects = Component().GetTables().GetVoiceFXMap();
    // The key is taken from the component's own effect map, so the slot names a type that the map
    // knows.
    Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 0, {effects.GetType(1).key, true, 0});
    // A second group, index 1, which moves the next free index to 2.
    Group::Create(engine);
    // Not zero, so that a decode which drops the flags can be told from one which restores them.
    engine.SetSessionFlags(0x5A);
  }
};

// Equal bytes alone would not prove the round trip: a field that the encoder leaves out would be
// missing from both chunks. The fields are therefore also read back one by one from the restored
// engine.
TEST_F(State, AnEncodedEngineDecodesIntoAFreshOneThatEncodesTheSameBytes) {
  Populate();
  std::uint32_t version = 0;
  const ByteVector chunk = Chunk(engine, &version);
  EXPECT_EQ(version, Class::kChunkVersion);
  TestEngine& fresh = Fresh();
  ASSERT_TRUE(Decode(fresh, chunk, true));
  EXPECT_EQ(Chunk(fresh), chunk);

  ComponentImpl& restored = fresh.GetComponent();
  // An assertion rather than an expectation, because the lines below fetch zones 0 and 1 by index.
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
  EXPECT_EQ(GroupImpl::Of(*restored.GetGroups().GetLastGroup()).GetIndex(), 1);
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
  // The reader has to stop exactly where the writer did. A name length counted in other units than
  // the characters written would leave bytes over or run short.
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_EQ(Text(decoded->GetSample().GetName().GetView()), Text(sample->GetName().GetView()));
}

TEST_F(State, SessionFlagsComeOnlyFromASessionBlock) {
  engine.SetSessionFlags(9);
  const ByteVector chunk = Chunk(engine);
  // The engine now holds 4 and the chunk 9. The preset decode has to come first: after the session
  // decode the engine would hold 9 as well, and a preset that wrongly took the flags would go
  // unnoticed.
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
  // With no groups left, 5 cannot be worked out from the content, so the fresh engine can only
  // have it from the chunk.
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
  // Both counts are taken after the groups are made, so only what ClearGroups adds is measured:
  // one step for all, and three discarded groups, the one present from the start and the two
  // created here.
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
  // Counted after Populate, so that steps filed while building the content are not held against
  // the decode.
  const unsigned int steps = network->GetNumItem();
  ASSERT_TRUE(Decode(engine, chunk, true));
  EXPECT_EQ(network->GetNumItem(), steps);
}

TEST_F(State, ImportPropertySetAddsFourByteValuesAndKeepsTheRest) {
  GroupImpl& group = FirstGroup();
  // An entry that the imported data does not mention. Its value is empty, as only its presence is
  // checked afterwards.
  StoreBytes(group.GetSettings().GetProperties(), Vantor::Key32(0x33u), {});
  // A count, then that many pairs of key and value: two pairs, 0x11 with 0xAABBCCDD and 0x22 with
  // 5.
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
  // The count promises three pairs, 24 bytes, but only one pair of 8 bytes follows. The decoder
  // must end up failed instead of reading on.
  const std::uint32_t tooMany[] = {3, 0x11, 1};
  Vantor::Data::Decoder short_(reinterpret_cast<const unsigned char*>(tooMany),
                               reinterpret_cast<const unsigned char*>(tooMany) + sizeof(tooMany));
  ImportPropertySet(engine, short_);
  EXPECT_TRUE(short_.IsFailed()) << "a count the data cannot hold";
}

/// The older chunks as the python script writes them from their layouts.
class LegacyState : public State {
 protected:
  // Runs the script with the test's directory as its target, then reads the named file back as
  // bytes. The data path macro must be a string literal, since it is joined to the file name at
  // compile time.
  ByteVector Legacy(const std::string& name) {
    int status = 0;
    Run(std::string(kPython) + " " + KERF_SAMPLER_TEST_DATA "/legacy_chunks.py " + Native(""), &status);
    EXPECT_EQ(status, 0) << "the script writes the chunks";
    const std::string bytes = ReadNative(Native(name));
    return ByteVector(bytes.begin(), bytes.end());
  }

  // The first four bytes stored under key, as a number. A missing key gives 0xFFFFFFFF, which
  // keeps it apart from a stored 0; a value shorter than four bytes leaves the rest of the word at
  // 0.
  std::uint32_t Property(Vantor::File::PropertySet& set, std::uint32_t key) {
    using ByteArray = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
    Vantor::Object* stored = nullptr;
    set.OnQueryObject(Vantor::Address::Of<ByteArray>(Vantor::Key32(key)), stored);
    if (!stored) return 0xFFFFFFFFu;
    const auto& value = static_cast<ByteArray&>(*stored).GetValue();
    std::uint32_t word = 0;
    std::memcpy(&word, value.GetData(), std::min(4u, value.GetSize()));
    return word;
  }
};

// Neighbouring fields hold different values, so a reader that takes them in the wrong order or
// width fails on the first one that is off.
TEST_F(LegacyState, Version2004000ReadsItsFieldsInOrder) {
  const ByteVector chunk = Legacy("v2004000.bin");
  ASSERT_TRUE(Decode(engine, chunk, true, Engine::Decoder::kVersion2004));
  EXPECT_EQ(engine.GetProductID(), 77u);
  EXPECT_EQ(engine.GetSessionFlags(), 0x21u);
  EXPECT_EQ(Component().GetNumOutput(), 4);
  EXPECT_EQ(Component().GetPolyphony(), 12u);
  ASSERT_EQ(ZoneNames(), std::vector<std::wstring>{L"loop.wav"});
  Zone& zone = *GetZone(engine, 0);
  EXPECT_EQ(Stored(zone), (std::vector<std::int32_t>{10, 900, 20, 300}));
  EXPECT_FLOAT_EQ(zone.GetFadeOut(), 0.5f);
  EXPECT_EQ(Property(zone.GetProperties(), 0x54414721u), 0x11223344u);
  ASSERT_EQ(Component().GetGroups().GetCount(), 2u);
  struct Expected {
    const Group& group;
    int index;
    int output;
    const wchar_t* label;
    std::uint32_t effect;
    float amount;
  };
  // The two groups differ in every column, so data attached to the wrong group shows. The groups
  // are held by reference and must not be cleared while the loop runs.
  const Expected groups[] = {{*Component().GetGroups().GetFirstGroup(), 3, 6, L"", 0x0BADF00Du, 0.25f},
                             {*Component().GetGroups().GetLastGroup(), 7, 1, L"Tom", 0x0FEEDBACu, -0.5f}};
  for (const Expected& expected : groups) {
    const Group& group = expected.group;
    SCOPED_TRACE(expected.index);
    EXPECT_EQ(group.GetIndex(), expected.index);
    EXPECT_EQ(group.GetOutput(), expected.output);
    Vantor::WString label;
    // Holds for the first group too, whose label is empty: in this layout an empty label is still
    // stored as an entry, unlike in the 2000 layout tested below.
    ASSERT_TRUE(group.GetStoredLabel(label)) << "the label entry of the group's properties";
    EXPECT_EQ(Text(label.GetView()), expected.label);
    EXPECT_EQ(Property(group.GetSettings().GetProperties(), 0x00C0FFEEu), 0x01020304u);
    const Nodal::VoiceFX::Component& effects = group.GetVoiceFX();
    EXPECT_TRUE(effects.Enabled());
    ASSERT_EQ(effects.GetNumSlot(), 1u);
    EXPECT_EQ(effects.GetSlot(0), (Nodal::VoiceFX::Slot{Vantor::Key32(expected.effect), false, 3}));
    ASSERT_EQ(group.GetMatrix().GetNumConnection(), 1u);
    EXPECT_EQ(group.GetMatrix().GetConnection(0),
              (Nodal::Matrix::Connection{true, kSrcVelocity, kDstAmp, expected.amount}));
  }
  // The highest group index is 7, so counting on from the groups would give 8; 9 has to come from
  // the chunk itself.
  EXPECT_EQ(Component().GetNextGroupIndex(), 9);
}

TEST_F(LegacyState, Version2000000ReadsItsFieldsLabelsAndProperties) {
  // Set beforehand, so that an empty label after the decode proves that it was cleared and not
  // merely never set.
  engine.GetStandardComponent().SetLabel(L"Current");
  const ByteVector chunk = Legacy("v2000000.bin");
  ASSERT_TRUE(Decode(engine, chunk, false, Engine::Decoder::kVersion2000));
  EXPECT_TRUE(engine.GetStandardComponent().GetLabel().Empty()) << "the module label is cleared";
  EXPECT_EQ(engine.GetSessionFlags(), 0u) << "a preset keeps the session flags";
  EXPECT_EQ(Component().GetNumOutput(), 3);
  EXPECT_EQ(Component().GetPolyphony(), 10u);
  ASSERT_EQ(ZoneNames(), std::vector<std::wstring>{L"hit.wav"});
  Zone& zone = *GetZone(engine, 0);
  EXPECT_EQ(Stored(zone), (std::vector<std::int32_t>{10, 900, 20, 300}));
  EXPECT_EQ(Property(zone.GetProperties(), 0x1111), 5u);
  EXPECT_EQ(Property(zone.GetProperties(), 0x2222), 6u);
  ASSERT_EQ(Component().GetGroups().GetCount(), 2u);
  const Group& unlabelled = *Component().GetGroups().GetFirstGroup();
  const Group& labelled = *Component().GetGroups().GetLastGroup();
  EXPECT_EQ(unlabelled.GetIndex(), 0);
  EXPECT_EQ(unlabelled.GetOutput(), 2);
  Vantor::WString label;
  EXPECT_FALSE(unlabelled.GetStoredLabel(label)) << "an empty label keeps the default name";
  // With no stored label the name is made from the group's index, and index 0 shows as 01.
  EXPECT_EQ(Text(GetLabel(unlabelled).GetView()), L"Slice 01");
  EXPECT_EQ(labelled.GetIndex(), 4);
  EXPECT_EQ(labelled.GetOutput(), 1);
  ASSERT_TRUE(labelled.GetStoredLabel(label));
  EXPECT_EQ(Text(label.GetView()), L"Hat");
  // One past the highest index among the groups, which is 4, although there are only two of them.
  EXPECT_EQ(Component().GetNextGroupIndex(), 5);
  // The three kinds of owner are checked apart, engine, group and zone, so that a property filed
  // under the wrong one is noticed.
  EXPECT_EQ(Property(engine.GetPropertySet(), 0x3333), 7u);
  EXPECT_EQ(Property(unlabelled.GetSettings().GetProperties(), 0x4444), 8u);
  EXPECT_EQ(Property(labelled.GetSettings().GetProperties(), 0x5555), 8u);
}

TEST_F(LegacyState, EveryPrefixOfAnOlderChunkIsRefusedWithoutReadingPastIt) {
  // The older readers used to trust every count and report success; a
  // version 0x2004000 chunk cut inside a group's voice effects or matrix still
  // decoded true, as those components kept what fitted and read on.
  for (const auto& [name, version] : {std::pair{"v2004000.bin", Engine::Decoder::kVersion2004},
                                      std::pair{"v2000000.bin", Engine::Decoder::kVersion2000}}) {
    const ByteVector chunk = Legacy(name);
    // Starts with the empty chunk and stops one byte short of the whole one, which is tried
    // separately.
    for (std::size_t size = 0; size < chunk.size(); ++size) {
      const ByteVector prefix(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(size));
      EXPECT_FALSE(Decode(engine, prefix, true, version)) << name << " cut at " << size;
    }
    // The same engine takes the whole chunk after all the refusals, so these were due to the cut
    // and not to the version or to something left behind.
    EXPECT_TRUE(Decode(engine, chunk, true, version)) << name;
  }
}

TEST_F(LegacyState, ARefusedChunkOfAnyVersionLeavesTheEngineAsItWas) {
  // A refused older chunk used to leave what was read before its damage:
  // the product id and the label of its leading blocks.
  Populate();
  // The reference for every comparison below: the engine's complete encoding, not a few chosen
  // fields.
  const ByteVector before = Chunk(engine);
  std::vector<std::pair<ByteVector, std::uint32_t>> refused;
  for (const auto& [name, version] : {std::pair{"v2004000.bin", Engine::Decoder::kVersion2004},
                                      std::pair{"v2000000.bin", Engine::Decoder::kVersion2000}}) {
    const ByteVector chunk = Legacy(name);
    for (std::size_t size = 0; size < chunk.size(); ++size)
      refused.emplace_back(ByteVector(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(size)), version);
  }
  // Only every seventh length of the current layout, as each refused chunk costs a full encoding
  // of the engine.
  for (std::size_t size = 0; size < before.size(); size += 7)
    refused.emplace_back(ByteVector(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(size)),
                         Class::kChunkVersion);
  for (const auto& [chunk, version] : refused) {
    // Stops at the first failure, because once a chunk has altered the engine the comparisons
    // after it would mean nothing.
    ASSERT_FALSE(Decode(engine, chunk, true, version)) << std::hex << version << std::dec << " cut at " << chunk.size();
    ASSERT_EQ(Chunk(engine), before) << std::hex << version << std::dec << " cut at " << chunk.size();
  }
}

/// A product's engine that records what the legacy split hands it.
class ImportingEngine final : public Engine {
  VANTOR_OBJECT_CLASS(ImportingEngine, Engine, "Sampler::Testing::ImportingEngine")

  explicit ImportingEngine(Nodal::Network& network) : Engine(network, TestClass()) {}

  struct Import {
    std::uint32_t version = 0;
    bool session = false;
    std::vector<std::pair<std::uint64_t, ByteVector>> chunks;
  };
  std::vector<Import> imports;

  Map& OnCreateMap() override { return *new (Vantor::Heap{}) TestMap(GetComponent()); }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }

  bool OnImportLegacy(std::uint32_t version, LegacyChunks chunks, bool session, Vantor::WString&) override {
    Import& import = imports.emplace_back();
    import.version = version;
    import.session = session;
    for (const auto& chunk : chunks) {
      // The payload is a decoder over the chunk's own memory, from its cursor to its end; the
      // bytes are copied so that the record outlasts the chunk.
      const Vantor::Data::Decoder& payload = chunk.Get<1>();
      import.chunks.emplace_back(chunk.Get<0>(), ByteVector(payload.GetCursor(), payload.GetEnd()));
    }
    return true;
  }
};

TEST_F(LegacyState, AnOtherVersionReachesTheProductAsItsKeyedPayloads) {
  auto& product = *new (Vantor::Heap{}) ImportingEngine(*network);
  product.Attach(network->GetRoot().GetAccess(product.Edit()));
  // Each pair is a four-byte length, an eight-byte key and the payload, lowest byte first. The
  // first has length 3 and key bytes 08 to 01, read as 0x0102030405060708; the second is a key
  // with no payload, its top bit set to show that all 64 bits count.
  const ByteVector chunk = {3, 0, 0, 0, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xA1, 0xA2, 0xA3,
                            0, 0, 0, 0, 0xFF, 0xEE, 0,    0,    0,    0,    0,    0x80,
                            1, 0, 0, 0, 9,    0,    0,    0,    0,    0,    0,    0,    0x5A};
  ASSERT_TRUE(Decode(product, chunk, true, 0x1000000));
  ASSERT_EQ(product.imports.size(), 1u);
  const ImportingEngine::Import& import = product.imports[0];
  EXPECT_EQ(import.version, 0x1000000u);
  EXPECT_TRUE(import.session);
  using Pair = std::pair<std::uint64_t, ByteVector>;
  EXPECT_EQ(import.chunks, (std::vector<Pair>{{0x0102030405060708u, {0xA1, 0xA2, 0xA3}},
                                              {0x800000000000EEFFu, {}},
                                              {9u, {0x5A}}}));

  // A pair cut short (its length, its key or its payload) is no chunk at all.
  product.imports.clear();
  // The third pair starts at byte 27 of 40: 39 bytes lack its payload, 34 end inside its key and
  // 28 inside its length.
  for (const std::size_t size : {chunk.size() - 1, chunk.size() - 6, chunk.size() - 12}) {
    const ByteVector cut(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(Decode(product, cut, false, 0x1000000)) << "cut at " << size;
  }
  EXPECT_TRUE(product.imports.empty()) << "the product hears nothing of a damaged chunk";
  ASSERT_TRUE(Decode(product, {}, false, 0x1000000)) << "no pairs is a whole chunk";
  EXPECT_TRUE(product.imports.at(0).chunks.empty());
}

TEST_F(LegacyState, AnyOtherVersionGoesToTheProductAsKeyedBlocks) {
  // One well-formed pair: length 2, key 1 and two bytes of payload. The first refusal is thus the
  // import's own; the second chunk lacks its last byte.
  const unsigned char block[] = {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD};
  EXPECT_FALSE(Decode(engine, ByteVector(std::begin(block), std::end(block)), true, 7))
      << "the engine's default import refuses";
  EXPECT_FALSE(Decode(engine, ByteVector(std::begin(block), std::end(block) - 1), true, 7));
}

/// Every prefix of a valid chunk of each version: a result either way, never
/// a read past the data (the sanitizer build checks).
TEST_F(State, EveryPrefixOfAChunkDecodesWithoutReadingPastIt) {
  Populate();
  const ByteVector chunk = Chunk(engine);
  TestEngine& fresh = Fresh();
  // Tries every length below 64, then takes growing steps, 2 from 64 on and 11 at 640, which keeps
  // the number of decodes small for a long chunk.
  for (std::size_t size = 0; size < chunk.size(); size += 1 + size / 64) {
    const ByteVector prefix(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(Decode(fresh, prefix, true)) << "a chunk cut at " << size;
  }
  // The engine that refused all the prefixes still accepts the whole chunk.
  EXPECT_TRUE(Decode(fresh, chunk, true));
}

}  // namespace
}  // namespace Sampler::Testing
