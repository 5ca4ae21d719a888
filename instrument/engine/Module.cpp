#include "instrument/engine/Module.h"

#include "audio/network/LengthPrefix.h"
#include "framework/core/Sequence.h"
#include "framework/core/TBinder.h"
#include "framework/script/String.h"

namespace Plexa::Engine {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;

constexpr unsigned int kLegacyHeaderRest = 8;

Module::ComponentRef MakeRef(Nodal::Component& component) {
  Module::ComponentRef ref;
  ref.component = &component;
  ref.interface = &iComponent::Of(component);
  return ref;
}

}  // namespace

/// The process data of one connection: the components that process, in
/// the order they run, with the function each runs next.
class Module::ProcessData final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ProcessData, Vantor::Object, "Plexa::Engine::Module::Private::ProcessData")

  using Priorities = Vantor::Sequence<std::uint32_t, ComponentRef>;

  /// The block function: each listed component through its current
  /// function, or only the first when kSeveral is false. Audio thread.
  template <bool kSeveral>
  static void OnProcess(unsigned int frames, const TProcessInfo<false>& module) noexcept {
    ProcessData& data = module.GetProcessData<ProcessData>();
    iComponent::ProcessInfo info{module.module, module.inputs,  module.inputCount, module.outputs,
                                 module.outputCount, frames,    nullptr,           nullptr,
                                 nullptr};
    for (auto& entry : data.priorities) {
      ComponentRef& ref = entry.value;
      info.component = ref.component.Get();
      info.function = ref.current;
      info.data = ref.data.Get();
      ref.current(info);
      ref.current = info.function;
      if constexpr (!kSeveral) break;
    }
  }

  struct OnProcessBinder {
    using Function = BlockFunction;
    template <bool kSeveral>
    static constexpr Function Bind() noexcept {
      return &OnProcess<kSeveral>;
    }
  };

  Priorities priorities;
};

Module::Module(Nodal::Network& network, const Class& engineClass)
    : Nodal::Module(network, engineClass.GetKey()),
      mClass(&engineClass),
      mProductID(engineClass.GetRoot().GetID()),
      mStandard(GetAccess()) {
  mStatic.Append(MakeRef(mStandard));
  SetProcessData(*new (Vantor::Heap{}) ProcessData());
}

Module::~Module() {
  while (!mStatic.Empty()) mStatic.Pop();
  SetProcessData(Vantor::Detail::gNullObject);
  // Embedded: it leaves the component list before it ends.
  mStandard.Detach(GetAccess());
}

void Module::Init(Nodal::Network&) {}

void Module::RegisterStaticComponent_(Nodal::Component& component) { mStatic.Append(MakeRef(component)); }

Nodal::Component* Module::QueryComponent(Vantor::Key32 component, Vantor::Key32 instance) const noexcept {
  for (const ComponentRef& ref : mStatic)
    if (ref.component->GetClassKey() == component && ref.component->GetKey() == instance) return ref.component.Get();
  return nullptr;
}

void Module::ImportRasChunk(Decoder& decoder) {
  mStandard.OnDecode(0, decoder, false);
  mStandard.Notify();
}

void Module::LegacyImportComponentChunk(Nodal::Component& component, Decoder& decoder, bool session) {
  std::uint32_t length = 0;
  Vantor::Data::Decode(decoder, length);
  decoder.Skip(kLegacyHeaderRest);
  Decoder block = Nodal::Detail::TakeBlock(decoder, length);
  if (block.IsFailed()) return;
  component.OnDecode(0, block, session);
  component.Notify();
}

void Module::LegacyDecodeComponent(Nodal::Component& component, Decoder& decoder, bool session) {
  component.OnDecode(0, decoder, session);
  component.Notify();
}

void Module::OnGetProperty2(Vantor::Address address, void* value) {
  if (value && address == Vantor::Address::Of<Vantor::WString>(kClassNameProperty)) {
    *static_cast<Vantor::WString*>(value) = mClass->GetName();
    return;
  }
  Nodal::Module::OnGetProperty2(address, value);
}

void Module::OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) {
  if (address == Vantor::Address::Of<Vantor::VM::String>(kTypeProperty) && object->IsA<Vantor::VM::String>())
    static_cast<Vantor::VM::String&>(*object).SetText(mClass->GetName());
  Nodal::Module::OnStoreObject(address, object);
}

void Module::OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) {
  Variable variable(key, value);
  for (const ComponentRef& ref : mStatic) (*ref.component)(kSetVariableMessage, variable);
}

void Module::OnConnect(ConnectFlags, TProcessInfo<true>& info) {
  Vantor::Reference<ProcessData> data(new (Vantor::Heap{}) ProcessData());
  for (ComponentRef& ref : mStatic) {
    ref.entry = nullptr;
    ref.interface->OnRefresh(ref.entry, ref.data);
    ref.current = ref.entry;
    if (ref.entry) data->priorities.Insert(ref.interface->GetPriority(), ref);
  }
  SetProcessData(*data);
  info.SetProcessData(*data);
  const unsigned int several = data->priorities.GetSize() > 1 ? 1 : 0;
  info.SetBlockFunction(data->priorities.Empty()
                            ? nullptr
                            : Vantor::Detail::TBinder<ProcessData::OnProcessBinder, 1>::kFunctions[several]);
}

Vantor::WStringView Module::OnGetFileExtension() const { return mClass->GetExtension(); }

std::uint32_t Module::OnEncodeChunk(Encoder& encoder) const {
  for (const Nodal::Component& component : GetComponents()) component.Encode(encoder);
  return mClass->GetChunkVersion();
}

void Module::OnResetComponents() {
  for (Nodal::Component& component : GetComponents()) component.Reset();
}

bool Module::OnDecodeChunk(std::uint32_t version, Decoder& chunk, bool session, Vantor::WString&) {
  mDecoding = true;
  // The walk takes each component's successor after its decode, so those
  // its block attached are read from the blocks that follow.
  const bool current = version == mClass->GetChunkVersion();
  for (Nodal::Component& component : GetComponents()) {
    if (chunk.IsFailed()) break;
    if (current)
      component.Decode(chunk, session);
    else if (component.IsPersistent())
      LegacyImportComponentChunk(component, chunk, false);
  }
  mDecoding = false;
  return true;
}

bool Module::OnMessage(Module&, Vantor::Key32, Vantor::ArrayViewOfType<const unsigned char>) { return false; }

}  // namespace Plexa::Engine
