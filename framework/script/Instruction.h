#pragma once

#include "framework/core/Array.h"
#include "framework/script/Opcode.h"
#include "framework/script/Source.h"

#include <cstddef>
#include <cstdint>

namespace Vantor::VM::Detail {

/// One instruction, 16 bytes, little-endian:
///
///   bytes  field     meaning
///   0-1    line      source line (65535 in the Quit the linker appends)
///   2      file      source file index
///   3      opcode    an Opcode, 0 to 88
///   4-7    A         a byte count, a flag, or a result selection (byte 4
///                    offset, byte 5 length of the kept part), per opcode
///   8-15   B         an offset, a count, a label key or target address, a
///                    record, object or function pointer, or constant bytes
struct Instruction {
  Source GetSource() const noexcept { return {line, file}; }
  unsigned int GetSelectionLength() const noexcept { return (a >> 8) & 0xFF; }
  template <class T>
  T* GetPointer() const noexcept {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(b));
  }
  template <class T>
  void SetPointer(const T* pointer) noexcept {
    b = reinterpret_cast<std::uintptr_t>(pointer);
  }

  unsigned short line = 0;
  unsigned char file = 0;
  Opcode opcode = Opcode::PushConst;
  unsigned int a = 0;
  std::uint64_t b = 0;
};

static_assert(sizeof(Instruction) == 16);
static_assert(offsetof(Instruction, line) == 0 && offsetof(Instruction, file) == 2 &&
              offsetof(Instruction, opcode) == 3 && offsetof(Instruction, a) == 4 && offsetof(Instruction, b) == 8);

/// One line per instruction, "name A B" with both operands in decimal, for
/// tests and diagnostics.
CString ListCode(ArrayViewOfType<const Instruction> code);

}  // namespace Vantor::VM::Detail
