#pragma once

#include "framework/core/Assert.h"
#include "framework/script/ArrayIterator.h"
#include "framework/script/Bindings.h"
#include "framework/script/Context.h"
#include "framework/script/Error.h"
#include "framework/script/FnObject.h"
#include "framework/script/Int32Iterator.h"
#include "framework/script/Stack.h"
#include "framework/script/String.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Vantor::VM {

/// A plain value of N bytes: the element of containers and of variadic
/// natives over values of that size.
template <unsigned int N>
struct IntegralOfSize {
  unsigned char bytes[N];
};

/// The parts of a native function or member function type: its result, its
/// parameters as a plain function type, and for a member its class.
template <class F>
struct FunctionTraits;

template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
  using Result = R;
  using Signature = R(A...);
  static constexpr unsigned int kCount = sizeof...(A);
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};

template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...)> : FunctionTraits<R (*)(A...)> {
  using Class = C;
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (*)(A...)> {
  using Class = const C;
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...) const> {};

}  // namespace Vantor::VM

namespace Vantor::VM::Detail {

/// A reference to an object of class C whose script type is the first one
/// registered under (kNameSpace, kName): for a native class that stands for
/// several script types (an array of one element type, a function object of
/// one signature). Never made: a reference to one is the object itself.
template <class C, unsigned int kNameSpace, unsigned int kName>
class TemplateOf final {
 public:
  using Class = C;
  static constexpr Key32 kNameSpaceKey{kNameSpace};
  static constexpr Key32 kNameKey{kName};

  TemplateOf() = delete;
  TemplateOf(const TemplateOf&) = delete;

  /// The object a native received as one.
  C& Get() noexcept { return *reinterpret_cast<C*>(this); }
  C* operator->() noexcept { return &Get(); }
  /// The object as the result of a native that returns one.
  static TemplateOf& Of(C& object) noexcept { return *reinterpret_cast<TemplateOf*>(&object); }
};

template <class T>
struct IsTemplateOf : std::false_type {};
template <class C, unsigned int kNameSpace, unsigned int kName>
struct IsTemplateOf<TemplateOf<C, kNameSpace, kName>> : std::true_type {};

// ---------------------------------------------------------------------------
// Counting mode. Objects of a plain-counting class are only ever counted on
// one thread (the main thread, or the thread of the context that made them),
// so the binders count them with plain increments; every other class counts
// atomically. A class declares plain counting with a member
// `static constexpr bool kPlainCounting = true;` (inherited by its
// subclasses) or by a specialisation of CountsPlain.

template <class T>
struct CountsPlain : std::bool_constant<requires { requires T::kPlainCounting; }> {};
template <class T>
struct CountsPlain<const T> : CountsPlain<T> {};
template <class C, unsigned int kNameSpace, unsigned int kName>
struct CountsPlain<TemplateOf<C, kNameSpace, kName>> : CountsPlain<C> {};
template <>
struct CountsPlain<FnObject> : std::true_type {};
template <>
struct CountsPlain<IntegralArrayIterator> : std::true_type {};
template <>
struct CountsPlain<ObjectArrayIterator> : std::true_type {};
template <>
struct CountsPlain<Int32Iterator> : std::true_type {};

/// One count more on an object of class T, in T's counting mode.
template <class T>
void RetainAs(const Object& object) noexcept {
  if constexpr (CountsPlain<T>::value)
    object.RetainSingleThread();
  else
    object.Retain();
}

/// One count less; the last deletes the object.
template <class T>
void ReleaseAs(const Object& object) noexcept {
  if constexpr (CountsPlain<T>::value)
    object.ReleaseSingleThread();
  else
    object.Release();
}

// ---------------------------------------------------------------------------
// How a native parameter travels on the value stack (Slot) and how a result
// is put back (ResultSlot): a value type by value (its own size, packed), a
// value-type variable by its 8-byte address, an object by its 8-byte
// reference, which owns one count the binder gives back after the call.

template <class T>
concept NativeClass = std::is_base_of_v<Object, std::remove_cv_t<T>>;

/// A value a slot carries as its bytes: the script value types, native
/// value structures and the unsigned widths "SetFiltered" stores.
template <class T>
concept PlainValue = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T> && !std::is_reference_v<T> &&
                     !std::is_void_v<T> && !NativeClass<T> && !IsTemplateOf<std::remove_cv_t<T>>::value &&
                     !std::is_same_v<std::remove_cv_t<T>, bool>;

/// The script value types of the language itself.
template <class T>
concept ScriptValue = std::is_same_v<T, unsigned char> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                      std::is_same_v<T, Key32>;

template <class T>
Object* LoadObject(const unsigned char* at) noexcept {
  Object* object;
  std::memcpy(&object, at, sizeof(object));
  return object;
}

template <class T>
struct Slot;

/// What a native receives as a variable of T at an address of the stack: the
/// variable itself when the address suits T's alignment; otherwise (the stack
/// packs values without alignment) an aligned copy that goes back into the
/// variable once the native returns.
template <class T>
struct StackVariable {
  using Value = std::remove_cv_t<T>;

