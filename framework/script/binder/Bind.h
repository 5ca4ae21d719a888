#pragma once

#include "framework/core/NullInstance.h"
#include "framework/script/Ctr.h"
#include "framework/script/binder/Binder.h"

namespace Vantor::VM::Detail {

/// A native's script signature, read from its parameter types.
struct Signature {
  static constexpr unsigned int kMaxParameters = 8;
  Argument result;
  Argument parameters[kMaxParameters];
  unsigned int count = 0;

  ArrayViewOfType<const Argument> GetParameters() const noexcept { return {parameters, count}; }
};

template <class R>
struct ReferenceTarget;
template <class T, bool kNeverNull>
struct ReferenceTarget<Reference<T, kNeverNull>> {
  using Class = T;
};

template <class R, class... Args>
Signature MakeSignature(const Bindings& bindings) {
  static_assert(sizeof...(Args) <= Signature::kMaxParameters);
  Signature signature;
  if constexpr (std::is_void_v<R>)
    signature.result = Argument(bindings.GetVoid());
  else if constexpr (ScriptValue<std::remove_cvref_t<R>>)
    signature.result = MakeArgument<std::remove_cvref_t<R>>(bindings);
  else
    signature.result = MakeArgument<typename ReferenceTarget<std::remove_cvref_t<R>>::Class&>(bindings);
  ((signature.parameters[signature.count++] = MakeArgument<Args>(bindings)), ...);
  return signature;
}

/// The signature maker and binder entry of one native.
struct NativeEntry {
  Signature (*signature)(const Bindings&);
  /// One of the two is set: a stack binder, or one that gets the context.
  FastBinderEntry fast;
  ContextBinderEntry context;

  BinderEntry GetBinder() const noexcept {
    return fast ? reinterpret_cast<BinderEntry>(fast) : reinterpret_cast<BinderEntry>(context);
  }
};

template <auto F>
struct NativeOf;

template <class R, class... Args, R (*F)(Args...)>
requires(!TakesContext<Args...>::value)
struct NativeOf<F> {
  static constexpr NativeEntry kEntry{&MakeSignature<R, Args...>, &FastBinder<F>::Call, nullptr};
};

template <class R, class... Args, R (*F)(const ExternalFunction&, Context&, Args...)>
struct NativeOf<F> {
  static constexpr NativeEntry kEntry{&MakeSignature<R, Args...>, nullptr, &Binder<F>::Call};
};

/// Registers one native in the namespace; raises a "Bind" error when a
/// parameter type has no script type.
inline const ExternalFunction& Bind(Bindings& bindings, const NativeEntry& entry, Key32 nameSpace, CStringView name,
                                    ArrayViewOfType<const Argument> templateArguments = {}) {
  const Signature signature = entry.signature(bindings);
  return bindings.RegisterFunction(entry.fast != nullptr, entry.GetBinder(), nameSpace, name, ExternalFunction::Standard,
                                   signature.result, signature.GetParameters(), templateArguments, {});
}

template <auto F>
const ExternalFunction& Bind(Bindings& bindings, CStringView name, Key32 nameSpace = kGlobalNamespace) {
  return Bind(bindings, NativeOf<F>::kEntry, nameSpace, name);
}

}  // namespace Vantor::VM::Detail

namespace Vantor::VM {

/// Registers a native class as a script object type (non-circular, not
/// thread-safe, made by Ctr) and files its null instance, which contexts read.
template <class T>
const Detail::Type* RegisterObjectType(Detail::Bindings& bindings, Key32 nameSpace, CStringView name,
                                       Array<Detail::Member>&& members) {
  const Detail::Type* type = bindings.RegisterObjectType(T::kObjectType, nameSpace, name, true, false,
                                                         Detail::Ctr<T, true>::Create, {}, std::move(members));
  bindings.StoreNullObject(type->id, *Vantor::Detail::NullInstance<T>::instance);
  return type;
}

}  // namespace Vantor::VM
