#include "framework/script/ArrayIterator.h"
#include "framework/script/Int32Iterator.h"
#include "framework/script/StackMap.h"
#include "framework/script/String.h"
#include "framework/script/SwitchTable.h"
#include "framework/script/tests/Machine.h"

#include <functional>
#include <set>

// The stack map keeps its own account of every opcode's stack effect: an
// opcode it took for one without effect (as every number past its cases
// once was) would have an abort give back the wrong bytes. These tests run
// every opcode in the interpreter and check the map against what it did.

namespace Vantor::VM::Testing {
namespace {

using Detail::Load;
using Detail::StackMap;
using Detail::Type;

/// The whole stack as each probe saw it, in the order the probes ran.
struct Seen {
  unsigned int instruction;
  std::vector<unsigned char> stack;
};
std::vector<Seen> gSeen;

/// Probe(Int32 instruction): takes its number off and keeps the stack below.
void Probe(Detail::ValueStack& stack) {
  const auto instruction = Pop<unsigned int>(stack);
  gSeen.push_back({instruction, std::vector<unsigned char>(stack.GetData(), stack.GetData() + stack.GetSize())});
}

/// Take(Counted) -> Int32.
void Take(const Detail::ExternalFunction&, Context& context) {
  Pop<Object*>(context.GetStack())->Release();
  Push(context.GetStack(), 5);
}

std::uint64_t Bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return bits;
}

class EveryOpcode : public Machine {
 protected:
  EveryOpcode() {
    const Detail::Argument int32[] = {Detail::Argument(mRegistry->GetInt32())};
    const Detail::Argument counted[] = {Detail::Argument(mCountedType)};
    mRegistry->RegisterFunction(true, reinterpret_cast<Detail::BinderEntry>(&Probe), Detail::kGlobalNamespace, "Probe",
                                Detail::ExternalFunction::Standard, {}, Detail::ViewOf(int32), {}, {});
    mTake = &mRegistry->RegisterFunction(false, reinterpret_cast<Detail::BinderEntry>(&Take), Detail::kGlobalNamespace,
                                         "Take", Detail::ExternalFunction::Standard, int32[0], Detail::ViewOf(counted),
                                         {}, {});
    mFnType = FnType("Fn@Int32", {mRegistry->GetInt32()});
    mTwice = &Function("Twice", mRegistry->GetInt32(), {{mRegistry->GetInt32()}});
    mFour = &Function("Four", mRegistry->GetInt32(), {});
    mNothing = &Function("Nothing", mRegistry->GetVoid(), {{mRegistry->GetInt32()}});
    mYes = &Function("Yes", mRegistry->GetBool(), {});
    mMade = &Function("Made", mCountedType, {});
    Link();
    SetCallee(*mTwice, {Make(O::PushConst, 4, 9), Naming(O::Return, mTwice)});
    SetCallee(*mFour, {Make(O::optimisationPushConst32, 4, 4), Naming(O::optimisationReturn32, mFour)});
    SetCallee(*mNothing, {Naming(O::optimisationReturnVoid, mNothing)});
    SetCallee(*mYes, {Make(O::optimisationPushConst8, 1, 1), Naming(O::optimisationReturn8, mYes)});
    SetCallee(*mMade, {PushOf(*mCounted), Naming(O::optimisationReturnPointer, mMade)});
  }

  void SetCallee(Detail::ScriptFunction& function, const std::vector<Instruction>& code) {
    SetCode(function.code, code);
    for (const Instruction& instruction : code) mUsed.insert(instruction.opcode);
    EXPECT_TRUE(StackMap().Build(function.code, StackMap::FindFastNatives(*mRegistry))) << function.text.GetData();
  }

