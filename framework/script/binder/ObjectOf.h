#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/ObjectOf.h"
#include "framework/script/binder/Bind.h"

#include <cstddef>

// "ObjectOf": one value of a value type boxed in a counted object. Native
// value types get a box of the framework's ObjectOf<T> (InstantiateObjectOf),
// every other value type a script-built box with the single member "value".
//
// Byte form of a native box, without tag or length:
//
//   field   bytes        meaning
//   value   sizeof(T)    the value as it lies in memory (a Float32 its bit pattern)

namespace Vantor::VM::Detail {

/// Where a box keeps its value, from the start of its Object part.
template <class T>
unsigned int BoxValueOffset() noexcept {
  const ObjectOf<T> probe{};
  const auto* start = reinterpret_cast<const unsigned char*>(static_cast<const Object*>(&probe));
  return static_cast<unsigned int>(reinterpret_cast<const unsigned char*>(&probe.GetValue()) - start);
}

/// "opCreate" of a native box: the value off the stack, a new box holding it
/// pushed with one count.
template <class T>
struct CreateWithValue {
  static void Call(ValueStack& stack) {
    const T value = Pop<T>(stack);
    auto* box = new (Heap{}) ObjectOf<T>(value);
    box->Retain();
    AssertResultRoom(stack, sizeof(Object*));
    Push(stack, static_cast<Object*>(box));
  }
};

/// The byte form of a native box: the value's bytes, nothing else.
template <class T>
struct Serialise {
  using Box = ObjectOf<T>;

  static void Encode(const Type&, const Object& object, Data::Encoder& encoder) {
    encoder.Write(&static_cast<const Box&>(object).GetValue(), sizeof(T));
  }

  /// Too few bytes leave box and decoder as they were. A box of its own is
  /// overwritten in place; the context's null box, which every unassigned
  /// holder shares, is left alone and a fresh box takes the value.
  static Reference<Object> Decode(Context& context, const Type& type, Object& object, Data::Decoder& decoder) {
    if (decoder.GetRemaining() < sizeof(T)) return Reference<Object>(&object);
    Reference<Object> target(&object);
    if (&object == context.GetNull(&type)) target = Reference<Object>(new (Heap{}) Box());
    decoder.Read(&static_cast<Box&>(*target).GetValue(), sizeof(T));
    return target;
  }
};

/// Registers "ObjectOf" (one type argument), interns "value" and registers
/// the native boxes of UInt8, Float32, Int32 and Key32, in that order.
void BindObjectOf(TBindings& environment);

/// The template's instantiator: a script-built box for a value type without
/// a native box; nothing for an object type or for other than one argument.
void InstantiateScriptBox(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::TypeList arguments);

}  // namespace Vantor::VM::Detail

namespace Vantor::VM {

/// Registers the box of the native value type T under "ObjectOf@<T>": made
/// holding T's default value, "opCreate" from a value, the member "value",
/// "opCast", "opInequal", shared between contexts as the same object, its
/// byte form the value's bytes. Null when T has no script type.
template <class T>
const Detail::Type* InstantiateObjectOf(TBindings& environment) {
  using namespace Detail;
  using Box = ObjectOf<T>;
  Bindings& registry = environment;
  const Type* element = registry.GetTypeByRTTID(RunTimeTypeIndex<T>::value);
  if (!element) return Bindings::null;
  const Type* const arguments[] = {element};
  const CStringView name = registry.AquireStaticString(MakeTemplateName(environment, "ObjectOf", ViewOf(arguments)));
  const Type* box = registry.RegisterObjectType(Box::kObjectType, kGlobalNamespace, name, false, false,
                                                &Ctr<Box, true>::Create, {}, {});
  const Argument parameters[] = {Argument(element)};
  const Argument templateArguments[] = {Argument(box)};
  Describe(registry.RegisterFunction(true, reinterpret_cast<BinderEntry>(&CreateWithValue<T>::Call), kGlobalNamespace,
                                     "opCreate", ExternalFunction::Standard, Argument(box), ViewOf(parameters),
                                     ViewOf(templateArguments), {}),
           {"value", "A box holding value."});
  Type& writable = const_cast<Type&>(*box);
  writable.encode = &Serialise<T>::Encode;
  writable.decode = &Serialise<T>::Decode;
  RegisterObjectOf(registry, *box, element, BoxValueOffset<T>());
  return box;
}

}  // namespace Vantor::VM
