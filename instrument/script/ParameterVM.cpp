/*
 * Lets scripts describe, read, set and watch the parameters of a network component. Descriptions
 * built by the PropertiesWrapper factories go as an array to Populate, which turns them into a new
 * block of parameters, and Install swaps that block into the component under the network's lock.
 * Parameter addresses one slot of a set, while Monitor compares a block's change counter with the
 * count it last saw. Indices outside a set lead to shared null objects or an empty key, so the
 * network library must exist before these are used. BindParameterTypes has to run before the other
 * two binders, which look its types up by name.
 */
#include "instrument/script/ParameterVM.h"

#include "audio/network/Library.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Network.h"
#include "framework/core/NullInstance.h"
#include "framework/script/binder/Bind.h"
#include "instrument/script/Registration.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace NodalVM {

using Nodal::Param::Allocation;
using Nodal::Param::Component;
using Nodal::Param::Properties;
using Vantor::Key32;
using Vantor::Reference;
using Vantor::VM::DynamicArray;
using Vantor::VM::String;
using Vantor::VM::Detail::Bindings;
using Vantor::VM::Detail::Describe;
using Vantor::VM::Detail::ExternalFunction;
using Vantor::VM::Detail::Member;
using Vantor::VM::Detail::Type;
using Vantor::VM::Detail::Variable;

namespace {

/// The namespace of descriptions: the key of its full name.
constexpr Key32 kSetSpace{"Nodal::ParameterSet"};

// The instance pointer is null until the network library has made its null objects, so callers
// need the library present. FactoryOf tests this same pointer before it offers a creation function
// to scripts.
const Component& NullSet() noexcept { return *Vantor::Detail::NullInstance<Component>::instance; }

Properties& NullProperties() noexcept { return *Vantor::Detail::NullInstance<Properties>::instance; }

/// The set's parameter at index, or the placeholder block's only one.
const Component& SetOf(const Component& set, int index) noexcept {
  // The cast lets one comparison reject both ends: -1 becomes 4294967295, which is not below any
  // count a block can report.
  return static_cast<unsigned int>(index) < set.GetAllocation().GetCount() ? set : NullSet();
}

Vantor::WString Copy(const String& text) { return Vantor::WString(text.GetText().GetView()); }

using Registration::Constructor;
using Registration::Method;

// The natives, as scripts call them.

Reference<String> GetLabel(const Properties& properties) { return PropertiesWrapper::GetLabel(properties); }

Reference<String> NormalisedToString(const Properties& properties, float position) {
  return PropertiesWrapper::NormalisedToString(properties, position);
}

float GetNormalised(const Parameter& parameter) noexcept { return parameter.GetNormalised(); }

void SetNormalised(const Parameter& parameter, float position) noexcept { parameter.SetNormalised(position); }

// Scripts receive the answer as one byte, 1 or 0, instead of a C++ bool.
unsigned char Poll(Monitor& monitor) noexcept { return monitor.Poll() ? 1 : 0; }

// No Reference is kept here: the new object passes to the caller, which becomes responsible for
// it. The Parameter constructor deals with an index outside the set, so this native needs no test
// of its own.
Parameter& CreateParameter(const Component& set, int index) { return *new (Vantor::Heap{}) Parameter(set, index); }

Monitor& CreateMonitor(const Component& set) { return *new (Vantor::Heap{}) Monitor(set); }

}  // namespace

Parameter::Parameter() noexcept : Parameter(NullSet(), 0) {}

// SetOf returns a reference, so comparing addresses tells whether it kept the given set. With an
// ordinary set of 3 parameters, index 2 stays slot 2 of that set, while index 5 gives the null set
// and slot 0. The base is initialised before the member, which is why GetProperties can already be
// called for the properties field.
Parameter::Parameter(const Component& set, int index) noexcept
    : ObjectOf(SetOf(set, index), &SetOf(set, index) == &set ? static_cast<unsigned int>(index) : 0u),
      properties{&GetProperties()} {}

// Scripts may pass any float, so the position goes through ClampPosition before it reaches the
// network; a caller need not limit it first.
void Parameter::SetNormalised(float position) const noexcept { SetNormalMT(ClampPosition(position)); }

Monitor::Monitor() noexcept : Monitor(NullSet()) {}