  /// Runs the listing (jump operands listing indices) above a null
  /// reference, with a probe after each instruction but those Data
  /// records follow, and checks the map of that code before each probe
  /// that ran: the depth the interpreter left and the references on it.
  /// patch gets the code before the run, for switch tables.
  void Check(const char* name, const std::vector<Instruction>& listing,
             const std::function<void(const Detail::Code&)>& patch = {}) {
    std::vector<Instruction> code = {Make(O::intrinsicNullObject, 0, mCountedType->index)};
    mAt.clear();
    for (unsigned int i = 0; i < listing.size(); ++i) {
      mAt.push_back(static_cast<unsigned int>(code.size()));
      mUsed.insert(listing[i].opcode);
      code.push_back(listing[i]);
      if (i + 1 < listing.size() && listing[i + 1].opcode == O::Data) continue;
      code.push_back(Make(O::PushConst, 4, i));
      code.push_back(Make(O::CallExternalFast, 0, reinterpret_cast<std::uintptr_t>(&Probe)));
    }
    for (unsigned int i = 0; i < listing.size(); ++i)
      if (IsJump(listing[i].opcode)) code[mAt[i]].b = mAt[listing[i].b];
    code.push_back(Make(O::DiscardObject));
    SetMain(code);
    const Detail::Code& main = mExecutable->GetMainCode();
    if (patch) patch(main);
    StackMap map;
    ASSERT_TRUE(map.Build(main, StackMap::FindFastNatives(*mRegistry))) << name;
    Detail::ContextImpl& context = NewContext();
    gSeen.clear();
    context.Run();
    ASSERT_TRUE(context.IsValid()) << name;
    std::set<std::uintptr_t> references = Known(context);
    for (const Seen& seen : gSeen) {
      unsigned int made = seen.instruction;
      while (made && listing[made].opcode == O::Data) --made;
      const Opcode opcode = listing[made].opcode;
      const std::string after = std::string(name) + ", after " + GetOpcodeName(static_cast<unsigned int>(opcode)).GetData();
      if (opcode == O::intrinsicNewObject || opcode == O::BindFnObject)
        references.insert(Load<std::uintptr_t>(seen.stack.data() + seen.stack.size() - 8));
      const StackMap::Point* point = map.Find(main, main.begin() + mAt[seen.instruction] + 1);
      ASSERT_NE(point, nullptr) << after;
      EXPECT_EQ(point->depth, seen.stack.size() - kBase) << after;
      const ArrayViewOfType<const unsigned short> mapped = map.GetOffsets(*point);
      EXPECT_EQ(std::vector<unsigned int>(mapped.begin(), mapped.end()), Offsets(seen.stack, references)) << after;
    }
    mContext = Reference<Context>();
  }

  /// The offsets above the globals that hold one of the references.
  static std::vector<unsigned int> Offsets(const std::vector<unsigned char>& stack,
                                           const std::set<std::uintptr_t>& references) {
    std::vector<unsigned int> offsets;
    for (unsigned int at = kBase; at + 8 <= stack.size(); ++at)
      if (references.count(Load<std::uintptr_t>(stack.data() + at))) offsets.push_back(at - kBase);
    return offsets;
  }

  /// The objects the programs push: those PushOf named and the context's nulls.
  std::set<std::uintptr_t> Known(Detail::ContextImpl& context) const {
    std::set<std::uintptr_t> known = mPushed;
    known.insert(reinterpret_cast<std::uintptr_t>(&Vantor::Detail::gNullObject));
    for (const Type* type : {mCountedType, mRegistry->GetString(), mRegistry->GetObject(), mFnType})
      known.insert(reinterpret_cast<std::uintptr_t>(context.GetNull(type)));
    return known;
  }

  Instruction PushOf(const Object& object) {
    mPushed.insert(reinterpret_cast<std::uintptr_t>(&object));
    return Naming(O::PushExternalObject, &object);
  }

  void CheckPlainOpcodes();
  void CheckForeachSteps();
  void CheckCalls();

