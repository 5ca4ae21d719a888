/*
 * Turns a read of or an assignment to a variable into one instruction. The variable's storage
 * picks the column of an opcode table, and its type picks between the object and the plain value
 * table.
 */
#include "framework/script/compiler/Variables.h"

#include "framework/script/Error.h"

namespace Vantor::VM::Detail {

namespace {

/// Columns global, local, member of each table.
constexpr Opcode kPushByAddress[] = {Opcode::PushGlobalByAdr, Opcode::PushLocalByAdr, Opcode::PushMemberByAdr};
constexpr Opcode kPushValue[] = {Opcode::PushGlobalByValue, Opcode::PushLocalByValue, Opcode::PushMemberByValue};
constexpr Opcode kPushObject[] = {Opcode::PushGlobalObject, Opcode::PushLocalObject, Opcode::PushMemberObject};
constexpr Opcode kAssignValue[] = {Opcode::AssignGlobal, Opcode::AssignLocal, Opcode::AssignMember};
constexpr Opcode kAssignObject[] = {Opcode::AssignGlobalObject, Opcode::AssignLocalObject,
                                    Opcode::AssignMemberObject};

// Object instructions carry this flag in the operand where value instructions carry the type's
// size.
unsigned int SingleThreadFlag(const Type& type) noexcept { return type.CountsPlainly() ? 1 : 0; }

void Emit(Code& code, Source source, Opcode opcode, unsigned int a, const Variable& variable) {
  Instruction instruction;
  instruction.line = source.line;
  instruction.file = source.file;
  instruction.opcode = opcode;
  instruction.a = a;
  // Widening through a signed type keeps a negative offset's sign: -8 is stored as
  // 0xFFFFFFFFFFFFFFF8.
  instruction.b = static_cast<std::uint64_t>(static_cast<std::int64_t>(variable.GetOffset()));
  code.Append(instruction, source.column);
}

}  // namespace

// Pushes a variable's address, object or value and returns the variable's type. The address form
// is chosen before the type is looked at, so it serves objects and values alike.
const Type* AddPushVariable(Code& code, Source source, const Variable& variable, bool byAddress) {
  const Type& type = *variable.type;
  const unsigned int storage = variable.GetStorage();
  // External storage has no column in the tables, so it must be refused before they are indexed.
  if (storage == Variable::kExternal)
    FAIL(source, kErrorStageCompile, CString(byAddress ? kErrorPushObjectByRef : kErrorPushExternalObject));
  if (byAddress)
    Emit(code, source, kPushByAddress[storage], 0, variable);
  else if (type.IsObjectType())
    Emit(code, source, kPushObject[storage], SingleThreadFlag(type), variable);
  else
    Emit(code, source, kPushValue[storage], type.size, variable);
  return variable.type;
}

void AddAssignVariable(Code& code, Source source, const Variable& variable) {
  const Type& type = *variable.type;
  const unsigned int storage = variable.GetStorage();
  // Read-only variables, types of size 0 and types without the assignable flag are refused along
  // with external storage.
  if (variable.IsReadOnly() || type.size == 0 || !(type.flags & Type::kAssignable) || storage == Variable::kExternal)
    FAIL(source, kErrorStageCompile, CString(kErrorNonAssignableType));
  if (type.IsObjectType())
    Emit(code, source, kAssignObject[storage], SingleThreadFlag(type), variable);
  else
    Emit(code, source, kAssignValue[storage], type.size, variable);
}

}  // namespace Vantor::VM::Detail
