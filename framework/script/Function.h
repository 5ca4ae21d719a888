#pragma once

#include "framework/script/Opcode.h"
#include "framework/script/Type.h"

namespace Vantor::VM::Detail {

/// The head every function record shares: intrinsics, native functions and
/// script functions. Names are not copied, like a type's.
struct Function {
  enum Kind : unsigned char { kIntrinsic = 0, kExternalFunction = 1, kScriptFunction = 2 };

  SymbolKey GetSymbolKey() const noexcept { return MakeSymbolKey(nameSpace, name); }

  unsigned char kind = kIntrinsic;
  /// An intrinsic's Opcode, a native function's SubType, a script function's flags.
  unsigned char variant = 0;
  Key32 nameSpace;
  Key32 name;
  CStringView text;
  Array<Argument> templateArguments;
  Argument result;
  Array<Argument> parameters;
  /// Template argument ids hashed in the low half, parameter ids in the high half.
  std::uint64_t signature = 0;
};

/// An operator or method compiled into one instruction: its opcode, the
/// immediate as operand B and the second operand as operand A.
struct Intrinsic : Function {
  Opcode GetOpcode() const noexcept { return static_cast<Opcode>(variant); }

  std::uint64_t immediate = 0;
  unsigned short second = 0;
};

/// The untyped entry point of a native function's binder.
using BinderEntry = void (*)();
/// A fast binder: pops its arguments off the value stack and pushes its result.
using FastBinderEntry = void (*)(Array<unsigned char>& stack);
struct ExternalFunction;
/// A native called with its record on the address of the stack's top, which
/// it gives back moved past its result: it keeps no size, needs no context,
/// raises no error, and nothing it releases runs script code or touches a
/// context. The interpreter calls it in place of the binder.
using DirectEntry = unsigned char* (*)(const ExternalFunction& native, unsigned char* top) noexcept;

/// A native function a script calls through its binder.
struct ExternalFunction : Function {
  enum SubType : unsigned char {
    Standard = 0,
    /// Further arguments after the parameters, the parameter list repeating.
    Varadic = 1,
    /// Any even number of arguments alternating between the two parameters.
    Alternating = 2,
  };

  /// Bit of flags: a method of its first parameter's type.
  static constexpr unsigned char kMethod = 1 << 0;

  SubType GetSubType() const noexcept { return static_cast<SubType>(variant); }
  bool IsMethod() const noexcept { return (flags & kMethod) != 0; }

  /// Fast binders take the value stack alone ("CallExternalFast"); the
  /// others also get this record and the context ("CallExternal").
  bool fast = false;
  /// Set by the registering code (kMethod).
  unsigned char flags = 0;
  BinderEntry binder = nullptr;
  /// Set beside the binder for a native that may be called directly.
  DirectEntry direct = nullptr;
  /// Binding data the binder reads.
  Array<unsigned char> payload;
  /// Documentation only: set after the record is filed, it takes no part in a lookup or a signature.
  mutable Description description;
};

/// A binder that also gets the function record and the context ("CallExternal").
using ContextBinderEntry = void (*)(const ExternalFunction& function, Context& context);

/// A native object a script reaches by name.
struct ExternalObject {
  SymbolKey key = 0;
  const Type* type = nullptr;
  Object* object = nullptr;
  /// The registry holds a count on the object.
  bool retained = false;
  /// One line for the documentation: a literal, not copied.
  const char* description = nullptr;
};

}  // namespace Vantor::VM::Detail
