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

/// 1 when the variable's objects stay in their context, so that they may be
/// counted plainly: a type without the Threadsafe flag, but the root
/// "Object", which holds objects of any type, those shared between threads
/// among them (a processor's state on the audio thread).
unsigned int SingleThreadFlag(const Type& type) noexcept {
  if (type.id == Object::kObjectType.GetTypeIndex()) return 0;
  return (type.flags & Type::kThreadsafe) ? 0 : 1;
}

void Emit(Code& code, Source source, Opcode opcode, unsigned int a, const Variable& variable) {
  Instruction instruction;
  instruction.line = source.line;
  instruction.file = source.file;
  instruction.opcode = opcode;
  instruction.a = a;
  instruction.b = static_cast<std::uint64_t>(static_cast<std::int64_t>(variable.GetOffset()));
  code.Append(instruction);
}

}  // namespace

const Type* AddPushVariable(Code& code, Source source, const Variable& variable, bool byAddress) {
  const Type& type = *variable.type;
  const unsigned int storage = variable.GetStorage();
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
  if (variable.IsReadOnly() || type.size == 0 || !(type.flags & Type::kAssignable) || storage == Variable::kExternal)
    FAIL(source, kErrorStageCompile, CString(kErrorNonAssignableType));
  if (type.IsObjectType())
    Emit(code, source, kAssignObject[storage], SingleThreadFlag(type), variable);
  else
    Emit(code, source, kAssignValue[storage], type.size, variable);
}

}  // namespace Vantor::VM::Detail
