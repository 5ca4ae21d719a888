/*
 * Registers the script names of the instrument framework and of one script component, and holds
 * the small native functions behind them. Bind serves a shared binding set, while
 * BindContextSpecific adds names tied to one component. The latter keeps bare addresses of the
 * component and its module in type and function data, which TheComponent and Populate read back
 * when called, so both objects must outlive every use of those bindings. Programs and user
 * interfaces see the same property names over one store, but a user interface's objects are copied
 * between contexts on the way.
 */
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
#include "instrument/ui/Control.h"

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
using Vantor::VM::Detail::Describe;
using Vantor::VM::Detail::Description;
using Vantor::VM::Detail::ExternalFunction;
using Vantor::VM::Detail::kGlobalNamespace;
using Vantor::VM::Detail::Type;

namespace {

using Descriptions = Vantor::VM::DynamicArray<Nodal::Param::Properties>;

// Registers value as a constant of the binding set's own Key32 type. The constant is handed over
// as raw bytes, so the key's 32 bits are first copied out in the machine's byte order.
void RegisterKey(Vantor::VM::TBindings& environment, Key32 nameSpace, const char* name, Key32 value,
                 const char* description) {
  const std::uint32_t bits = value.GetValue();
  unsigned char bytes[sizeof bits];
  std::memcpy(bytes, &bits, sizeof bits);
  Bindings& registry = environment;
  Describe(environment.RegisterConstValue(registry.GetKey32(), nameSpace, name, Vantor::VM::Detail::ViewOf(bytes)),
           description);
}

/// Registers the native F in nameSpace with its bound data: a full binder
/// when F takes its record and context first.
template <auto F>
const ExternalFunction& BindWithData(Bindings& registry, Key32 nameSpace, Vantor::CStringView name,
                                     Vantor::ArrayViewOfType<const unsigned char> data,
                                     const Description& description) {
  // The entry is fixed per F, but its signature is resolved against this registry, so the types F
  // names must be registered before this call.
  const Vantor::VM::Detail::NativeEntry& entry = Vantor::VM::Detail::NativeOf<F>::kEntry;
  const Vantor::VM::Detail::Signature signature = entry.signature(registry);
  return Describe(
      registry.RegisterFunction(entry.fast != nullptr, entry.GetBinder(), nameSpace, name, ExternalFunction::Standard,
                                signature.result, signature.GetParameters(), {}, data),
      description);
}

// What the component's names say of themselves, the same in a program and a view.
constexpr Description kInvoke{"self, key, argument",
                              "Runs the program's OnInvoke with key and argument (from a view a copy of it); its "
                              "answer, null without one. self(key, argument) is the same call."};
constexpr Description kSetProperty{"self, key, value",
                                   "Keeps value under key in the component's store, which its program and views "
                                   "share; a view's value is copied into the program."};
constexpr Description kQueryProperty{"self, key",
                                     "The value under key in the component's store (in a view a copy); null for none."};

/// The value at offset of bound or type data.
template <class T>
T ReadData(const Vantor::Array<unsigned char>& data, unsigned int offset) noexcept {
  // Copied bytewise because the data is a plain byte array with no promised alignment for T. The
  // length is not checked: offset + sizeof(T) must lie within data, and T must be trivially
  // copyable.
  T value;
  std::memcpy(&value, data.GetData() + offset, sizeof value);
  return value;
}

// LFOs.

void EncodeLFO(const Type&, const Object& object, Vantor::Data::Encoder& encoder) {
  static_cast<const NodalVM::LFO&>(object).Encode(encoder);
}

// Decodes into the object it was given and returns that same object, so no second LFO is made.
Reference<Object> DecodeLFO(Context&, const Type&, Object& object, Vantor::Data::Decoder& decoder) {
  static_cast<NodalVM::LFO&>(object).Decode(decoder);
  return Reference<Object>(&object);
}

// The lookup is built from the LFO object itself and not from its current settings, which is how
// later changes to the LFO can reach it.
NodalVM::LFO::Lookup& CreateLookup(NodalVM::LFO& lfo) { return *new (Vantor::Heap{}) NodalVM::LFO::Lookup(lfo); }

// Turns the bool of Lookup::Read into the byte 1 or 0 that scripts receive; the reading itself
// comes back through value.
unsigned char ReadLookup(NodalVM::LFO::Lookup& lookup, float x, float& value) { return lookup.Read(x, value) ? 1 : 0; }

// The component's property store.

Vantor::Address PropertyAddress(Key32 key) noexcept { return {Object::kObjectType.GetTypeIndex(), key}; }

/// The object stored under key, or null.
Object* FindProperty(VantorVM& vm, Key32 key) {
  // Starts null so that a query that sets nothing reads as "no such key". The pointer returned
  // carries no count of its own; callers that keep the object must take a reference.
  Object* found = nullptr;
  vm.GetProperties().OnQueryObject(PropertyAddress(key), found);
  return found;
}

/// Stores value under key, replacing what was there, and asks the network
/// to re-connect the module at its next update (plain writes, no message).
void StoreProperty(VantorVM& vm, Key32 key, Object& value) {
  // The local reference holds a count on value for the length of the store call. The module is
  // marked only afterwards, so the request for re-connection never precedes the new value.
  Reference<Object> stored(value);
  vm.GetProperties().OnStoreObject(PropertyAddress(key), stored);
  vm.GetModule().MarkRecompile();
}

// The program's forms hand objects over as they are, with no copy, because the program works in
// the context that the stored objects belong to.
Reference<Object> Invoke(VantorVM& vm, Key32 key, Object& object) { return vm.opInvoke(key, object); }

void SetProperty(VantorVM& vm, Key32 key, Object& value) { StoreProperty(vm, key, value); }

// An unknown key gives an empty reference, which the script sees as null.
Reference<Object> QueryProperty(VantorVM& vm, Key32 key) { return Reference<Object>(FindProperty(vm, key)); }

// Unlike StoreProperty this does not mark the module, so removing a value alone requests no
// re-connection. It passes only a key and no object, so one form can serve programs and user
// interfaces alike.
void ClearProperty(VantorVM& vm, Key32 key) { vm.GetProperties().OnRemoveObject(PropertyAddress(key)); }

// A user interface's forms ask for the program's context at each call: a
// program set after the bindings were made replaces the context.

Reference<Object> InvokeFromInterface(const ExternalFunction&, Context& caller, VantorVM& vm, Key32 key,
                                      Object& object) {
  // The caller's context goes along, which the program's form has no need of, because argument and
  // answer here belong to different contexts.
  return vm.opInvokeFromUI(caller, key, object);
}

void SetPropertyFromInterface(const ExternalFunction&, Context&, VantorVM& vm, Key32 key, Object& value) {
  // The copy is made before the store is touched. If it fails, the function logs and returns,
  // leaving the old value under key and the module unmarked.
  const Reference<Object, false> copy = CopyIntoContext(vm.GetContext(), value);
  if (!copy.Get()) {
    LogCopyFailed();
    return;
  }
  StoreProperty(vm, key, *copy);
}

Reference<Object> QueryPropertyFromInterface(const ExternalFunction&, Context& caller, VantorVM& vm, Key32 key) {
  // A missing key returns before any copy is tried, so it logs nothing. A failed copy also gives
  // the script null, and only the log line tells the two cases apart.
  Object* stored = FindProperty(vm, key);
  if (!stored) return Reference<Object>();
  const Reference<Object, false> copy = CopyIntoContext(caller, *stored);
  if (copy.Get()) return Reference<Object>(copy.Get());
  LogCopyFailed();
  return Reference<Object>();
}

// The module comes from the function's bound data at offset 0, written by BindContextSpecific, and
// not from the script. Its access object is what the wrapper needs to install the new block in
// set.
void Populate(const ExternalFunction& function, Context&, Nodal::Param::Component& set, Descriptions& descriptions) {
  auto* module = ReadData<Nodal::Module*>(function.payload, 0);
  Nodal::Core::Access caller(*module);
  NodalVM::ParametersWrapper::Populate(module->GetAccess(caller), set, descriptions);
}

/// The instance hook of the component's type: the component whose address
/// the type's data holds.
Reference<Object> TheComponent(Context&, const Type& type) {
  // Each request for a default instance yields this one existing component under a new reference;
  // nothing is constructed.
  return Reference<Object>(ReadData<VantorVM*>(type.defaultValue, 0));
}

/// A layout makes it ("@Plexa::Control knob"), never a script: it has no constructor.
void BindControl(Vantor::VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  Type& type = const_cast<Type&>(*Describe(
      registry.RegisterObjectType(Plexa::Control::kObjectType, nameSpace, "Control", false, false, nullptr, {}, {}),
      "The editor's own parameter control, made by a layout (@Plexa::Control): stored a Nodal::Parameter under "
      "'data' it shows a knob that drives it, 128 pixels of drag the whole range, one undo step a drag."));
  // The registry hands out types as const, hence the cast above. Clearing this bit takes away
  // default construction, and no other constructor is registered here.
  type.flags &= static_cast<unsigned char>(~Type::kDefaultCtr);
}

}  // namespace

