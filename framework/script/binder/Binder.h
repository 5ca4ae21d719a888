#pragma once

#include "framework/script/Bindings.h"
#include "framework/script/Context.h"
#include "framework/script/Error.h"
#include "framework/script/Stack.h"

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Vantor::VM::Detail {

// How a native parameter or result travels on the value stack: a value type
// by value (1 or 4 bytes), a value-type variable by its 8-byte address, an
// object by its 8-byte reference, which owns one count the binder gives back.

template <class T>
concept ScriptValue = std::is_same_v<T, unsigned char> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                      std::is_same_v<T, Key32>;

/// What a slot carries by value: the script value types, and the unsigned
/// widths the "SetFiltered" natives store.
template <class T>
concept StackValue = ScriptValue<T> || std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>;

template <class T>
concept ScriptObject = std::is_base_of_v<Object, std::remove_cvref_t<std::remove_pointer_t<T>>>;

template <class T>
struct Slot;

template <StackValue T>
struct Slot<T> {
  static constexpr unsigned int kSize = sizeof(T);
  static T Read(const unsigned char* at) noexcept {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
  }
  static void Release(const unsigned char*) noexcept {}
};

template <StackValue T>
struct Slot<T&> {
  static constexpr unsigned int kSize = 8;
  static T& Read(const unsigned char* at) noexcept {
    T* address;
    std::memcpy(&address, at, sizeof(address));
    return *address;
  }
  static void Release(const unsigned char*) noexcept {}
};

template <class T>
requires ScriptObject<T> && (std::is_reference_v<T> || std::is_pointer_v<T>)
struct Slot<T> {
  using Class = std::remove_cvref_t<std::remove_pointer_t<T>>;
  static constexpr unsigned int kSize = 8;
  static Object* Pointer(const unsigned char* at) noexcept {
    Object* object;
    std::memcpy(&object, at, sizeof(object));
    return object;
  }
  static T Read(const unsigned char* at) noexcept {
    auto* object = static_cast<Class*>(Pointer(at));
    if constexpr (std::is_pointer_v<T>)
      return object;
    else
      return *object;
  }
  static void Release(const unsigned char* at) noexcept { Pointer(at)->Release(); }
};

/// The bytes a parameter list takes on the stack.
template <class... Args>
constexpr unsigned int kArgumentBytes = (0u + ... + Slot<Args>::kSize);

/// Pushes a native result: values as they are, an object reference with the
/// count it holds.
template <class R>
void PushResult(ValueStack& stack, R&& result) {
  using Plain = std::remove_cvref_t<R>;
  if constexpr (ScriptValue<Plain>) {
    Push(stack, static_cast<Plain>(result));
  } else {
    Object* object = result.Get();
    object->Retain();
    Push(stack, object);
  }
}

/// Reads the arguments below the stack top (the first deepest), calls the
/// native with leading, gives the object counts back in argument order, drops
/// the arguments and pushes the result.
template <class R, class... Args, class Native, class... Leading>
void CallWithStack(ValueStack& stack, Native native, Leading&&... leading) {
  constexpr unsigned int total = kArgumentBytes<Args...>;
  constexpr unsigned int sizes[] = {Slot<Args>::kSize..., 0};
  const unsigned char* base = stack.GetData() + stack.GetSize() - total;
  auto call = [&]<std::size_t... I>(std::index_sequence<I...>) {
    unsigned int offsets[sizeof...(Args) + 1] = {};
    for (std::size_t i = 1; i <= sizeof...(Args); ++i) offsets[i] = offsets[i - 1] + sizes[i - 1];
    auto release = [&] { (Slot<Args>::Release(base + offsets[I]), ...); };
    if constexpr (std::is_void_v<R>) {
      native(std::forward<Leading>(leading)..., Slot<Args>::Read(base + offsets[I])...);
      release();
      stack.Shrink(total);
    } else {
      R result = native(std::forward<Leading>(leading)..., Slot<Args>::Read(base + offsets[I])...);
      release();
      stack.Shrink(total);
      PushResult(stack, std::move(result));
    }
  };
  call(std::index_sequence_for<Args...>{});
}

template <auto F>
struct FastBinder;

/// Whether a native's leading parameters are its record and the context.
template <class... Args>
struct TakesContext : std::false_type {};
template <class... Args>
struct TakesContext<const ExternalFunction&, Context&, Args...> : std::true_type {};

/// The binder of a native that needs the value stack alone ("CallExternalFast").
template <class R, class... Args, R (*F)(Args...)>
requires(!TakesContext<Args...>::value)
struct FastBinder<F> {
  static void Call(ValueStack& stack) { CallWithStack<R, Args...>(stack, F); }
};

template <auto F>
struct Binder;

/// The binder of a native that also gets its record and the context ("CallExternal").
template <class R, class... Args, R (*F)(const ExternalFunction&, Context&, Args...)>
struct Binder<F> {
  static void Call(const ExternalFunction& function, Context& context) {
    CallWithStack<R, Args...>(context.GetStack(), F, function, context);
  }
};

template <auto F>
struct MethodBinder;

/// The binder of a member operation: the first argument is the receiver.
template <class R, class C, class... Args, R (C::*F)(Args...)>
struct MethodBinder<F> {
  static R Invoke(C& receiver, Args... args) { return (receiver.*F)(std::forward<Args>(args)...); }
  static void Call(ValueStack& stack) { CallWithStack<R, C&, Args...>(stack, &Invoke); }
};

template <auto F>
struct BinderVaradic;

/// Pops an Int32 count and that many 8-byte arguments pushed before it, and
/// calls the native with them in argument order (copied out, as the stack
/// packs them unaligned).
template <class R, R (*F)(const ExternalFunction&, Context&, ArrayViewOfType<Object* const>)>
struct BinderVaradic<F> {
  static void Call(const ExternalFunction& function, Context& context) {
    ValueStack& stack = context.GetStack();
    const auto count = static_cast<unsigned int>(Pop<int>(stack));
    const unsigned int bytes = count * 8;
    Array<Object*> arguments;
    arguments.SetSizeForOverwrite(count);
    if (bytes) std::memcpy(arguments.GetData(), stack.GetData() + stack.GetSize() - bytes, bytes);
    stack.Shrink(bytes);
    R result = F(function, context, arguments.GetView());
    for (Object* argument : arguments) argument->Release();
    PushResult(stack, std::move(result));
  }
};

/// Raises a binding error: the message and the native type's name.
[[noreturn]] void FailBind(CStringView message, CStringView typeName);

/// The script type of a native parameter type. A value-type reference
/// travels by address; an object is passed by reference or pointer only.
template <class T>
Argument MakeArgument(const Bindings& bindings) {
  using Plain = std::remove_cvref_t<std::remove_pointer_t<T>>;
  unsigned int id;
  if constexpr (std::is_base_of_v<Object, Plain>)
    id = Plain::kObjectType.GetTypeIndex();
  else
    id = RunTimeTypeIndex<Plain>::value;
  const Type* type = bindings.GetTypeByRTTID(id);
  if (!type) FailBind("unknown argument type ", typeid(Plain).name());
  if constexpr (std::is_base_of_v<Object, Plain> && !std::is_reference_v<T> && !std::is_pointer_v<T>)
    FailBind("object type must be by ref/ptr ", typeid(Plain).name());
  Argument argument(type, std::is_reference_v<T> && !std::is_base_of_v<Object, Plain>);
  argument.name = Key32();
  return argument;
}

}  // namespace Vantor::VM::Detail