// The monitor binds to the block the set has now, and Poll never asks the set again. Starting one
// below the current counter makes the first Poll report a change: with a counter of 7, mLast
// starts at 6. At a counter of 0 the unsigned subtraction wraps to 4294967295, which still
// differs. The second initialiser reads mBlock, so mBlock must stay declared before mLast.
Monitor::Monitor(const Component& set) noexcept
    : mBlock(&set.GetAllocation()), mLast(mBlock->GetChangeCounter() - 1u) {}

bool Monitor::Poll() noexcept {
  // The counter is read once, and that same number is compared and stored. A change arriving after
  // this read is therefore left for the next Poll instead of being lost. Several changes between
  // two calls give a single true.
  const unsigned int count = mBlock->GetChangeCounter();
  if (count == mLast.load(std::memory_order_relaxed)) return false;
  mLast.store(count, std::memory_order_relaxed);
  return true;
}

Reference<String> PropertiesWrapper::GetLabel(const Properties& properties) {
  return Reference<String>(new (Vantor::Heap{}) String(properties.GetName().GetView()));
}

// Works from the description alone and touches no parameter: the position is turned into a value
// by the normaliser chosen for this description, then the description supplies the text for that
// value. Scripts can thus show the text of a position they have not set.
Reference<String> PropertiesWrapper::NormalisedToString(const Properties& properties, float position) {
  const DSP::Integral32 value =
      Plexa::Engine::Detail::GetNormaliser(properties).NormalToValue(properties, ClampPosition(position));
  return Reference<String>(new (Vantor::Heap{}) String(properties.GetValueLabel(value)));
}

// Takes the constructor with a step and the kAsReal argument; CreateInt passes neither, and its
// int arguments select another overload.
Properties& PropertiesWrapper::CreateFloat(String& name, float min, float max, float step, float defaultValue) {
  return *new (Vantor::Heap{}) Properties(Copy(name), min, max, step, defaultValue, *Nodal::kAsReal, kScriptFlags);
}

Properties& PropertiesWrapper::CreateInt(String& name, int min, int max, int defaultValue) {
  return *new (Vantor::Heap{}) Properties(Copy(name), min, max, defaultValue, kScriptFlags);
}

// Labels are appended in the order of the script's array, so defaultIndex counts from 0 in that
// order: with items Low, Mid, High, a default of 1 is Mid. The finished array is moved into the
// description, as it is not needed here afterwards.
Properties& PropertiesWrapper::CreateEnum(String& name, DynamicArray<String>& items, int defaultIndex) {
  Vantor::Array<Vantor::WString> labels;
  for (unsigned int i = 0; i < items.GetSize(); ++i) labels.Append(Copy(items.GetElement(i)));
  return *new (Vantor::Heap{})
      Properties(Copy(name), std::move(labels), static_cast<unsigned int>(defaultIndex), kScriptFlags);
}

// Any non-zero byte counts as true, so a script value of 2 gives the same default as 1.
Properties& PropertiesWrapper::CreateBool(String& name, unsigned char defaultValue) {
  return *new (Vantor::Heap{}) Properties(Copy(name), defaultValue != 0, kScriptFlags);
}

int ParametersWrapper::GetSize(const Component& set) noexcept {
  return static_cast<int>(set.GetAllocation().GetCount());
}

// Uses the same unsigned test as SetOf, so negative indices also yield the empty key.
Key32 ParametersWrapper::GetID(const Component& set, int index) noexcept {
  const Allocation& block = set.GetAllocation();
  return static_cast<unsigned int>(index) < block.GetCount() ? block.GetKey(static_cast<unsigned int>(index))
                                                             : Key32();
}

// Hands out the block's own description, not a fresh object as the Create functions do; changing
// it would change what the set's parameters refer to.
Properties& ParametersWrapper::GetProperties(const Component& set, int index) noexcept {
  const Allocation& block = set.GetAllocation();
  return static_cast<unsigned int>(index) < block.GetCount() ? block.GetDescription(static_cast<unsigned int>(index))
                                                             : NullProperties();
}

