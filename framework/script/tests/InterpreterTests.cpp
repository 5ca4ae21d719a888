/*
 * Short instruction sequences run through the bytecode interpreter here, and the exact bytes they
 * leave on the value stack are checked along with the retain counts of objects they touch. The
 * opcode table interleaves a probe call that appends to a shared list while the code runs. The
 * fused-run tests execute their instructions side by side and compare the stack once at the end,
 * since a probe in between would part instructions meant to run as one. An executable gets its
 * main code first, then a context is made and run; a test using the probe must choose the watched
 * object and empty the list beforehand.
 */
#include "framework/script/ArrayIterator.h"
#include "framework/script/Error.h"
#include "framework/script/Int32Iterator.h"
#include "framework/script/String.h"
#include "framework/script/SwitchTable.h"
#include "framework/script/tests/Machine.h"

namespace Vantor::VM::Testing {
namespace {

/// What the probe saw after each instruction: the bytes above the globals
/// and the watched object's count, "hex #count".
std::vector<std::string> gSeen;
// A plain pointer, so that watching an object does not add to the count being measured. It must be
// set before any code containing the probe runs, because the probe dereferences it without a
// check.
const Object* gWatched = nullptr;

// Called by the interpreter as an external function, so it sees the stack exactly as the preceding
// instruction left it. Bytes are written in memory order with the high digit first: pushing the
// three bytes of 0x112233 reads "332211". With nothing above the globals the text is just " #1"
// for an object held once.
void Probe(Detail::ValueStack& stack) {
  std::string text;
  static const char kDigits[] = "0123456789abcdef";
  // The first 32 bytes are left out, so a change to a global does not show up here until the code
  // pushes that global by value. The loop simply does not run when the stack holds no more than
  // those bytes.
  for (unsigned int i = 8 + 24; i < stack.GetSize(); ++i) {
    text += kDigits[stack[i] >> 4];
    text += kDigits[stack[i] & 15];
  }
  gSeen.push_back(text + " #" + std::to_string(gWatched->GetRetainCount()));
}

class Interpreter : public Machine {
 protected:
  /// Runs the instructions with a probe after each; jump targets are
  /// indices into instructions.
  std::vector<std::string> Probed(const std::vector<Instruction>& instructions) {
    // The instruction at index i moves to 2i and its probe sits at 2i + 1, which is why a jump's
    // target is doubled: a jump to 3 must land on 6. A taken jump goes straight to its target and
    // skips the probe behind it, so it adds no entry to the result, while a jump not taken does.
    std::vector<Instruction> code;
    for (Instruction instruction : instructions) {
      if (IsJump(instruction.opcode)) instruction.b *= 2;
      code.push_back(instruction);
      code.push_back(Make(O::CallExternalFast, 0, reinterpret_cast<std::uintptr_t>(&Probe)));
    }
    SetMain(code);
    Detail::ContextImpl& context = NewContext();
    // The list is shared by every probed run, so entries of an earlier row would otherwise come
    // first in this one. It has to be emptied before Run, since the probe fills it during that
    // call.
    gSeen.clear();
    context.Run();
    EXPECT_TRUE(context.IsValid());
    return gSeen;
  }

  /// Compares the probes; "?" in place of the bytes checks the count only.
  static void Expect(const std::vector<std::string>& seen, const std::vector<std::string>& expected, const char* row) {
    // The assertion leaves this function when the lengths differ, because the loop indexes both
    // lists with the same i. A wrong number of entries usually means that a jump went the other
    // way. The caller goes on with its next row.
    ASSERT_EQ(seen.size(), expected.size()) << row;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      // An object or an address on the stack has bytes that change between runs, so those entries
      // are written "? #2". Skipping two characters leaves "#2", which is compared with the seen
      // text from its '#' on; hex digits never contain that character, so the search finds the
      // count.
      if (expected[i][0] == '?')
        EXPECT_EQ(seen[i].substr(seen[i].find('#')), expected[i].substr(2)) << row << ", instruction " << i;
      else
        EXPECT_EQ(seen[i], expected[i]) << row << ", instruction " << i;
    }
  }

