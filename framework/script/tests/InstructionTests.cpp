/*
 * Pins down the byte layout of an instruction, the packing of its source position, the numbers and
 * names of opcodes and the text of a listing. The expected bytes are packed from a format string,
 * independently of the struct under test.
 */
#include "framework/script/Instruction.h"

#include "framework/script/Executable.h"
#include "framework/script/tests/PythonStruct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Vantor::VM::Detail {
namespace {

TEST(Instruction, BytesAreLittleEndianLineFileOpcodeAB) {
  struct Row {
    Instruction instruction;
    const char* values;
  };
  const Row rows[] = {
      {{0, 0, Opcode::PushConst, 4, 0x2A}, "0, 0, 0, 4, 0x2A"},
      {{65535, 0, Opcode::Quit, 0, 0}, "65535, 0, 37, 0, 0"},
      {{0x1234, 7, Opcode::PushLocalByValue, 8, static_cast<std::uint64_t>(-16)}, "0x1234, 7, 8, 8, -16"},
      {{3, 255, Opcode::CallFn, 0x0800, 0x7FFFFFFFFFFFFFFFull}, "3, 255, 29, 0x800, 0x7FFFFFFFFFFFFFFF"},
      {{1, 1, Opcode::optimisationObjectArrayNextST, 0xFFFFFFFFu, 1}, "1, 1, 88, 0xFFFFFFFF, 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.values);
    unsigned char bytes[sizeof(Instruction)];
    std::memcpy(bytes, &row.instruction, sizeof(bytes));
    // The format stands for 2 + 1 + 1 + 4 + 8 = 16 bytes without padding, so a padded or reordered
    // struct fails the comparison.
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + sizeof(bytes)), Testing::Packed("<HBBIq", row.values));
  }
}

TEST(Instruction, SourcePacksLineAndFile) {
  const Instruction instruction{513, 3, Opcode::Marker, 0, 0};
  // 513 is 0x0201, so swapped line bytes would show. The packed value is 513 + 3 * 65536 = 197121.
  EXPECT_EQ(instruction.GetSource().Pack(), 513u | (3u << 16));
  const Source back = Source::Unpack(instruction.GetSource().Pack());
  EXPECT_EQ(back.line, 513);
  EXPECT_EQ(back.file, 3);
}

TEST(Opcode, NamesStandAtTheirNumbers) {
  struct Row {
    unsigned int number;
    const char* name;
  };
  // The last opcode is 88; the numbers 89 and 200 lie past it and both answer NumOpcode.
  const Row rows[] = {{0, "PushConst"},
                      {20, "Marker"},
                      {37, "Quit"},
                      {38, "intrinsicNullObject"},
                      {64, "intrinsicObjectArrayNext"},
                      {65, "optimisationPushConst8"},
                      {88, "optimisationObjectArrayNextST"},
                      {89, "NumOpcode"},
                      {200, "NumOpcode"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    const CStringView name = GetOpcodeName(row.number);
    EXPECT_EQ(std::string(name.GetData(), name.GetSize()), row.name);
  }
  // Equal addresses show that the constant refers to the table's own text.
  EXPECT_EQ(Executable::kOpcode_PushConst.GetData(), kOpcodes[0].GetData());
  EXPECT_EQ(std::string(Executable::kOpcode_optimisationObjectArrayNextST.GetData()), "optimisationObjectArrayNextST");
  EXPECT_EQ(std::string(Executable::kOpcode_Quit.GetData(), Executable::kOpcode_Quit.GetSize()), "Quit");
}

TEST(Instruction, ListingNamesEachInstructionWithItsOperands) {
  const Instruction code[] = {{1, 0, Opcode::PushConst, 4, 7}, {2, 0, Opcode::Quit, 0, 0}};
  const CString listing = ListCode(ViewOf(code));
  // A listing line holds the name and both operands in decimal; source line and file are left out.
  EXPECT_EQ(std::string(listing.GetData()), "PushConst 4 7\nQuit 0 0\n");
}

}  // namespace
}  // namespace Vantor::VM::Detail
