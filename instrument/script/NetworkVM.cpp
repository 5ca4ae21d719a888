/*
 * Registers the script names for the audio network, its modules, event listeners and samples, and
 * supplies the few natives that need an adapter. Types are registered first, because the null
 * objects, constructors, arrays and query templates refer to the Type pointer or id that comes
 * back. The methods themselves are handed over as template arguments of C++ functions, with no
 * signature spelled out beside them. BindNetworks and BindEventListener also rely on the component
 * and event types that BindCommon has put into CommonTypes.
 */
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
using Vantor::VM::Detail::Describe;
using Vantor::VM::Detail::ExternalFunction;
using Vantor::VM::Detail::FnObject;
using Vantor::VM::Detail::Type;

using Registration::Constructor;
using Registration::Method;

// Stores T's null object for the registered type when the library that owns it has set one.
// Without it the type stays registered and simply gets no null object from here, so the bindings
// do not fail.
template <class T>
void StoreNull(Bindings& registry, const Type* type) {
  if (T* null = Vantor::Detail::NullInstance<T>::instance) registry.StoreNullObject(type->id, *null);
}

/// The tree's links as methods of Module, and the global foreach pair over
/// a module's children with its iterator type "ItemIterator@Nodal::Module".
void BindIterable(Vantor::VM::TBindings& environment, const Type& module) {
  // module must be registered before this runs, since the iterator's name and the argument list of
  // opNext are both made from it.
  Bindings& registry = environment;
  Method<&ModuleWrapper::GetFirstChild>(registry, "GetFirstChild", {"", "The first child; the null module for none."});
  Method<&ModuleWrapper::GetLastChild>(registry, "GetLastChild", {"", "The last child; the null module for none."});
  Method<&ModuleWrapper::GetPrev>(registry, "GetPrev", {"", "The previous sibling; the null module for none."});
  Method<&ModuleWrapper::GetNext>(registry, "GetNext", {"", "The next sibling; the null module for none."});
  Method<&ModuleWrapper::GetNumChild>(registry, "GetNumChild", {"", "How many children the module has."});
  Method<&ModuleWrapper::GetChild>(registry, "GetChild",
                                   {"index", "The index-th child (0 the first); the null module outside."});
  const Type* const iterated[] = {&module};
  // The name is put together at run time, so it is interned first and the registry's own view of
  // it is what the type registration gets.
  const CStringView name = registry.AquireStaticString(
      Vantor::VM::Detail::MakeTemplateName(environment, "ItemIterator", Vantor::VM::Detail::ViewOf(iterated)));
  // The factory lets a script construct an iterator by itself; that one has no current child, so
  // its first step already answers 0.
  const Type* iterator =
      registry.RegisterObjectType(ModuleIterator::kObjectType, Vantor::VM::kGlobal, name, false, false,
                                  &Vantor::VM::Detail::Ctr<ModuleIterator, true>::Create, {}, {});
  Vantor::VM::Bind<&ModuleIterator::Begin>(registry, Vantor::VM::kGlobal, "opBegin",
                                           {"module", "What a foreach over module steps: its children in order."});
  // The loop variable goes by address: the native stores a counted module there.
  const Argument step[] = {Argument(iterator), Argument(&module, 1)};
  // The cast to the common entry type hides the signature of Next, so the compiler does not
  // compare the two. The list above and the UInt8 result have to be kept in step with it by hand:
  // an iterator, the address of a module variable, and an unsigned char answer.
  Describe(registry.RegisterFunction(true,
                                     reinterpret_cast<Vantor::VM::Detail::BinderEntry>(
                                         &Vantor::VM::Detail::FastBinder<&ModuleIterator::Next>::Call),
                                     Vantor::VM::kGlobal, "opNext", ExternalFunction::Standard,
                                     Argument(registry.GetUInt8()), Vantor::VM::Detail::ViewOf(step), {}, {}),
           {"iterator, module", "One step of a foreach: the next child into module; 0 at the end."});
}

// The function type of CreateEventListener, by the name of its instance.
constexpr Key32 kEventFnName{"Fn@(void,Nodal::Event)"};
using EventFn = Vantor::VM::Detail::TemplateOf<FnObject, Key32::kEmpty, kEventFnName.GetValue()>;

// Adapts NetworkWrapper's plain reference to the counted answer a script gets. The EventFn
// parameter is what ties the script function to the form that takes one Event and returns nothing.
Reference<Object> CreateEventListener(const ExternalFunction&, Context& context, Nodal::Core::Network& network,
                                      EventFn& function) {
  Object& listener = NetworkWrapper::CreateEventListener(context, network, function.Get());
  // held takes its own count before Release gives back the one the wrapper handed over, so the
  // listener does not drop to zero here and the answer leaves with a single count. In the other
  // order the listener could be freed before held refers to it.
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
    // The text is copied out of the sample's name, so the String does not depend on the sample
    // afterwards.
    return *new (Vantor::Heap{}) Vantor::VM::String(sample.GetName().GetView());
  }
};

}  // namespace