  // The push takes a reference of its own: an object held once by the test reads #2 after it. The
  // instruction that consumes the entry has to give that reference back or move it into a slot.
  static Instruction PushOf(const Object& object) { return Naming(O::PushExternalObject, &object); }
};

// Objects are made once and shared by the rows, each held by one reference of the test, so a
// balanced row ends with a count of 1. What a row writes into an object stays for the following
// rows.
TEST_F(Interpreter, EveryOpcodeGroupLeavesExactStacksAndCounts) {
  const Reference<Counted> counted(new (Heap{}) Counted());
  const Reference<String> tempo(new (Heap{}) String(L"tempo")), same(new (Heap{}) String(L"tempo"));
  const Reference<String> alias(new (Heap{}) String());
  // Text and key disagree on purpose. The comparison of tempo with alias must give 1 although the
  // texts differ, and that with other must give 0 although other has the same text as alias; a
  // comparison of texts would fail the first of these.
  alias->SetText(L"other", Key32(L"tempo"));
  const Reference<String> other(new (Heap{}) String(L"other"));
  // Yields 0 and 1 and then ends. The third step in its row pushes 00 and leaves the loop variable
  // alone.
  const Reference<Detail::Int32Iterator> steps(new (Heap{}) Detail::Int32Iterator(2));
  const unsigned int value = counted->ValueOffset(), member = counted->ObjectOffset();
  const std::uint64_t stringIndex = mRegistry->GetString()->index;
  const std::uint64_t objectIndex = mRegistry->GetObject()->index;
  // Puts the four bytes of the float into the low half of a zeroed 64-bit operand, the part a
  // 4-byte PushConst pushes on a little-endian machine. 0.5f becomes 0x3F000000 and shows up in
  // the probe as 0000003f. Going through memcpy keeps the bit pattern, so that -0.0f stays
  // distinct from 0.0f.
  auto pi = [](float f) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &f, 4);
    return bits;
  };

  // One program with the trace it must leave. The watched object is the one whose count stands
  // after '#' in each entry; rows that touch no object still name one, because the probe reads a
  // count every time.
  struct Row {
    const char* name;
    const Object* watched;
    std::vector<Instruction> code;
    // One entry for each instruction that ran and did not jump away, in order of execution. In the
    // jump row five jumps are taken, so their entries are missing, and the entry " #1" belongs to
    // the JumpIfFalse8 that falls through after popping its 1.
    std::vector<std::string> seen;
  };
  // The 32-bit forms work on four bytes whatever their first operand says. In the globals row
  // optimisationAssignLocal32 is given 2, yet the stack shrinks from ten bytes to six; the bytes
  // 00000700 go to offset 16, and the next push reads them back. Local and global offsets name the
  // same bytes in main, which is why a global assigned at 16 can be overwritten as a local. The
  // jump row pushes 0x100 before JumpIfTrue32 to show that the whole word is tested, as its lowest
  // byte is zero.
  const Row rows[] = {
      {"constants of every size",
       counted.Get(),
       {Make(O::PushConst, 3, 0x112233), Make(O::optimisationPushConst8, 1, 0xAB),
        Make(O::optimisationPushConst32, 4, 0x01020304), Make(O::optimisationPushConst64, 8, 0x0102030405060708),
        Make(O::DiscardVariable, 16, 16), Make(O::PushPadding, 4), Make(O::DiscardVariable, 4, 4)},
       {"332211 #1", "332211ab #1", "332211ab04030201 #1", "332211ab040302010807060504030201 #1", " #1", "332211ab #1",
        " #1"}},
      {"globals by value, at 4 bytes and any size",
       counted.Get(),
       {Make(O::PushGlobalByValue, 4, 0), Make(O::optimisationPushGlobalByValue32, 4, 4), Make(O::AssignGlobal, 4, 16),
        Make(O::optimisationAssignGlobal32, 4, 20), Make(O::PushGlobalByValue, 8, 16), Make(O::PushLocalByValue, 2, 0),
        Make(O::optimisationPushLocalByValue32, 4, 0), Make(O::AssignLocal, 4, 16),
        Make(O::optimisationAssignLocal32, 2, 16), Make(O::PushGlobalByValue, 8, 16)},
       {"07000000 #1", "070000000000c03f #1", "07000000 #1", " #1", "0000c03f07000000 #1", "0000c03f070000000700 #1",
        "0000c03f07000000070007000000 #1", "0000c03f070000000700 #1", "0000c03f0700 #1",
        "0000c03f07000000070007000000 #1"}},
      {"objects in global and local slots, atomic and single-thread",
       counted.Get(),
       {PushOf(*counted), Make(O::AssignGlobalObject, 0, kCountedSlot), Make(O::PushGlobalObject, 0, kCountedSlot),
        Make(O::optimisationPushGlobalObjectST, 1, kCountedSlot), Make(O::PushLocalObject, 0, kCountedSlot),
        Make(O::optimisationPushLocalObjectST, 1, kCountedSlot), Make(O::DiscardObject),
        Make(O::AssignLocalObject, 0, kCountedSlot), Make(O::optimisationAssignGlobalObjectST, 1, kCountedSlot),
        Make(O::DiscardObject), Make(O::intrinsicNullObject, 0, objectIndex),
        Make(O::optimisationAssignLocalObjectST, 1, kCountedSlot)},
       {"? #2", " #2", "? #3", "? #4", "? #5", "? #6", "? #5", "? #4", "? #3", " #2", "? #2", " #1"}},
      {"members by value, by address and as objects",
       counted.Get(),
       {PushOf(*counted),
        Make(O::PushMemberByValue, 4, value),
        PushOf(*counted),
        Make(O::PushMemberByAdr, 0, value),
        Make(O::PushConst, 4, 5),
        Make(O::intrinsicAddAssignInt32),
        PushOf(*counted),
        Make(O::PushConst, 4, 9),
        Make(O::AssignMember, 4, value),
        PushOf(*counted),
        Make(O::PushMemberByValue, 4, value),
        PushOf(*counted),
        PushOf(*counted),
        Make(O::AssignMemberObject, 0, member),
        PushOf(*counted),
        Make(O::PushMemberObject, 0, member),
        Make(O::DiscardObject),
        PushOf(*counted),
        Make(O::intrinsicNullObject, 0, objectIndex),
        Make(O::AssignMemberObject, 0, member)},
       {"? #2",
        "2a000000 #1",
        "? #2",
        "? #1",
        "? #1",
        "2a000000 #1",
        "? #2",
        "? #2",
        "2a000000 #1",
        "? #2",
        "2a00000009000000 #1",
        "? #2",
        "? #3",
        "2a00000009000000 #2",
        "? #3",
        "? #3",
        "2a00000009000000 #2",
        "? #3",
        "? #3",
        "2a00000009000000 #1"}},
      {"jumps taken and not taken",
       counted.Get(),
       Labelled({Label("start"), Make(O::optimisationPushConst8, 1, 0), JumpTo(O::JumpIfFalse8, "false8 taken"),
                 Make(O::optimisationPushConst8, 1, 0xEE), Label("false8 taken"), Make(O::optimisationPushConst8, 1, 1),
                 JumpTo(O::JumpIfFalse8, "start"), Make(O::optimisationPushConst8, 1, 2),
                 JumpTo(O::JumpIfTrue8, "true8 taken"), Make(O::optimisationPushConst8, 1, 0xEE), Label("true8 taken"),
                 Make(O::optimisationPushConst32, 4, 0), JumpTo(O::JumpIfFalse32, "false32 taken"),
                 Make(O::optimisationPushConst8, 1, 0xEE), Label("false32 taken"),
                 Make(O::optimisationPushConst32, 4, 0x100), JumpTo(O::JumpIfTrue32, "true32 taken"),
                 Make(O::optimisationPushConst8, 1, 0xEE), Label("true32 taken"), JumpTo(O::Jump, "jump taken"),
                 Make(O::optimisationPushConst8, 1, 0xEE), Label("jump taken"), Make(O::optimisationPushConst8, 1, 0x77)}),
       {"00 #1", "01 #1", " #1", "02 #1", "00000000 #1", "00010000 #1", "77 #1"}},
      {"value and object comparisons",
       counted.Get(),
       {Make(O::PushConst, 3, 0x010203),
        Make(O::PushConst, 3, 0x010203),
        Make(O::intrinsicValueEqual, 0, 3),
        Make(O::PushConst, 3, 0x010203),
        Make(O::PushConst, 3, 0x010204),
        Make(O::intrinsicValueInequal, 0, 3),
        Make(O::PushConst, 4, 5),
        Make(O::PushConst, 4, 6),
        Make(O::optimisationValueEqual32),
        Make(O::PushConst, 4, 5),
        Make(O::PushConst, 4, 6),
        Make(O::optimisationValueInequal32),
        Make(O::PushConst, 8, 1ull << 40),
        Make(O::PushConst, 8, 1ull << 40),
        Make(O::optimisationValueEqual64),
        Make(O::PushConst, 8, 1ull << 40),
        Make(O::PushConst, 8, 1),
        Make(O::optimisationValueInequal64),
        PushOf(*counted),
        PushOf(*counted),
        Make(O::intrinsicObjectInequal)},
       {"030201 #1",
        "030201030201 #1",
        "01 #1",
        "01030201 #1",
        "01030201040201 #1",
        "0101 #1",
        "010105000000 #1",
        "01010500000006000000 #1",
        "010100 #1",
        "01010005000000 #1",
        "0101000500000006000000 #1",
        "01010001 #1",
        "010100010000000000010000 #1",
        "0101000100000000000100000000000000010000 #1",
        "0101000101 #1",
        "01010001010000000000010000 #1",
        "010100010100000000000100000100000000000000 #1",
        "010100010101 #1",
        "? #2",
        "? #3",
        "01010001010100 #1"}},
      {"String equality compares keys",
       tempo.Get(),
       {PushOf(*tempo), PushOf(*same), Make(O::intrinsicStringEqual), PushOf(*tempo), PushOf(*alias),
        Make(O::intrinsicStringEqual), PushOf(*tempo), PushOf(*other), Make(O::intrinsicStringEqual)},
       {"? #2", "? #2", "01 #1", "? #2", "? #2", "0101 #1", "? #2", "? #2", "010100 #1"}},
      {"Int32 steps and arithmetic",
       counted.Get(),
       {Make(O::PushGlobalByAdr, 0, 0),    Make(O::intrinsicPreIncInt32),     Make(O::PushGlobalByAdr, 0, 0),
        Make(O::intrinsicPostIncInt32),    Make(O::PushGlobalByAdr, 0, 0),    Make(O::intrinsicPreDecInt32),
        Make(O::PushGlobalByAdr, 0, 0),    Make(O::intrinsicPostDecInt32),    Make(O::DiscardVariable, 16, 16),
        Make(O::PushConst, 4, 0xFFFFFFFF), Make(O::PushConst, 4, 1),          Make(O::intrinsicInt32LessThan),
        Make(O::PushConst, 4, 1),          Make(O::PushConst, 4, 0xFFFFFFFF), Make(O::intrinsicInt32LessThan),
        Make(O::intrinsicAddInt32Pair),    Make(O::PushConst, 4, 6),          Make(O::intrinsicMulInt32Pair),
        Make(O::PushGlobalByAdr, 0, 0),    Make(O::PushConst, 4, 3),          Make(O::intrinsicAddAssignInt32),
        Make(O::PushGlobalByAdr, 0, 0),    Make(O::PushConst, 4, 4),          Make(O::intrinsicMulAssignInt32),
        Make(O::PushGlobalByAdr, 0, 0),    Make(O::PushConst, 4, 50),         Make(O::intrinsicSubtractAssignInt32),
        Make(O::PushGlobalByValue, 4, 0)},
       {"? #1",
        "08000000 #1",
        "? #1",
        "0800000008000000 #1",
        "? #1",
        "080000000800000008000000 #1",
        "? #1",
        "08000000080000000800000008000000 #1",
        " #1",
        "ffffffff #1",
        "ffffffff01000000 #1",
        "01000000 #1",
        "0100000001000000 #1",
        "0100000001000000ffffffff #1",
        "0100000000000000 #1",
        "01000000 #1",
        "0100000006000000 #1",
        "06000000 #1",
        "? #1",
        "? #1",
        "06000000 #1",
        "? #1",
        "? #1",
        "06000000 #1",
        "? #1",
        "? #1",
        "06000000 #1",
        "06000000f6ffffff #1"}},
      {"Float32 arithmetic; a zero divisor of either sign is 1",
       counted.Get(),
       {Make(O::PushConst, 4, pi(3.0f)),         Make(O::PushConst, 4, pi(0.5f)),  Make(O::intrinsicAddFloat32Pair),
        Make(O::PushConst, 4, pi(1.0f)),         Make(O::intrinsicSubFloat32Pair), Make(O::PushConst, 4, pi(4.0f)),
        Make(O::intrinsicMulFloat32Pair),        Make(O::PushConst, 4, pi(0.0f)),  Make(O::intrinsicDivFloat32Pair),
        Make(O::PushConst, 4, pi(-0.0f)),        Make(O::intrinsicDivFloat32Pair), Make(O::PushConst, 4, pi(2.0f)),
        Make(O::intrinsicDivFloat32Pair),        Make(O::PushGlobalByAdr, 0, 4),   Make(O::PushConst, 4, pi(2.0f)),
        Make(O::intrinsicAddAssignFloat32),      Make(O::PushGlobalByAdr, 0, 4),   Make(O::PushConst, 4, pi(3.0f)),
        Make(O::intrinsicMulAssignFloat32),      Make(O::PushGlobalByAdr, 0, 4),   Make(O::PushConst, 4, pi(0.5f)),
        Make(O::intrinsicSubtractAssignFloat32), Make(O::PushGlobalByValue, 4, 4)},
       {"00004040 #1",
        "000040400000003f #1",
        "00006040 #1",
        "000060400000803f #1",
        "00002040 #1",
        "0000204000008040 #1",
        "00002041 #1",
        "0000204100000000 #1",
        "00002041 #1",
        "0000204100000080 #1",
        "00002041 #1",
        "0000204100000040 #1",
        "0000a040 #1",
        "? #1",
        "? #1",
        "0000a040 #1",
        "? #1",
        "? #1",
        "0000a040 #1",
        "? #1",
        "? #1",
        "0000a040 #1",
        "0000a04000002041 #1"}},
      {"an Int32 foreach releases its iterator with each step",
       steps.Get(),
       {PushOf(*steps), Make(O::PushGlobalByAdr, 0, 16), Make(O::intrinsicInt32Next), Make(O::PushGlobalByValue, 4, 16),
        PushOf(*steps), Make(O::PushGlobalByAdr, 0, 16), Make(O::intrinsicInt32Next), Make(O::PushGlobalByValue, 4, 16),
        PushOf(*steps), Make(O::PushGlobalByAdr, 0, 16), Make(O::intrinsicInt32Next)},
       {"? #2", "? #2", "01 #1", "0100000000 #1", "? #2", "? #2", "010000000001 #1", "01000000000101000000 #1", "? #2",
        "? #2", "0100000000010100000000 #1"}},
      {"a null object, a cast kept and a cast to the null of the target",
       counted.Get(),
       {Make(O::intrinsicNullObject, 0, stringIndex), Naming(O::intrinsicObjectCast, mRegistry->GetString()),
        PushOf(*counted), Naming(O::intrinsicObjectCast, mCountedType),
        Naming(O::intrinsicObjectCast, mRegistry->GetString()), Make(O::intrinsicObjectInequal)},
       {"? #1", "? #1", "? #2", "? #2", "? #1", "00 #1"}},
      {"Data and opcodes past the table do nothing",
       counted.Get(),
       {Make(O::Data, 3, 7), Make(static_cast<Opcode>(89), 4, 4), Make(static_cast<Opcode>(200), 8, 8),
        Make(O::Marker, 0, 1)},
       {" #1", " #1", " #1", " #1"}},
  };
  // The fixture lives through the whole table, so the executable, its source paths and the
  // function layouts are renewed for each row before any code is set. The watched object comes
  // first, since the probe needs it as soon as the row runs.
  for (const Row& row : rows) {
    gWatched = row.watched;
    mExecutable = Executable::Create(*mRegistry);
    mExecutable->GetSourcePaths().Append(WString(L"main.txt"));
    mFunctionLayouts.clear();
    Expect(Probed(row.code), row.seen, row.name);
    // A context keeps the objects in its global slots alive. Dropping it here returns those
    // references before the next row, or the check after the loop, looks at a count.
    mContext = Reference<Context>();
  }
  // The member row takes the value from 42 to 47 by adding 5 through its address, then assigns 9.
  // The push of 42 at the start of that row holds only while no earlier row writes the member.
  EXPECT_EQ(counted->value, 9);
  // The member row also stores counted in its own object member, a reference to itself that would
  // keep the count at 2 for good. Its last instruction assigns a null object there, which breaks
  // the cycle, so that only the test's reference is left.
  EXPECT_EQ(counted->GetRetainCount(), 1u);
}

