#include "framework/script/ExecutableImpl.h"
#include "framework/script/String.h"

#include <cstring>

namespace Vantor::VM::Detail {

std::atomic<FastBinderEntry> gStringToKey32{nullptr};

namespace {

// The rules, by the opcode found; operands stay unless a rule says so.
//
//   found                      condition                          rewritten to
//   PushConst                  A = 8 / 4 / 1                      optimisationPushConst64 / 32 / 8
//   PushExternalObject         next is CallExternalFast of the    optimisationPushConst32, A 0, B the
//                              String-to-Key32 cast               String's key; the call goes
//   Push/AssignGlobal/Local    A = 4                              the ...32 form
//     ByValue, Assign...
//   Push/AssignGlobal/Local    A not 0 (single-thread flag)       the ...ST form
//     Object
//   DiscardVariable            before it a Push...ByValue with    both go
//                              the same A
//   DiscardObject              before it a Push...Object          both go
//   CallFn                     frame without objects              optimisationCallFnOfValues
//   Return                     result void / UInt8 / Int32 or     optimisationReturnVoid / 8 / 32 /
//                              Float32 / an object type           Pointer
//   intrinsicValue(In)Equal    B = 8 / 4                          optimisationValue(In)Equal64 / 32
//   intrinsicIntegralArrayNext B = 24 / 8 / 4                     optimisationIntegral24/8/4ArrayNext
//   intrinsicObjectArrayNext   B not 0                            optimisationObjectArrayNextST
//
// The walk goes from the last instruction to the first and writes what it
// keeps downwards from the end of the array, so "next" is the nearest kept
// instruction after this one and "before" the untouched one in front of it.

Opcode BySize(std::uint64_t size, Opcode by8, Opcode by4, Opcode by1, Opcode otherwise) noexcept {
  return size == 8 ? by8 : size == 4 ? by4 : size == 1 ? by1 : otherwise;
}

Opcode ReturnForm(const Bindings& registry, const ScriptFunction& function) noexcept {
  const Type* result = function.result.type;
  if (result == registry.GetVoid()) return Opcode::optimisationReturnVoid;
  if (result == registry.GetBool() || result == registry.GetUInt8()) return Opcode::optimisationReturn8;
  if (result == registry.GetInt32() || result == registry.GetFloat32()) return Opcode::optimisationReturn32;
  if (result && result->IsObjectType()) return Opcode::optimisationReturnPointer;
  return Opcode::Return;
}

/// The single rewrites that depend on this instruction alone.
Opcode Rewritten(const Bindings& registry, const Instruction& instruction) noexcept {
  const unsigned int a = instruction.a;
  const std::uint64_t b = instruction.b;
  const Opcode same = instruction.opcode;
  switch (same) {
    case Opcode::PushConst:
      return BySize(a, Opcode::optimisationPushConst64, Opcode::optimisationPushConst32, Opcode::optimisationPushConst8,
                    same);
    case Opcode::PushGlobalByValue:
      return a == 4 ? Opcode::optimisationPushGlobalByValue32 : same;
    case Opcode::AssignGlobal:
      return a == 4 ? Opcode::optimisationAssignGlobal32 : same;
    case Opcode::PushLocalByValue:
      return a == 4 ? Opcode::optimisationPushLocalByValue32 : same;
    case Opcode::AssignLocal:
      return a == 4 ? Opcode::optimisationAssignLocal32 : same;
    case Opcode::PushGlobalObject:
      return a ? Opcode::optimisationPushGlobalObjectST : same;
    case Opcode::AssignGlobalObject:
      return a ? Opcode::optimisationAssignGlobalObjectST : same;
    case Opcode::PushLocalObject:
      return a ? Opcode::optimisationPushLocalObjectST : same;
    case Opcode::AssignLocalObject:
      return a ? Opcode::optimisationAssignLocalObjectST : same;
    case Opcode::CallFn:
      return instruction.GetPointer<ScriptFunction>()->IsFrameWithoutObjects() ? Opcode::optimisationCallFnOfValues
                                                                               : same;
    case Opcode::Return:
      return ReturnForm(registry, *instruction.GetPointer<ScriptFunction>());
    case Opcode::intrinsicValueEqual:
      return BySize(b, Opcode::optimisationValueEqual64, Opcode::optimisationValueEqual32, same, same);
    case Opcode::intrinsicValueInequal:
      return BySize(b, Opcode::optimisationValueInequal64, Opcode::optimisationValueInequal32, same, same);
    case Opcode::intrinsicIntegralArrayNext:
      return b == 24 ? Opcode::optimisationIntegral24ArrayNext
                     : BySize(b, Opcode::optimisationIntegral8ArrayNext, Opcode::optimisationIntegral4ArrayNext, same,
                              same);
    case Opcode::intrinsicObjectArrayNext:
      return b ? Opcode::optimisationObjectArrayNextST : same;
    default:
      return same;
  }
}

/// The push of a value that this discard drops again.
bool PushesWhatIsDiscarded(const Instruction& before, const Instruction& discard) noexcept {
  if (discard.opcode == Opcode::DiscardVariable)
    return (before.opcode == Opcode::PushLocalByValue || before.opcode == Opcode::PushGlobalByValue) &&
           before.a == discard.a;
  if (discard.opcode == Opcode::DiscardObject)
    return before.opcode == Opcode::PushLocalObject || before.opcode == Opcode::PushGlobalObject;
  return false;
}

/// A String push the cast call after it turns into its key.
bool IsKeyCastOfAString(const Instruction& push, const Instruction& next) noexcept {
  if (push.opcode != Opcode::PushExternalObject || next.opcode != Opcode::CallExternalFast) return false;
  const FastBinderEntry cast = gStringToKey32.load(std::memory_order_relaxed);
  if (!cast || next.b != reinterpret_cast<std::uintptr_t>(cast)) return false;
  const Object* object = push.GetPointer<Object>();
  return object && object->IsA<String>();
}

}  // namespace

void Optimise::Call(const Bindings& registry, Code& code) {
  const unsigned int size = code.GetSize();
  Instruction* at = code.GetData();
  unsigned short* columns = code.GetColumns();
  unsigned int kept = size;  // code[kept, size) holds what is kept, in order
  for (unsigned int i = size; i-- > 0;) {
    Instruction instruction = at[i];
    if (i > 0 && PushesWhatIsDiscarded(at[i - 1], instruction)) {
      --i;
      continue;
    }
    if (kept < size && IsKeyCastOfAString(instruction, at[kept])) {
      instruction.opcode = Opcode::optimisationPushConst32;
      instruction.a = 0;
      instruction.b = instruction.GetPointer<String>()->GetKey().GetValue();
      ++kept;
    } else {
      instruction.opcode = Rewritten(registry, instruction);
    }
    at[--kept] = instruction;
    columns[kept] = columns[i];
  }
  if (kept == 0) return;
  std::memmove(static_cast<void*>(at), at + kept, sizeof(Instruction) * (size - kept));
  std::memmove(columns, columns + kept, sizeof(unsigned short) * (size - kept));
  code.Shrink(kept);
}

}  // namespace Vantor::VM::Detail
