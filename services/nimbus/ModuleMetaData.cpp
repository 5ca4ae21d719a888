#include "services/nimbus/ModuleMetaData.h"

#include "audio/network/EventStream.h"
#include "audio/network/StereoStream.h"
#include "framework/core/UTF8.h"
#include "instrument/engine/Label.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/iModuleMetaData.h"
#include "services/nimbus/ContentReference.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"
#include "shell/Vendor.h"

namespace Plexa::Nimbus {

namespace {

static_assert(kModuleType == Engine::Module::kModuleTypeProperty);

void SetText(Vantor::Data::Dynamic& record, Quarry::DataType type, Vantor::Key32 key, Vantor::WStringView text) {
  Vantor::CString bytes;
  Vantor::EncodeUTF8(text, bytes);
  Quarry::SetMetaData(record, type, key, bytes.GetView(), false);
}

std::uint32_t PackPins(Engine::Module& module) {
  const auto count = [&module](bool inputs, const Vantor::ObjectClass& streamClass) {
    return static_cast<std::uint32_t>(Engine::CollectPins(module, inputs, &streamClass).GetSize() & 0xFF);
  };
  return count(true, Nodal::EventStream::kObjectType) | count(false, Nodal::EventStream::kObjectType) << 8 |
         count(true, Nodal::StereoStream::kObjectType) << 16 | count(false, Nodal::StereoStream::kObjectType) << 24;
}

/// The fields an engine module adds to its metadata record.
class ModuleMetaDataImpl final : public Engine::iModuleMetaData {
 public:
  void OnFill(Engine::Module& module, Vantor::Data::Dynamic& record) override {
    using Quarry::DataType;
    const Engine::Class& engineClass = module.GetEngineClass();
    if (!Quarry::FindField(record, kCompany)) SetText(record, DataType::kEnum, kCompany, ORV::kOrvane);
    SetText(record, DataType::kEnum, kProduct, engineClass.GetRoot().GetName());
    if (&engineClass.GetRoot() != &engineClass) SetText(record, DataType::kEnum, kBank, engineClass.GetName());
    Quarry::SetStandardFields(record);
    Quarry::SetMetaData(record, DataType::kEnum, kType, GetModuleType(module), false);
    Quarry::SetMetaData(record, DataType::kUInt32, kPins, PackPins(module), false);
    SetText(record, DataType::kCString, kName, GetLabel(module, Vantor::WStringView()).GetView());
    SetText(record, DataType::kEnum, kFileType, module.OnGetFileExtension());
    Quarry::SetMetaData(record, DataType::kUInt64, kHash, GetChunkHash(module), false);
  }

  void OnPrepareForSave(Engine::Module& module) override {
    const Vantor::Reference<Vantor::Data::Dynamic> record = GetMetaData(module);
    // A document takes these from wherever it lies.
    for (const Vantor::Key32 key : {kName, kPath, kFileType})
      record->OnRemoveObject(Vantor::Address::Of<Quarry::Field>(key));
    Vantor::Reference<Vantor::Object> bytes(new (Vantor::Heap{}) Quarry::Field(Quarry::EncodeMetaData(*record)));
    module.GetPropertySet().OnStoreObject(Vantor::Address::Of<Quarry::Field>(Quarry::kMetaData), bytes);
  }
};

ModuleMetaDataImpl gModuleMetaData;

}  // namespace

Vantor::CStringView GetModuleType(Vantor::Data::Dynamic& module) {
  Vantor::CStringView type;
  module.OnGetProperty2(Vantor::Address::Of<Vantor::CStringView>(kModuleType), &type);
  return type;
}

std::uint64_t GetChunkHash(Vantor::Data::Dynamic& module) {
  std::uint64_t hash = 0;
  module.OnGetProperty2(Vantor::Address::Of<std::uint64_t>(Engine::Module::kChunkHashProperty), &hash);
  return hash;
}

Vantor::Reference<Vantor::Data::Dynamic> GetMetaData(Engine::Module& module) {
  const auto* stored =
      Vantor::Data::Detail::Setter<Quarry::Field>::Get(module.GetPropertySet(), Quarry::kMetaData);
  Vantor::Reference<Vantor::Data::Dynamic> record =
      stored ? Quarry::DecodeMetaData(stored->GetValue().GetView())
             : Vantor::Reference<Vantor::Data::Dynamic>(new (Vantor::Heap{}) Vantor::Data::Dynamic());
  module.OnGetProperty2(Vantor::Address::Of<Vantor::Data::Dynamic>(Vantor::Key32()), record.Get());
  return record;
}

void RegisterModuleMetaData() {
  Engine::iModuleMetaData::Register(gModuleMetaData);
  RegisterContentReference();
}

}  // namespace Plexa::Nimbus