// "i++;", a comparison before its jump and a comparison with a constant
// before its jump run as one; each must leave what its instructions leave,
// also when a jump lands inside it or the stack is at its limit.
TEST_F(Interpreter, FusedRunsLeaveWhatTheirInstructionsLeave) {
  // The instructions go in without probes, adjacent to one another, so they can be fused. A pushed
  // 0xEE marks a path that must not be taken, and would appear in the final bytes if a branch went
  // wrong. Labels inside a sequence send a jump to an instruction that would otherwise be covered
  // by a fused step; the operands it needs are pushed before the jump.
  SetMain(Labelled({Make(O::PushGlobalByAdr, 0, 0),
                     Make(O::intrinsicPostIncInt32),
                     Make(O::DiscardVariable, 4, 4),
                     Make(O::PushGlobalByAdr, 0, 0),
                     Make(O::intrinsicPreDecInt32),
                     Make(O::DiscardVariable, 4, 4),
                     // a loop counting the Int32 at 16 up to 3
                     Label("count"),
                     Make(O::PushGlobalByAdr, 0, 16),
                     Make(O::intrinsicPreIncInt32),
                     Make(O::DiscardVariable, 4, 4),
                     Make(O::optimisationPushGlobalByValue32, 4, 16),
                     Make(O::optimisationPushConst32, 4, 3),
                     Make(O::intrinsicInt32LessThan),
                     JumpTo(O::JumpIfTrue32, "count"),
                     // -1 < 1, the jump on false not taken
                     Make(O::PushConst, 4, 0xFFFFFFFF),
                     Make(O::PushConst, 4, 1),
                     Make(O::intrinsicInt32LessThan),
                     JumpTo(O::JumpIfFalse32, "-1 not below 1"),
                     Make(O::optimisationPushConst8, 1, 0x11),
                     JumpTo(O::Jump, "7 < 7"),
                     Label("-1 not below 1"),
                     Make(O::optimisationPushConst8, 1, 0xEE),
                     // 7 < 7, the jump on false taken
                     Label("7 < 7"),
                     Make(O::optimisationPushGlobalByValue32, 4, 0),
                     Make(O::optimisationPushConst32, 4, 7),
                     Make(O::intrinsicInt32LessThan),
                     JumpTo(O::JumpIfFalse32, "7 not below 7"),
                     Make(O::optimisationPushConst8, 1, 0xEE),
                     Label("7 not below 7"),
                     Make(O::optimisationPushConst8, 1, 0x22),
                     // into the middle of a comparison with a constant: 2 < 1
                     Make(O::optimisationPushConst32, 4, 2),
                     Make(O::optimisationPushConst32, 4, 1),
                     JumpTo(O::Jump, "compare 2 and 1"),
                     Make(O::optimisationPushConst32, 4, 100),
                     Label("compare 2 and 1"),
                     Make(O::intrinsicInt32LessThan),
                     JumpTo(O::JumpIfTrue32, "into a step"),
                     Make(O::optimisationPushConst8, 1, 0x33),
                     // into the middle of a step, on the address pushed before the jump
                     Label("into a step"),
                     Make(O::PushGlobalByAdr, 0, 0),
                     JumpTo(O::Jump, "step"),
                     Make(O::PushGlobalByAdr, 0, 16),
                     Label("step"),
                     Make(O::intrinsicPostDecInt32),
                     Make(O::DiscardVariable, 4, 4),
                     Make(O::optimisationPushGlobalByValue32, 4, 0),
                     Make(O::optimisationPushGlobalByValue32, 4, 16),
                     // into a variable's comparison with a constant at the constant: 5 < 9
                     Make(O::optimisationPushConst32, 4, 5),
                     JumpTo(O::Jump, "the constant 9"),
                     Make(O::optimisationPushGlobalByValue32, 4, 0),
                     Label("the constant 9"),
                     Make(O::optimisationPushConst32, 4, 9),
                     Make(O::intrinsicInt32LessThan),
                     JumpTo(O::JumpIfTrue32, "5 below 9"),
                     Make(O::optimisationPushConst8, 1, 0xEE),
                     Label("5 below 9"),
                     Make(O::optimisationPushConst8, 1, 0x44),
                     // a step running into a marker
                     Make(O::PushGlobalByAdr, 0, 16),
                     Make(O::intrinsicPostIncInt32),
                     Make(O::DiscardVariable, 4, 4),
                     Make(O::Marker),
                     Make(O::optimisationPushGlobalByValue32, 4, 16)}));
  Detail::ContextImpl& context = NewContext();
  context.Run();
  EXPECT_TRUE(context.IsValid());
  // The Int32 at 0 starts at 7, goes to 8 and back, and drops to 6 in the step entered in its
  // middle. Read in order: 11 for -1 < 1, 22 for 7 not below 7, 33 for 2 not below 1, then 6, then
  // 3 from the counting loop, 44 for 5 < 9, and 4 after the last step has raised the Int32 at 16.
  EXPECT_EQ(Above(context), "11223306000000030000004404000000");

  // A comparison with a constant whose push crosses the limit aborts at the
  // comparison, as it would unfused.
  mExecutable = Executable::Create(*mRegistry);
  mExecutable->GetSourcePaths().Append(WString(L"main.txt"));
  // The padding is two bytes short of the limit, so the four-byte constant crosses it. The last
  // operand of Make is the source line, numbered 1 to 4 here, so that the error tells which
  // instruction stopped the run. The jump target does not matter, since the jump is not reached.
  SetMain({Make(O::PushPadding, Context::kStackCapacity - kBase - 2, 0, 1), Make(O::optimisationPushConst32, 4, 5, 2),
           Make(O::intrinsicInt32LessThan, 0, 0, 3), Make(O::JumpIfTrue32, 0, 0, 4)});
  const LogCapture log;
  Detail::ContextImpl& crowded = NewContext();
  crowded.Run();
  EXPECT_FALSE(crowded.IsValid());
  Object* error = crowded.GetError();
  // The casts below are unchecked, so the test stops here unless there is an error object and it
  // really is an Error.
  ASSERT_TRUE(error && error->IsA<Error>());
  EXPECT_STREQ(static_cast<Error&>(*error).GetMessage().GetData(), "stack overflow");
  // The overflow has to be reported at 3, the comparison, and not at 2, the push that crossed the
  // limit. A fused step that blamed its first instruction would fail here.
  EXPECT_EQ(static_cast<Error&>(*error).GetSource().line, 3u);
}