  explicit StackVariable(const unsigned char* at) noexcept {
    std::memcpy(&address, at, sizeof(address));
    if (reinterpret_cast<std::uintptr_t>(address) % alignof(Value) != 0) {
      std::memcpy(static_cast<void*>(&copy), address, sizeof(Value));
      copied = true;
    }
  }
  T& Get() noexcept { return copied ? copy : *static_cast<T*>(address); }
  void Finish() noexcept {
    if constexpr (!std::is_const_v<T>)
      if (copied) std::memcpy(address, static_cast<const void*>(&copy), sizeof(Value));
  }

  void* address;
  Value copy{};
  bool copied = false;
};

/// A value by value.
template <PlainValue T>
struct Slot<T> {
  using Held = std::remove_cv_t<T>;
  static constexpr unsigned int kSize = sizeof(T);
  static Held Read(const unsigned char* at) noexcept {
    Held value;
    std::memcpy(&value, at, sizeof(T));
    return value;
  }
  static T& Pass(Held& value) noexcept { return value; }
  static void Finish(Held&) noexcept {}
  static void Release(Held&) noexcept {}
};

/// A value-type variable by its address: written through, never counted.
template <class T>
requires PlainValue<std::remove_cv_t<T>>
struct Slot<T&> {
  using Held = StackVariable<T>;
  static constexpr unsigned int kSize = 8;
  static Held Read(const unsigned char* at) noexcept { return Held(at); }
  static T& Pass(Held& variable) noexcept { return variable.Get(); }
  static void Finish(Held& variable) noexcept { variable.Finish(); }
  static void Release(Held&) noexcept {}
};

/// An object by reference or pointer: the counted reference on the stack.
template <class T>
requires NativeClass<std::remove_cvref_t<std::remove_pointer_t<T>>> &&
         (std::is_lvalue_reference_v<T> || (std::is_pointer_v<T> && !std::is_reference_v<T>))
struct Slot<T> {
  using Class = std::remove_cvref_t<std::remove_pointer_t<T>>;
  using Held = Class*;
  static constexpr unsigned int kSize = 8;
  static Held Read(const unsigned char* at) noexcept { return static_cast<Class*>(LoadObject<Class>(at)); }
  static T Pass(Held& object) noexcept {
    if constexpr (std::is_pointer_v<T>)
      return object;
    else
      return *object;
  }
  static void Finish(Held&) noexcept {}
  static void Release(Held& object) noexcept { ReleaseAs<Class>(*object); }
};

/// An object named by template instance: counted as its class.
template <class T>
requires IsTemplateOf<std::remove_cvref_t<T>>::value && std::is_lvalue_reference_v<T>
struct Slot<T> {
  using Marker = std::remove_cvref_t<T>;
  using Class = typename Marker::Class;
  using Held = Class*;
  static constexpr unsigned int kSize = 8;
  static Held Read(const unsigned char* at) noexcept { return static_cast<Class*>(LoadObject<Class>(at)); }
  static T Pass(Held& object) noexcept { return Marker::Of(*object); }
  static void Finish(Held&) noexcept {}
  static void Release(Held& object) noexcept { ReleaseAs<Class>(*object); }
};

/// An object variable by its address (the loop variable of "opNext"): the
/// native counts what it stores there, the binder nothing.
template <class T>
requires NativeClass<T>
struct Slot<T*&> {
  using Held = StackVariable<T*>;
  static constexpr unsigned int kSize = 8;
  static Held Read(const unsigned char* at) noexcept { return Held(at); }
  static T*& Pass(Held& variable) noexcept { return variable.Get(); }
  static void Finish(Held& variable) noexcept { variable.Finish(); }
  static void Release(Held&) noexcept {}
};

/// Writes a native's result at the stack's top.
template <class R>
struct ResultSlot;

template <>
struct ResultSlot<void> {
  static constexpr unsigned int kSize = 0;
};

/// A value, also one returned by reference: its bytes, copied.
template <class R>
requires PlainValue<std::remove_cvref_t<R>>
struct ResultSlot<R> {
  using Value = std::remove_cvref_t<R>;
  static constexpr unsigned int kSize = sizeof(Value);
  static void Write(unsigned char* at, const Value& value) noexcept { std::memcpy(at, &value, sizeof(Value)); }
};

/// An object: retained once, that count belongs to the stack.
template <class R>
requires NativeClass<std::remove_cvref_t<std::remove_pointer_t<R>>> &&
         (std::is_lvalue_reference_v<R> || std::is_pointer_v<R>)
struct ResultSlot<R> {
  using Class = std::remove_cvref_t<std::remove_pointer_t<R>>;
  static constexpr unsigned int kSize = 8;
  static void Write(unsigned char* at, const Class& object) noexcept { Put(at, object); }
  static void Write(unsigned char* at, const Class* object) noexcept { Put(at, *object); }
  static void Put(unsigned char* at, const Class& object) noexcept {
    RetainAs<Class>(object);
    const Object* pointer = &object;
    std::memcpy(at, &pointer, sizeof(pointer));
  }
};

template <class T, bool kNeverNull>
struct ResultSlot<Reference<T, kNeverNull>> {
  using Class = std::remove_cv_t<T>;
  static constexpr unsigned int kSize = 8;
  static void Write(unsigned char* at, const Reference<T, kNeverNull>& result) noexcept {
    ResultSlot<Class&>::Put(at, *result.Get());
  }
};

template <class R>
requires IsTemplateOf<std::remove_cvref_t<R>>::value && std::is_lvalue_reference_v<R>
struct ResultSlot<R> {
  using Marker = std::remove_cvref_t<R>;
  using Class = typename Marker::Class;
  static constexpr unsigned int kSize = 8;
  static void Write(unsigned char* at, const Marker& marker) noexcept {
    ResultSlot<Class&>::Put(at, const_cast<Marker&>(marker).Get());
  }
};

/// Where each parameter lies on the stack, counted from the first
/// parameter's byte: compile-time constants, so a binder only subtracts.
template <class... Args>
struct Layout {
  static constexpr unsigned int kTotal = (0u + ... + Slot<Args>::kSize);
  static constexpr std::array<unsigned int, sizeof...(Args) + 1> kOffsets = [] {
    constexpr unsigned int sizes[] = {Slot<Args>::kSize..., 0u};
    std::array<unsigned int, sizeof...(Args) + 1> offsets{};
    for (std::size_t i = 1; i <= sizeof...(Args); ++i) offsets[i] = offsets[i - 1] + sizes[i - 1];
    return offsets;
  }();
};

/// The result must fit the room the interpreter keeps above the stack's top
/// before it calls a native: pushing it never grows (and moves) the stack.
inline void AssertResultRoom(const ValueStack& stack, unsigned int resultSize) noexcept {
  VANTOR_ASSERT(stack.GetSize() + resultSize <= stack.GetCapacity());
  static_cast<void>(stack);
  static_cast<void>(resultSize);
}

/// One call of a native on the stack: reads A1 ... An (An on top), drops
/// them, calls with leading ahead of them, writes the result where A1
/// began, then gives the object arguments' counts back, first to last
/// (also when the native raises a script error).
template <class R, class... Args>
struct StackCall {
  using Arguments = Layout<Args...>;
  using Result = ResultSlot<R>;
  static_assert(sizeof...(Args) <= 8, "a native has at most 8 script parameters");
  static_assert(Result::kSize <= Context::kNativeRoom, "the result is larger than a native call's room");

