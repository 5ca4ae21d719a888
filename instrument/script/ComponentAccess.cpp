/*
 * Registers typed component queries with the script engine and runs them, and lets scripts edit
 * components and switch dynamic ones. An instantiator checks the type argument and registers a
 * binder through RegisterQuery; when a script calls that function, the binder pops its arguments,
 * walks the module's component list and pushes a retained result. The type given at registration
 * comes back to the binder as its template argument, so one binder serves many types. An
 * unsuitable type registers nothing.
 */
#include "instrument/script/ComponentAccess.h"

#include "framework/core/NullInstance.h"
#include "framework/core/Reference.h"
#include "framework/script/Context.h"
#include "framework/script/Describe.h"
#include "framework/script/binder/DynamicArray.h"
#include "instrument/engine/Module.h"

namespace NodalVM {

namespace {

using Vantor::Key32;
using Vantor::Object;
using Vantor::VM::Context;
using Vantor::VM::TBindings;
using Vantor::VM::Detail::Argument;
using Vantor::VM::Detail::Bindings;
using Vantor::VM::Detail::ExternalFunction;
using Vantor::VM::Detail::Type;
using Vantor::VM::Detail::ValueStack;

/// Whether the chain of class records from start holds the one with the
/// run-time type index.
bool HasClass(const Vantor::ObjectClass& start, unsigned int typeIndex) noexcept {
  // The walk begins at start itself and goes up through the parents, so a component of a derived
  // class also matches a query for its base.
  for (const Vantor::ObjectClass* record = &start; record; record = record->GetParent())
    if (record->GetTypeIndex() == typeIndex) return true;
  return false;
}

/// A script type whose objects are components, and that has a null object
/// (or makes one) for a query to answer when nothing matches.
bool IsQueryable(const Bindings& registry, const Type* type) noexcept {
  // The order matters: objectClass is dereferenced below only after type is known to be an object
  // type.
  if (!type || !type->IsObjectType()) return false;
  if (!HasClass(*type->objectClass, Nodal::Component::kObjectType.GetTypeIndex())) return false;
  return registry.GetNullObject(*type) || type->factory;
}

const Type* ModuleType(const Bindings& registry) noexcept {
  return registry.GetTypeByRTTID(Nodal::Module::kObjectType.GetTypeIndex());
}

/// Takes the module argument off the stack; the hold releases its count.
Vantor::Reference<Nodal::Module> PopModule(ValueStack& stack) {
  auto* module = static_cast<Nodal::Module*>(Vantor::VM::Detail::Pop<Object*>(stack));
  Vantor::Reference<Nodal::Module> held(module);
  // Released only after held has taken its own count; the other way round, a last count on the
  // stack would destroy the module before the query reads it.
  module->Release();
  return held;
}

void PushResult(ValueStack& stack, Object& result) {
  Vantor::VM::Detail::AssertResultRoom(stack, sizeof(Object*));
  result.Retain();
  Vantor::VM::Detail::Push(stack, &result);
}

/// QueryComponent@T (Module, Key32) → T.
void QueryComponent(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  // Arguments come off in reverse order: the id was pushed last.
  const auto id = Vantor::VM::Detail::Pop<Key32>(stack);
  const Vantor::Reference<Nodal::Module> module = PopModule(stack);
  const Type& type = *function.templateArguments[0].type;
  const unsigned int wanted = type.objectClass->GetTypeIndex();
  // Stands as the answer unless the loop finds a match, so an empty component list returns it too.
  Object* found = context.GetNull(&type);
  for (Nodal::Component& component : module->GetComponents()) {
    if (HasClass(component.GetClass(), wanted) && component.GetKey() == id && component.IsOnHeap()) {
      found = &component;
      break;
    }
  }
  // Retains the component while the module is still held, since that hold ends only when this
  // function returns.
  PushResult(stack, *found);
}

bool Matches(const Nodal::Component& component, unsigned int typeIndex) noexcept {
  return component.IsOnHeap() && HasClass(component.GetClass(), typeIndex);
}

/// A new array of exactly the matching components: sized once, as growing
/// would fill and release its slots again at every step.
template <class Kind>
Object& CollectComponents(Context& context, const Type& arrayType, Nodal::Module& module, unsigned int typeIndex) {
  // Both passes must apply the same test to an unchanged list: if the second matched more, index
  // would run past count; if fewer, slots would stay unfilled.
  unsigned int count = 0;
  for (const Nodal::Component& component : module.GetComponents())
    if (Matches(component, typeIndex)) ++count;
  auto& array = Vantor::VM::Detail::GenericDynamicArrayX<Kind>::CreateWithSize(context, arrayType, count);
  unsigned int index = 0;
  for (Nodal::Component& component : module.GetComponents())
    if (Matches(component, typeIndex)) array.Set(index++, component);
  return array;
}

/// QueryComponents@T (Module) → Array@T.
void QueryComponents(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  const Vantor::Reference<Nodal::Module> module = PopModule(stack);
  const Type& arrayType = *function.result.type;
  const Type& element = *function.templateArguments[0].type;
  const unsigned int wanted = element.objectClass->GetTypeIndex();
  // The array's element kind follows its element type's flags.
  Object& array = (element.flags & Type::kNonCircular)
                      ? CollectComponents<Vantor::VM::NonCircularObject>(context, arrayType, *module, wanted)
                      : CollectComponents<Object>(context, arrayType, *module, wanted);
  PushResult(stack, array);
}

// The element type is passed on as the function's template argument, which is where both binders
// read the wanted class. The cast erases the binder's signature, so a binder must keep the
// two-parameter form given here.
void RegisterQuery(Bindings& registry, void (*binder)(const ExternalFunction&, Context&), Key32 nameSpace,
                   Vantor::CStringView name, const Type& result, Vantor::ArrayViewOfType<const Argument> parameters,
                   const Type& element, const Vantor::VM::Detail::Description& description) {
  const Argument typeArguments[] = {Argument(&element)};
  Vantor::VM::Detail::Describe(
      registry.RegisterFunction(false, reinterpret_cast<Vantor::VM::Detail::BinderEntry>(binder), nameSpace, name,
                                ExternalFunction::Standard, Argument(&result), parameters,
                                Vantor::VM::Detail::ViewOf(typeArguments), {}),
      description);
}

}  // namespace

// The choice is made once, here: a component that loses its module later is still the one mRecord
// was opened on.
Transaction::Transaction(Nodal::Component& component, Vantor::WStringView description)
    : mRecord(component.IsConnected() ? component : GetNullComponent(), description) {}

Transaction& CreateTransaction(Nodal::Component& component, const Vantor::VM::String& description) {
  return *new (Vantor::Heap{}) Transaction(component, description.GetText().GetView());
}

Nodal::Component& GetNullComponent() noexcept { return *Vantor::Detail::NullInstance<Nodal::Component>::instance; }

Nodal::Component& EnableComponent(Nodal::Module& module, Key32 type, Key32 id) {
  // The test guards the static_cast below, which would be undefined for a module of another class.
  if (!module.IsA<Plexa::Engine::Module>()) return GetNullComponent();
  return static_cast<Plexa::Engine::Module&>(module).EnableComponent2(type, id);
}

void DisableComponent(Nodal::Module& module, Key32 type, Key32 id) {
  if (module.IsA<Plexa::Engine::Module>()) static_cast<Plexa::Engine::Module&>(module).DisableComponent2(type, id);
}

void QueryComponentInstantiator(TBindings& environment, Key32 nameSpace, Vantor::CStringView name,
                                TBindings::ArgumentList templateArguments, TBindings::ArgumentList) {
  Bindings& registry = environment;
  // Surplus template arguments are ignored here and the call arguments are not looked at; the
  // plural form below insists on exactly one of each.
  if (templateArguments.Empty()) return;
  const Type* type = templateArguments[0].type;
  const Type* module = ModuleType(registry);
  // The module's script type is part of the signature, so it has to be registered before the
  // template is instantiated; otherwise no function appears.
  if (!IsQueryable(registry, type) || !module) return;
  const Argument parameters[] = {Argument(module), Argument(registry.GetKey32())};
  RegisterQuery(registry, &QueryComponent, nameSpace, name, *type, Vantor::VM::Detail::ViewOf(parameters), *type,
                kQueryComponent);
}

void QueryComponentsInstantiator(TBindings& environment, Key32 nameSpace, Vantor::CStringView name,
                                 TBindings::ArgumentList templateArguments, TBindings::ArgumentList argumentTypes) {
  Bindings& registry = environment;
  if (templateArguments.GetSize() != 1 || argumentTypes.GetSize() != 1) return;
  const Type* type = templateArguments[0].type;
  const Type* module = ModuleType(registry);
  if (!IsQueryable(registry, type) || !module) return;
  const Type* const elements[] = {type};
  // This becomes the function's declared result, which QueryComponents reads back from
  // function.result to create its array.
  const Type* array = environment.InstantiateTemplateType({Vantor::VM::Detail::kGlobalNamespace, Key32("Array")},
                                                          Vantor::VM::Detail::ViewOf(elements));
  if (!array) return;
  const Argument parameters[] = {Argument(module)};
  RegisterQuery(registry, &QueryComponents, nameSpace, name, *array, Vantor::VM::Detail::ViewOf(parameters), *type,
                kQueryComponents);
}

}  // namespace NodalVM