// "v op= w;" and a foreach step with its jump run as one too; the iterator's
// count is the same after a fused step as after the instructions.
TEST_F(Interpreter, FusedOpAssignsAndIterationsLeaveWhatTheirInstructionsLeave) {
  // Yields 0, 1, 2 and 3, so the loop body runs four times and a fifth step finds the end. The
  // fifth step does not write the variable at 20, which therefore still holds 3 when it is pushed
  // at the end.
  const Reference<Detail::Int32Iterator> steps(new (Heap{}) Detail::Int32Iterator(4));
  // The iterator is assigned to the slot, and every step pushes it from there again, because a
  // step consumes the reference it is given. The jump to "next" enters after both operands have
  // been pushed, so its first step runs on the stack that the loop head would have built. The
  // variable is added to the Int32 at 0 in the body, which makes a skipped or repeated step
  // visible in the sum.
  SetMain(Labelled({Make(O::PushGlobalByAdr, 0, 0),
           Make(O::optimisationPushConst32, 4, 5),
           Make(O::intrinsicAddAssignInt32),
           Make(O::PushGlobalByAdr, 0, 16),
           Make(O::optimisationPushConst32, 4, 3),
           Make(O::intrinsicAddAssignInt32),
           Make(O::PushGlobalByAdr, 0, 16),
           Make(O::optimisationPushGlobalByValue32, 4, 0),
           Make(O::intrinsicMulAssignInt32),
           Make(O::PushGlobalByAdr, 0, 4),
           Make(O::optimisationPushLocalByValue32, 4, 4),
           Make(O::intrinsicAddAssignFloat32),
           // the iterator into the object slot, its first step taken
           // unfused by a jump into the middle of the iteration
           Naming(O::PushExternalObject, steps.Get()),
           Make(O::AssignGlobalObject, 0, kCountedSlot),
           Make(O::optimisationPushGlobalObjectST, 1, kCountedSlot),
           Make(O::PushGlobalByAdr, 0, 20),
           JumpTo(O::Jump, "next"),
           // the loop, adding each value to the Int32 at 0
           Label("loop"),
           Make(O::optimisationPushGlobalObjectST, 1, kCountedSlot),
           Make(O::PushGlobalByAdr, 0, 20),
           Label("next"),
           Make(O::intrinsicInt32Next),
           JumpTo(O::JumpIfFalse8, "done"),
           Make(O::PushGlobalByAdr, 0, 0),
           Make(O::optimisationPushGlobalByValue32, 4, 20),
           Make(O::intrinsicAddAssignInt32),
           JumpTo(O::Jump, "loop"),
           Label("done"),
           Make(O::optimisationPushGlobalByValue32, 4, 0),
           Make(O::optimisationPushGlobalByValue32, 4, 16),
           Make(O::optimisationPushGlobalByValue32, 4, 20),
           Make(O::optimisationPushGlobalByValue32, 4, 4)}));
  Detail::ContextImpl& context = NewContext();
  context.Run();
  EXPECT_TRUE(context.IsValid());
  // 7 + 5 + 0 + 1 + 2 + 3; 3 * 12; the last value 3; 1.5 + 1.5.
  EXPECT_EQ(Above(context), "12000000240000000300000000004040");
  // Read while the context is still alive, so its slot counts. Five pushes of the iterator took
  // place in the loop; a step that failed to release one, or released it twice, would move this
  // away from 2.
  EXPECT_EQ(steps->GetRetainCount(), 2u) << "the test and the slot";
}