  template <class Native, class... Leading>
  static void Run(ValueStack& stack, Native&& native, Leading&&... leading) {
    const unsigned int position = stack.GetSize() - Arguments::kTotal;
    const unsigned char* base = stack.GetData() + position;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      std::tuple<typename Slot<Args>::Held...> arguments{Slot<Args>::Read(base + Arguments::kOffsets[I])...};
      stack.SetSizeForOverwrite(position);
      const auto release = [&]() noexcept {
        (Slot<Args>::Finish(std::get<I>(arguments)), ...);
        (Slot<Args>::Release(std::get<I>(arguments)), ...);
      };
      try {
        if constexpr (std::is_void_v<R>) {
          native(std::forward<Leading>(leading)..., Slot<Args>::Pass(std::get<I>(arguments))...);
        } else {
          R result = native(std::forward<Leading>(leading)..., Slot<Args>::Pass(std::get<I>(arguments))...);
          const unsigned int top = stack.GetSize();
          AssertResultRoom(stack, Result::kSize);
          stack.SetSizeForOverwrite(top + Result::kSize);
          Result::Write(stack.GetData() + top, result);
        }
      } catch (...) {
        release();
        throw;
      }
      release();
    }(std::index_sequence_for<Args...>{});
  }
};

template <class Signature>
struct StackCallOf;
template <class R, class... Args>
struct StackCallOf<R(Args...)> {
  using Type = StackCall<R, Args...>;
};

