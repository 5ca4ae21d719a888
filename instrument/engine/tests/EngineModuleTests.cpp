/*
 * Checks the engine module as a whole: the list of class records, the order and processing of
 * components, the chunk formats, labels with undo, and the interfaces and names a module answers
 * with. Most tests use the EngineTest fixture, add Part components to its engine and read what
 * those parts recorded. Tests of processing follow a fixed order: add the parts and set their
 * flags, force the engine active, refresh the network, then process blocks. The shared log then
 * shows which part ran and when.
 */
#include "instrument/engine/InterfaceObject.h"
#include "instrument/engine/ParameterSets.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/iDrumMap.h"
#include "instrument/engine/tests/EngineTesting.h"

#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "framework/script/String.h"

#include <string>
#include <vector>

namespace Plexa::Engine::Testing {
namespace {

std::wstring NewestDescription(const Nodal::Network& network) {
  // Reads the entry one step older than the current one, so a change must have been recorded
  // before this is called.
  return Text(Nodal::Network::GetHistoryDescription(*network.GetOlder(*network.GetCurrent())));
}

TEST(EngineClass, RecordsJoinOneListInConstructionOrderAndDerivedOnesNameTheirRoot) {
  const Class root(9, L"Root", Vantor::Key32("Root"), 1, 2, L"rt");
  const Class derived(root, L"Child", Vantor::Key32("Child"), 4, 5, L"ch");
  EXPECT_EQ(&derived.GetRoot(), &root);
  // The constructor for a derived class takes no id, and the root's 9 is not passed down; the root
  // is reached through GetRoot.
  EXPECT_EQ(derived.GetID(), 0u);
  EXPECT_EQ(derived.GetComponentKey(), Class::kStandardComponentKey);
  EXPECT_EQ(root.GetNext(), &derived);
  EXPECT_EQ(Class::GetFirst(), &Plexa::nullclass) << "the null class is built first";
  EXPECT_EQ(Text(Plexa::nullclass.GetName()), L"Null");
  EXPECT_EQ(Plexa::nullclass.GetKey(), Vantor::Key32());
  EXPECT_EQ(&Plexa::nullclass.GetRoot(), &Plexa::nullclass);
  bool found = false;
  // Walks the list from its first record, which shows that the new record is reachable from the
  // start and not just from its root.
  for (const Class* record = Class::GetFirst(); record; record = record->GetNext()) found |= record == &derived;
  EXPECT_TRUE(found);
}

TEST_F(EngineTest, StandardComponentComesFirstAndStaticComponentsFollowInOrder) {
  Part& a = engine.AddPart(1, 0);
  Part& b = engine.AddPart(2, 0);
  // The standard component is there before a part is added, so two parts make three entries.
  ASSERT_EQ(engine.GetStaticComponents().GetSize(), 3u);
  EXPECT_EQ(engine.GetStaticComponents()[0].component.Get(), &engine.GetStandardComponent());
  EXPECT_EQ(&*engine.GetComponents().begin(), &engine.GetStandardComponent());
  EXPECT_EQ(engine.QueryComponent(Part::kObjectType.GetKey(), Vantor::Key32(2u)), &b);
  EXPECT_EQ(engine.QueryComponent(Vantor::Key32(0x355edc89u), StandardComponent::kStandardComponentKey),
            &engine.GetStandardComponent());
  EXPECT_EQ(engine.QueryComponent(Part::kObjectType.GetKey(), Vantor::Key32(3u)), nullptr);
  EXPECT_EQ(engine.GetProductID(), 77u);
  EXPECT_EQ(Text(engine.OnGetFileExtension()), L"tst");
  // The entry holds the part's iComponent base, whose address may differ from that of the part
  // itself, hence the cast before comparing.
  EXPECT_EQ(engine.GetStaticComponents()[1].interface, static_cast<iComponent*>(&a));
}

TEST_F(EngineTest, EveryComponentHearsTheNetworksVariables) {
  Part& a = engine.AddPart(1, 0);
  Part& b = engine.AddPart(2, 0);
  network->SetVariable(Vantor::Key32(0xF1036873u), DSP::Integral32(48000.0f));
  const std::pair<std::uint32_t, std::uint32_t> rate{0xF1036873u, DSP::Integral32(48000.0f).GetBits()};
  ASSERT_FALSE(a.variables.empty());
  // Looks at the last entry because a part records every variable it is told of, and others may
  // have come before this one.
  EXPECT_EQ(a.variables.back(), rate);
  EXPECT_EQ(b.variables.back(), rate);
}

TEST_F(EngineTest, ComponentsRunByPriorityTheLastRegisteredFirstAmongEquals) {
  engine.AddPart(1, 5);
  engine.AddPart(2, 0);
  engine.AddPart(3, 0);
  Part& idle = engine.AddPart(4, 0);
  idle.processes = false;
  engine.ForceActive(true);
  network->Refresh();
  ProcessNetwork(*network, 64);
  // Low priorities run first, so part 1 with priority 5 comes last. Parts 2 and 3 share priority
  // 0, and 3 was registered later. Part 4 is refreshed like the others but sets no function, so it
  // leaves no entry.
  EXPECT_EQ(engine.log, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(idle.refreshes, 1u);
}

TEST_F(EngineTest, PrioritiesOrderAsSignedWordsSoTheClockRunsFirstAndTheMeterLast) {
  // Ordered as unsigned words the emulated clock ran last, after every
  // component that should have seen its ticks.
  engine.AddPart(1, 0x7FFFFFFFu);
  engine.AddPart(2, 0);
  engine.AddPart(3, 0xFFFFFFFFu);
  engine.AddPart(4, 5);
  engine.ForceActive(true);
  network->Refresh();
  ProcessNetwork(*network, 64);
  // Read as signed words the priorities are -1 for part 3, 0 for part 2, 5 for part 4 and
  // 2147483647 for part 1. Unsigned order would give 2, 4, 1, 3.
  EXPECT_EQ(engine.log, (std::vector<int>{3, 2, 4, 1}));
}

TEST_F(EngineTest, AProcessFunctionChoosesTheFunctionOfTheNextBlock) {
  Part& part = engine.AddPart(1, 0);
  part.switches = true;
  engine.ForceActive(true);
  network->Refresh();
  ProcessNetwork(*network, 32);
  ProcessNetwork(*network, 32);
  // The first block runs Process, which logs 1 and names Again as the next function; the second
  // block runs Again, which logs -1.
  EXPECT_EQ(engine.log, (std::vector<int>{1, -1}));
  EXPECT_EQ(part.frames, 32u);
}

TEST_F(EngineTest, AModuleWhoseComponentsDoNotProcessHasNoBlockFunction) {
  engine.AddPart(1, 0).processes = false;
  engine.ForceActive(true);
  network->Refresh();
  // Needs the refresh above: that is when each component says whether it has a function to run.
  EXPECT_EQ(engine.GetBlockFunction(), nullptr);
}

TEST_F(EngineTest, TheChunkIsEveryBlockAndAnOlderChunkIsReadBlockByBlock) {
  Part& a = engine.AddPart(1, 0);
  Part& b = engine.AddPart(2, 0);
  a.value = 11;
  b.value = 22;
  Vantor::Array<unsigned char> chunk;
  Vantor::Data::Encoder encoder(chunk);
  // The returned version is the one given in kTestClass, and passing it back to OnDecodeChunk
  // selects the current form.
  EXPECT_EQ(engine.OnEncodeChunk(encoder), 0x3000000u);
  // Cleared so that the values checked below can only come from the chunk.
  a.value = b.value = 0;
  Vantor::Data::Decoder decoder(chunk.GetView());
  Vantor::WString error;
  EXPECT_TRUE(engine.OnDecodeChunk(0x3000000u, decoder, false, error));
  EXPECT_EQ(a.value, 11);
  EXPECT_EQ(b.value, 22);
  // The version that Part::OnEncode returned is stored with the block and handed back to OnDecode.
  EXPECT_EQ(a.decodedVersion, 1u);

  // The legacy form: 4-byte length, 8 skipped bytes, the data; the first
  // block's data is longer than what its component reads.
  Vantor::Array<unsigned char> legacy;
  Vantor::Data::Encoder old(legacy);
  // The length counts the data alone, not the 8 bytes written between the two.
  const auto block = [&old](const std::vector<unsigned char>& data) {
    Vantor::Data::Encode(old, static_cast<std::uint32_t>(data.size()));
    old.Write("12345678", 8);
    old.Write(data.data(), data.size());
  };
  block({0, 0, 0, 0, 0, 0, 'A', 'B', 'C', 0});  // the standard component: product id 0, legacy empty label
  // A part reads four bytes, here the value 5, and leaves the two 0xEE bytes. Unless the decoder
  // moves on to the end of the block, they would be taken for the start of the next length.
  block({5, 0, 0, 0, 0xEE, 0xEE});
  block({6, 0, 0, 0});
  Vantor::Data::Decoder legacyDecoder(legacy.GetView());
  // A version below the current 0x3000000 takes the block-by-block path. The parts are then given
  // version 0, as the last check shows.
  EXPECT_TRUE(engine.OnDecodeChunk(0x2000000u, legacyDecoder, false, error));
  EXPECT_EQ(a.value, 5);
  EXPECT_EQ(b.value, 6) << "read from its own block, not from where the first component stopped";
  EXPECT_EQ(b.decodedVersion, 0u);
}

TEST_F(EngineTest, ALegacyBlockLongerThanTheChunkIsNotRead) {
  Part& a = engine.AddPart(1, 0);
  a.value = 3;
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  // Claims 4000 bytes although only four follow the skipped eight. The 9 in those four must not
  // reach the part, which keeps its 3, and the decoder is left in its failed state.
  Vantor::Data::Encode(encoder, std::uint32_t{4000});
  encoder.Write("12345678", 8);
  Vantor::Data::Encode(encoder, std::int32_t{9});
  Vantor::Data::Decoder decoder(bytes.GetView());
  Module::LegacyImportComponentChunk(a, decoder, false);
  EXPECT_EQ(a.value, 3);
  EXPECT_TRUE(decoder.IsFailed());
}

TEST_F(EngineTest, RenamingIsOneUndoStepNamedAfterWhatTheModuleShows) {
  StandardComponent& standard = engine.GetStandardComponent();
  standard.SetLabel(L"Bass");
  EXPECT_EQ(NewestDescription(*network), L"Rename 'Test Engine' to 'Bass'") << "no label, no file: the class";
  const unsigned int items = network->GetNumItem();
  standard.SetLabel(L"Bass");
  EXPECT_EQ(network->GetNumItem(), items) << "the same label records nothing";
  standard.SetLabel(L"Lead");
  EXPECT_EQ(NewestDescription(*network), L"Rename 'Bass' to 'Lead'");
  network->Undo();
  // Undo takes back only the rename to Lead, since setting the same label a second time added no
  // step in between.
  EXPECT_EQ(Text(standard.GetLabel()), L"Bass");
  network->Redo();
  EXPECT_EQ(Text(standard.GetLabel()), L"Lead");
}

TEST_F(EngineTest, TheStandardBlockKeepsTheLowUnitsOfTheLabelAndTheProductID) {
  StandardComponent& standard = engine.GetStandardComponent();
  const wchar_t label[] = {L'A', static_cast<wchar_t>(0x1F600), 0};
  standard.SetLabel(label);
  engine.SetProductID(1234);
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  EXPECT_EQ(standard.OnEncode(encoder), 2u);
  // The product id 1234 is 0x4D2, stored low byte first as D2040000. The label's units take 16
  // bits each: A becomes 4100, and 0x1F600 keeps only F600, written as 00F6. That is why decoding
  // gives back 0xF600 and not the full character.
  EXPECT_EQ(Nodal::Testing::Hex(bytes.GetView()), "0000D20400000200410000F60000");
  standard.Reset();
  EXPECT_TRUE(standard.GetLabel().Empty());
  EXPECT_EQ(engine.GetProductID(), 77u) << "reset: the root class's id";

  Vantor::Data::Decoder decoder(bytes.GetView());
  // The 2 is the version OnEncode returned for these bytes.
  standard.OnDecode(2, decoder, false);
  EXPECT_EQ(engine.GetProductID(), 1234u);
  EXPECT_EQ(Text(standard.GetLabel()), (std::wstring{L'A', static_cast<wchar_t>(0xF600)}));
  {
    // The context lasts until the end of this scope, so both the label set here and the decoding
    // below happen under it.
    const Nodal::TransactionContext rendering(3);
    standard.SetLabel(L"Mine");
    Vantor::Data::Decoder copy(bytes.GetView());
    standard.OnDecode(2, copy, false);
    EXPECT_EQ(Text(standard.GetLabel()), L"Mine") << "a copy decoded for rendering keeps its own label";
  }
}

TEST_F(EngineTest, AScriptTextStoredUnderTypeBecomesTheClassName) {
  Vantor::Reference<Vantor::Object> type(new (Vantor::Heap{}) Vantor::VM::String(L"Something"));
  engine.OnStoreObject(Vantor::Address::Of<Vantor::VM::String>(Module::kTypeProperty), type);
  auto* stored = Vantor::Data::Detail::Setter<Vantor::VM::String>::Get(engine, Module::kTypeProperty);
  ASSERT_NE(stored, nullptr);
  // The text handed in was Something; what the module keeps carries its class name instead, and a
  // key made from that same name.
  EXPECT_EQ(Text(stored->GetText().GetView()), L"Test Engine");
  EXPECT_EQ(stored->GetKey(), Vantor::Key32(L"Test Engine"));
  Vantor::WString name;
  engine.OnGetProperty2(Vantor::Address::Of<Vantor::WString>(Module::kClassNameProperty), &name);
  EXPECT_EQ(Text(name.GetView()), L"Test Engine");
}

/// A drum map with one element.
class Kit final : public iDrumMap {
 public:
  // The first key and the number of keys, so this covers key 36 alone.
  KeyRange GetKeyRange() const override { return {36, 1}; }
  void SetFocus(Vantor::Key32) override {}
  Vantor::Key32 GetFocus() const override { return Vantor::Key32(1u); }
  Vantor::Array<Element> GetElements() const override { return {}; }
};

TEST_F(EngineTest, AModuleWithoutADrumMapAnswersTheNullOne) {
  EXPECT_EQ(FindInterface<iDrumMap>(engine), nullptr);
  iDrumMap& null = QueryInterface<iDrumMap>(engine);
  EXPECT_EQ(null.GetKeyRange().first, 0u);
  EXPECT_EQ(null.GetKeyRange().count, 255u);
  EXPECT_EQ(null.GetFocus(), Vantor::Key32());
  Kit kit;
  DeclareInterface<iDrumMap>(engine, kit);
  EXPECT_EQ(&QueryInterface<iDrumMap>(engine), &kit);
}

TEST_F(EngineTest, ParameterSetsAreNamedFromTheModulesNamesOrNumberedInOrder) {
  Nodal::Param::Component& first = Make<Nodal::Param::Component>(engine.Edit(), Vantor::Key32(10u));
  Nodal::Param::Component& named = Make<Nodal::Param::Component>(engine.Edit(), Vantor::Key32(11u));
  Nodal::Param::Component& third = Make<Nodal::Param::Component>(engine.Edit(), Vantor::Key32(12u));
  EXPECT_TRUE(GetParameterSets(engine).GetSize() == 3);
  Vantor::Reference<Vantor::Data::Dynamic> names(new (Vantor::Heap{}) Vantor::Data::Dynamic());
  Vantor::VM::String& label = *new (Vantor::Heap{}) Vantor::VM::String(L"Drums");
  // The name is filed under the key of the component it belongs to, so 11 names the second set.
  // The whole collection is then stored on the engine under kParameterSetNamesKey.
  Vantor::Data::Detail::Setter<Vantor::VM::String>::Set(*names, Vantor::Key32(11u), label);
  Vantor::Data::Detail::Setter<Vantor::Data::Dynamic>::Set(engine, kParameterSetNamesKey, *names);
  const Vantor::Array<ParameterSet> sets = GetParameterSets(engine);
  ASSERT_EQ(sets.GetSize(), 3u);
  EXPECT_EQ(sets[0].Get<0>().Get(), &first);
  // Numbers are given out only to sets without a name, so the three come out as 01, Drums and 02.
  EXPECT_EQ(Text(sets[0].Get<1>().GetView()), L"01");
  EXPECT_EQ(sets[1].Get<0>().Get(), &named);
  EXPECT_EQ(Text(sets[1].Get<1>().GetView()), L"Drums");
  EXPECT_EQ(sets[2].Get<0>().Get(), &third);
  EXPECT_EQ(Text(sets[2].Get<1>().GetView()), L"02") << "a named set uses up no number";
}

}  // namespace
}  // namespace Plexa::Engine::Testing