// A for loop's step that runs (over its marker, or not) into a variable's
// comparison with a constant takes the comparison and its jump in the same
// step; a jump into the comparison still finds it.
TEST_F(Interpreter, AStepIntoItsLoopsComparisonLeavesWhatItsInstructionsLeave) {
  // The Int32 at 16 and the local at 20 both start at 0. The first loop steps before it compares,
  // so it ends with 4 stored, and the last loop continues from that value: 4 and 5 are below 6, 6
  // is not. The middle part runs its step once, since -1 < 0 is true and the jump on false falls
  // through to push 55.
  SetMain(Labelled({// the Int32 at 16 counted up to 4, the step running into a marker
                     Label("count to 4"), Make(O::PushGlobalByAdr, 0, 16), Make(O::intrinsicPostIncInt32),
                     Make(O::DiscardVariable, 4, 4), Make(O::Marker), Make(O::optimisationPushGlobalByValue32, 4, 16),
                     Make(O::optimisationPushConst32, 4, 4), Make(O::intrinsicInt32LessThan),
                     JumpTo(O::JumpIfTrue32, "count to 4"),
                     // the local at 20 stepped down to -1, the jump on false not taken
                     Make(O::PushLocalByAdr, 0, 20), Make(O::intrinsicPreDecInt32), Make(O::DiscardVariable, 4, 4),
                     Make(O::optimisationPushLocalByValue32, 4, 20), Make(O::optimisationPushConst32, 4, 0),
                     Make(O::intrinsicInt32LessThan), JumpTo(O::JumpIfFalse32, "count to 6"),
                     Make(O::optimisationPushConst8, 1, 0x55),
                     // entered at its comparison, the Int32 at 16 counted on to 6
                     Label("count to 6"), JumpTo(O::Jump, "compare with 6"), Label("step to 6"),
                     Make(O::PushGlobalByAdr, 0, 16), Make(O::intrinsicPostIncInt32), Make(O::DiscardVariable, 4, 4),
                     Label("compare with 6"), Make(O::optimisationPushGlobalByValue32, 4, 16),
                     Make(O::optimisationPushConst32, 4, 6), Make(O::intrinsicInt32LessThan),
                     JumpTo(O::JumpIfTrue32, "step to 6"), Make(O::optimisationPushConst8, 1, 0x66),
                     Make(O::optimisationPushGlobalByValue32, 4, 16), Make(O::optimisationPushGlobalByValue32, 4, 20)}));
  Detail::ContextImpl& context = NewContext();
  context.Run();
  EXPECT_TRUE(context.IsValid());
  // 55 and 66 show that both fall-through paths were reached once, followed by 6 and -1 as Int32
  // values. The local at 20 is read through a global push, which works because main's locals and
  // globals are the same bytes.
  EXPECT_EQ(Above(context), "556606000000ffffffff");
}