// Order matters: the LFO type must exist before its methods are bound, and before the lookup's
// opCreate, whose parameter is an LFO.
CommonTypes BindCommon(Vantor::VM::TBindings& environment) {
  Bindings& registry = environment;
  CommonTypes types;
  types.nameSpace = environment.RegisterNamespace(Vantor::CString("Plexa"));
  RegisterKey(environment, types.nameSpace, "kEventProcessorID", VantorVM::kClassID,
              "The class key of the script component.");
  RegisterKey(environment, types.nameSpace, "kEmulatedClockTypeID", Plexa::Engine::kEmulatedClockType.GetKey(),
              "The type key of the emulated-clock component, for a module's EnableComponent.");

  types.lfo = Describe(registry.RegisterObjectType(NodalVM::LFO::kObjectType, types.nameSpace, "LFO", true, true,
                                                   &Vantor::VM::Detail::Ctr<NodalVM::LFO, true>::Create, {}, {}),
                       "A low-frequency wave: its shape goes from triangle (0) through sine (0.5) to square (1).");
  using Vantor::VM::Detail::BindMethod;
  BindMethod<&NodalVM::LFO::SetShape>(registry, "SetShape", {"shape", "Sets the shape, held within 0 to 1."});
  BindMethod<&NodalVM::LFO::GetShape>(registry, "GetShape", {"", "The shape, 0 to 1."});
  BindMethod<&NodalVM::LFO::SetPhase>(registry, "SetPhase",
                                      {"phase", "Sets the phase in cycles, held within -1 to 1."});
  BindMethod<&NodalVM::LFO::GetPhase>(registry, "GetPhase", {"", "The phase in cycles, -1 to 1."});
  // The registration call takes no encoding hooks, so they are set on the finished type. They
  // belong together: DecodeLFO must read back exactly what EncodeLFO wrote.
  Type& lfo = const_cast<Type&>(*types.lfo);
  lfo.encode = &EncodeLFO;
  lfo.decode = &DecodeLFO;

  types.lookup =
      Describe(registry.RegisterObjectType(NodalVM::LFO::Lookup::kObjectType, types.nameSpace, "LFOLookup", true, true,
                                           &Vantor::VM::Detail::Ctr<NodalVM::LFO::Lookup, true>::Create, {}, {}),
               "Reads an LFO's wave at a position, scaled into a range; later changes of the LFO reach it.");
  // Names the type that opCreate makes, beside its LFO parameter, so the lookup type has to be
  // registered by this point.
  const Argument made[] = {Argument(types.lookup)};
  Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&CreateLookup>::kEntry, types.nameSpace, "opCreate",
                           Vantor::VM::Detail::ViewOf(made),
                           {"lfo", "A lookup of lfo; it reads 0 until SetRange gives it a scale."});
  // For example, offset 0.5 and scale 0.25 map a wave of -1 to 0.25, 0 to 0.5 and 1 to 0.75.
  BindMethod<&NodalVM::LFO::Lookup::SetRange>(registry, "SetRange",
                                              {"offset, scale", "Maps the wave's -1 to 1 to offset + scale * wave."});
  const ExternalFunction& read =
      Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&ReadLookup>::kEntry, types.nameSpace, "Read",
                               {"position, value",
                                "Writes offset + scale * the wave at position (in cycles) into "
                                "value; 1 when it differs from the last one."});
  // ReadLookup is a free function, so it is bound as one and then marked by hand; the flag lets
  // scripts use it as a method of the lookup.
  const_cast<ExternalFunction&>(read).flags |= ExternalFunction::kMethod;
  return types;
}

