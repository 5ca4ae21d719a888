#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

#include <cstdint>

namespace Vantor::Data {
class Encoder;
class Decoder;
}  // namespace Vantor::Data

namespace Vantor::VM {

class Context;

namespace Detail {

class Type;

/// A symbol: name key in the high half, namespace key in the low half.
using SymbolKey = std::uint64_t;

/// The empty key: no name, and as a namespace the global one.
inline constexpr Key32 kGlobalNamespace{Key32::kEmpty};

constexpr SymbolKey MakeSymbolKey(Key32 nameSpace, Key32 name) noexcept {
  return (static_cast<SymbolKey>(name.GetValue()) << 32) | nameSpace.GetValue();
}

/// Whether a table sorted by symbol key holds an entry of the name in any
/// namespace: the name is the keys' high half, so they lie together.
template <class Table>
bool HasEntriesNamed(const Table& table, Key32 name) {
  const unsigned int at = table.InsertionPoint(MakeSymbolKey(Key32(0u), name));
  return at < table.GetSize() && (table[at].key >> 32) == name.GetValue();
}

/// What the documentation says of a native function: the names of its
/// script parameters as one text, separated by commas ("x, lo, hi"; a
/// method's object is not named), and one line of what it does. Literals,
/// not copied; null for none.
struct Description {
  const char* parameters = nullptr;
  const char* text = nullptr;
};

/// A function's result, a parameter or a template argument.
struct Argument {
  constexpr Argument(const Type* type = nullptr, unsigned char byAddress = 0) noexcept
      : type(type), byAddress(byAddress) {}

  const Type* type;
  /// Set for a reference to a value-type variable: the stack carries its address.
  unsigned char byAddress;
  unsigned char second = 0;
  Key32 name;
};

/// Whether two argument lists name the same types in the same order. A
/// signature hashes type ids, which two different lists may share: a match
/// of signatures is only a candidate until this says so.
inline bool SameTypes(ArrayViewOfType<const Argument> a, ArrayViewOfType<const Argument> b) noexcept {
  if (a.GetSize() != b.GetSize()) return false;
  for (unsigned int i = 0; i < a.GetSize(); ++i)
    if (a[i].type != b[i].type) return false;
  return true;
}

/// A view of a built-in array, for argument lists written in place.
template <class T, unsigned int N>
constexpr ArrayViewOfType<const T> ViewOf(const T (&elements)[N]) noexcept {
  return {elements, N};
}

/// A member of a type, or one of the compiler's variables: its type and one
/// word of bits 0-7 storage class, 16-31 signed byte offset, 32-39 read-only.
struct Variable {
  enum Storage : unsigned char { kGlobal = 0, kLocal = 1, kMember = 2, kExternal = 3 };

  static constexpr std::uint64_t MakeWord(Storage storage, short offset, bool readOnly) noexcept {
    return storage | (static_cast<std::uint64_t>(static_cast<unsigned short>(offset)) << 16) |
           (static_cast<std::uint64_t>(readOnly ? 1 : 0) << 32);
  }
  Storage GetStorage() const noexcept { return static_cast<Storage>(word & 0xFF); }
  short GetOffset() const noexcept { return static_cast<short>((word >> 16) & 0xFFFF); }
  bool IsReadOnly() const noexcept { return ((word >> 32) & 0xFF) != 0; }

  const Type* type = nullptr;
  std::uint64_t word = 0;
};

/// One named field of a type.
struct Member {
  Key32 name;
  Variable variable;
};

/// Creates an object of the type for a context.
using ObjectFactory = Reference<Object> (*)(Context& context, const Type& type);
/// The object to use in another context, or null when it cannot cross.
using ThreadSafeCopy = Object* (*)(Context& target, Object& object, const Type& type);
using EncodeFn = void (*)(const Type& type, const Object& object, Data::Encoder& encoder);
using DecodeFn = Reference<Object> (*)(Context& context, const Type& type, Object& object, Data::Decoder& decoder);

/// A script type: primitive, native value or object type, script struct or
/// class, or template instance. The registry owns it (clones share it) and
/// updates it in place when its name is registered again, so pointers to it
/// stay valid for the registry's life.
class Type : public Object {
  VANTOR_OBJECT_CLASS(Type, Object, "VM::Detail::Type")
 public:
  /// Flag bits; the names are those the registry listing prints.
  static constexpr unsigned char kDefaultCtr = 1 << 0;
  static constexpr unsigned char kAssignable = 1 << 1;
  static constexpr unsigned char kNullable = 1 << 2;
  static constexpr unsigned char kNonCircular = 1 << 3;
  static constexpr unsigned char kThreadsafe = 1 << 4;
  /// Set by the registration of a script-defined class.
  static constexpr unsigned char kScriptClass = 1 << 5;
  static constexpr unsigned char kNewTypeFlags = kDefaultCtr | kAssignable | kNullable;

  SymbolKey GetSymbolKey() const noexcept { return MakeSymbolKey(nameSpace, name); }
  bool IsObjectType() const noexcept { return objectClass != nullptr; }
  /// Whether what a variable of this type holds stays in its context, so
  /// that the interpreter may count it plainly: a type without the
  /// Threadsafe flag, but the root "Object", which holds objects of any
  /// type, those shared between threads among them (a processor's state).
  bool CountsPlainly() const noexcept {
    return !(flags & kThreadsafe) && id != Object::kObjectType.GetTypeIndex();
  }
  CStringView GetName() const noexcept { return text; }

  Key32 nameSpace;
  Key32 name;
  unsigned int id = 0;
  /// Types registered before this one: dense from 0, never reused.
  unsigned short index = 0;
  /// Not copied: a literal or an interned text that outlives the registry.
  CStringView text;
  /// One line for the documentation: a literal, not copied; set after the record is filed, it takes no part
  /// in a lookup.
  mutable const char* description = nullptr;
  /// The template this type instantiates; both halves empty otherwise.
  SymbolKey templateKey = MakeSymbolKey(kGlobalNamespace, kGlobalNamespace);
  unsigned char dataSize = 0;
  /// Bytes in storage and on the value stack; 8 for every object type.
  unsigned char size = 0;
  unsigned char flags = kNewTypeFlags;
  const ObjectClass* objectClass = nullptr;
  ObjectFactory factory = nullptr;
  Array<unsigned char> defaultValue;
  Array<Member> members;
  ThreadSafeCopy threadSafeCopy = nullptr;
  EncodeFn encode = nullptr;
  DecodeFn decode = nullptr;
};

}  // namespace Detail
}  // namespace Vantor::VM