// A loop body whose last statement is "v op= w;" runs into the loop's step,
// its comparison and its jump back, which lands past the body's marker, as
// one step; a jump into the step still finds it.
TEST_F(Interpreter, AnOpAssignIntoItsLoopsStepLeavesWhatItsInstructionsLeave) {
  // Both loops are entered away from their heads, the first at its test and the second at its
  // step, so the first pass runs through only a part of the sequence and later passes through the
  // whole of it. The second loop compares with 0xFFFFFFFD, which is -3, and jumps back on false:
  // -1, -2 and -3 are not below -3 and each adds 3, while -4 is and ends the loop. The first loop
  // leaves 5 at offset 16, where the second starts adding.
  SetMain(Labelled({// the Int32 at 0 (7) summing the one at 16 while it counts up to 5
                     JumpTo(O::Jump, "test to 5"), Label("sum"), Make(O::Marker), Make(O::PushGlobalByAdr, 0, 0),
                     Make(O::optimisationPushGlobalByValue32, 4, 16), Make(O::intrinsicAddAssignInt32),
                     Make(O::PushGlobalByAdr, 0, 16), Make(O::intrinsicPostIncInt32), Make(O::DiscardVariable, 4, 4),
                     Label("test to 5"), Make(O::Marker), Make(O::optimisationPushGlobalByValue32, 4, 16),
                     Make(O::optimisationPushConst32, 4, 5), Make(O::intrinsicInt32LessThan),
                     JumpTo(O::JumpIfTrue32, "sum"),
                     // entered at its step, the local at 20 stepped down to -4 and
                     // 3 added to the local at 16 (main's frame is the globals) for
                     // each of -1, -2 and -3
                     JumpTo(O::Jump, "step down"), Label("add 3"), Make(O::Marker), Make(O::PushLocalByAdr, 0, 16),
                     Make(O::optimisationPushConst32, 4, 3), Make(O::intrinsicAddAssignInt32), Label("step down"),
                     Make(O::PushLocalByAdr, 0, 20), Make(O::intrinsicPreDecInt32), Make(O::DiscardVariable, 4, 4),
                     Make(O::optimisationPushLocalByValue32, 4, 20), Make(O::optimisationPushConst32, 4, 0xFFFFFFFD),
                     Make(O::intrinsicInt32LessThan), JumpTo(O::JumpIfFalse32, "add 3"),
                     Make(O::optimisationPushGlobalByValue32, 4, 0), Make(O::optimisationPushLocalByValue32, 4, 20),
                     Make(O::optimisationPushLocalByValue32, 4, 16)}));
  Detail::ContextImpl& context = NewContext();
  context.Run();
  EXPECT_TRUE(context.IsValid());
  // 7 + 0 + 1 + 2 + 3 + 4; -4; 5 + 3 * 3.
  EXPECT_EQ(Above(context), "11000000fcffffff0e000000");
}

