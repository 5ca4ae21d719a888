#include "framework/script/Code.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"

#include <gtest/gtest.h>

#include <vector>

// Code keeps a column beside each instruction; every change of the array has
// to move the column with its instruction, or a run-time error names the
// column of another token.

namespace Vantor::VM::Detail {
namespace {

Instruction Make(Opcode opcode, unsigned short line, unsigned int a = 0, std::uint64_t b = 0) {
  Instruction instruction;
  instruction.line = line;
  instruction.opcode = opcode;
  instruction.a = a;
  instruction.b = b;
  return instruction;
}

using Places = std::vector<std::pair<unsigned int, unsigned int>>;

/// (line, column) of each instruction, the line standing for the instruction.
Places PlacesOf(const Code& code) {
  Places places;
  for (const Instruction& instruction : code) places.emplace_back(instruction.line, code.GetSource(&instruction).column);
  return places;
}

TEST(Code, ChangesMoveEachColumnWithItsInstruction) {
  Code code;
  code.Append(Make(Opcode::PushConst, 1, 4), 10);
  code.Append(Make(Opcode::PushConst, 2, 4));
  Code more;
  more.Append(Make(Opcode::Marker, 3), 30);
  more.Append(Make(Opcode::Marker, 4), 40);
  code.Append(more);
  EXPECT_EQ(PlacesOf(code), (Places{{1, 10}, {2, Source::kNoColumn}, {3, 30}, {4, 40}}));
  code.Pop();
  code.SetSize(4);
  EXPECT_EQ(PlacesOf(code), (Places{{1, 10}, {2, Source::kNoColumn}, {3, 30}, {0, Source::kNoColumn}}))
      << "grown instructions have no column";
  code.Shrink(3);
  Code other;
  other.Swap(code);
  EXPECT_TRUE(code.Empty());
  EXPECT_EQ(PlacesOf(other), (Places{{1, 10}}));
  EXPECT_TRUE(other.Holds(other.begin()));
  EXPECT_FALSE(other.Holds(other.end()));
}

TEST(Code, TheOptimiserKeepsTheColumnsOfWhatItKeeps) {
  const Reference<Library, false> library(&AquireLibrary());
  const Reference<Bindings> registry = Bindings::Create();
  Code code;
  code.Append(Make(Opcode::PushConst, 1, 4), 11);
  code.Append(Make(Opcode::PushLocalByValue, 2, 4, 8), 22);
  code.Append(Make(Opcode::DiscardVariable, 3, 4), 33);
  code.Append(Make(Opcode::PushConst, 4, 1), 44);
  code.Append(Make(Opcode::Quit, 5), 55);
  Optimise::Call(*registry, code);
  EXPECT_EQ(PlacesOf(code), (Places{{1, 11}, {4, 44}, {5, 55}})) << "the dropped push and discard take theirs along";
  EXPECT_EQ(code[1].opcode, Opcode::optimisationPushConst8);
}

}  // namespace
}  // namespace Vantor::VM::Detail
