/*
 * Compiles short statements through WordCompiler and compares the instructions they become, before
 * linking, with hand-written listings. Code appends a probe to the text; compiling it calls
 * onProbe, where Describe turns the scope's code so far into text and leaves it in the fixture for
 * Code to return. Error takes the other path: a build that must fail, and its published message.
 * Label names end in eight digits whose first two count down from ff, so the listings also fix the
 * order in which labels are made.
 */
#include "framework/script/compiler/tests/WordCompiler.h"
#include "framework/script/testing/ScriptHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::VM::Testing {
namespace {

using Detail::Instruction;

// A range test, which holds as long as the label opcodes stay together in the enum from Marker to
// JumpIfTrue32. Moving an opcode into or out of that range changes how Describe reads its b
// operand.
bool NamesLabel(Opcode opcode) noexcept { return opcode >= Opcode::Marker && opcode <= Opcode::JumpIfTrue32; }

/// One line per instruction, "name A B", a label operand by its name.
std::string Describe(ArrayViewOfType<const Instruction> code, const Detail::Bindings& registry) {
  std::string text;
  for (const Instruction& instruction : code) {
    const CStringView name = GetOpcodeName(static_cast<unsigned int>(instruction.opcode));
    text.append(name.GetData(), name.GetSize());
    if (NamesLabel(instruction.opcode)) {
      // Before linking, b is the 32-bit key of the label's name, and the registry gives the text
      // back.
      const CStringView label = registry.GetStaticString(Key32(static_cast<unsigned int>(instruction.b)));
      text += " " + std::string(label.GetData(), label.GetSize());
    } else {
      text += " " + std::to_string(instruction.a) + " " + std::to_string(instruction.b);
    }
    text += "\n";
  }
  return text;
}

class StatementsTest : public ::testing::Test {
 protected:
  StatementsTest() : compiler(new (Heap{}) WordCompiler(harness.GetPool())) {
    compiler->onProbe = [this](CompilerImpl::Scope& scope, CompilerImpl::Source&) {
      code = Describe(scope.GetCode().GetView(), scope.GetRegistry());
    };
  }

  /// The main code of text before the link step, taken by a final probe.
  std::string Code(const char* text) {
    // Stays in place if no probe is compiled, so a failed build cannot pass with the listing of an
    // earlier call.
    code = "(no probe)";
    harness.Source(L"main.txt", CStringView((std::string(text) + "\nprobe;").c_str()));
    Executable& executable = harness.Build(L"main.txt", *compiler);
    EXPECT_TRUE(executable) << text << ": " << harness.Error(L"main.txt").message;
    return code;
  }

  // Unlike Code, this appends nothing, so a text can fail at its very end, as "u8" does for want
  // of a semicolon.
  PublishedError Error(const char* text) {
    harness.Source(L"main.txt", CStringView(text));
    EXPECT_FALSE(harness.Build(L"main.txt", *compiler)) << text;
    return harness.Error(L"main.txt");
  }