// Two 4-byte pushes, and an operation whose result a 4-byte assignment
// takes, run as one step each.
TEST_F(Interpreter, FusedPushesAndAssignedResultsLeaveWhatTheirInstructionsLeave) {
  // Copies the float's bits into a 32-bit word before widening, so the upper half of the operand
  // is zero: 2.0f gives 0x40000000.
  auto bits = [](float f) {
    std::uint32_t word = 0;
    std::memcpy(&word, &f, 4);
    return std::uint64_t{word};
  };
  // Operand order matters for the divisions: the value pushed first is divided by the one on top,
  // so 1.5 pushed before 2 gives 0.75. The jumps pass over a 100 and an 0xEE that lie between a
  // sequence's first push and its remainder; were either run, the sum in the local at 20 or the
  // first bytes of the result would differ. The quotient overwrites the Int32 at 0, so that global
  // holds float bits from then on.
  SetMain(Labelled({Make(O::optimisationPushGlobalByValue32, 4, 0), Make(O::optimisationPushConst32, 4, 5),
                     Make(O::intrinsicAddInt32Pair), Make(O::optimisationAssignGlobal32, 4, 16),
                     Make(O::optimisationPushConst32, 4, 2), Make(O::optimisationPushGlobalByValue32, 4, 16),
                     Make(O::intrinsicMulInt32Pair), Make(O::optimisationPushConst32, 4, 3),
                     JumpTo(O::Jump, "add 3"), Make(O::optimisationPushConst32, 4, 100),
                     // 24 + 3 into the local at 20
                     Label("add 3"), Make(O::intrinsicAddInt32Pair), Make(O::optimisationAssignLocal32, 4, 20),
                     Make(O::optimisationPushLocalByValue32, 4, 4), Make(O::optimisationPushConst32, 4, bits(2.0f)),
                     Make(O::intrinsicDivFloat32Pair), Make(O::optimisationPushConst32, 4, bits(0.0f)),
                     Make(O::intrinsicDivFloat32Pair), Make(O::optimisationAssignGlobal32, 4, 0),
                     // into the middle of two pushes
                     JumpTo(O::Jump, "push 9"), Make(O::optimisationPushConst32, 4, 0xEE), Label("push 9"),
                     Make(O::optimisationPushConst32, 4, 9), Make(O::optimisationPushGlobalByValue32, 4, 16),
                     Make(O::optimisationPushGlobalByValue32, 4, 20), Make(O::optimisationPushGlobalByValue32, 4, 0)}));
  Detail::ContextImpl& context = NewContext();
  context.Run();
  EXPECT_TRUE(context.IsValid());
  // 9, then 7 + 5, 2 * 12 + 3 and 1.5 / 2 / (0 taken as 1).
  EXPECT_EQ(Above(context), "090000000c0000001b0000000000403f");
}