DynamicArray<DSP::Integral32>& ParametersWrapper::GetValues(const ExternalFunction& function,
                                                            Vantor::VM::Context& context, const Component& set) {
  const Allocation& block = set.GetAllocation();
  const unsigned int count = block.GetCount();
  // The array type comes from the native's registered result type, so the registration decides
  // which script type is created. An empty set gives an array of size 0.
  auto& values = DynamicArray<DSP::Integral32>::CreateWithSize(context, *function.result.type, count);
  for (unsigned int i = 0; i < count; ++i) {
    // The raw 32 bits are moved with memcpy, so no numeric conversion takes place: a pattern of
    // 0x3F800000 arrives in the cell as those same four bytes.
    const std::uint32_t bits = block.GetValue(i).GetBits();
    Vantor::VM::IntegralOfSize<4> cell;
    std::memcpy(cell.bytes, &bits, sizeof bits);
    values.Set(i, cell);
  }
  return values;
}

void ParametersWrapper::Populate(Nodal::Core::Access& access, Component& set,
                                 DynamicArray<Properties>& descriptions) {
  const unsigned int count = descriptions.GetSize();
  // An empty array leaves the set's present block in place. The null set is refused because
  // default-made and out-of-range Parameters share it, so filling it would alter them all.
  if (count == 0 || &set == &NullSet()) return;
  // The block is filled completely before Install makes it visible to the network, so the lock is
  // not held while parameters are added.
  const Reference<Allocation> block(new (Vantor::Heap{}) Allocation(count));
  for (unsigned int i = 0; i < count; ++i) {
    Properties& description = descriptions.GetElement(i);
    // The key is derived from the description's name alone, so renaming a parameter changes its
    // key, and two descriptions with equal names get equal keys.
    block->AddParam(access, 1, Key32(description.GetName().GetView()), description);
  }
  Install(access, set, *block);
}

void ParametersWrapper::Install(Nodal::Core::Access& access, Component& set, Allocation& block) {
  // The audio side reads the set's block inside its blocks only; the lock
  // keeps it out of them while the block changes hands, and the module's
  // re-connection moves its readers to the new block before the old goes.
  const Reference<Allocation> old(&set.GetAllocation());
  {
    // The inner scope releases the lock before old is destroyed. If old holds the last reference,
    // the former block is freed outside the lock.
    Nodal::Module& module = set.GetModule();
    const Nodal::Core::Network::Lock lock(module.GetNetwork());
    set.Populate(access, block);
    module.MarkRecompile();
  }
}

namespace {

/// The creation function of T while the network library's null objects exist
/// (every new T refers to them), else none.
template <class T>
Vantor::VM::Detail::ObjectFactory FactoryOf() {
  // The test runs once, at binding time; a type bound while the library is absent is registered
  // without a creation function.
  return Vantor::Detail::NullInstance<Component>::instance ? &Vantor::VM::Detail::Ctr<T, true>::Create : nullptr;
}

}  // namespace

