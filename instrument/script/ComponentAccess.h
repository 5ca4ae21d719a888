#pragma once

#include "audio/network/Component.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/Transaction.h"
#include "framework/core/Key.h"
#include "framework/script/String.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/Allocation.h"

// What program scripts do with a module's components: typed queries of its
// component list, enabling and disabling the dynamic components of an
// instrument module, and undoable edits. Only components on the heap reach
// scripts: a member of a module object lives exactly as long as the module,
// which no script reference can extend.

namespace Vantor::VM::Detail {

/// Components may hold script objects, so script arrays of them are
/// cycle-tracked. Seen wherever such an array is named.
template <>
struct KindOf<Nodal::Component> {
  using Type = Object;
};

}  // namespace Vantor::VM::Detail

namespace NodalVM {

/// A script's hold on one component edit: while it lives the component's
/// changes belong to the network transaction it opened or joined; its
/// release files them (nothing when the component did not change), and the
/// last hold on the network transaction makes them one undo step labelled
/// with the description it was opened with.
class Transaction final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Transaction, Vantor::Object, "NodalVM::Transaction")
 public:
  /// A component that no longer reaches its module (detached, or its module
  /// gone) is edited as the null component, which records nothing.
  Transaction(Nodal::Component& component, Vantor::WStringView description);

 private:
  Nodal::Component::Record mRecord;
};

/// "opCreate" of Transaction: an edit of component described so.
Transaction& CreateTransaction(Nodal::Component& component, const Vantor::VM::String& description);

/// The network library's null component (its id is the empty key).
Nodal::Component& GetNullComponent() noexcept;

/// The dynamic component (type, id) of an instrument module, made as one
/// undoable step when it is not there; the null component for any other module.
Nodal::Component& EnableComponent(Nodal::Module& module, Vantor::Key32 type, Vantor::Key32 id);
/// Removes the dynamic component (type, id) of an instrument module; any
/// other module is left as it is.
void DisableComponent(Nodal::Module& module, Vantor::Key32 type, Vantor::Key32 id);

/// What the template functions and their instances say of themselves.
inline constexpr Vantor::VM::Detail::Description kQueryComponent{
    "module, id", "The first component of class TYPE with that id on module; TYPE's null object for none."};
inline constexpr Vantor::VM::Detail::Description kQueryComponents{
    "module",
    "Every component of class TYPE on module, in order, as an Array@TYPE: "
    "QueryComponents@Nodal::ParameterSet(module) gives one parameter set per slice, in the slices' order."};

/// The instantiator of the template function QueryComponent@T(Module, Key32):
/// for a component class T, the first heap-owned component of class T with
/// that id in the module's list order, else T's null object. A T that is not
/// a component class gets no function.
void QueryComponentInstantiator(Vantor::VM::TBindings& environment, Vantor::Key32 nameSpace, Vantor::CStringView name,
                                Vantor::VM::TBindings::ArgumentList templateArguments,
                                Vantor::VM::TBindings::ArgumentList argumentTypes);
/// The instantiator of QueryComponents@T(Module): a new Array@T of every
/// heap-owned component of class T, in list order. Only for one type
/// argument, one call argument and a component class T.
void QueryComponentsInstantiator(Vantor::VM::TBindings& environment, Vantor::Key32 nameSpace, Vantor::CStringView name,
                                 Vantor::VM::TBindings::ArgumentList templateArguments,
                                 Vantor::VM::TBindings::ArgumentList argumentTypes);

}  // namespace NodalVM
