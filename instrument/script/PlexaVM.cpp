#include "instrument/script/PlexaVM.h"

#include "audio/network/DocumentNetwork.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Address.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Tuple.h"
#include "framework/script/Context.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/DynamicArray.h"
#include "instrument/engine/EmulatedClock.h"
#include "instrument/engine/Label.h"
#include "instrument/engine/Module.h"
#include "instrument/script/DisplayTime.h"
#include "instrument/script/GetConfig.h"
#include "instrument/script/ParameterVM.h"
#include "instrument/script/Tables.h"
#include "instrument/script/VantorVM.h"

#include <cstdint>
#include <cstring>

namespace PlexaVM {

using Plexa::Engine::VantorVM;
using Vantor::Key32;
using Vantor::Object;
using Vantor::Reference;
using Vantor::VM::Context;
using Vantor::VM::String;
using Vantor::VM::Detail::Argument;
using Vantor::VM::Detail::Bindings;
using Vantor::VM::Detail::ExternalFunction;
using Vantor::VM::Detail::kGlobalNamespace;
using Vantor::VM::Detail::Type;

namespace {

using Descriptions = Vantor::VM::DynamicArray<Nodal::Param::Properties>;

void RegisterKey(Vantor::VM::TBindings& environment, Key32 nameSpace, const char* name, Key32 value) {
  const std::uint32_t bits = value.GetValue();
  unsigned char bytes[sizeof bits];
  std::memcpy(bytes, &bits, sizeof bits);
  Bindings& registry = environment;
  environment.RegisterConstValue(registry.GetKey32(), nameSpace, name, Vantor::VM::Detail::ViewOf(bytes));
}

/// Registers the native F in nameSpace with its bound data: a full binder
/// when F takes its record and context first.
template <auto F>
const ExternalFunction& BindWithData(Bindings& registry, Key32 nameSpace, Vantor::CStringView name,
                                     Vantor::ArrayViewOfType<const unsigned char> data) {
  const Vantor::VM::Detail::NativeEntry& entry = Vantor::VM::Detail::NativeOf<F>::kEntry;
  const Vantor::VM::Detail::Signature signature = entry.signature(registry);
  return registry.RegisterFunction(entry.fast != nullptr, entry.GetBinder(), nameSpace, name,
                                   ExternalFunction::Standard, signature.result, signature.GetParameters(), {}, data);
}

/// The value at offset of bound or type data.
template <class T>
T ReadData(const Vantor::Array<unsigned char>& data, unsigned int offset) noexcept {
  T value;
  std::memcpy(&value, data.GetData() + offset, sizeof value);
  return value;
}

// LFOs.

void EncodeLFO(const Type&, const Object& object, Vantor::Data::Encoder& encoder) {
  static_cast<const NodalVM::LFO&>(object).Encode(encoder);
}

Reference<Object> DecodeLFO(Context&, const Type&, Object& object, Vantor::Data::Decoder& decoder) {
  static_cast<NodalVM::LFO&>(object).Decode(decoder);
  return Reference<Object>(&object);
}

NodalVM::LFO::Lookup& CreateLookup(NodalVM::LFO& lfo) { return *new (Vantor::Heap{}) NodalVM::LFO::Lookup(lfo); }

unsigned char ReadLookup(NodalVM::LFO::Lookup& lookup, float x, float& value) { return lookup.Read(x, value) ? 1 : 0; }

// The component's property store.

Vantor::Address PropertyAddress(Key32 key) noexcept { return {Object::kObjectType.GetTypeIndex(), key}; }

/// The object stored under key, or null.
Object* FindProperty(VantorVM& vm, Key32 key) {
  Object* found = nullptr;
  vm.GetProperties().OnQueryObject(PropertyAddress(key), found);
  return found;
}

/// Stores value under key, replacing what was there, and asks the network
/// to re-connect the module at its next update (plain writes, no message).
void StoreProperty(VantorVM& vm, Key32 key, Object& value) {
  Reference<Object> stored(value);
  vm.GetProperties().OnStoreObject(PropertyAddress(key), stored);
  vm.GetModule().MarkRecompile();
}

Reference<Object> Invoke(VantorVM& vm, Key32 key, Object& object) { return vm.opInvoke(key, object); }

void SetProperty(VantorVM& vm, Key32 key, Object& value) { StoreProperty(vm, key, value); }

Reference<Object> QueryProperty(VantorVM& vm, Key32 key) { return Reference<Object>(FindProperty(vm, key)); }

void ClearProperty(VantorVM& vm, Key32 key) { vm.GetProperties().OnRemoveObject(PropertyAddress(key)); }

// A user interface's forms ask for the program's context at each call: a
// program set after the bindings were made replaces the context.

Reference<Object> InvokeFromInterface(const ExternalFunction&, Context& caller, VantorVM& vm, Key32 key,
                                      Object& object) {
  return vm.opInvokeFromUI(caller, key, object);
}

void SetPropertyFromInterface(const ExternalFunction&, Context&, VantorVM& vm, Key32 key, Object& value) {
  const Reference<Object, false> copy = CopyIntoContext(vm.GetContext(), value);
  if (!copy.Get()) {
    LogCopyFailed();
    return;
  }
  StoreProperty(vm, key, *copy);
}

Reference<Object> QueryPropertyFromInterface(const ExternalFunction&, Context& caller, VantorVM& vm, Key32 key) {
  Object* stored = FindProperty(vm, key);
  if (!stored) return Reference<Object>();
  const Reference<Object, false> copy = CopyIntoContext(caller, *stored);
  if (copy.Get()) return Reference<Object>(copy.Get());
  LogCopyFailed();
  return Reference<Object>();
}

void Populate(const ExternalFunction& function, Context&, Nodal::Param::Component& set, Descriptions& descriptions) {
  auto* module = ReadData<Nodal::Module*>(function.payload, 0);
  Nodal::Core::Access caller(*module);
  NodalVM::ParametersWrapper::Populate(module->GetAccess(caller), set, descriptions);
}

/// The instance hook of the component's type: the component whose address
/// the type's data holds.
Reference<Object> TheComponent(Context&, const Type& type) {
  return Reference<Object>(ReadData<VantorVM*>(type.defaultValue, 0));
}

}  // namespace

CommonTypes BindCommon(Vantor::VM::TBindings& environment) {
  Bindings& registry = environment;
  CommonTypes types;
  types.nameSpace = environment.RegisterNamespace(Vantor::CString("Plexa"));
  RegisterKey(environment, types.nameSpace, "kEventProcessorID", VantorVM::kClassID);
  RegisterKey(environment, types.nameSpace, "kEmulatedClockTypeID", Plexa::Engine::kEmulatedClockType.GetKey());

  types.lfo = registry.RegisterObjectType(NodalVM::LFO::kObjectType, types.nameSpace, "LFO", true, true,
                                          &Vantor::VM::Detail::Ctr<NodalVM::LFO, true>::Create, {}, {});
  Vantor::VM::Detail::BindMethod<&NodalVM::LFO::SetShape>(registry, "SetShape");
  Vantor::VM::Detail::BindMethod<&NodalVM::LFO::GetShape>(registry, "GetShape");
  Vantor::VM::Detail::BindMethod<&NodalVM::LFO::SetPhase>(registry, "SetPhase");
  Vantor::VM::Detail::BindMethod<&NodalVM::LFO::GetPhase>(registry, "GetPhase");
  Type& lfo = const_cast<Type&>(*types.lfo);
  lfo.encode = &EncodeLFO;
  lfo.decode = &DecodeLFO;

  types.lookup =
      registry.RegisterObjectType(NodalVM::LFO::Lookup::kObjectType, types.nameSpace, "LFOLookup", true, true,
                                  &Vantor::VM::Detail::Ctr<NodalVM::LFO::Lookup, true>::Create, {}, {});
  const Argument made[] = {Argument(types.lookup)};
  Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&CreateLookup>::kEntry, types.nameSpace, "opCreate",
                           Vantor::VM::Detail::ViewOf(made));
  Vantor::VM::Detail::BindMethod<&NodalVM::LFO::Lookup::SetRange>(registry, "SetRange");
  const ExternalFunction& read =
      Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&ReadLookup>::kEntry, types.nameSpace, "Read");
  const_cast<ExternalFunction&>(read).flags |= ExternalFunction::kMethod;
  return types;
}