/// Whether a native's leading parameters are its record and the context.
template <class Signature>
struct TakesContext : std::false_type {};
template <class R, class... Args>
struct TakesContext<R(const ExternalFunction&, Context&, Args...)> : std::true_type {};

template <auto F>
using SignatureOf = typename FunctionTraits<decltype(F)>::Signature;

/// The binder of a native that needs the value stack alone ("CallExternalFast").
template <auto F, class Signature = SignatureOf<F>>
struct FastBinder;

template <auto F, class R, class... Args>
requires(!TakesContext<R(Args...)>::value)
struct FastBinder<F, R(Args...)> {
  static constexpr unsigned int kCount = sizeof...(Args);
  static void Call(ValueStack& stack) { StackCall<R, Args...>::Run(stack, F); }
};

/// The direct entry of a fast binder (DirectEntry) for a native that
/// raises nothing: the same reads, call, result and releases on the top
/// address alone.
template <auto F, class Signature = SignatureOf<F>>
struct DirectBinder;

template <auto F, class R, class... Args>
requires(!TakesContext<R(Args...)>::value)
struct DirectBinder<F, R(Args...)> {
  using Arguments = Layout<Args...>;
  using Result = ResultSlot<R>;

  static unsigned char* Call(const ExternalFunction&, unsigned char* top) noexcept {
    unsigned char* base = top - Arguments::kTotal;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      std::tuple<typename Slot<Args>::Held...> arguments{Slot<Args>::Read(base + Arguments::kOffsets[I])...};
      static_assert(noexcept(F(Slot<Args>::Pass(std::get<I>(arguments))...)), "a direct native raises nothing");
      if constexpr (std::is_void_v<R>) {
        F(Slot<Args>::Pass(std::get<I>(arguments))...);
      } else {
        R result = F(Slot<Args>::Pass(std::get<I>(arguments))...);
        Result::Write(base, result);
      }
      (Slot<Args>::Finish(std::get<I>(arguments)), ...);
      (Slot<Args>::Release(std::get<I>(arguments)), ...);
      return base + Result::kSize;
    }(std::index_sequence_for<Args...>{});
  }
};

