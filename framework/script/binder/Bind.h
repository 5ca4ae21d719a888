#pragma once

#include "framework/core/NullInstance.h"
#include "framework/script/Ctr.h"
#include "framework/script/Describe.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/Binder.h"

namespace Vantor::VM::Detail {

/// A native's script signature: its result and its parameters' descriptors,
/// held by the signature itself, so that registrations on several threads
/// (each environment is bound on the thread that will compile with it)
/// share nothing. The registry copies the parameters.
struct Signature {
  static constexpr unsigned int kMaxParameters = 8;

  Argument result;
  Argument parameters[kMaxParameters] = {};
  unsigned int count = 0;

  ArrayViewOfType<const Argument> GetParameters() const noexcept { return {parameters, count}; }
  /// The namespace of the first parameter's type: where a method is
  /// registered; the global one when there are no parameters.
  Key32 GetReceiverNamespace() const noexcept { return count ? parameters[0].type->nameSpace : kGlobalNamespace; }
};

/// The descriptors of Args, in declaration order.
template <class R, class... Args>
Signature MakeSignature(const Bindings& bindings) {
  static_assert(sizeof...(Args) <= Signature::kMaxParameters, "a native has at most 8 script parameters");
  Signature signature;
  signature.result = MakeResultArgument<R>(bindings);
  ((signature.parameters[signature.count++] = MakeArgument<Args>(bindings)), ...);
  return signature;
}

template <class Signature>
struct SignatureMaker;
template <class R, class... Args>
struct SignatureMaker<R(Args...)> {
  static Signature Make(const Bindings& bindings) { return MakeSignature<R, Args...>(bindings); }
};
template <class R, class... Args>
struct SignatureMaker<R(const ExternalFunction&, Context&, Args...)> {
  static Signature Make(const Bindings& bindings) { return MakeSignature<R, Args...>(bindings); }
};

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

/// The entry of a native: a FastBinder over a native of script parameters
/// alone, a Binder over one that takes its record and the context first.
template <auto F, class S = SignatureOf<F>>
struct NativeOf {
  static constexpr NativeEntry kEntry{&SignatureMaker<S>::Make, &FastBinder<F>::Call, nullptr};
};
template <auto F, class R, class... Args>
struct NativeOf<F, R(const ExternalFunction&, Context&, Args...)> {
  static constexpr NativeEntry kEntry{&SignatureMaker<R(Args...)>::Make, nullptr, &Binder<F>::Call};
};

/// Registers one native in the namespace with its description; raises a
/// "Bind" error when a parameter type has no script type.
inline const ExternalFunction& Bind(Bindings& bindings, const NativeEntry& entry, Key32 nameSpace, CStringView name,
                                    ArrayViewOfType<const Argument> templateArguments = {},
                                    const Description& description = {}) {
  const Signature signature = entry.signature(bindings);
  return Describe(
      bindings.RegisterFunction(entry.fast != nullptr, entry.GetBinder(), nameSpace, name, ExternalFunction::Standard,
                                signature.result, signature.GetParameters(), templateArguments, {}),
      description);
}
inline const ExternalFunction& Bind(Bindings& bindings, const NativeEntry& entry, Key32 nameSpace, CStringView name,
                                    const Description& description) {
  return Bind(bindings, entry, nameSpace, name, {}, description);
}

template <auto F>
const ExternalFunction& Bind(Bindings& bindings, CStringView name, Key32 nameSpace = kGlobalNamespace,
                             const Description& description = {}) {
  return Bind(bindings, NativeOf<F>::kEntry, nameSpace, name, {}, description);
}
template <auto F>
const ExternalFunction& Bind(Bindings& bindings, CStringView name, const Description& description) {
  return Bind(bindings, NativeOf<F>::kEntry, kGlobalNamespace, name, {}, description);
}

template <class Receiver, class S>
struct PrependReceiver;
template <class Receiver, class R, class... Args>
struct PrependReceiver<Receiver, R(Args...)> {
  using Type = R(Receiver, Args...);
};

/// Registers a member function of C as a method: its first parameter a
/// reference to C, in the namespace of C's script type, the method flag set.
template <auto F, class C = typename FunctionTraits<decltype(F)>::Class>
const ExternalFunction& BindMethod(Bindings& bindings, CStringView name, const Description& description = {}) {
  using Receiver = std::remove_cv_t<C>;
  const Signature signature =
      SignatureMaker<typename PrependReceiver<Receiver&, SignatureOf<F>>::Type>::Make(bindings);
  const ExternalFunction& function = bindings.RegisterFunction(
      true, reinterpret_cast<BinderEntry>(&MethodBinder<F, C>::Call), signature.GetReceiverNamespace(), name,
      ExternalFunction::Standard, signature.result, signature.GetParameters(), {}, {});
  const_cast<ExternalFunction&>(function).flags |= ExternalFunction::kMethod;
  return Describe(function, description);
}

/// Registers a variadic native: parameter describes each further argument.
template <auto F>
const ExternalFunction& BindVaradic(Bindings& bindings, CStringView name, const Argument& result,
                                    const Argument& parameter, Key32 nameSpace = kGlobalNamespace,
                                    const Description& description = {}) {
  return Describe(bindings.RegisterFunction(false, reinterpret_cast<BinderEntry>(&BinderVaradic<F>::Call), nameSpace,
                                            name, ExternalFunction::Varadic, result, {&parameter, 1}, {}, {}),
                  description);
}

/// Ties the native container class C to the instance of a script template
/// over the type arguments: the instance's type takes C's class record and
/// run-time type id (so descriptors of C& find it) and keeps its factory,
/// default bytes, members, flags and copy function. The type already
/// registered under the instance's name is returned unchanged.
template <class C>
const Type* InstantiateTemplateContainer(TBindings& environment, CStringView templateName,
                                         TBindings::TypeList arguments) {
  Bindings& registry = environment;
  const CString instanceName = MakeTemplateName(environment, templateName, arguments);
  const Key32 instanceKey(instanceName.GetView());
  const auto known = registry.GetTypes({kGlobalNamespace, instanceKey}, 1);
  if (!known.Empty()) return known[0].Get();
  const Type* instance = environment.InstantiateTemplateType({kGlobalNamespace, Key32(templateName)}, arguments);
  if (!instance) return nullptr;
  Type& type = const_cast<Type&>(*instance);
  const ObjectFactory factory = type.factory;
  Array<unsigned char> defaultValue;
  defaultValue.Swap(type.defaultValue);
  Array<Member> members;
  members.Swap(type.members);
  const unsigned char flags = type.flags;
  const ThreadSafeCopy copy = type.threadSafeCopy;
  registry.RegisterObjectType(C::kObjectType, kGlobalNamespace, type.GetName(), false, false, nullptr, {}, {});
  type.factory = factory;
  type.defaultValue.Swap(defaultValue);
  type.members.Swap(members);
  type.flags = flags;
  type.threadSafeCopy = copy;
  return &type;
}

}  // namespace Vantor::VM::Detail

namespace Vantor::VM {

/// Registers the native F in one call: descriptors from its own result and
/// parameter types, bound through its FastBinder, no template arguments
/// and no function data.
template <auto F>
requires(!Detail::TakesContext<Detail::SignatureOf<F>>::value)
const Detail::ExternalFunction& Bind(Detail::Bindings& bindings, Key32 nameSpace, CStringView name,
                                     const Detail::Description& description = {}) {
  return Detail::Bind(bindings, Detail::NativeOf<F>::kEntry, nameSpace, name, {}, description);
}

/// Registers a native class as a script object type (neither non-circular
/// nor thread-safe, so it cannot be copied into another context; made by
/// Ctr) and files its shared null instance where every context reads the
/// null object of a type.
template <class T>
const Detail::Type* RegisterObjectType(Detail::Bindings& bindings, Key32 nameSpace, CStringView name,
                                       Array<Detail::Member>&& members) {
  const Detail::Type* type = bindings.RegisterObjectType(T::kObjectType, nameSpace, name, false, false,
                                                         Detail::Ctr<T, true>::Create, {}, std::move(members));
  if (T* null = Vantor::Detail::NullInstance<T>::instance) bindings.StoreNullObject(type->id, *null);
  return type;
}

}  // namespace Vantor::VM