void Bind(NodalVM::Domain domain, Vantor::VM::TBindings& environment) {
  NodalVM::Bind(domain, environment);
  BindCommon(environment);
  if (domain & (NodalVM::kDomainProgram | NodalVM::kDomainInterface))
    Vantor::VM::Bind<&GetLabel>(environment, kGlobalNamespace, "GetLabel");
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&environment));
  Plexa::GetConfig<Plexa::Null>(kBindRequest, Vantor::Tuple<std::uint32_t, std::uint64_t>(domain, address));
}

void BindContextSpecific(NodalVM::Domain domain, Vantor::VM::TBindings& environment, VantorVM& vm) {
  if (!(domain & (NodalVM::kDomainProgram | NodalVM::kDomainInterface))) return;
  Bindings& registry = environment;
  const Key32 plexa = environment.RegisterNamespace(Vantor::CString("Plexa"));

  // Not shared and without a copy: the component never leaves its contexts.
  VantorVM* const component = &vm;
  unsigned char data[sizeof component];
  std::memcpy(data, &component, sizeof component);
  Type& type = const_cast<Type&>(*registry.RegisterObjectType(VantorVM::kObjectType, plexa, "VantorVM", false, false,
                                                              &TheComponent, Vantor::VM::Detail::ViewOf(data), {}));
  type.flags &= static_cast<unsigned char>(~Type::kDefaultCtr);

  Nodal::Module& module = vm.GetModule();
  const Type* network = Vantor::VM::Detail::MakeArgument<Nodal::Core::Network&>(registry).type;
  const Type* moduleType = Vantor::VM::Detail::MakeArgument<Nodal::Module&>(registry).type;
  registry.RegisterExternalObject(network, kGlobalNamespace, "network", module.GetNetwork(), false);
  registry.RegisterExternalObject(moduleType, kGlobalNamespace, "module", module, false);
  registry.RegisterExternalObject(&type, kGlobalNamespace, "self", vm, false);
  // The release pass must not descend into the component.
  type.flags |= Type::kNonCircular;

  if (domain & NodalVM::kDomainInterface) {
    BindWithData<&InvokeFromInterface>(registry, kGlobalNamespace, "opInvoke", {});
    BindWithData<&SetPropertyFromInterface>(registry, kGlobalNamespace, "SetProperty", {});
    BindWithData<&QueryPropertyFromInterface>(registry, kGlobalNamespace, "QueryProperty", {});
    Vantor::VM::Bind<&DisplayTime>(registry, plexa, "DisplayTime");
  } else {
    Vantor::VM::Bind<&Invoke>(registry, kGlobalNamespace, "opInvoke");
    Vantor::VM::Bind<&SetProperty>(registry, kGlobalNamespace, "SetProperty");
    Vantor::VM::Bind<&QueryProperty>(registry, kGlobalNamespace, "QueryProperty");
  }
  Vantor::VM::Bind<&ClearProperty>(registry, kGlobalNamespace, "ClearProperty");

  const Type* properties[] = {registry.GetTypeByRTTID(Nodal::Param::Properties::kObjectType.GetTypeIndex())};
  const Type* array = Vantor::VM::Detail::InstantiateTemplateContainer<Descriptions>(
      environment, "Array", Vantor::VM::Detail::ViewOf(properties));
  Nodal::Module* const owner = &module;
  const std::uint32_t arrayIndex = array ? array->objectClass->GetTypeIndex() : 0u;
  unsigned char bound[sizeof owner + sizeof arrayIndex];
  std::memcpy(bound, &owner, sizeof owner);
  std::memcpy(bound + sizeof owner, &arrayIndex, sizeof arrayIndex);
  BindWithData<&Populate>(registry, environment.RegisterNamespace(Vantor::CString("Nodal")), "Populate",
                          Vantor::VM::Detail::ViewOf(bound));
}

Reference<String> GetLabel(Nodal::Module& module) {
  if (!module.IsA<Plexa::Engine::Module>()) return Reference<String>(Vantor::Detail::NullInstance<String>::instance);
  return Reference<String>(new (Vantor::Heap{}) String(Plexa::GetLabel(module, Vantor::WStringView())));
}

}  // namespace PlexaVM