// The library goes first because later names use its types, such as the module GetLabel takes. The
// product's offer comes last, so it finds every name above already registered. Domain 2 gets the
// control and GetLabel, domain 1 only GetLabel, and a domain with neither bit only the common
// names.
void Bind(NodalVM::Domain domain, Vantor::VM::TBindings& environment) {
  NodalVM::Bind(domain, environment);
  const CommonTypes types = BindCommon(environment);
  if (domain & NodalVM::kDomainInterface) BindControl(environment, types.nameSpace);
  if (domain & (NodalVM::kDomainProgram | NodalVM::kDomainInterface))
    Vantor::VM::Bind<&GetLabel>(
        environment, kGlobalNamespace, "GetLabel",
        {"module", "The label of an instrument module, or its file's name; empty for another."});
  // Widened through uintptr_t to a fixed 64 bits, so the request has the same layout whatever the
  // pointer size. The product receives the live binding set, not a copy.
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&environment));
  Plexa::GetConfig<Plexa::Null>(kBindRequest, Vantor::Tuple<std::uint32_t, std::uint64_t>(domain, address));
}

// Must run after Bind's names are present in environment, since it looks up the network and module
// types and uses the parameter descriptions. The VantorVM type is registered before self and
// before the functions that take the component as their first argument.
void BindContextSpecific(NodalVM::Domain domain, Vantor::VM::TBindings& environment, VantorVM& vm) {
  if (!(domain & (NodalVM::kDomainProgram | NodalVM::kDomainInterface))) return;
  Bindings& registry = environment;
  const Key32 plexa = environment.RegisterNamespace(Vantor::CString("Plexa"));

  // Not shared and without a copy: the component never leaves its contexts.
  VantorVM* const component = &vm;
  // Holds the component's address, not its contents: sizeof component is the size of a pointer.
  // TheComponent reads the same bytes back at offset 0.
  unsigned char data[sizeof component];
  std::memcpy(data, &component, sizeof component);
  Type& type =
      const_cast<Type&>(*Describe(registry.RegisterObjectType(VantorVM::kObjectType, plexa, "VantorVM", false, false,
                                                              &TheComponent, Vantor::VM::Detail::ViewOf(data), {}),
                                  "The script component that runs the program and its views: self."));
  // Scripts cannot construct a component, yet the TheComponent hook stays in place to supply the
  // existing one.
  type.flags &= static_cast<unsigned char>(~Type::kDefaultCtr);

  Nodal::Module& module = vm.GetModule();
  const Type* network = Vantor::VM::Detail::MakeArgument<Nodal::Core::Network&>(registry).type;
  const Type* moduleType = Vantor::VM::Detail::MakeArgument<Nodal::Module&>(registry).type;
  // Named by interned texts, as the documentation finds a named object's name.
  const auto name = [&registry](const char* text) { return registry.AquireStaticString(Vantor::CString(text)); };
  // The three named objects are registered by reference, so scripts act on the live network,
  // module and component.
  Describe(registry.RegisterExternalObject(network, kGlobalNamespace, name("network"), module.GetNetwork(), false),
           "The network of the component's module.");
  Describe(registry.RegisterExternalObject(moduleType, kGlobalNamespace, name("module"), module, false),
           "The module the component is on: the slice engine.");
  Describe(registry.RegisterExternalObject(&type, kGlobalNamespace, name("self"), vm, false),
           "The script component: what SetProcessor, SetView and the properties name.");
  // The release pass must not descend into the component.
  type.flags |= Type::kNonCircular;

  // The interface bit is tested first and decides alone: domain 3 has both bits, 3 AND 2 is not 0,
  // and so it receives the copying forms. Exactly one form of each name is registered per binding
  // set.
  if (domain & NodalVM::kDomainInterface) {
    BindWithData<&InvokeFromInterface>(registry, kGlobalNamespace, "opInvoke", {}, kInvoke);
    BindWithData<&SetPropertyFromInterface>(registry, kGlobalNamespace, "SetProperty", {}, kSetProperty);
    BindWithData<&QueryPropertyFromInterface>(registry, kGlobalNamespace, "QueryProperty", {}, kQueryProperty);
    Vantor::VM::Bind<&DisplayTime>(
        registry, plexa, "DisplayTime",
        {"grid, ticks", "Labels grid's positions as bar:beat (\"2:3\"), ticks positions making a bar of 4 beats."});
  } else {
    Vantor::VM::Bind<&Invoke>(registry, kGlobalNamespace, "opInvoke", kInvoke);
    Vantor::VM::Bind<&SetProperty>(registry, kGlobalNamespace, "SetProperty", kSetProperty);
    Vantor::VM::Bind<&QueryProperty>(registry, kGlobalNamespace, "QueryProperty", kQueryProperty);
  }
  Vantor::VM::Bind<&ClearProperty>(registry, kGlobalNamespace, "ClearProperty",
                                   {"self, key", "Removes the value under key from the component's store."});

  // The array type is instantiated for the description type before Populate is bound, because
  // Populate's signature names that array.
  const Type* properties[] = {registry.GetTypeByRTTID(Nodal::Param::Properties::kObjectType.GetTypeIndex())};
  const Type* array = Vantor::VM::Detail::InstantiateTemplateContainer<Descriptions>(
      environment, "Array", Vantor::VM::Detail::ViewOf(properties));
  Nodal::Module* const owner = &module;
  // When the array type could not be made, index 0 is stored instead of reading through a null
  // pointer.
  const std::uint32_t arrayIndex = array ? array->objectClass->GetTypeIndex() : 0u;
  // Packed by hand: with 8-byte pointers this is 8 + 4 = 12 bytes, where a struct of the same
  // fields would be padded to 16. ReadData finds the module at offset 0, so the pointer must stay
  // first.
  unsigned char bound[sizeof owner + sizeof arrayIndex];
  std::memcpy(bound, &owner, sizeof owner);
  std::memcpy(bound + sizeof owner, &arrayIndex, sizeof arrayIndex);
  BindWithData<&Populate>(
      registry, environment.RegisterNamespace(Vantor::CString("Nodal")), "Populate", Vantor::VM::Detail::ViewOf(bound),
      {"set, descriptions", "Gives set one parameter per description, in order; nothing for none."});
}

Reference<String> GetLabel(Nodal::Module& module) {
  // Only instrument-framework modules have a label to ask for. Any other module gets the shared
  // empty String, so this path allocates nothing.
  if (!module.IsA<Plexa::Engine::Module>()) return Reference<String>(Vantor::Detail::NullInstance<String>::instance);
  // The empty view is the fallback text handed to Plexa::GetLabel, and each call builds a new
  // String that the returned reference holds.
  return Reference<String>(new (Vantor::Heap{}) String(Plexa::GetLabel(module, Vantor::WStringView())));
}

}  // namespace PlexaVM
