#pragma once

#include "framework/script/Code.h"

namespace Vantor::VM::Detail {

/// Appends an instruction at position.
inline Instruction& Emit(Code& code, Source position, Opcode opcode, std::uint64_t b = 0, unsigned int a = 0) {
  Instruction instruction;
  instruction.line = position.line;
  instruction.file = position.file;
  instruction.opcode = opcode;
  instruction.a = a;
  instruction.b = b;
  return *code.Append(instruction, position.column);
}

/// "PushConst" of the first size bytes of value.
inline void EmitConstant(Code& code, Source position, std::uint64_t value, unsigned int size) {
  Emit(code, position, Opcode::PushConst, value, size);
}

}  // namespace Vantor::VM::Detail