TEST_F(Interpreter, ArrayForeachStepsCopyElementsAndEndOnTheNullValue) {
  // Each value is a single decimal digit, so putting "0" before its decimal text gives its hex
  // byte. A value of 10 or more would break the expected strings built below. The array outlives
  // every run, as the iterators merely point into it.
  const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const Reference<Counted> first(new (Heap{}) Counted()), second(new (Heap{}) Counted());
  Vantor::Object* const elements[2] = {first.Get(), second.Get()};
  struct Case {
    const char* name;
    Opcode opcode;
    std::uint64_t b;
    unsigned int size;
  };
  // The general opcode takes the element size from its second operand, here 2, while the
  // fixed-width ones are passed 0 there. The size field drives the test itself: the number of
  // steps, the width pushed back and the expected text.
  const Case cases[] = {{"general form of 2-byte elements", O::intrinsicIntegralArrayNext, 2, 2},
                        {"4 bytes", O::optimisationIntegral4ArrayNext, 0, 4},
                        {"8 bytes", O::optimisationIntegral8ArrayNext, 0, 8}};
  for (const Case& test : cases) {
    const Reference<Detail::IntegralArrayIterator> iterator(new (Heap{}) Detail::IntegralArrayIterator());
    // The range is half open, with the end one past the last byte. Eight bytes give four, two or
    // one elements, with nothing left over for any of the sizes used.
    iterator->cursor = bytes;
    iterator->end = bytes + 8;
    std::vector<Instruction> code;
    // The bound is inclusive to run one step more than there are elements, so the end is tested
    // too. Each step pushes the iterator again, as the operation consumes that reference, and then
    // copies the variable onto the stack as a record of what the step left in it.
    for (unsigned int step = 0; step <= 8 / test.size; ++step) {
      code.push_back(Naming(O::PushExternalObject, iterator.Get()));
      code.push_back(Make(O::PushGlobalByAdr, 0, 16));
      code.push_back(Make(test.opcode, 0, test.b));
      code.push_back(Make(O::PushGlobalByValue, test.size, 16));
    }
    mExecutable = Executable::Create(*mRegistry);
    SetMain(code);
    Detail::ContextImpl& context = NewContext();
    context.Run();
    // For 2-byte elements the text is 010102, 010304, 010506, 010708 and finally 000708: a 01 and
    // the element for each successful step, then 00 and the last element once more, because the
    // end leaves an integral variable unchanged.
    std::string expected;
    for (unsigned int at = 0; at < 8; at += test.size) {
      expected += "01";
      for (unsigned int i = 0; i < test.size; ++i) expected += "0" + std::to_string(bytes[at + i]);
    }
    expected += "00";
    for (unsigned int i = 0; i < test.size; ++i) expected += "0" + std::to_string(bytes[8 - test.size + i]);
    EXPECT_EQ(Above(context), expected) << test.name << ": the variable keeps the last element";
    // One reference is pushed per step, the failing last one included, so a count of 1 shows that
    // reaching the end releases the iterator as well.
    EXPECT_EQ(iterator->GetRetainCount(), 1u) << test.name;
  }

  // Both opcodes run the same program and must agree on every count. Unlike the integral forms,
  // these store an object into the variable at the end, too, which means retaining the new object
  // and releasing the one that was there.
  for (const Opcode opcode : {O::intrinsicObjectArrayNext, O::optimisationObjectArrayNextST}) {
    const Reference<Counted> null(new (Heap{}) Counted());
    const Reference<Detail::ObjectArrayIterator> iterator(new (Heap{}) Detail::ObjectArrayIterator());
    // The iterator gets a reference of its own to the null value, taken by hand here because the
    // assignment below is given the bare pointer. The final count of 3 includes it.
    null->Retain();
    iterator->null = null.Get();
    iterator->cursor = elements;
    iterator->end = elements + 2;
    std::vector<Instruction> code;
    for (unsigned int step = 0; step < 3; ++step) {
      code.push_back(Naming(O::PushExternalObject, iterator.Get()));
      code.push_back(Make(O::PushGlobalByAdr, 0, kCountedSlot));
      code.push_back(Make(opcode));
      code.push_back(Make(O::PushGlobalByValue, 8, kCountedSlot));
      // The probe runs once per step, after the variable's eight bytes have been copied to the
      // stack. That copy is a plain value which holds no reference, so it is removed with
      // DiscardVariable; DiscardObject would release an object nobody retained for it. The step
      // results stay below, which is why the entries begin with 01, 0101 and 010100.
      code.push_back(Naming(O::CallExternalFast, reinterpret_cast<const void*>(&Probe)));
      code.push_back(Make(O::DiscardVariable, 8, 8));
    }
    mExecutable = Executable::Create(*mRegistry);
    SetMain(code);
    gWatched = first.Get();
    gSeen.clear();
    Detail::ContextImpl& context = NewContext();
    context.Run();
    // Stops the test before the entries are indexed if a step did not reach its probe.
    ASSERT_EQ(gSeen.size(), 3u);
    // Renders the bytes of the pointer itself, in memory order, just as the probe does with the
    // copy on the stack. The parameter is an Object pointer, the type the elements are stored as,
    // so the address compared is that of the Object part.
    auto address = [](const Vantor::Object* object) {
      std::string text;
      const auto* bytes = reinterpret_cast<const unsigned char*>(&object);
      static const char kDigits[] = "0123456789abcdef";
      for (unsigned int i = 0; i < 8; ++i) text += std::string{kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
      return text;
    };
    // The count of 2 is the test's reference and the variable's. After the second step it falls to
    // 1, as storing the second element releases the first.
    EXPECT_EQ(gSeen[0], "01" + address(first.Get()) + " #2");
    EXPECT_EQ(gSeen[1], "0101" + address(second.Get()) + " #1") << "the first element left the variable";
    EXPECT_EQ(gSeen[2], "010100" + address(null.Get()) + " #1") << "the end stores the null value";
    // The second element held a reference from the variable during its step, which the store of
    // the null value at the end gave back.
    EXPECT_EQ(second->GetRetainCount(), 1u);
    EXPECT_EQ(null->GetRetainCount(), 3u) << "test, iterator and variable";
    EXPECT_EQ(iterator->GetRetainCount(), 1u);
    // The loop variable is a global slot, so its reference to the null value ends with the
    // context, and the count goes from 3 to 2, leaving the test and the iterator.
    mContext = Reference<Context>();
    EXPECT_EQ(null->GetRetainCount(), 2u) << "the global slot is released with the context";
  }
}

// The table holds the key 2 twice with different targets, and its last entry serves as the default
// whatever its own key is. The value 2 must take the earlier entry and push 02; 9 matches nothing
// and goes to the last, pushing 03. 0x102 checks that the 32-bit form compares the whole value,
// since its lowest byte alone would match 2.
TEST_F(Interpreter, SwitchesTakeTheFirstMatchOrTheLastEntry) {
  struct Case {
    Opcode opcode;
    unsigned int a;
    std::uint64_t value;
    const char* taken;
  };
  const Case cases[] = {
      {O::Switch8, 1, 2, "02"}, {O::Switch8, 1, 9, "03"}, {O::Switch32, 4, 1, "01"}, {O::Switch32, 4, 0x102, "03"}};
  for (const Case& test : cases) {
    mExecutable = Executable::Create(*mRegistry);
    const Reference<Detail::SwitchTable> table(new (Heap{}) Detail::SwitchTable(mExecutable->GetMainCode()));
    // The targets are the pushes at indices 3, 5 and 7. The first two are followed by Quit so that
    // they do not run on into the next one, and the last runs off the end of the code. The switch
    // also has to pop its operand, as the expected text is a single byte.
    SetMain({Make(O::PushConst, test.a, test.value), Naming(test.opcode, table.Get()), Make(O::Marker),
             Make(O::optimisationPushConst8, 1, 1), Make(O::Quit), Make(O::optimisationPushConst8, 1, 2), Make(O::Quit),
             Make(O::optimisationPushConst8, 1, 3)});
    const Detail::Code& code = mExecutable->GetMainCode();
    auto at = [&](unsigned int index) { return reinterpret_cast<std::uintptr_t>(code.GetData() + index); };
    // Entries hold absolute addresses of instructions, so they can be filled in only once SetMain
    // has put the code in place, and they must be there before the context runs. Setting the code
    // again would call for new addresses.
    table->GetEntries() = {{1, at(3)}, {2, at(5)}, {2, at(3)}, {0, at(7)}};
    Detail::ContextImpl& context = NewContext();
    context.Run();
    EXPECT_EQ(Above(context), test.taken) << test.value;
    EXPECT_TRUE(context.IsValid());
  }
}

}  // namespace
}  // namespace Vantor::VM::Testing