/// The binder of a native that also gets its record and the context
/// ("CallExternal"); the arguments are off the stack while it runs.
template <auto F, class Signature = SignatureOf<F>>
struct Binder;

template <auto F, class R, class... Args>
struct Binder<F, R(const ExternalFunction&, Context&, Args...)> {
  static constexpr unsigned int kCount = sizeof...(Args) + 2;
  static void Call(const ExternalFunction& function, Context& context) {
    StackCall<R, Args...>::Run(context.GetStack(), F, function, context);
  }
};

/// The binder of a member function called on the object below its
/// arguments, an object of class C (a class derived from the member's own
/// is allowed); virtual members dispatch through the object. The object's
/// count goes back first, then the arguments'.
template <auto F, class C = typename FunctionTraits<decltype(F)>::Class, class Signature = SignatureOf<F>>
struct MethodBinder;

template <auto F, class C, class R, class... Args>
struct MethodBinder<F, C, R(Args...)> {
  static_assert(std::is_base_of_v<std::remove_cv_t<typename FunctionTraits<decltype(F)>::Class>, std::remove_cv_t<C>>);
  static constexpr unsigned int kCount = sizeof...(Args);
  static R Invoke(C& receiver, Args... arguments) { return (receiver.*F)(std::forward<Args>(arguments)...); }
  static void Call(ValueStack& stack) { StackCall<R, C&, Args...>::Run(stack, &Invoke); }
};

/// The element a variadic native receives: an object pointer, or a plain
/// value of N bytes.
template <class E>
concept VariadicElement = (std::is_pointer_v<E> && NativeClass<std::remove_pointer_t<E>>) || PlainValue<E>;

/// The binder of a variadic native: pops the 32-bit count c and the c
/// arguments of e bytes each below it (the first deepest), calls the native
/// with a view of them copied into the context's variadic scratch, pushes
/// its result, gives the object elements' counts back first to last and
/// leaves the scratch empty.
template <auto F, class Signature = SignatureOf<F>>
struct BinderVaradic;

template <auto F, class R, class E>
requires VariadicElement<E>
struct BinderVaradic<F, R(const ExternalFunction&, Context&, ArrayViewOfType<const E>)> {
  using Result = ResultSlot<R>;
  static_assert(Result::kSize <= Context::kNativeRoom, "the result is larger than a native call's room");
  static constexpr unsigned int kElementSize = sizeof(E);

  static void Call(const ExternalFunction& function, Context& context) {
    ValueStack& stack = context.GetStack();
    const auto count = Pop<std::uint32_t>(stack);
    const unsigned int bytes = count * kElementSize;
    ValueStack& scratch = context.GetVariadicScratch();
    // Grows to exactly the bytes when short, else keeps its buffer.
    scratch.SetSizeForOverwrite(bytes);
    if (bytes) std::memcpy(scratch.GetData(), stack.GetData() + stack.GetSize() - bytes, bytes);
    stack.Shrink(bytes);
    const ArrayViewOfType<const E> elements(reinterpret_cast<const E*>(scratch.GetData()), count);
    const auto release = [&]() noexcept {
      if constexpr (std::is_pointer_v<E>)
        for (E element : elements) ReleaseAs<std::remove_cv_t<std::remove_pointer_t<E>>>(*element);
      scratch.SetSizeForOverwrite(0);
    };
    try {
      if constexpr (std::is_void_v<R>) {
        F(function, context, elements);
      } else {
        R result = F(function, context, elements);
        const unsigned int top = stack.GetSize();
        AssertResultRoom(stack, Result::kSize);
        stack.SetSizeForOverwrite(top + Result::kSize);
        Result::Write(stack.GetData() + top, result);
      }
    } catch (...) {
      release();
      throw;
    }
    release();
  }
};

