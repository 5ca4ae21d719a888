/*
 * Puts a small instrument module into a test network and checks the record GetMetaData gathers
 * from its class, label and pins and from a record already stored on it. Field turns a field into
 * text, so a missing one shows up as an ordinary mismatch. Labels and stored records have to be in
 * place before the record is fetched.
 */
#include "services/nimbus/ModuleMetaData.h"

#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "audio/network/tests/DocumentTesting.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/iModuleMetaData.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"

#include <string>

namespace Plexa::Nimbus {
namespace {

using Nodal::Testing::Bytes;

// A root class and one derived from it: the tests expect the root's name as the product, the
// derived name as the bank and the derived class's last argument as the file type.
const Engine::Class kProductClass(12, L"Kerf", Vantor::Key32("KerfTest"), 1, 0x3000000, L"kf");
const Engine::Class kPlayerClass(kProductClass, L"Player", Vantor::Key32("PlayerTest"), 1, 0x3000000, L"pxep");

/// An engine module with an event input and two stereo outputs.
class Instrument final : public Engine::Module {
 public:
  Instrument(Nodal::Network& network, const Engine::Class& engineClass) : Module(network, engineClass) {
    // A pin joins the module through the access it is given, so the pointers are not kept; true
    // makes an input, false an output.
    new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(GetAccess(), true);
    new (Vantor::Heap{}) Nodal::PinOf<Nodal::StereoStream>(GetAccess(), false);
    new (Vantor::Heap{}) Nodal::PinOf<Nodal::StereoStream>(GetAccess(), false);
  }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
};

/// The field's bytes as text, or "absent".
std::string Field(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  const Vantor::Array<unsigned char>* field = Quarry::FindField(record, key);
  return field ? Bytes(field->GetView()) : "absent";
}

class ModuleMetaDataTest : public Nodal::Testing::DocumentTest {
 protected:
  // Runs anew for each test, since the framework builds a fresh fixture every time, so registering
  // has to bear repetition.
  ModuleMetaDataTest() { RegisterModuleMetaData(); }

  Instrument& Add(const Engine::Class& engineClass) {
    Instrument& module = Nodal::Testing::Make<Instrument>(*network, engineClass);
    module.Attach(network->GetRoot().GetAccess(module.Edit()));
    return module;
  }
};

TEST_F(ModuleMetaDataTest, AModuleAddsItsMakerProductTypePinsNameFileTypeAndHash) {
  Instrument& module = Add(kPlayerClass);
  module.GetStandardComponent().SetLabel(L"Drum Loop");
  Vantor::Reference<Vantor::Data::Dynamic> record = GetMetaData(module);
  EXPECT_EQ(Field(*record, kCompany), "Orvane");
  EXPECT_EQ(Field(*record, kProduct), "Kerf") << "the root class";
  EXPECT_EQ(Field(*record, kBank), "Player") << "a derived class names itself";
  EXPECT_EQ(Field(*record, kType), "AudioGenerator");
  // The length is spelled out because the text holds zero bytes; without it the string would end
  // after its first byte.
  EXPECT_EQ(Field(*record, kPins), std::string("\x01\x00\x00\x02", 4));
  EXPECT_EQ(Field(*record, kName), "Drum Loop");
  EXPECT_EQ(Field(*record, kFileType), "pxep");
  const std::uint64_t hash = GetChunkHash(module);
  EXPECT_NE(hash, 0u);
  EXPECT_EQ(Field(*record, kHash), std::string(reinterpret_cast<const char*>(&hash), 8));
  EXPECT_EQ(Field(*record, Quarry::kOwner), "absent") << "nobody is signed in";
  EXPECT_NE(Field(*record, Quarry::kCreated), "absent");
  EXPECT_NE(Field(*record, Quarry::kModified), "absent");
  // The eight fields compared by value above plus the created and modified ones make ten, so a new
  // field changes this count.
  EXPECT_EQ(record->GetSize(), 10u) << "and nothing else";
}

TEST_F(ModuleMetaDataTest, TheStoredRecordKeepsItsOwnFieldsAndItsCompany) {
  Instrument& module = Add(kProductClass);
  Vantor::Data::Dynamic stored;
  Quarry::SetMetaData(stored, Quarry::DataType::kEnum, kCompany, Vantor::CStringView("Other", 5), false);
  Quarry::SetMetaData(stored, Quarry::DataType::kCString, kTags, Vantor::CStringView("warm", 4), false);
  Quarry::SetMetaData(stored, Quarry::DataType::kEnum, kBank, Vantor::CStringView("Old", 3), false);
  // The encoded record becomes a property of the module, which has to happen before GetMetaData
  // looks for it.
  Vantor::Data::Detail::Setter<Quarry::Field>::Set(module.GetPropertySet(), Quarry::kMetaData,
                                                   *new (Vantor::Heap{}) Quarry::Field(Quarry::EncodeMetaData(stored)));
  Vantor::Reference<Vantor::Data::Dynamic> record = GetMetaData(module);
  EXPECT_EQ(Field(*record, kCompany), "Other") << "a company already there stays";
  EXPECT_EQ(Field(*record, kTags), "warm");
  EXPECT_EQ(Field(*record, kBank), "Old") << "a root class writes no bank";
  EXPECT_EQ(Field(*record, kName), "Kerf") << "no label, no file: the class name";
}

TEST_F(ModuleMetaDataTest, AnObjectThatDoesNotAnswerHasNoTypeAndNoHash) {
  Vantor::Data::Dynamic plain;
  EXPECT_TRUE(GetModuleType(plain).Empty());
  // 0 stands for no hash, which is why the first test insists on another value for a real module.
  EXPECT_EQ(GetChunkHash(plain), 0u);
}

}  // namespace
}  // namespace Plexa::Nimbus
