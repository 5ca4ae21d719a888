/*
 * Links small hand-made programs and checks what the link leaves behind: rewritten instructions,
 * resolved jump and switch targets, layout bytes, or the error thrown. The fixture supplies a
 * registry and an executable over it; a test appends instructions, calls Link and then reads the
 * code back, either as a text listing or slot by slot. Operand B may hold a label, a symbol key or
 * an address before the link, so tests take care that the records they name outlive it. Nothing
 * here runs the linked code.
 */
#include "framework/script/Error.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/Stack.h"
#include "framework/script/SwitchTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Vantor::VM::Detail {
namespace {

// The body is empty because the tests need just a distinct address to stand in operand B of
// CallExternalFast.
void CastStub(ValueStack&) {}

// Swaps the global string-to-key cast for CastStub during each test, so that a test can name the
// cast by an address it knows.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cast is a process-wide global. It is saved here and put back in TearDown, which also
    // runs after a failed assertion, so later tests see the former value.
    mPrevious = gStringToKey32;
    gStringToKey32 = CastStub;
  }
  void TearDown() override { gStringToKey32 = mPrevious; }

  /// A script function of result type, with a body.
  ScriptFunction& Function(const char* name, const Type* result, unsigned char flags = 0) {
    // Callers hold this reference while they add further functions, so a record must not move when
    // another is added.
    ScriptFunction& function = mExecutable->AddScriptFunction(kGlobalNamespace, Key32(name));
    function.text = name;
    function.result = {result};
    function.variant = flags;
    function.code.Append({1, 0, Opcode::Return, 0, 0});
    // Return names its own function record in B; the link reads the result type there to choose
    // the form. With an Int32 result it becomes optimisationReturn32.
    function.code[0].SetPointer(&function);
    return function;
  }

  /// The main code's listing after the link.
  std::string Linked(const std::vector<Instruction>& code) {
    // Appends to whatever the main code already holds, so a second call on the same executable
    // would list the earlier instructions too.
    for (const Instruction& instruction : code) mExecutable->GetMainCode().Append(instruction);
    mExecutable->Link({}, {});
    return ListCode(mExecutable->GetMainCode().GetView()).GetData();
  }

  // Decimal, because the listing prints operand B in decimal.
  static std::string Pointer(const void* pointer) { return std::to_string(reinterpret_cast<std::uintptr_t>(pointer)); }

  // Members are built in this order and destroyed in reverse: the executable needs the registry,
  // and the library has to outlast both.
  Reference<Library, false> mLibrary{&AquireLibrary()};
  Reference<Bindings> mRegistry = Bindings::Create();
  Reference<ExecutableImpl> mExecutable = Executable::Create(*mRegistry);
  FastBinderEntry mPrevious = nullptr;
};

Instruction Make(Opcode opcode, unsigned int a = 0, std::uint64_t b = 0, unsigned short line = 1) {
  return {line, 0, opcode, a, b};
}

/// An instruction naming a function record in B.
Instruction Naming(Opcode opcode, const Function& function, unsigned int a = 0) {
  Instruction instruction = Make(opcode, a);
  instruction.SetPointer(&function);
  return instruction;
}

/// A script function outside any executable, with a one-instruction body.
ScriptFunction Standalone(const Type* result, unsigned char flags = 0) {
  // The caller must keep the returned record in a named variable, as its address goes into the
  // instructions and into the expected text. The Quit gives it a body; a CallFn of a record
  // without code fails the link.
  ScriptFunction function;
  function.result = {result};
  function.variant = flags;
  function.code.Append(Make(Opcode::Quit));
  return function;
}

