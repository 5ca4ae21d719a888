#pragma once

#include "framework/core/Key.h"
#include "framework/script/binder/Bind.h"

// How the network library's sources register their natives. Included by
// those sources only: the names are short, and meant for their bodies.

namespace NodalVM::Registration {

using Vantor::VM::Detail::Bindings;
using Vantor::VM::Detail::Description;
using Vantor::VM::Detail::ExternalFunction;
using Vantor::VM::Detail::Type;

/// Registers the native F in nameSpace as a method of its first script
/// parameter's type.
template <auto F>
const ExternalFunction& Method(Bindings& registry, Vantor::Key32 nameSpace, Vantor::CStringView name,
                               const Description& description = {}) {
  const ExternalFunction& function =
      Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<F>::kEntry, nameSpace, name, description);
  const_cast<ExternalFunction&>(function).flags |= ExternalFunction::kMethod;
  return function;
}

/// The same in the namespace of that first parameter's type.
template <auto F>
const ExternalFunction& Method(Bindings& registry, Vantor::CStringView name, const Description& description = {}) {
  // The signature raises a "Bind" error for a parameter of no script type,
  // so the first slot holds a type once it returns.
  const Vantor::VM::Detail::Signature signature = Vantor::VM::Detail::NativeOf<F>::kEntry.signature(registry);
  return Method<F>(registry, signature.GetReceiverNamespace(), name, description);
}

/// Registers F in nameSpace with the type argument made (as in
/// "opCreate@T" or "opCast@T"), without the method mark.
template <auto F>
const ExternalFunction& Constructor(Bindings& registry, Vantor::Key32 nameSpace, Vantor::CStringView name,
                                    const Type* made, const Description& description = {}) {
  const Vantor::VM::Detail::Argument typeArgument[] = {Vantor::VM::Detail::Argument(made)};
  return Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<F>::kEntry, nameSpace, name,
                                  Vantor::VM::Detail::ViewOf(typeArgument), description);
}

/// Registers F as the global "opCreate" of the type made.
template <auto F>
const ExternalFunction& Constructor(Bindings& registry, const Type* made, const Description& description = {}) {
  return Constructor<F>(registry, Vantor::VM::Detail::kGlobalNamespace, "opCreate", made, description);
}

}  // namespace NodalVM::Registration
