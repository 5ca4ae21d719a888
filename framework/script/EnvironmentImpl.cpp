/*
 * Implements the binding environment: a registry of types and functions, with tables beside it for
 * namespaces, constants, templates and template instances. Constants and templates are filed under
 * a 64-bit key made from namespace and name, and the lookups build the same key. A template type
 * is instantiated on demand: its instance name is composed from the arguments and looked up, and
 * on a miss the instantiator registers the type, which is then fetched by that name. "Fn", the
 * template of function objects, is registered by the default constructor and goes the same way.
 */
#include "framework/script/EnvironmentImpl.h"

#include "framework/script/Describe.h"
#include "framework/script/FnObject.h"

#include <cstring>

namespace Vantor::VM {

Reference<TBindings> TBindings::Create() { return Reference<TBindings>(new (Heap{}) Detail::EnvironmentImpl()); }

namespace Detail {

namespace {

// Must combine the pair just as the Register methods do, or the lookups would miss their entries.
std::uint64_t KeyOf(TBindings::Name name) noexcept { return MakeSymbolKey(name.Get<0>(), name.Get<1>()); }

/// The types of function objects: "Fn" over the result type, then the
/// parameter types.
struct FnObjectType {
  // The first argument is the result type, the rest are parameters. The code reads arguments[0]
  // unchecked and relies on InstantiateTemplateType having refused empty lists and null arguments.
  static void Instantiate(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::TypeList arguments) {
    Bindings& registry = environment;
    // Derived from FnObject's record, so native code recognises function objects.
    const ObjectClass& objectClass = registry.AquireObjectRTTI(
        FnObject::kObjectType, reinterpret_cast<std::uintptr_t>(&environment), nameSpace, name);
    // The type pointers themselves, seen as raw bytes: Fn@(R,A,B) passes three pointers, 24 bytes
    // where a pointer takes 8.
    const auto* signature = reinterpret_cast<const unsigned char*>(arguments.GetData());
    const Type* type =
        registry.RegisterObjectType(objectClass, nameSpace, name, false, false, NullFnObjectImpl::Create,
                                    {signature, static_cast<unsigned int>(arguments.GetSize() * sizeof(Type*))}, {});
    // "opInvoke" pops the function object and the arguments and keeps the whole result.
    unsigned int depth = type->size;
    Array<Argument> parameters;
    parameters.Append(Argument(type));
    for (unsigned int i = 1; i < arguments.GetSize(); ++i) {
      depth += arguments[i]->size;
      parameters.Append(Argument(arguments[i]));
    }
    // The result size is shifted above the low byte of the operand: a 4-byte result gives 4 << 8 =
    // 1024, a void result 0.
    registry.RegisterIntrinsic(Opcode::CallFnObject, depth, static_cast<unsigned int>(arguments[0]->size) << 8,
                               "opInvoke", Argument(arguments[0]), parameters.GetView(), {});
  }
};

}  // namespace

EnvironmentImpl::EnvironmentImpl() : mRegistry(Bindings::Create()) {
  // The global namespace never passes through RegisterNamespace, so its text is entered here for
  // GetNamespaceString to find.
  mNamespaces.Retrieve(kGlobal) = mRegistry->GetStaticString(kGlobal);
  Describe(RegisterTemplateType(kGlobal, "Fn", kFnArguments, &FnObjectType::Instantiate),
           "A function as an object: Fn@(R,A,B) holds a function taking an A and a B and answering an R.");
}

EnvironmentImpl::EnvironmentImpl(const EnvironmentImpl& source)
    : TBindings(),
      mRegistry(source.mRegistry->Clone()),
      mConstants(source.mConstants),
      mTemplateTypes(source.mTemplateTypes),
      mTemplateFunctions(source.mTemplateFunctions),
      mInstances(source.mInstances) {
  // Left out of the initialisers because the values are views of texts held by the source's
  // registry. Each is copied into a CString and interned in the new one.
  for (const auto& entry : source.mNamespaces)
    mNamespaces.Retrieve(entry.key) = mRegistry->AquireStaticString(CString(entry.value));
}

EnvironmentImpl::~EnvironmentImpl() = default;

Reference<TBindings> EnvironmentImpl::Clone() const { return Reference<TBindings>(new (Heap{}) EnvironmentImpl(*this)); }

Key32 EnvironmentImpl::RegisterNamespace(CString&& name) {
  // The key is taken before the text is moved away on the next line.
  const Key32 key(name.GetView());
  mNamespaces.Retrieve(key) = mRegistry->AquireStaticString(std::move(name));
  return key;
}

CStringView EnvironmentImpl::GetNamespaceString(Key32 nameSpace) const {
  // An unknown namespace gives an empty view, the same answer as a namespace whose text is empty.
  const CStringView* found = mNamespaces.SearchValue(nameSpace, nullptr);
  return found ? *found : CStringView();
}

const TBindings::Constant* EnvironmentImpl::RegisterConstValue(const Type* type, Key32 nameSpace, CStringView name,
                                                               ArrayViewOfType<const unsigned char> value) {
  // A constant holds at most 8 bytes, all of them given.
  if (!type || type->size > sizeof(Constant::value) || value.GetSize() < type->size) return nullptr;
  const std::uint64_t key = MakeSymbolKey(nameSpace, Key32(name));
  // Registering a name again overwrites the type and value of the same entry; its description is
  // not touched.
  Constant& constant = mConstants.Retrieve(key);
  constant.key = key;
  constant.name = name;
  constant.type = type;
  // Clears all the bytes first, so a 4-byte value leaves zeros behind it, even where an 8-byte
  // constant stood before.
  std::memset(constant.value, 0, sizeof(constant.value));
  // A type of size 0 may come with an empty view, whose data pointer must not reach memcpy.
  if (type->size) std::memcpy(constant.value, value.GetData(), type->size);
  return &constant;
}

const TBindings::Constant* EnvironmentImpl::GetConstValue(Name name) const {
  return mConstants.SearchValue(KeyOf(name), nullptr);
}

const TBindings::TemplateType& EnvironmentImpl::RegisterTemplateType(Key32 nameSpace, CStringView name,
                                                                     unsigned int maxArguments,
                                                                     TypeInstantiator instantiator) {
  const std::uint64_t key = MakeSymbolKey(nameSpace, Key32(name));
  TemplateType& entry = mTemplateTypes.Retrieve(key);
  entry = {key, name, maxArguments, instantiator, nullptr};
  return entry;
}

const TBindings::TemplateType* EnvironmentImpl::GetTemplateType(Name name) const {
  return mTemplateTypes.SearchValue(KeyOf(name), nullptr);
}

const TBindings::TemplateFunction& EnvironmentImpl::RegisterTemplateFunction(Key32 nameSpace, CStringView name,
                                                                             unsigned int templateArguments,
                                                                             ArgumentList parameters,
                                                                             FunctionInstantiator instantiator,
                                                                             ExternalFunction::SubType subType) {
  const std::uint64_t key = MakeSymbolKey(nameSpace, Key32(name));
  // Insert, not Retrieve: functions of one name are overloads, and each gets its own entry under
  // the shared key.
  TemplateFunction& entry = *mTemplateFunctions.Insert(key);
  entry.key = key;
  entry.name = name;
  entry.subType = subType;
  entry.templateArguments = templateArguments;
  entry.parameters = parameters;
  entry.instantiator = instantiator;
  return entry;
}

Range<TBindings::TemplateFunctions> EnvironmentImpl::GetTemplateFunctions(Name name) const {
  const std::uint64_t key = KeyOf(name);
  // Entries of one key lie side by side, so the scan from here collects the overloads. With none,
  // end stays at begin and the range is empty.
  const unsigned int begin = mTemplateFunctions.InsertionPoint(key);
  unsigned int end = begin;
  while (end < mTemplateFunctions.GetSize() && mTemplateFunctions[end].key == key) ++end;
  return {mTemplateFunctions, begin, end};
}

bool EnvironmentImpl::HasTemplateFunctions(Key32 name) const { return HasEntriesNamed(mTemplateFunctions, name); }

// Returns null for an unknown template, an empty or too long list (8 arguments for "Fn", which
// takes 7), a null argument, or an instantiator that registered nothing under the name.
const Type* EnvironmentImpl::InstantiateTemplateType(Name name, TypeList arguments) {
  const TemplateType* found = GetTemplateType(name);
  if (!found || arguments.GetSize() > found->maxArguments || arguments.GetSize() == 0) return nullptr;
  // An instance name must name every argument.
  for (const Type* argument : arguments)
    if (!argument) return nullptr;
  // A copy, so that it stays valid whatever the instantiator registers in this environment.
  const TemplateType templateType = *found;
  CString instanceName = MakeTemplateName(*this, templateType.name, arguments);
  const Key32 nameSpace = name.Get<0>();
  const Bindings::Name instance{nameSpace, Key32(instanceName.GetView())};
  const std::uint64_t key = KeyOf(instance);
  // The name is built from the template and its arguments, so asking again with the same ones
  // finds the first instance and does not run the instantiator twice.
  const auto existing = mRegistry->GetTypes(instance, 1);
  if (!existing.Empty() && existing[0].Get()) return Remember(key, existing[0].Get(), arguments);
  const CStringView interned = mRegistry->AquireStaticString(std::move(instanceName));
  templateType.instantiator(*this, nameSpace, interned, arguments);
  // The instantiator returns nothing, so success shows only in this second lookup. It must
  // therefore register its type under exactly the namespace and name it was given.
  const auto made = mRegistry->GetTypes(instance, 1);
  if (made.Empty() || !made[0].Get()) return nullptr;
  const_cast<Type&>(*made[0]).templateKey = templateType.key;
  return Remember(key, made[0].Get(), arguments);
}

// Filed by the type pointer, so that a type leads back to its arguments; key is the symbol key of
// the instance name, not of the template.
const Type* EnvironmentImpl::Remember(std::uint64_t key, const Type* type, TypeList arguments) {
  InstantiatedTemplateType& record = mInstances.Retrieve(type);
  record.key = key;
  record.type = type;
  record.arguments = arguments;
  return type;
}

// Null for a type that was not made through InstantiateTemplateType.
const TBindings::InstantiatedTemplateType* EnvironmentImpl::GetInstantiatedTemplateType(const Type* type) const {
  return mInstances.SearchValue(type, nullptr);
}

}  // namespace Detail
}  // namespace Vantor::VM