TEST_F(LinkTest, EveryOptimiserRule) {
  const Reference<String> text(new (Heap{}) String(L"tempo"));
  const SymbolKey textKey = MakeSymbolKey(kGlobalNamespace, Key32("kTempo"));
  // The name given here must be the one hashed into textKey, since the instruction finds the
  // object by that symbol key alone.
  mRegistry->RegisterExternalObject(mRegistry->GetString(), kGlobalNamespace, "kTempo", *text, true);
  const Reference<String> other(new (Heap{}) String(L"x"));
  const SymbolKey otherKey = MakeSymbolKey(kGlobalNamespace, Key32("kOther"));
  mRegistry->RegisterExternalObject(mRegistry->GetString(), kGlobalNamespace, "kOther", *other, true);
  const std::uint64_t cast = reinterpret_cast<std::uintptr_t>(CastStub);
  // The folded constant is the key of the string's text "tempo", not of its registered name
  // "kTempo".
  const std::string key = std::to_string(Key32(L"tempo").GetValue());
  const Type* iterator = mRegistry->GetTypes({kGlobalNamespace, Key32("Int32Iterator")}, 1)[0].Get();
  // These records stay alive through the whole loop, because the rows hold their addresses both in
  // B and in the expected listings. The last two have the same result type and differ just in the
  // flag, which therefore decides the form of the call.
  const ScriptFunction ofVoid = Standalone(mRegistry->GetVoid()), ofByte = Standalone(mRegistry->GetUInt8()),
                       ofInt = Standalone(mRegistry->GetInt32()), ofFloat = Standalone(mRegistry->GetFloat32()),
                       ofString = Standalone(mRegistry->GetString()), ofIterator = Standalone(iterator),
                       ofKey = Standalone(mRegistry->GetKey32()),
                       values = Standalone(mRegistry->GetVoid(), ScriptFunction::kFrameWithoutObjects),
                       objects = Standalone(mRegistry->GetVoid());

  // One program and its expected listing, without the closing Quit that the link adds to main
  // code.
  struct Row {
    const char* name;
    std::vector<Instruction> code;
    std::string listing;
  };
  using O = Opcode;
  // Order matters in these rules. A 4-byte push followed by a 4-byte discard disappears, but with
  // an 8-byte discard both stay and the push takes its 32-bit form. Once a pair has gone, its
  // neighbours meet: the external String and the cast around it still fold into one constant. An
  // address of cast + 1 is not the known cast, so that call stays and the push before it gets the
  // object's address in place of the symbol key.
  const Row rows[] = {
      {"constants by size",
       {Make(O::PushConst, 8, 1), Make(O::PushConst, 4, 2), Make(O::PushConst, 1, 3), Make(O::PushConst, 3, 4)},
       "optimisationPushConst64 8 1\noptimisationPushConst32 4 2\noptimisationPushConst8 1 3\nPushConst 3 4\n"},
      {"a String cast to Key32 folds into its key",
       {Make(O::PushExternalObject, 0, textKey), Make(O::CallExternalFast, 0, cast)},
       "optimisationPushConst32 0 " + key + "\n"},
      {"another call after a String stays",
       {Make(O::PushExternalObject, 0, otherKey), Make(O::CallExternalFast, 0, cast + 1)},
       "PushExternalObject 0 " + Pointer(other.Get()) + "\nCallExternalFast 0 " + std::to_string(cast + 1) + "\n"},
      {"4-byte transfers",
       {Make(O::PushGlobalByValue, 4, 8), Make(O::AssignGlobal, 4, 8), Make(O::PushLocalByValue, 4, 12),
        Make(O::AssignLocal, 4, 12), Make(O::PushLocalByValue, 8, 16), Make(O::AssignGlobal, 1, 0)},
       "optimisationPushGlobalByValue32 4 8\noptimisationAssignGlobal32 4 8\noptimisationPushLocalByValue32 4 "
       "12\noptimisationAssignLocal32 4 12\nPushLocalByValue 8 16\nAssignGlobal 1 0\n"},
      {"single-thread object transfers",
       {Make(O::PushGlobalObject, 1, 0), Make(O::AssignGlobalObject, 1, 0), Make(O::PushLocalObject, 1, 8),
        Make(O::AssignLocalObject, 1, 8), Make(O::AssignLocalObject, 0, 8)},
       "optimisationPushGlobalObjectST 1 0\noptimisationAssignGlobalObjectST 1 0\noptimisationPushLocalObjectST 1 "
       "8\noptimisationAssignLocalObjectST 1 8\nAssignLocalObject 0 8\n"},
      {"a value pushed and discarded vanishes: the walk sees the push unrewritten",
       {Make(O::PushLocalByValue, 4, 0), Make(O::DiscardVariable, 4, 4), Make(O::PushGlobalByValue, 2, 0),
        Make(O::DiscardVariable, 2, 2)},
       ""},
      {"a discard of another size stays",
       {Make(O::PushLocalByValue, 4, 0), Make(O::DiscardVariable, 8, 8)},
       "optimisationPushLocalByValue32 4 0\nDiscardVariable 8 8\n"},
      {"an object pushed and discarded vanishes",
       {Make(O::PushLocalObject, 1, 0), Make(O::DiscardObject), Make(O::PushGlobalObject, 0, 8),
        Make(O::DiscardObject)},
       ""},
      {"a fold after a vanished pair",
       {Make(O::PushExternalObject, 0, textKey), Make(O::PushLocalByValue, 4, 0), Make(O::DiscardVariable, 4, 4),
        Make(O::CallExternalFast, 0, cast)},
       "optimisationPushConst32 0 " + key + "\n"},
      {"returns by result type; a Key32 result keeps the general form",
       {Naming(O::Return, ofVoid), Naming(O::Return, ofByte), Naming(O::Return, ofInt), Naming(O::Return, ofFloat),
        Naming(O::Return, ofString), Naming(O::Return, ofIterator), Naming(O::Return, ofKey)},
       "optimisationReturnVoid 0 " + Pointer(&ofVoid) + "\noptimisationReturn8 0 " + Pointer(&ofByte) +
           "\noptimisationReturn32 0 " + Pointer(&ofInt) + "\noptimisationReturn32 0 " + Pointer(&ofFloat) +
           "\noptimisationReturnPointer 0 " + Pointer(&ofString) + "\noptimisationReturnPointer 0 " +
           Pointer(&ofIterator) + "\nReturn 0 " + Pointer(&ofKey) + "\n"},
      {"a call of a frame without objects",
       {Naming(O::CallFn, values, 0x0400), Naming(O::CallFn, objects, 0x0400)},
       "optimisationCallFnOfValues 1024 " + Pointer(&values) + "\nCallFn 1024 " + Pointer(&objects) + "\n"},
      {"comparisons by size",
       {Make(O::intrinsicValueEqual, 0, 8), Make(O::intrinsicValueEqual, 0, 4), Make(O::intrinsicValueInequal, 0, 8),
        Make(O::intrinsicValueInequal, 0, 4), Make(O::intrinsicValueEqual, 0, 1)},
       "optimisationValueEqual64 0 8\noptimisationValueEqual32 0 4\noptimisationValueInequal64 0 "
       "8\noptimisationValueInequal32 0 4\nintrinsicValueEqual 0 1\n"},
      {"foreach steps",
       {Make(O::intrinsicIntegralArrayNext, 0, 24), Make(O::intrinsicIntegralArrayNext, 0, 8),
        Make(O::intrinsicIntegralArrayNext, 0, 4), Make(O::intrinsicIntegralArrayNext, 0, 16),
        Make(O::intrinsicObjectArrayNext, 0, 1), Make(O::intrinsicObjectArrayNext, 0, 0)},
       "optimisationIntegral24ArrayNext 0 24\noptimisationIntegral8ArrayNext 0 8\noptimisationIntegral4ArrayNext 0 "
       "4\nintrinsicIntegralArrayNext 0 16\noptimisationObjectArrayNextST 0 1\nintrinsicObjectArrayNext 0 0\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh executable for each row, since Linked appends to the main code. The registry is
    // kept, so the objects registered above can still be found.
    mExecutable = Executable::Create(*mRegistry);
    EXPECT_EQ(Linked(row.code), row.listing + "Quit 0 0\n");
  }
}

TEST_F(LinkTest, FunctionsAreLinkedIntoTheirExecutable) {
  ScriptFunction& function = Function("f", mRegistry->GetInt32());
  mExecutable->Link({}, {});
  EXPECT_EQ(function.executable, mExecutable.Get());
  // A single line: a function's code gets no closing Quit, unlike the main code.
  EXPECT_EQ(std::string(ListCode(function.code.GetView()).GetData()), "optimisationReturn32 0 " + Pointer(&function) + "\n");
}

TEST_F(LinkTest, FinaliseResolvesLabelsAndDropsWholeResultSelections) {
  const Argument result{mRegistry->GetInt32()};
  const ExternalFunction& native = mRegistry->RegisterFunction(true, nullptr, kGlobalNamespace, "native",
                                                               ExternalFunction::Standard, result, {}, {}, {});
  // Byte 1 of operand A is the length and byte 0 the offset. 4 << 8 selects 4 bytes from offset 0,
  // all of the Int32 result; 2 << 8 selects half of it.
  Instruction whole = Make(Opcode::ReturnExternalMember, 4 << 8), part = Make(Opcode::ReturnExternalMember, 2 << 8);
  whole.SetPointer(&native);
  part.SetPointer(&native);
  Code& code = mExecutable->GetMainCode();
  // The slots after the link: 0 Jump, 1 and 2 Marker 77, 3 and 4 the conditional jumps, 5 whole, 6
  // part, 7 Marker 99, 8 the added Quit. Label 77 has two markers on purpose, to show that the
  // first one counts.
  for (const Instruction& instruction :
       {Make(Opcode::Jump, 0, 77), Make(Opcode::Marker, 0, 77), Make(Opcode::Marker, 0, 77),
        Make(Opcode::JumpIfTrue32, 0, 77), Make(Opcode::JumpIfFalse8, 0, 99), whole, part, Make(Opcode::Marker, 0, 99)})
    code.Append(instruction);
  mExecutable->Link({}, {});
  ASSERT_TRUE(*mExecutable);
  // Addresses are compared after the link, because appending may move the code's storage.
  EXPECT_EQ(code[0].GetPointer<Instruction>(), &code[2]) << "after the first Marker of the key";
  EXPECT_EQ(code[3].GetPointer<Instruction>(), &code[2]) << "a jump backwards";
  EXPECT_EQ(code[4].GetPointer<Instruction>(), &code[8]) << "the Quit after the last Marker";
  // The needless selection is overwritten in place and not removed, so the slots behind it keep
  // their indices and jump targets stay right.
  EXPECT_EQ(code[5].opcode, Opcode::Data) << "the whole result is kept";
  EXPECT_EQ(code[6].opcode, Opcode::ReturnExternalMember);
}

TEST_F(LinkTest, SwitchTablesTargetTheInstructionAfterTheirMarkers) {
  Code& code = mExecutable->GetMainCode();
  // The second number of an entry is the label before the link; afterwards target holds the
  // address of an instruction.
  const Reference<SwitchTable> table(new (Heap{}) SwitchTable(code));
  table->GetEntries().Append(SwitchTable::Entry{1, 5});
  table->GetEntries().Append(SwitchTable::Entry{0, 6});
  mExecutable->AddReferencedObject(*table);
  Instruction jump = Make(Opcode::Switch32);
  jump.SetPointer(table.Get());
  // Slot 0 is the switch, 1 Marker 6, 2 Marker 5 and 3 the added Quit. The markers come in the
  // opposite order to the entries, so a mix-up of the two would show.
  for (const Instruction& instruction : {jump, Make(Opcode::Marker, 0, 6), Make(Opcode::Marker, 0, 5)})
    code.Append(instruction);
  mExecutable->Link({}, {});
  // Entry 0 has label 5, whose marker is in slot 2, so it goes to slot 3. The entries keep the
  // order they were added in.
  EXPECT_EQ(table->GetEntries()[0].target, reinterpret_cast<std::uintptr_t>(&code[3]));
  EXPECT_EQ(table->GetEntries()[1].target, reinterpret_cast<std::uintptr_t>(&code[2]));
}

TEST_F(LinkTest, AnEmptyProgramLinksToOneQuit) {
  // An executable tests false until it has been linked, so the checks before Linked describe the
  // state straight after creation.
  EXPECT_FALSE(*mExecutable);
  EXPECT_EQ(mExecutable->GetMainCode().GetCapacity(), ExecutableImpl::kMainCodeReserve);
  EXPECT_EQ(mExecutable->GetLayoutStore().GetSize(), 4u) << "one empty record";
  EXPECT_EQ(Linked({}), "Quit 0 0\n");
  const Instruction& quit = mExecutable->GetMainCode()[0];
  EXPECT_EQ(quit.line, 65535);
  EXPECT_EQ(quit.file, 0);
  EXPECT_TRUE(*mExecutable);
  // An empty record is two 16-bit zeros: image length 0 and slot count 0.
  EXPECT_EQ(std::vector<unsigned char>(mExecutable->GetLayoutStore().begin(), mExecutable->GetLayoutStore().end()),
            std::vector<unsigned char>(4, 0));
  EXPECT_EQ(mExecutable->GetGlobalLayout(), mExecutable->GetLayoutStore().GetData());
}

TEST_F(LinkTest, LayoutStoreHoldsTheGlobalRecordThenEachFunctionsRecord) {
  // A slot is an offset into the image and a type index, packed into 4 bytes with the offset in
  // the low 16 bits.
  LinkLayout global, first, second;
  global.image = {1, 2, 3, 4, 5, 6, 7, 8};
  global.slots.Append(LinkLayout::Slot{0, 6});
  first.image = {9, 10};
  second.slots.Append(LinkLayout::Slot{0x10, 0x0102});
  second.slots.Append(LinkLayout::Slot{0x18, 7});
  ScriptFunction& a = Function("a", mRegistry->GetVoid());
  ScriptFunction& b = Function("b", mRegistry->GetVoid());
  // b comes first although a was created first: the records follow the order of this list, not the
  // order of creation.
  const FunctionLayout functions[] = {{&b, &first}, {&a, &second}};
  mExecutable->Link(global, ViewOf(functions));
  // clang-format off
  const std::vector<unsigned char> expected = {
      8, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 6, 0,  // global: L 8, N 1, image, slot 0 | 6 << 16
      2, 0, 0, 0, 9, 10,                               // b: L 2, N 0, image
      0, 0, 2, 0, 0x10, 0, 0x02, 0x01, 0x18, 0, 7, 0}; // a: L 0, N 2, slots 0x10 | 0x0102 << 16, 0x18 | 7 << 16
  // clang-format on
  const Array<unsigned char>& store = mExecutable->GetLayoutStore();
  EXPECT_EQ(std::vector<unsigned char>(store.begin(), store.end()), expected);
  EXPECT_EQ(mExecutable->GetGlobalLayout(), store.GetData());
  // The global record takes 4 + 8 + 4 = 16 bytes and b's takes 4 + 2 = 6, so a's starts at 22.
  // There is no padding, so a record may start at an address that is not a multiple of 4.
  EXPECT_EQ(b.frameLayout, store.GetData() + 16);
  EXPECT_EQ(a.frameLayout, store.GetData() + 22);
}

// Every row has to make Link throw from stage "link" and leave the executable testing false.
TEST_F(LinkTest, FailuresNameTheStageMessageAndPosition) {
  struct Row {
    const char* name;
    std::function<void(ExecutableImpl&)> build;
    const char* message;
    unsigned int source;
  };
  const Row rows[] = {
      {"a call of a prototype",
       [](ExecutableImpl& executable) {
         // No code is appended to this function, and that is what makes it a prototype.
         ScriptFunction& prototype = executable.AddScriptFunction(kGlobalNamespace, Key32("later"));
         Instruction call{12, 1, Opcode::CallFn, 0, 0};
         call.SetPointer(&prototype);
         executable.GetMainCode().Append(call);
       },
       "function not defined", 12u | (1u << 16)},
      {"a bind of a prototype inside a function",
       [](ExecutableImpl& executable) {
         ScriptFunction& prototype = executable.AddScriptFunction(kGlobalNamespace, Key32("later"));
         ScriptFunction& caller = executable.AddScriptFunction(kGlobalNamespace, Key32("caller"));
         Instruction bind{30, 2, Opcode::BindFnObject, 0, 0};
         bind.SetPointer(&prototype);
         // The bad instruction is in a function body and the main code is empty, which shows that
         // bodies are checked too.
         caller.code.Append(bind);
       },
       "function not defined", 30u | (2u << 16)},
      {"an external object that was never registered",
       [](ExecutableImpl& executable) {
         executable.GetMainCode().Append(
             {5, 0, Opcode::PushExternalObject, 0, MakeSymbolKey(kGlobalNamespace, Key32("nobody"))});
       },
       "internal error", 5u},
      {"a jump to a label without a marker",
       [](ExecutableImpl& executable) {
         // A marker for another label, so that the failure comes from the missing label 2 and not
         // from a lack of markers.
         executable.GetMainCode().Append({7, 0, Opcode::Marker, 0, 1});
         executable.GetMainCode().Append({8, 0, Opcode::JumpIfFalse8, 0, 2});
       },
       "internal error", 8u},
      {"a switch case without a marker",
       [](ExecutableImpl& executable) {
         // Handed over without a Reference of its own; the executable's hold on it is what keeps
         // it alive.
         SwitchTable& orphan = *new (Heap{}) SwitchTable(executable.GetMainCode());
         orphan.GetEntries().Append(SwitchTable::Entry{0, 3});
         executable.AddReferencedObject(orphan);
         // A missing case label is reported at the switch instruction, as the table entry carries
         // no line.
         Instruction jump{9, 0, Opcode::Switch8, 0, 0};
         jump.SetPointer(&orphan);
         executable.GetMainCode().Append(jump);
       },
       "internal error", 9u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    mExecutable = Executable::Create(*mRegistry);
    row.build(*mExecutable);
    try {
      mExecutable->Link({}, {});
      // Reached just when Link returns normally; without it a row that links would skip the checks
      // in the handler.
      ADD_FAILURE() << "linked";
    } catch (const Error& error) {
      EXPECT_STREQ(error.GetStage().GetData(), "link");
      EXPECT_STREQ(error.GetMessage().GetData(), row.message);
      EXPECT_EQ(error.GetSource().Pack(), row.source);
    }
    EXPECT_FALSE(*mExecutable);
  }
}

TEST_F(LinkTest, ScriptFunctionsAreFoundByKeyWithTheirOverloads) {
  Function("f", mRegistry->GetVoid());
  // Same name, different result type: this adds a second record under the key and does not replace
  // the first.
  Function("f", mRegistry->GetInt32());
  Function("g", mRegistry->GetVoid());
  EXPECT_EQ(mExecutable->GetScriptFunctions({kGlobalNamespace, Key32("f")}).GetSize(), 2u);
  EXPECT_EQ(mExecutable->GetScriptFunctions({kGlobalNamespace, Key32("g")}).GetSize(), 1u);
  // An unknown name gives an empty result and no error.
  EXPECT_TRUE(mExecutable->GetScriptFunctions({kGlobalNamespace, Key32("h")}).Empty());
  EXPECT_EQ(mExecutable->GetScriptFunctions({kGlobalNamespace, Key32("f")})[0].kind, Function::kScriptFunction);
}

TEST_F(LinkTest, TheExecutableHoldsItsRegistryAndReleasesReferencedObjectsLastFirst) {
  // Writes its id into order when destroyed. It keeps a reference to the vector, so the vector
  // must outlive each instance.
  struct Recorded : Object {
    Recorded(std::vector<int>& order, int id) : order(order), id(id) {}
    ~Recorded() override { order.push_back(id); }
    std::vector<int>& order;
    int id;
  };
  std::vector<int> order;
  // The fixture's own executable already holds the registry, so the counts are compared with this
  // value and not with a fixed number.
  const unsigned int before = mRegistry->GetRetainCount();
  {
    Reference<ExecutableImpl> executable = Executable::Create(*mRegistry);
    EXPECT_EQ(mRegistry->GetRetainCount(), before + 1);
    // The executable has the one hold on each object, so both die with it at the end of the scope.
    executable->AddReferencedObject(*new (Heap{}) Recorded(order, 1));
    executable->AddReferencedObject(*new (Heap{}) Recorded(order, 2));
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_EQ(mRegistry->GetRetainCount(), before);
}

TEST(Error, FailThrowsTheErrorItDescribes) {
  try {
    // Parenthesised: the test framework has a macro of that name.
    (VM::FAIL)({3, 1}, "compile", CString("bad"));
  } catch (const Error& error) {
    // The copy is checked in place of the caught object, to show that position, stage and message
    // survive copying.
    const Error copy(error);
    EXPECT_EQ(copy.GetSource().Pack(), 3u | (1u << 16));
    EXPECT_STREQ(copy.GetStage().GetData(), "compile");
    EXPECT_STREQ(copy.GetMessage().GetData(), "bad");
    // Leaves before the failure below, which is reached if FAIL comes back without throwing.
    return;
  }
  ADD_FAILURE() << "FAIL returned";
}

}  // namespace
}  // namespace Vantor::VM::Detail
