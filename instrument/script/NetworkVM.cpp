#include "instrument/script/NetworkVM.h"

#include "audio/dsp/Sample.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/Network.h"
#include "framework/core/NullInstance.h"
#include "framework/script/FnObject.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/DynamicArray.h"
#include "instrument/script/ComponentAccess.h"
#include "instrument/script/ModuleWrapper.h"
#include "instrument/script/NetworkWrapper.h"
#include "instrument/script/Registration.h"

namespace NodalVM {

namespace {

using Vantor::CStringView;
using Vantor::Key32;
using Vantor::Object;
using Vantor::Reference;
using Vantor::VM::Context;
using Vantor::VM::Detail::Argument;
using Vantor::VM::Detail::Bindings;
using Vantor::VM::Detail::ExternalFunction;
using Vantor::VM::Detail::FnObject;
using Vantor::VM::Detail::Type;

using Registration::Constructor;
using Registration::Method;

template <class T>
void StoreNull(Bindings& registry, const Type* type) {
  if (T* null = Vantor::Detail::NullInstance<T>::instance) registry.StoreNullObject(type->id, *null);
}

/// The tree's links as methods of Module, and the global foreach pair over
/// a module's children with its iterator type "ItemIterator@Nodal::Module".
void BindIterable(Vantor::VM::TBindings& environment, const Type& module) {
  Bindings& registry = environment;
  Method<&ModuleWrapper::GetFirstChild>(registry, "GetFirstChild");
  Method<&ModuleWrapper::GetLastChild>(registry, "GetLastChild");
  Method<&ModuleWrapper::GetPrev>(registry, "GetPrev");
  Method<&ModuleWrapper::GetNext>(registry, "GetNext");
  Method<&ModuleWrapper::GetNumChild>(registry, "GetNumChild");
  Method<&ModuleWrapper::GetChild>(registry, "GetChild");
  const Type* const iterated[] = {&module};
  const CStringView name = registry.AquireStaticString(
      Vantor::VM::Detail::MakeTemplateName(environment, "ItemIterator", Vantor::VM::Detail::ViewOf(iterated)));
  const Type* iterator =
      registry.RegisterObjectType(ModuleIterator::kObjectType, Vantor::VM::kGlobal, name, false, false,
                                  &Vantor::VM::Detail::Ctr<ModuleIterator, true>::Create, {}, {});
  Vantor::VM::Bind<&ModuleIterator::Begin>(registry, Vantor::VM::kGlobal, "opBegin");
  // The loop variable goes by address: the native stores a counted module there.
  const Argument step[] = {Argument(iterator), Argument(&module, 1)};
  registry.RegisterFunction(
      true,
      reinterpret_cast<Vantor::VM::Detail::BinderEntry>(&Vantor::VM::Detail::FastBinder<&ModuleIterator::Next>::Call),
      Vantor::VM::kGlobal, "opNext", ExternalFunction::Standard, Argument(registry.GetUInt8()),
      Vantor::VM::Detail::ViewOf(step), {}, {});
}

// The function type of CreateEventListener, by the name of its instance.
constexpr Key32 kEventFnName{"Fn@(void,Nodal::Event)"};
using EventFn = Vantor::VM::Detail::TemplateOf<FnObject, Key32::kEmpty, kEventFnName.GetValue()>;

Reference<Object> CreateEventListener(const ExternalFunction&, Context& context, Nodal::Core::Network& network,
                                      EventFn& function) {
  Object& listener = NetworkWrapper::CreateEventListener(context, network, function.Get());
  Reference<Object> held(&listener);
  listener.Release();
  return held;
}

struct SampleWrapper {
  /// The pool's shared sample of the file, loaded on first use; a file that
  /// does not load gives a silent frame under its name.
  static Reference<DSP::Sample> Create(const Vantor::VM::String& path) {
    return DSP::Sample::Retrieve(path.GetText().GetView());
  }
  /// A new String holding the path the sample was retrieved by.
  static Vantor::VM::String& GetPath(DSP::Sample& sample) {
    return *new (Vantor::Heap{}) Vantor::VM::String(sample.GetName().GetView());
  }
};

}  // namespace

void BindNetworks(Vantor::VM::TBindings& environment, Key32 nameSpace, const CommonTypes& common) {
  Bindings& registry = environment;
  registry.RegisterObjectType(Nodal::Core::Network::kObjectType, nameSpace, "Network", false, false,
                              &Vantor::VM::Detail::Ctr<Nodal::Core::Network, true>::Create, {}, {});
  Method<&NetworkWrapper::GetDefaultStream>(registry, "GetDefaultStream");
  Method<&NetworkWrapper::GetVariable>(registry, "GetVariable");

  const Type* module =
      registry.RegisterObjectType(Nodal::Module::kObjectType, nameSpace, "Module", false, false, nullptr, {}, {});
  const Type* transaction =
      registry.RegisterObjectType(Transaction::kObjectType, nameSpace, "Transaction", false, false, nullptr, {}, {});
  Constructor<&CreateTransaction>(registry, transaction);
  StoreNull<Nodal::Module>(registry, module);
  BindIterable(environment, *module);
  Method<&GetNetwork>(registry, "GetNetwork");
  Method<&ModuleWrapper::GetClassID>(registry, "GetClassID");
  Method<&ModuleWrapper::Open>(registry, "Open");
  Method<&ModuleWrapper::Save>(registry, "Save");
  Method<&ModuleWrapper::GetFilename>(registry, "GetFilename");

  const Type* const components[] = {common.component};
  Vantor::VM::Detail::InstantiateTemplateContainer<Vantor::VM::DynamicArray<Nodal::Component>>(
      environment, "Array", Vantor::VM::Detail::ViewOf(components));
  const Argument byId[] = {Argument(module), Argument(registry.GetKey32())};
  environment.RegisterTemplateFunction(nameSpace, "QueryComponent", 1, Vantor::VM::Detail::ViewOf(byId),
                                       &QueryComponentInstantiator, ExternalFunction::Standard);
  const Argument all[] = {Argument(module)};
  environment.RegisterTemplateFunction(nameSpace, "QueryComponents", 1, Vantor::VM::Detail::ViewOf(all),
                                       &QueryComponentsInstantiator, ExternalFunction::Standard);
  Method<&EnableComponent>(registry, "EnableComponent");
  Method<&DisableComponent>(registry, "DisableComponent");
}

void BindEventListener(Vantor::VM::TBindings& environment, Key32, const CommonTypes& common) {
  Bindings& registry = environment;
  const Type* const signature[] = {registry.GetVoid(), common.event};
  environment.InstantiateTemplateType({Vantor::VM::kGlobal, Key32("Fn")}, Vantor::VM::Detail::ViewOf(signature));
  Method<&CreateEventListener>(registry, "CreateEventListener");
}

void BindSamples(Vantor::VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  const Type* sample =
      registry.RegisterObjectType(DSP::Sample::kObjectType, nameSpace, "Sample", false, false, nullptr, {}, {});
  StoreNull<DSP::Sample>(registry, sample);
  Constructor<&SampleWrapper::Create>(registry, sample);
  Method<&SampleWrapper::GetPath>(registry, "GetPath");
}

}  // namespace NodalVM