void BindParameterTypes(Vantor::VM::TBindings& environment, Key32 nameSpace, CommonTypes& types) {
  Bindings& registry = environment;
  types.parameterSet = Describe(
      registry.RegisterObjectType(Component::kObjectType, nameSpace, "ParameterSet", true, false, nullptr, {}, {}),
      "A component holding parameters: one per slice, in the slices' order.");
  // The null object can be stored only after the type is registered, because the registry files it
  // under the type's id.
  if (Component* null = Vantor::Detail::NullInstance<Component>::instance)
    registry.StoreNullObject(types.parameterSet->id, *null);

  // The other binders search under kSetSpace, which is made from this same spelling, so the two
  // texts must change together.
  const Key32 setSpace = environment.RegisterNamespace(Vantor::CString("Nodal::ParameterSet"));
  types.properties = Describe(registry.RegisterObjectType(Properties::kObjectType, setSpace, "Properties", true, false,
                                                          FactoryOf<Properties>(), {}, {}),
                              "A parameter's description: its name, its range and the texts of its values.");
  Properties* null = Vantor::Detail::NullInstance<Properties>::instance;
  // The reference type is needed further down as the type of Parameter's properties member, so it
  // has to be bound before Parameter is registered.
  const Type* reference = BindPropertiesRef(registry, *types.properties, null);
  if (null) registry.StoreNullObject(types.properties->id, *null);
  Method<&GetLabel>(registry, setSpace, "GetLabel", {"", "The parameter's name: \"Gain\", \"Pitch\", \"Pan\" ..."});

  {
    // The member's offset is a layout fact; no object is needed to take it.
    // The compiler's offsetof gives it for this single-inheritance class (a
    // member reached through bytes that hold no object was undefined).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr std::size_t offset = offsetof(Parameter, properties);
#pragma GCC diagnostic pop
    const Vantor::CStringView name = registry.AquireStaticString(Vantor::CString(Vantor::CStringView("properties")));
    Vantor::Array<Member> members;
    // Scripts read the member directly at this offset, which is narrowed to a short; the field
    // must therefore lie within the first 32767 bytes of Parameter.
    members.Append(Member{Key32(name), Variable{reference, Variable::MakeWord(Variable::kMember,
                                                                              static_cast<short>(offset), false)}});
    types.parameter = Describe(registry.RegisterObjectType(Parameter::kObjectType, nameSpace, "Parameter", true, true,
                                                           FactoryOf<Parameter>(), {}, std::move(members)),
                               "One parameter of a set, read and set as a normalised value from 0 to 1.");
  }
  Method<&GetNormalised>(registry, nameSpace, "GetNormalised", {"", "The parameter's value, normalised (0 to 1)."});
  Method<&SetNormalised>(
      registry, nameSpace, "SetNormalised",
      {"v", "Sets the parameter to the normalised value v (held within 0 to 1); safe on the audio thread."});
  // CommonTypes has no entry for Monitor, so BindParameterSets finds it again by name.
  Describe(
      registry.RegisterObjectType(Monitor::kObjectType, nameSpace, "Monitor", true, true, FactoryOf<Monitor>(), {}, {}),
      "Watches the values of a parameter set.");
  Method<&Poll>(registry, nameSpace, "Poll", {"", "1 when a value of the set changed since the last Poll, else 0."});
}

// Must be given the nameSpace that BindParameterTypes received, as Parameter and Monitor are
// looked up there.
void BindParameterSets(Vantor::VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  Method<&ParametersWrapper::GetSize>(registry, nameSpace, "GetSize", {"", "How many parameters the set holds."});
  Method<&ParametersWrapper::GetID>(registry, nameSpace, "GetID",
                                    {"index", "The key of the index-th parameter; the empty key outside the set."});
  Method<&ParametersWrapper::GetProperties>(
      registry, nameSpace, "GetProperties",
      {"index", "The description of the index-th parameter; the null Properties outside the set."});
  Method<&ParametersWrapper::GetValues>(registry, nameSpace, "GetValues", {"", "The set's live values, not a copy."});
  Method<&NormalisedToString>(registry, kSetSpace, "NormalisedToString",
                              {"v", "The text of the value at the normalised value v, as the editor shows it."});
  const auto typeOf = [&](Key32 space, const char* name) {
    // A search without a match gives a null type, which is passed on to Constructor as it is.
    const auto found = registry.GetTypes({space, Key32(name)}, 1);
    return found.Empty() ? nullptr : found[0].Get();
  };
  Constructor<&CreateParameter>(registry, typeOf(nameSpace, "Parameter"),
                                {"set, index", "The index-th parameter of set; an empty one outside it."});
  Constructor<&CreateMonitor>(registry, typeOf(nameSpace, "Monitor"),
                              {"set", "A monitor of set, whose first Poll answers 1."});
}

void BindParameterFactories(Vantor::VM::TBindings& environment) {
  Bindings& registry = environment;
  const auto found = registry.GetTypes({kSetSpace, Key32("Properties")}, 1);
  const Type* properties = found.Empty() ? nullptr : found[0].Get();
  // The four constructors share one script type and are told apart by their arguments: floats,
  // ints, an array of strings, or a single byte after the name.
  Constructor<&PropertiesWrapper::CreateFloat>(
      registry, properties, {"name, minimum, maximum, step, initial", "A real parameter's description."});
  Constructor<&PropertiesWrapper::CreateInt>(
      registry, properties, {"name, minimum, maximum, initial", "A whole-number parameter's description."});
  Constructor<&PropertiesWrapper::CreateEnum>(registry, properties,
                                              {"name, items, initial", "A choice among the items' names."});
  Constructor<&PropertiesWrapper::CreateBool>(registry, properties, {"name, initial", "A switch's description."});
}

}  // namespace NodalVM