  // Declared first: mCounted's member may hold it.
  const Reference<Counted> mOther{new (Heap{}) Counted()};
  const Reference<Counted> mCounted{new (Heap{}) Counted()};
  const Reference<String> mTempo{new (Heap{}) String(L"tempo")};
  const Reference<String> mSame{new (Heap{}) String(L"tempo")};
  const Detail::ExternalFunction* mTake = nullptr;
  const Type* mFnType = nullptr;
  Detail::ScriptFunction* mTwice = nullptr;
  Detail::ScriptFunction* mFour = nullptr;
  Detail::ScriptFunction* mNothing = nullptr;
  Detail::ScriptFunction* mYes = nullptr;
  Detail::ScriptFunction* mMade = nullptr;
  std::set<std::uintptr_t> mPushed;
  /// Where each instruction of the listing Check runs lies in its code.
  std::vector<unsigned int> mAt;
  /// The opcodes the programs and callees hold.
  std::set<Opcode> mUsed{O::Quit, O::CallExternalFast};
};

void EveryOpcode::CheckPlainOpcodes() {
  const unsigned int value = mCounted->ValueOffset(), member = mCounted->ObjectOffset();
  Check("constants and padding",
        {Make(O::PushConst, 3, 0x112233), Make(O::optimisationPushConst8, 1, 0xAB),
         Make(O::optimisationPushConst32, 4, 1), Make(O::optimisationPushConst64, 8, 2),
         Make(O::DiscardVariable, 16, 16), Make(O::PushPadding, 4), Make(O::DiscardVariable, 4, 4)});
  Check("plain globals and locals",
        {Make(O::PushGlobalByValue, 4, 0), Make(O::optimisationPushGlobalByValue32, 4, 4),
         Make(O::AssignGlobal, 4, 16), Make(O::optimisationAssignGlobal32, 4, 20), Make(O::PushLocalByValue, 4, 0),
         Make(O::AssignLocal, 4, 16), Make(O::optimisationPushLocalByValue32, 4, 0),
         Make(O::optimisationAssignLocal32, 4, 20), Make(O::PushGlobalByAdr, 0, 0), Make(O::PushLocalByAdr, 0, 4),
         Make(O::DiscardVariable, 16, 16)});
  Check("object slots, atomic and single-thread",
        {PushOf(*mCounted), Make(O::AssignGlobalObject, 0, kCountedSlot), Make(O::PushGlobalObject, 0, kCountedSlot),
         Make(O::optimisationPushGlobalObjectST, 1, kCountedSlot), Make(O::PushLocalObject, 0, kCountedSlot),
         Make(O::optimisationPushLocalObjectST, 1, kCountedSlot), Make(O::AssignLocalObject, 0, kCountedSlot),
         Make(O::optimisationAssignGlobalObjectST, 1, kCountedSlot),
         Make(O::optimisationAssignLocalObjectST, 1, kCountedSlot), Make(O::DiscardObject)});
  Check("members", {PushOf(*mCounted), Make(O::PushMemberByValue, 4, value), PushOf(*mCounted),
                    Make(O::PushMemberByAdr, 0, value), Make(O::PushConst, 4, 5), Make(O::intrinsicAddAssignInt32),
                    PushOf(*mCounted), Make(O::PushConst, 4, 9), Make(O::AssignMember, 4, value), PushOf(*mCounted),
                    PushOf(*mOther), Make(O::AssignMemberObject, 0, member), PushOf(*mCounted),
                    Make(O::PushMemberObject, 0, member), Make(O::DiscardObject), Make(O::DiscardVariable, 4, 4)});
  Check("jumps taken and not, and what runs as nothing",
        Labelled({Make(O::optimisationPushConst8, 1, 0), JumpTo(O::JumpIfFalse8, "a"), Make(O::Marker), Label("a"),
                  Make(O::optimisationPushConst8, 1, 1), JumpTo(O::JumpIfFalse8, "b"),
                  Make(O::optimisationPushConst8, 1, 1), JumpTo(O::JumpIfTrue8, "b"), Make(O::Marker), Label("b"),
                  Make(O::optimisationPushConst32, 4, 0), JumpTo(O::JumpIfTrue32, "c"),
                  Make(O::optimisationPushConst32, 4, 0), JumpTo(O::JumpIfFalse32, "c"), Make(O::Marker), Label("c"),
                  JumpTo(O::Jump, "d"), Make(O::Marker), Label("d"), Make(O::Marker), Make(O::Data, 3, 7),
                  Make(static_cast<Opcode>(89), 4, 4), Make(static_cast<Opcode>(200), 8, 8)}));
  const Reference<Detail::SwitchTable> cases8(new (Heap{}) Detail::SwitchTable(mExecutable->GetMainCode()));
  const Reference<Detail::SwitchTable> cases32(new (Heap{}) Detail::SwitchTable(mExecutable->GetMainCode()));
  Check("switches",
        {Make(O::PushConst, 1, 2), Naming(O::Switch8, cases8.Get()), Make(O::Marker), Make(O::PushConst, 4, 1),
         Naming(O::Switch32, cases32.Get()), Make(O::Marker)},
        [&](const Detail::Code& code) {
          const auto at = [&](unsigned int i) { return reinterpret_cast<std::uintptr_t>(code.begin() + mAt[i]); };
          cases8->GetEntries() = {{2, at(2)}, {0, at(2)}};
          cases32->GetEntries() = {{1, at(5)}, {0, at(5)}};
        });
  Check("comparisons",
        {Make(O::PushConst, 3, 1), Make(O::PushConst, 3, 1), Make(O::intrinsicValueEqual, 0, 3),
         Make(O::PushConst, 3, 1), Make(O::PushConst, 3, 2), Make(O::intrinsicValueInequal, 0, 3),
         Make(O::PushConst, 4, 5), Make(O::PushConst, 4, 6), Make(O::optimisationValueEqual32),
         Make(O::PushConst, 4, 5), Make(O::PushConst, 4, 6), Make(O::optimisationValueInequal32),
         Make(O::PushConst, 8, 1), Make(O::PushConst, 8, 1), Make(O::optimisationValueEqual64),
         Make(O::PushConst, 8, 1), Make(O::PushConst, 8, 2), Make(O::optimisationValueInequal64), PushOf(*mCounted),
         PushOf(*mOther), Make(O::intrinsicObjectInequal), PushOf(*mTempo), PushOf(*mSame),
         Make(O::intrinsicStringEqual), Make(O::DiscardVariable, 8, 8)});
  Check("Int32 steps and arithmetic",
        {Make(O::PushGlobalByAdr, 0, 0), Make(O::intrinsicPreIncInt32), Make(O::PushGlobalByAdr, 0, 0),
         Make(O::intrinsicPostIncInt32), Make(O::PushGlobalByAdr, 0, 0), Make(O::intrinsicPreDecInt32),
         Make(O::PushGlobalByAdr, 0, 0), Make(O::intrinsicPostDecInt32), Make(O::PushConst, 4, 1),
         Make(O::intrinsicInt32LessThan), Make(O::intrinsicAddInt32Pair), Make(O::intrinsicMulInt32Pair),
         Make(O::DiscardVariable, 8, 8), Make(O::PushGlobalByAdr, 0, 0), Make(O::PushConst, 4, 3),
         Make(O::intrinsicAddAssignInt32), Make(O::PushGlobalByAdr, 0, 0), Make(O::PushConst, 4, 4),
         Make(O::intrinsicMulAssignInt32), Make(O::PushGlobalByAdr, 0, 0), Make(O::PushConst, 4, 5),
         Make(O::intrinsicSubtractAssignInt32)});
  Check("Float32 arithmetic",
        {Make(O::PushConst, 4, Bits(3)), Make(O::PushConst, 4, Bits(2)), Make(O::intrinsicAddFloat32Pair),
         Make(O::PushConst, 4, Bits(1)), Make(O::intrinsicSubFloat32Pair), Make(O::PushConst, 4, Bits(4)),
         Make(O::intrinsicMulFloat32Pair), Make(O::PushConst, 4, Bits(2)), Make(O::intrinsicDivFloat32Pair),
         Make(O::DiscardVariable, 4, 4), Make(O::PushGlobalByAdr, 0, 4), Make(O::PushConst, 4, Bits(2)),
         Make(O::intrinsicAddAssignFloat32), Make(O::PushGlobalByAdr, 0, 4), Make(O::PushConst, 4, Bits(3)),
         Make(O::intrinsicMulAssignFloat32), Make(O::PushGlobalByAdr, 0, 4), Make(O::PushConst, 4, Bits(1)),
         Make(O::intrinsicSubtractAssignFloat32)});
  Check("objects made, cast and null",
        {Make(O::intrinsicNullObject, 0, mRegistry->GetString()->index),
         Naming(O::intrinsicObjectCast, mRegistry->GetString()), Make(O::DiscardObject),
         Naming(O::intrinsicNewObject, mCountedType), Naming(O::intrinsicObjectCast, mRegistry->GetString()),
         Make(O::DiscardObject)});
}

void EveryOpcode::CheckForeachSteps() {
  const Reference<Detail::Int32Iterator> steps(new (Heap{}) Detail::Int32Iterator(2));
  static const unsigned char kBytes[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  static unsigned char element[24];
  const auto address = reinterpret_cast<std::uintptr_t>(element);
  std::vector<Reference<Detail::IntegralArrayIterator>> walks;
  std::vector<Instruction> listing = {PushOf(*steps), Make(O::PushGlobalByAdr, 0, 16), Make(O::intrinsicInt32Next),
                                      Make(O::DiscardVariable, 1, 1)};
  const std::pair<Opcode, unsigned int> integral[] = {{O::intrinsicIntegralArrayNext, 2},
                                                      {O::optimisationIntegral4ArrayNext, 4},
                                                      {O::optimisationIntegral8ArrayNext, 8},
                                                      {O::optimisationIntegral24ArrayNext, 24}};
  for (const auto& [opcode, size] : integral) {
    walks.emplace_back(new (Heap{}) Detail::IntegralArrayIterator());
    walks.back()->cursor = kBytes;
    walks.back()->end = kBytes + size;
    listing.insert(listing.end(), {PushOf(*walks.back()), Make(O::PushConst, 8, address), Make(opcode, 0, size),
                                   Make(O::DiscardVariable, 1, 1)});
  }
  Vantor::Object* const elements[1] = {mCounted.Get()};
  std::vector<Reference<Detail::ObjectArrayIterator>> objectWalks;
  for (const Opcode opcode : {O::intrinsicObjectArrayNext, O::optimisationObjectArrayNextST}) {
    objectWalks.emplace_back(new (Heap{}) Detail::ObjectArrayIterator());
    mOther->Retain();
    objectWalks.back()->null = mOther.Get();
    objectWalks.back()->cursor = elements;
    objectWalks.back()->end = elements + 1;
    listing.insert(listing.end(), {PushOf(*objectWalks.back()), Make(O::PushGlobalByAdr, 0, kCountedSlot),
                                   Make(opcode), Make(O::DiscardVariable, 1, 1)});
  }
  Check("foreach steps", listing);
}

void EveryOpcode::CheckCalls() {
  std::vector<Instruction> listing = {Make(O::PushConst, 4, 3),
                                      Naming(O::CallFn, mTwice, Select(0, 4)),
                                      Make(O::PushConst, 4, 3),
                                      Naming(O::optimisationCallFnOfValues, mNothing, Select(0, 0)),
                                      Naming(O::CallFn, mFour, Select(0, 4)),
                                      Naming(O::CallFn, mYes, Select(0, 1)),
                                      Naming(O::CallFn, mMade, Select(0, 8)),
                                      Make(O::DiscardObject),
                                      Naming(O::BindFnObject, mFour),
                                      Naming(O::Data, mFnType, 3),
                                      Make(O::Data, 3, 0),
                                      Make(O::CallFnObject, Select(0, 4), 8),
                                      PushOf(*mCounted),
                                      Naming(O::CallExternal, mTake),
                                      Naming(O::ReturnExternalMember, mTake, Select(0, 2)),
                                      Make(O::DiscardVariable, 15, 15)};
  Check("calls", listing);
}

TEST_F(EveryOpcode, TheMapMovesWithTheStackAtEveryOpcodeTheInterpreterRuns) {
  CheckPlainOpcodes();
  CheckForeachSteps();
  CheckCalls();
  // A native function object's call names no record the map can read: its code gets no map.
  Detail::Code code;
  SetCode(code, {Make(O::intrinsicNullObject, 0, mCountedType->index), Make(O::CallExternalX, 32)});
  EXPECT_FALSE(StackMap().Build(code, StackMap::FindFastNatives(*mRegistry)));
  mUsed.insert(O::CallExternalX);
  for (unsigned int opcode = 0; opcode < static_cast<unsigned int>(O::NumOpcode); ++opcode)
    EXPECT_TRUE(mUsed.count(static_cast<Opcode>(opcode))) << GetOpcodeName(opcode).GetData() << " is not run";
}

}  // namespace
}  // namespace Vantor::VM::Testing
