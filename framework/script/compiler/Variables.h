#pragma once

#include "framework/script/Code.h"
#include "framework/script/Type.h"

// The two emitters of every read and write of a named place. The opcode
// follows the storage class of the variable, whether its type is a value or
// an object type, and whether the value or its address is wanted:
//
//   push                     global               local               member               A
//   by address (any type)    PushGlobalByAdr      PushLocalByAdr      PushMemberByAdr      0
//   value type, by value     PushGlobalByValue    PushLocalByValue    PushMemberByValue    size
//   object type, by value    PushGlobalObject     PushLocalObject     PushMemberObject     ST flag
//
//   assign                   global               local               member               A
//   value type               AssignGlobal         AssignLocal         AssignMember         size
//   object type              AssignGlobalObject   AssignLocalObject   AssignMemberObject   ST flag
//
// Operand B is the variable's offset. The ST flag is 1 when the type lacks
// Threadsafe: it lets the optimiser pick the single-thread object forms.
// External objects (storage class 3) are pushed by the expression parser
// itself; here they are refused, as is any assignment the type forbids,
// through FAIL with the stage "compile".

namespace Vantor::VM::Detail {

inline constexpr char kErrorPushObjectByRef[] = "push object by ref";
inline constexpr char kErrorPushExternalObject[] = "push external object";
inline constexpr char kErrorNonAssignableType[] = "non-assignable type";

/// Appends the push of the variable (its address when byAddress); returns its type.
const Type* AddPushVariable(Code& code, Source source, const Variable& variable, bool byAddress);
/// Appends the pop of the value on top of the stack into the variable.
void AddAssignVariable(Code& code, Source source, const Variable& variable);

}  // namespace Vantor::VM::Detail