// The order inside follows the types: Module comes before its null object, its foreach pair and
// the two query templates, which list it as an argument, and Transaction before its constructor.
// common.component has to be filled in by the caller.
void BindNetworks(Vantor::VM::TBindings& environment, Key32 nameSpace, const CommonTypes& common) {
  Bindings& registry = environment;
  Describe(registry.RegisterObjectType(Nodal::Core::Network::kObjectType, nameSpace, "Network", false, false,
                                       &Vantor::VM::Detail::Ctr<Nodal::Core::Network, true>::Create, {}, {}),
           "The audio network: its modules, streams and variables; a new one is empty and plays nothing.");
  Method<&NetworkWrapper::GetDefaultStream>(
      registry, "GetDefaultStream",
      {"kind", "The network's stream of kind: 'Event' its events, 0xD1E7A017 its stereo audio; else the null Stream."});
  Method<&NetworkWrapper::GetVariable>(
      registry, "GetVariable",
      {"key",
       "The network variable of key: 'SampleRate' (a Float32 in Hz, read by ToFloat32), 'BufferSize' (an "
       "Int32, the frames of a block, read by ToInt32) or 'PPQ' (an Int32, clock ticks a quarter note); 0 for "
       "any other key (the tempo comes with the clock events)."});

  // No factory is passed, unlike for Network, so a script cannot make a bare Module; it gets one
  // from calls that answer an existing module.
  const Type* module = Describe(
      registry.RegisterObjectType(Nodal::Module::kObjectType, nameSpace, "Module", false, false, nullptr, {}, {}),
      "A module of the network, such as the slice engine; a foreach visits its child modules.");
  // There is no factory here either: the constructor below is the way in, and it asks for the
  // component to edit.
  const Type* transaction = Describe(
      registry.RegisterObjectType(Transaction::kObjectType, nameSpace, "Transaction", false, false, nullptr, {}, {}),
      "One undoable edit of a component: open while the script holds it, one undo step when it lets go.");
  Constructor<&CreateTransaction>(registry, transaction,
                                  {"component, description", "Opens an edit of component, named description."});
  StoreNull<Nodal::Module>(registry, module);
  BindIterable(environment, *module);
  Method<&GetNetwork>(registry, "GetNetwork", {"", "The network that holds the module."});
  Method<&ModuleWrapper::GetClassID>(registry, "GetClassID", {"", "The key of the module's class."});
  Method<&ModuleWrapper::Open>(registry, "Open", {"path", "Opens the module document at path; 1 when it opened."});
  Method<&ModuleWrapper::Save>(
      registry, "Save",
      {"path, monolith",
       "Saves the module document at path, as one file with its samples when monolith is not 0; "
       "1 when it saved."});
  Method<&ModuleWrapper::GetFilename>(registry, "GetFilename", {"", "The file name of the module's document."});

  // The template's argument list has one entry, so the instance is the array of components,
  // Array@Nodal::Component.
  const Type* const components[] = {common.component};
  Vantor::VM::Detail::InstantiateTemplateContainer<Vantor::VM::DynamicArray<Nodal::Component>>(
      environment, "Array", Vantor::VM::Detail::ViewOf(components));
  // The script supplies T itself, so these lists hold just the plain arguments: module and id for
  // the single query, the module alone for the plural one. The instantiator registered with each
  // name provides the native for the T asked for.
  const Argument byId[] = {Argument(module), Argument(registry.GetKey32())};
  Describe(environment.RegisterTemplateFunction(nameSpace, "QueryComponent", 1, Vantor::VM::Detail::ViewOf(byId),
                                                &QueryComponentInstantiator, ExternalFunction::Standard),
           kQueryComponent);
  const Argument all[] = {Argument(module)};
  Describe(environment.RegisterTemplateFunction(nameSpace, "QueryComponents", 1, Vantor::VM::Detail::ViewOf(all),
                                                &QueryComponentsInstantiator, ExternalFunction::Standard),
           kQueryComponents);
  Method<&EnableComponent>(
      registry, "EnableComponent",
      {"type, id", "The component of type and id, made (one undo step) when absent; the null one off the engine."});
  Method<&DisableComponent>(registry, "DisableComponent", {"type, id", "Removes the component of type and id."});
}

// The namespace parameter has no name because it goes unused: the function type is instantiated
// globally and Method is called without a namespace.
void BindEventListener(Vantor::VM::TBindings& environment, Key32, const CommonTypes& common) {
  Bindings& registry = environment;
  // The result type comes first and the parameters after it, so void and Event give
  // Fn@(void,Nodal::Event), the name kEventFnName is made from. The two spellings have to agree,
  // or EventFn would stand for a type that is not registered.
  const Type* const signature[] = {registry.GetVoid(), common.event};
  environment.InstantiateTemplateType({Vantor::VM::kGlobal, Key32("Fn")}, Vantor::VM::Detail::ViewOf(signature));
  // Bound after the instantiation above, because its function parameter is of that instance's
  // type.
  Method<&CreateEventListener>(
      registry, "CreateEventListener",
      {"function",
       "Calls function with each note on, note off or controller arriving at the network, on the main "
       "thread, while the answered object is held."});
}

void BindSamples(Vantor::VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  // Without a factory a script cannot make an unnamed sample; it names a path in the constructor
  // below.
  const Type* sample = Describe(
      registry.RegisterObjectType(DSP::Sample::kObjectType, nameSpace, "Sample", false, false, nullptr, {}, {}),
      "A sample file, shared by everything that loads the same path.");
  StoreNull<DSP::Sample>(registry, sample);
  Constructor<&SampleWrapper::Create>(registry, sample,
                                      {"path",
                                       "The shared sample of the file at path; a silent frame when it does "
                                       "not load."});
  Method<&SampleWrapper::GetPath>(registry, "GetPath", {"", "The path the sample was loaded from."});
}

}  // namespace NodalVM
