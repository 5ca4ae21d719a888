#pragma once

#include "framework/script/binder/Bind.h"

namespace Vantor::GLXVM::Detail {

/// Registers the native F in nameSpace as a free function.
template <auto F>
void Free(VM::Detail::Bindings& registry, Key32 nameSpace, CStringView name,
          const VM::Detail::Description& description = {}) {
  VM::Detail::Bind(registry, VM::Detail::NativeOf<F>::kEntry, nameSpace, name, description);
}

/// Registers the native F in nameSpace as a method of its first parameter's type.
template <auto F>
void Method(VM::Detail::Bindings& registry, Key32 nameSpace, CStringView name,
            const VM::Detail::Description& description = {}) {
  const VM::Detail::ExternalFunction& function =
      VM::Detail::Bind(registry, VM::Detail::NativeOf<F>::kEntry, nameSpace, name, description);
  const_cast<VM::Detail::ExternalFunction&>(function).flags |= VM::Detail::ExternalFunction::kMethod;
}

/// Registers the native F in the namespace of its first parameter's type,
/// as that type's method.
template <auto F>
const VM::Detail::ExternalFunction& Method(VM::Detail::Bindings& registry, CStringView name,
                                           const VM::Detail::Description& description = {}) {
  const VM::Detail::NativeEntry& entry = VM::Detail::NativeOf<F>::kEntry;
  const VM::Detail::Signature signature = entry.signature(registry);
  const VM::Detail::ExternalFunction& function = registry.RegisterFunction(
      entry.fast != nullptr, entry.GetBinder(), signature.GetReceiverNamespace(), name, VM::Detail::ExternalFunction::Standard,
      signature.result, signature.GetParameters(), {}, {});
  const_cast<VM::Detail::ExternalFunction&>(function).flags |= VM::Detail::ExternalFunction::kMethod;
  return VM::Detail::Describe(function, description);
}

}  // namespace Vantor::GLXVM::Detail
