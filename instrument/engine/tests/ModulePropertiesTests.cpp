/*
 * Asks modules for their properties by typed address and checks the category, its name, the chunk
 * hash and the metadata record they answer with. Values are mostly preset to something
 * recognisable, so that an answer can be told from a call that wrote nothing. Further tests cover
 * the helpers that count and collect pins and find children, the class records' names, parents and
 * keys, and the linked list that class records join when made and leave when destroyed.
 */
#include "instrument/engine/iModuleMetaData.h"
#include "instrument/engine/tests/CompensationTesting.h"
#include "instrument/engine/tests/EngineTesting.h"

#include "framework/core/Checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace Plexa::Engine::Testing {
namespace {

/// The pins of a rig module, by kind: 'e' event, 's' stereo.
void AddPins(RigModule& module, const char* inputs, const char* outputs) {
  // Pins are added in the order of the letters, and an empty string adds none. Any letter but 'e'
  // gives a stereo pin.
  for (const char* kind = inputs; *kind; ++kind) *kind == 'e' ? module.AddEvents(true) : module.AddStereo(true);
  for (const char* kind = outputs; *kind; ++kind) *kind == 'e' ? module.AddEvents(false) : module.AddStereo(false);
}

TEST(ModuleProperties, TheCategoryAndItsNameFollowThePins) {
  struct Case {
    const char* inputs;
    const char* outputs;
    ModuleCategory category;
    const char* name;
  };
  // An event input with a stereo output makes a generator, even when there are stereo inputs or
  // event outputs besides, as in the second case. Pins on one side only give no category and an
  // empty name.
  const Case cases[] = {
      {"e", "s", ModuleCategory::kAudioGenerator, "AudioGenerator"},
      {"es", "es", ModuleCategory::kAudioGenerator, "AudioGenerator"},
      {"s", "s", ModuleCategory::kAudioProcessor, "AudioProcessor"},
      {"e", "e", ModuleCategory::kEventProcessor, "EventProcessor"},
      {"s", "", ModuleCategory::kNone, ""},
      {"", "e", ModuleCategory::kNone, ""},
  };
  for (const Case& test : cases) {
    // A new rig for each case, so pins do not add up from one to the next.
    Rig rig(128);
    RigModule& module = rig.Add<RigModule>();
    AddPins(module, test.inputs, test.outputs);
    // Preset to a value that none of the cases expects, so even kNone has to be written by the
    // call.
    auto category = static_cast<ModuleCategory>(0xFF);
    module.OnGetProperty2(Vantor::Address::Of<ModuleCategory>(Vantor::Key32()), &category);
    EXPECT_EQ(category, test.category) << test.inputs << " to " << test.outputs;
    // Preset to a text, since an empty name is a valid answer and must differ from no answer.
    Vantor::CStringView name("unset", 5);
    module.OnGetProperty2(Vantor::Address::Of<Vantor::CStringView>(Module::kModuleTypeProperty), &name);
    EXPECT_EQ(std::string(name.GetData(), name.GetSize()), test.name) << test.inputs << " to " << test.outputs;
  }
}

/// A module that files itself as an event generator whatever its pins.
class Generator final : public RigModule {
 public:
  using RigModule::RigModule;

