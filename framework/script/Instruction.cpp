/*
 * Renders instructions as text; a pointer in B prints as its number.
 */
#include "framework/script/Instruction.h"

#include <cinttypes>
#include <cstdio>

namespace Vantor::VM::Detail {

CString ListCode(ArrayViewOfType<const Instruction> code) {
  CString listing;
  for (const Instruction& instruction : code) {
    listing.Append(GetOpcodeName(static_cast<unsigned int>(instruction.opcode)));
    // At most two spaces, 10 and 20 digits and a newline: 33 characters, so nothing is cut off.
    char operands[48];
    const int length = std::snprintf(operands, sizeof(operands), " %u %" PRIu64 "\n", instruction.a, instruction.b);
    listing.Append(CStringView(operands, static_cast<unsigned int>(length)));
  }
  return listing;
}

}  // namespace Vantor::VM::Detail