  // Must stay declared before compiler, which is built from this harness's pool and released ahead
  // of it.
  ScriptHarness harness;
  Reference<WordCompiler> compiler;
  std::string code;
};

// The exit label takes ff and the else label fe, yet no exit_if marker is listed: with no else
// branch the two places coincide, and the Jump goes to the else marker.
TEST_F(StatementsTest, AnIfWithAnEmptyBlockMergesItsExitIntoTheElseMarker) {
  EXPECT_EQ(Code("if (u8) {}"),
            "PushConst 1 1\n"
            "JumpIfFalse8 elsefeffffff\n"
            "Jump elsefeffffff\n"
            "Marker elsefeffffff\n");
}

// The second if makes an else label (fd) but no exit label of its own; both taken branches jump to
// the first one. The last branch falls into the exit marker and needs no Jump. The condition's
// width picks the opcode: JumpIfFalse8 for the 1-byte u8, JumpIfFalse32 for the 4-byte i32.
TEST_F(StatementsTest, AnElseIfChainSharesOneExitMarker) {
  EXPECT_EQ(Code("if (u8) { tick; } else if (i32) { tick; } else { tick; }"),
            "PushConst 1 1\n"
            "JumpIfFalse8 elsefeffffff\n"
            "CallExternalFast 0 " + std::to_string(reinterpret_cast<std::uintptr_t>(&WordCompiler::Tick)) + "\n"
            "Jump exit_ifffffffff\n"
            "Marker elsefeffffff\n"
            "PushConst 4 1\n"
            "JumpIfFalse32 elsefdffffff\n"
            "CallExternalFast 0 " + std::to_string(reinterpret_cast<std::uintptr_t>(&WordCompiler::Tick)) + "\n"
            "Jump exit_ifffffffff\n"
            "Marker elsefdffffff\n"
            "CallExternalFast 0 " + std::to_string(reinterpret_cast<std::uintptr_t>(&WordCompiler::Tick)) + "\n"
            "Marker exit_ifffffffff\n");
}

TEST_F(StatementsTest, ASingleStatementIfJumpsToItsExit) {
  EXPECT_EQ(Code("if (i32) u8;"),
            "PushConst 4 1\n"
            "JumpIfFalse32 exit_ifffffffff\n"
            "PushConst 1 1\n"
            "DiscardVariable 1 1\n"
            "Marker exit_ifffffffff\n");
}

// The statement after a bare else used to follow the if statement, so it ran
// whatever the condition.
TEST_F(StatementsTest, AnElseWithOneStatementTakesItAsItsBranch) {
  // The block is empty here too, but code follows the else marker, so the exit keeps its own
  // marker and the Jump must skip the else branch.
  EXPECT_EQ(Code("if (u8) { } else u8;"),
            "PushConst 1 1\n"
            "JumpIfFalse8 elsefeffffff\n"
            "Jump exit_ifffffffff\n"
            "Marker elsefeffffff\n"
            "PushConst 1 1\n"
            "DiscardVariable 1 1\n"
            "Marker exit_ifffffffff\n");
}

// The first Jump enters at the test, so a false condition runs the body zero times, and each later
// pass costs one conditional jump. The string type's index depends on the environment, so the
// expected text reads it from the harness.
TEST_F(StatementsTest, WhileTestsAfterItsBody) {
  EXPECT_EQ(Code("while (u8) str;"),
            "Jump continuefeffffff\n"
            "Marker startffffffff\n"
            "intrinsicNullObject 0 " + std::to_string(harness.GetEnvironment()->GetString()->index) + "\n"
            "DiscardObject 8 8\n"
            "Marker continuefeffffff\n"
            "PushConst 1 1\n"
            "JumpIfTrue8 startffffffff\n");
}

TEST_F(StatementsTest, ForeachCallsOpBeginOnceAndOpNextBeforeEachPass) {
  // The iterator is the first global (an object, 8 bytes), i the second.
  std::string code = Code("foreach (i : i32) tick;");
  // Function addresses differ between runs, so they are cut from the listing. The searched text is
  // 19 characters long; erasing from at + 18 takes its last space and the address up to the line
  // end. The shortened line no longer matches, so the search moves on.
  for (std::size_t at = code.find("CallExternalFast 0 "); at != std::string::npos;
       at = code.find("CallExternalFast 0 ", at + 1))
    code.erase(at + 18, code.find('\n', at) - at - 18);
  EXPECT_EQ(code,
            "PushConst 4 1\n"
            "CallExternalFast 0\n"
            "AssignGlobalObject 1 0\n"
            "Marker continueffffffff\n"
            "PushGlobalObject 1 0\n"
            "PushGlobalByAdr 0 8\n"
            "intrinsicInt32Next 0 0\n"
            "JumpIfFalse8 donefeffffff\n"
            "CallExternalFast 0\n"
            "Jump continueffffffff\n"
            "Marker donefeffffff\n");
}

// Neither the block nor the increment "nothing" adds an instruction, which leaves the start and
// continue markers side by side.
TEST_F(StatementsTest, ForRunsItsIncrementAfterTheBodyAndBeforeTheTest) {
  EXPECT_EQ(Code("for (u8; i32; nothing) { {} }"),
            "PushConst 1 1\n"
            "Jump continuefeffffff\n"
            "Marker startffffffff\n"
            "Marker continuefeffffff\n"
            "PushConst 4 1\n"
            "JumpIfTrue32 startffffffff\n");
}

TEST_F(StatementsTest, AnExpressionStatementDropsItsValue) {
  EXPECT_EQ(Code("u8; nothing; i32;"),
            "PushConst 1 1\n"
            "DiscardVariable 1 1\n"
            "PushConst 4 1\n"
            "DiscardVariable 4 4\n");
}

struct StatementError {
  const char* text;
  const char* message;
};

// A condition must be 1 or 4 bytes wide: u8 and i32 compile in the tests above, while the 2-byte
// s16, the object str and the valueless nothing are refused. The loops accept neither break nor
// continue, and an if cannot be the unbraced body of a while.
TEST_F(StatementsTest, MalformedStatementsFailWithTheirMessage) {
  const StatementError cases[] = {
      // A 2-byte condition used to take the 32-bit jumps, which pop 4 bytes.
      {"if (s16) {}", "expected boolean expression"},
      {"while (s16) tick;", "expected boolean expression"},
      {"if (str) {}", "expected boolean expression"},
      {"if (nothing) {}", "expected boolean expression"},
      {"if () {}", "expected boolean expression"},
      {"u8", "expected semicolon"},
      {"u8 u8;", "expected semicolon"},
      {"for (u8) tick;", "expected semicolon"},
      {"for (u8; u8) tick;", "expected semicolon"},
      {"for (u8; u8; tick tick) tick;", "syntax error"},
      {"while (u8) { break; }", "keyword invalid here"},
      {"while (u8) { continue; }", "keyword invalid here"},
      {"while (u8) if (u8) tick;", "expected statement"},
      {"if (u8) {} else {} else {}", "expected statement"},
  };
  for (const StatementError& test : cases) EXPECT_EQ(Error(test.text).message, test.message) << test.text;
}

// Jumps find their target by label name, so a repeated name would be ambiguous. The first while
// takes ff and fe, the if inside it fd and fc, the second while fb and fa.
TEST_F(StatementsTest, LabelsOfOneCompilationNeverRepeat) {
  const std::string listing = Code("while (u8) { if (u8) {} } while (u8) {}");
  EXPECT_NE(listing.find("Marker startffffffff"), std::string::npos);
  EXPECT_NE(listing.find("Marker continuefeffffff"), std::string::npos);
  EXPECT_NE(listing.find("Marker elsefcffffff"), std::string::npos) << "exit_if took fd";
  EXPECT_NE(listing.find("Marker startfbffffff"), std::string::npos);
  EXPECT_NE(listing.find("Marker continuefaffffff"), std::string::npos);
}

// The counter is static and shared with the other tests, hence the reset. One tick stands outside
// the if and one inside, so a single run gives 2.
TEST_F(StatementsTest, BuildAndRunRunsTheInitialisationOnce) {
  WordCompiler::ticks = 0;
  harness.Source(L"main.txt", "tick; if (u8) { tick; }");
  Reference<Context> context = harness.BuildAndRun(L"main.txt", *compiler);
  EXPECT_NE(context.Get(), &AquireLibrary().GetNullContext());
  EXPECT_EQ(WordCompiler::ticks, 2u);
  EXPECT_TRUE(context->IsValid());
}

TEST_F(StatementsTest, AnIncludeLandsWhereItsDirectiveStands) {
  harness.Source(L"part.txt", "tick;");
  EXPECT_EQ(Code("u8;\n#include \"part.txt\"\nu8;"),
            "PushConst 1 1\n"
            "DiscardVariable 1 1\n"
            "CallExternalFast 0 " + std::to_string(reinterpret_cast<std::uintptr_t>(&WordCompiler::Tick)) + "\n"
            "PushConst 1 1\n"
            "DiscardVariable 1 1\n");
}

}  // namespace
}  // namespace Vantor::VM::Testing