  void OnGetProperty2(Vantor::Address address, void* value) override {
    // Only the category is answered here, and only if there is somewhere to write it. Every other
    // address goes on to the base class, the category's name included.
    if (value && address == Vantor::Address::Of<ModuleCategory>(Vantor::Key32())) {
      *static_cast<ModuleCategory*>(value) = ModuleCategory::kEventGenerator;
      return;
    }
    RigModule::OnGetProperty2(address, value);
  }
};

TEST(ModuleProperties, TheCategoryNameIsThatOfWhatADerivedModuleAnswers) {
  Rig rig(128);
  Generator& module = rig.Add<Generator>();
  Vantor::CStringView name;
  // The module has no pins, so this name can only come from the base class asking the overridden
  // method for the category.
  module.OnGetProperty2(Vantor::Address::Of<Vantor::CStringView>(Module::kModuleTypeProperty), &name);
  EXPECT_EQ(std::string(name.GetData(), name.GetSize()), "EventGenerator");
}

TEST_F(EngineTest, TheChunkHashIsTheChecksumOfTheComponentsBlocks) {
  Part& part = engine.AddPart(1, 0);
  part.value = 3;
  // Asks the module afresh at each call; 0 comes back if the address is not answered.
  const auto hash = [this] {
    std::uint64_t value = 0;
    engine.OnGetProperty2(Vantor::Address::Of<std::uint64_t>(Module::kChunkHashProperty), &value);
    return value;
  };
  Vantor::Array<unsigned char> chunk;
  Vantor::Data::Encoder encoder(chunk);
  engine.OnEncodeChunk(encoder);
  // The hash covers the same bytes that OnEncodeChunk writes, with nothing added.
  EXPECT_EQ(hash(), Vantor::Data::CalculateChecksum64(chunk.GetView()));
  const std::uint64_t before = hash();
  part.value = 4;
  EXPECT_NE(hash(), before);
  part.value = 3;
  // Going back to the old value brings back the old hash, so it depends on the state alone and not
  // on how often that has changed.
  EXPECT_EQ(hash(), before);
}

TEST_F(EngineTest, AnAddressTheModuleDoesNotKnowLeavesTheValue) {
  std::uint32_t value = 1234;
  engine.OnGetProperty2(Vantor::Address::Of<std::uint32_t>(Vantor::Key32("Nothing")), &value);
  EXPECT_EQ(value, 1234u);
  // A known address without a place for the answer: the call simply has to return.
  engine.OnGetProperty2(Vantor::Address::Of<std::uint64_t>(Module::kChunkHashProperty), nullptr);
}

/// Notes the modules it is asked to describe and adds one field.
class Describer final : public iModuleMetaData {
 public:
  void OnFill(Module& module, Vantor::Data::Dynamic& record) override {
    asked = &module;
    Vantor::Data::Detail::Setter<unsigned int>::Set(record, Vantor::Key32("Field"), 9u);
  }
  void OnPrepareForSave(Module&) override {}
  Module* asked = nullptr;
};

TEST_F(EngineTest, TheMetadataRecordIsFilledByWhatTheContentClientRegistered) {
  Vantor::Data::Dynamic record;
  engine.OnGetProperty2(Vantor::Address::Of<Vantor::Data::Dynamic>(Vantor::Key32()), &record);
  EXPECT_EQ(record.GetSize(), 0u) << "nothing registered: nothing added";
  Describer describer;
  // Registered for one call and put back by hand before the expectations, so the local describer
  // is not left in place when the test ends.
  iModuleMetaData& previous = iModuleMetaData::Register(describer);
  engine.OnGetProperty2(Vantor::Address::Of<Vantor::Data::Dynamic>(Vantor::Key32()), &record);
  iModuleMetaData::Register(previous);
  EXPECT_EQ(describer.asked, &engine);
  EXPECT_EQ(Vantor::Data::Detail::Setter<unsigned int>::Get(record, Vantor::Key32("Field"), 0), 9u);
}

TEST(ModuleProperties, PinsAreCountedAndCollectedByTheirExactStreamClass) {
  Rig rig(128);
  RigModule& module = rig.Add<RigModule>();
  AddPins(module, "ese", "ssse");
  const auto io = GetIO(module);
  // The counts come as event inputs, stereo inputs, event outputs, stereo outputs: "ese" gives 2
  // and 1, "ssse" gives 1 and 3.
  EXPECT_EQ(io.Get<0>(), 2u);
  EXPECT_EQ(io.Get<1>(), 1u);
  EXPECT_EQ(io.Get<2>(), 1u);
  EXPECT_EQ(io.Get<3>(), 3u);
  const auto stereo = CollectPins(module, false, &Nodal::StereoStream::kObjectType);
  ASSERT_EQ(stereo.GetSize(), 3u);
  EXPECT_EQ(stereo[0], module.outputPins[0]);
  EXPECT_EQ(stereo[2], module.outputPins[2]);
  const auto events = CollectPins(module, true, &Nodal::EventStream::kObjectType);
  ASSERT_EQ(events.GetSize(), 2u);
  // The second event pin is input 2, because the stereo pin at 1 is passed over; the pins keep
  // their order.
  EXPECT_EQ(events[1], module.inputPins[2]);
  EXPECT_TRUE(CollectPins(module, true, &Nodal::Core::Stream::kObjectType).Empty()) << "no derived classes";
}

TEST(ModuleProperties, AChildIsFoundByItsUid) {
  Rig rig(128);
  RigModule& parent = rig.Add<RigModule>();
  auto& first = *new (Vantor::Heap{}) RigModule(*rig.network);
  auto& second = *new (Vantor::Heap{}) RigModule(*rig.network);
  // The UIDs differ from the children's positions, so a search by index would not find them.
  first.SetUID(4);
  second.SetUID(9);
  first.Attach(parent.GetAccess(first.Edit()));
  second.Attach(parent.GetAccess(second.Edit()));
  EXPECT_EQ(GetChildByID(parent, 9), &second);
  EXPECT_EQ(GetChildByID(parent, 4), &first);
  EXPECT_EQ(GetChildByID(parent, 5), nullptr);
}

TEST(EngineRecords, TheEngineClassesCarryTheirNamesParentsAndKeys) {
  struct Case {
    const Vantor::ObjectClass& record;
    const char* name;
    const Vantor::ObjectClass& parent;
    std::uint32_t key;
  };
  const Case cases[] = {
      {Module::kObjectType, "Module", Nodal::Module::kObjectType, 0xc38db30bu},
      {StandardComponent::kObjectType, "StandardComponent", Nodal::Component::kObjectType, 0x355edc89u},
  };
  for (const Case& test : cases) {
    EXPECT_STREQ(test.record.GetName(), test.name);
    // Parents are compared by address: it has to be the very same record, not one of equal name.
    EXPECT_EQ(test.record.GetParent(), &test.parent) << test.name;
    EXPECT_EQ(test.record.GetKey().GetValue(), test.key) << test.name;
  }
}

TEST(EngineRecords, ARecordThatEndsLeavesTheListWhole) {
  const auto listed = [](const Class* wanted) {
    unsigned int found = 0;
    // Adds one for each match, so a record linked twice would count as 2 and not pass for present.
    for (const Class* record = Class::GetFirst(); record; record = record->GetNext()) found += record == wanted;
    return found;
  };
  // Made on the heap so that it can end before the second record, which is linked behind it. The
  // walk then has to get across the gap.
  auto* first = new Class(1, L"First", Vantor::Key32("First"), 1, 1, L"a");
  const Class second(2, L"Second", Vantor::Key32("Second"), 1, 1, L"b");
  delete first;
  EXPECT_EQ(listed(first), 0u);
  EXPECT_EQ(listed(&second), 1u);
  const Class third(3, L"Third", Vantor::Key32("Third"), 1, 1, L"c");
  EXPECT_EQ(second.GetNext(), &third) << "the end of the list is still known";
  // The head of the list is the null class's record, before and after the removal.
  EXPECT_EQ(Class::GetFirst(), &Plexa::nullclass);
}

}  // namespace
}  // namespace Plexa::Engine::Testing