// ---------------------------------------------------------------------------
// ConvertedFnWrapper: a native written with native forms (bool, the text of
// a String) bound through the script forms a binder carries.

template <class T>
struct ScriptFormOf {
  using Type = T;
  static T Convert(T value) noexcept { return value; }
};
template <class T>
struct ScriptFormOf<T&> {
  using Type = T&;
  static T& Convert(T& value) noexcept { return value; }
};
template <>
struct ScriptFormOf<bool> {
  using Type = unsigned char;
  static bool Convert(unsigned char value) noexcept { return value != 0; }
};
template <>
struct ScriptFormOf<const WString&> {
  using Type = const String&;
  static const WString& Convert(const String& value) noexcept { return value.GetText(); }
};

template <auto F, class Signature = SignatureOf<F>>
struct ConvertedFnWrapper;

template <auto F, class R, class... Args>
struct ConvertedFnWrapper<F, R(Args...)> {
  static_assert(!std::is_same_v<std::remove_cvref_t<R>, WString>, "a text result needs a new String: bind a Binder");
  using Result = std::conditional_t<std::is_same_v<R, bool>, unsigned char, R>;
  static constexpr unsigned int kCount = sizeof...(Args);

  static Result Call(typename ScriptFormOf<Args>::Type... arguments) {
    if constexpr (std::is_same_v<R, bool>)
      return F(ScriptFormOf<Args>::Convert(arguments)...) ? 1 : 0;
    else
      return F(ScriptFormOf<Args>::Convert(arguments)...);
  }
};

// ---------------------------------------------------------------------------
// Argument descriptors.

/// Raises a binding error: the message and the native type's name, at line
/// 0 of file 0 with the stage "Bind".
[[noreturn]] Argument FailBind(CStringView message, CStringView typeName);

/// The run-time type index a native type's script type is registered by.
template <class Plain>
unsigned int TypeIndexOf() noexcept {
  if constexpr (NativeClass<Plain>)
    return Plain::kObjectType.GetTypeIndex();
  else
    return RunTimeTypeIndex<Plain>::value;
}

/// The descriptor of a native parameter or result type T: a reference
/// (constant or not) to a native class or value type, a value type by value
/// (void included), or a reference to a TemplateOf. A value type by
/// reference travels by address; an object type must be by reference or
/// pointer. Raises "Bind" errors for a type without a script type and for
/// an object type by value.
template <class T>
Argument MakeArgument(const Bindings& bindings) {
  using Plain = std::remove_cvref_t<std::remove_pointer_t<T>>;
  const Type* type = nullptr;
  if constexpr (IsTemplateOf<Plain>::value) {
    const auto range = bindings.GetTypes({Plain::kNameSpaceKey, Plain::kNameKey}, 1);
    if (!range.Empty()) type = range[0].Get();
  } else {
    type = bindings.GetTypeByRTTID(TypeIndexOf<Plain>());
  }
  if (!type) return FailBind("unknown argument type ", typeid(Plain).name());
  constexpr bool byValue = !std::is_reference_v<T> && !std::is_pointer_v<T>;
  if (byValue && type->IsObjectType()) return FailBind("object type must be by ref/ptr", typeid(Plain).name());
  Argument argument(type, !byValue && !type->IsObjectType());
  argument.name = Key32();
  return argument;
}

/// The descriptor of a native's result: what the stack receives, so a
/// value returned by reference is described by value.
template <class R>
Argument MakeResultArgument(const Bindings& bindings) {
  if constexpr (std::is_void_v<R>)
    return MakeArgument<void>(bindings);
  else if constexpr (PlainValue<std::remove_cvref_t<R>>)
    return MakeArgument<std::remove_cvref_t<R>>(bindings);
  else if constexpr (std::is_reference_v<R> || std::is_pointer_v<R>)
    return MakeArgument<R>(bindings);
  else
    return MakeArgument<typename ResultSlot<R>::Class&>(bindings);
}

}  // namespace Vantor::VM::Detail
