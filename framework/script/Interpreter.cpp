#include "framework/script/ArrayIterator.h"
#include "framework/script/ContextImpl.h"
#include "framework/script/FnObject.h"
#include "framework/script/Int32Iterator.h"
#include "framework/script/String.h"
#include "framework/script/SwitchTable.h"
#include "framework/script/Unaligned.h"

#include <cstring>

// The interpreter loop: one case per opcode, in the order of the table in
// Opcode.h, which says what each does. Operands are read with memcpy, as the
// stack packs values without alignment. Natives, factories and calls may
// abort the run; the loop ends at once when they have.

namespace Vantor::VM::Detail {

namespace {

/// The interpreter keeps the stack's top in a register: sp, the byte after
/// the top value. The stack's own size is brought up to date before
/// anything else reads it (a call, a native, an abort) and read back after.
template <class T>
T Pull(unsigned char*& sp) noexcept {
  sp -= sizeof(T);
  return Load<T>(sp);
}

template <class T>
void Put(unsigned char*& sp, const T& value) noexcept {
  Store(sp, value);
  sp += sizeof(T);
}

void PutBytes(unsigned char*& sp, const void* bytes, unsigned int count) noexcept {
  std::memcpy(sp, bytes, count);
  sp += count;
}

void PullBytes(unsigned char*& sp, void* bytes, unsigned int count) noexcept {
  sp -= count;
  std::memcpy(bytes, sp, count);
}

template <bool kSingleThread>
void RetainObject(const Object* object) noexcept {
  if constexpr (kSingleThread)
    object->RetainSingleThread();
  else
    object->Retain();
}

template <bool kSingleThread>
void ReleaseObject(const Object* object) noexcept {
  if constexpr (kSingleThread)
    object->ReleaseSingleThread();
  else
    object->Release();
}

/// A signed global or local offset, or an unsigned member offset, from B.
int Offset(const Instruction& instruction) noexcept {
  return static_cast<int>(static_cast<unsigned int>(instruction.b));
}
unsigned int MemberOffset(const Instruction& instruction) noexcept { return static_cast<unsigned int>(instruction.b); }
unsigned char* MemberOf(Object* object, const Instruction& instruction) noexcept {
  return reinterpret_cast<unsigned char*>(object) + MemberOffset(instruction);
}

template <bool kSingleThread>
void PushObject(unsigned char*& sp, const unsigned char* slot) noexcept {
  Object* object = Load<Object*>(slot);
  RetainObject<kSingleThread>(object);
  Put(sp, object);
}

template <bool kSingleThread>
void AssignObject(unsigned char*& sp, unsigned char* slot) noexcept {
  Object* held = Load<Object*>(slot);
  Store(slot, Pull<Object*>(sp));
  ReleaseObject<kSingleThread>(held);
}

void Compare(unsigned char*& sp, unsigned int size, bool equal) noexcept {
  sp -= 2 * size;
  const bool same = std::memcmp(sp, sp + size, size) == 0;
  Put(sp, static_cast<unsigned char>(same == equal));
}

template <class T, class Operation>
void Pair(unsigned char*& sp, Operation operation) noexcept {
  const T b = Pull<T>(sp);
  const T a = Pull<T>(sp);
  Put(sp, operation(a, b));
}

template <class T, class Operation>
void AssignTo(unsigned char*& sp, Operation operation) noexcept {
  const T value = Pull<T>(sp);
  unsigned char* address = Pull<unsigned char*>(sp);
  Store(address, operation(Load<T>(address), value));
}

/// Pre- and post-increment and decrement of the Int32 at a popped address.
void Step(unsigned char*& sp, int delta, bool pushOld) noexcept {
  unsigned char* address = Pull<unsigned char*>(sp);
  const int old = Load<int>(address);
  const int now = static_cast<int>(static_cast<unsigned int>(old) + static_cast<unsigned int>(delta));
  Store(address, now);
  Put(sp, pushOld ? old : now);
}

void Int32Next(unsigned char*& sp) noexcept {
  unsigned char* address = Pull<unsigned char*>(sp);
  auto* iterator = Pull<Int32Iterator*>(sp);
  const bool more = iterator->position < iterator->limit;
  if (more) Store(address, iterator->position++);
  Put(sp, static_cast<unsigned char>(more));
  iterator->ReleaseSingleThread();
}

void IntegralArrayNext(unsigned char*& sp, unsigned int size) noexcept {
  unsigned char* address = Pull<unsigned char*>(sp);
  auto* iterator = Pull<IntegralArrayIterator*>(sp);
  const bool more = iterator->cursor < iterator->end;
  if (more) {
    std::memcpy(address, iterator->cursor, size);
    iterator->cursor += size;
  }
  Put(sp, static_cast<unsigned char>(more));
  iterator->ReleaseSingleThread();
}

template <bool kSingleThread>
void ObjectArrayNext(unsigned char*& sp) noexcept {
  unsigned char* slot = Pull<unsigned char*>(sp);
  auto* iterator = Pull<ObjectArrayIterator*>(sp);
  const bool more = iterator->cursor < iterator->end;
  Object* next = more ? *iterator->cursor++ : iterator->null;
  RetainObject<kSingleThread>(next);
  Object* held = Load<Object*>(slot);
  Store(slot, next);
  ReleaseObject<kSingleThread>(held);
  Put(sp, static_cast<unsigned char>(more));
  iterator->ReleaseSingleThread();
}

const Instruction* SwitchTarget(const Instruction& instruction, unsigned int value) noexcept {
  const Array<SwitchTable::Entry>& entries = instruction.GetPointer<SwitchTable>()->GetEntries();
  for (const SwitchTable::Entry& entry : entries)
    if (entry.value == value) return reinterpret_cast<const Instruction*>(static_cast<std::uintptr_t>(entry.target));
  return reinterpret_cast<const Instruction*>(static_cast<std::uintptr_t>(entries.GetLast().target));
}

}  // namespace

void ContextImpl::Execute(const Instruction* ip, const Instruction* stop) {
  unsigned char* const base = mStack.GetData();
  unsigned char* sp = base + mStack.GetSize();
  // Around whatever reads the stack or the position (calls, natives,
  // factories, aborts): the stack's size and the position written, then the
  // size read back. A jump or call lands on target - 1, so the step of the
  // loop reaches it; a backward jump and a call first look for a stop request.
#define VANTOR_VM_SYNC() (mStack.SetSizeForOverwrite(static_cast<unsigned int>(sp - base)), mIp = ip)
#define VANTOR_VM_RELOAD() (sp = base + mStack.GetSize())
#define VANTOR_VM_STOP()    \
  do {                      \
    VANTOR_VM_SYNC();       \
    return Abort(kErrorStopped); \
  } while (false)
#define VANTOR_VM_JUMP(target)                           \
  do {                                                   \
    const Instruction* to = (target);                    \
    if (to <= ip && IsStopRequested()) VANTOR_VM_STOP(); \
    ip = to - 1;                                         \
  } while (false)
#define VANTOR_VM_AFTER_CALL() \
  VANTOR_VM_RELOAD();          \
  if (mAborted) return

  // clang-format off
  // One instruction pushes at most 255 bytes, which the stack holds past its
  // limit: an instruction that starts beyond the limit ends the run.
  const unsigned char* const limit = base + kStackCapacity;
  for (;; ++ip) {
    if (ip == stop) return VANTOR_VM_SYNC(), void();
    if (sp > limit) {
      VANTOR_VM_SYNC();
      return Abort(kErrorStackOverflow);
    }
    const Instruction& i = *ip;
    using O = Opcode;
    switch (i.opcode) {
      case O::PushConst: PutBytes(sp, &i.b, i.a); break;
      case O::PushExternalObject: i.GetPointer<Object>()->Retain(); Put(sp, i.GetPointer<Object>()); break;
      case O::PushPadding: sp += i.a; break;
      case O::PushGlobalByValue: PutBytes(sp, mGlobals + Offset(i), i.a); break;
      case O::PushGlobalByAdr: Put(sp, mGlobals + Offset(i)); break;
      case O::PushGlobalObject: PushObject<false>(sp, mGlobals + Offset(i)); break;
      case O::AssignGlobal: PullBytes(sp, mGlobals + Offset(i), i.a); break;
      case O::AssignGlobalObject: AssignObject<false>(sp, mGlobals + Offset(i)); break;
      case O::PushLocalByValue: PutBytes(sp, mFrame + Offset(i), i.a); break;
      case O::PushLocalByAdr: Put(sp, mFrame + Offset(i)); break;
      case O::PushLocalObject: PushObject<false>(sp, mFrame + Offset(i)); break;
      case O::AssignLocal: PullBytes(sp, mFrame + Offset(i), i.a); break;
      case O::AssignLocalObject: AssignObject<false>(sp, mFrame + Offset(i)); break;
      case O::PushMemberByValue: {
        Object* object = Pull<Object*>(sp);
        PutBytes(sp, MemberOf(object, i), i.a);
        object->Release();
        break;
      }
      case O::PushMemberByAdr: {
        Object* object = Load<Object*>(sp - 8);
        Store(sp - 8, MemberOf(object, i));
        object->Release();
        break;
      }
      case O::PushMemberObject: {
        Object* object = Load<Object*>(sp - 8);
        Object* member = Load<Object*>(MemberOf(object, i));
        member->Retain();
        Store(sp - 8, member);
        object->Release();
        break;
      }
      case O::AssignMember: {
        sp -= i.a + 8;
        Object* object = Load<Object*>(sp);
        std::memcpy(MemberOf(object, i), sp + 8, i.a);
        object->Release();
        break;
      }
      case O::AssignMemberObject: {
        Object* value = Pull<Object*>(sp);
        Object* object = Pull<Object*>(sp);
        unsigned char* member = MemberOf(object, i);
        Object* held = Load<Object*>(member);
        Store(member, value);
        held->Release();
        object->Release();
        break;
      }
      case O::DiscardVariable: sp -= static_cast<unsigned int>(i.b); break;
      case O::DiscardObject: Pull<Object*>(sp)->Release(); break;
      case O::Marker: break;
      case O::Jump: VANTOR_VM_JUMP(i.GetPointer<const Instruction>()); break;
      case O::JumpIfFalse8: if (Pull<unsigned char>(sp) == 0) VANTOR_VM_JUMP(i.GetPointer<const Instruction>()); break;
      case O::JumpIfTrue8: if (Pull<unsigned char>(sp) != 0) VANTOR_VM_JUMP(i.GetPointer<const Instruction>()); break;
      case O::JumpIfFalse32: if (Pull<unsigned int>(sp) == 0) VANTOR_VM_JUMP(i.GetPointer<const Instruction>()); break;
      case O::JumpIfTrue32: if (Pull<unsigned int>(sp) != 0) VANTOR_VM_JUMP(i.GetPointer<const Instruction>()); break;
      case O::Switch8: VANTOR_VM_JUMP(SwitchTarget(i, Pull<unsigned char>(sp))); break;
      case O::Switch32: VANTOR_VM_JUMP(SwitchTarget(i, Pull<unsigned int>(sp))); break;
      case O::BindFnObject: VANTOR_VM_SYNC(); ip = BindFnObject(ip); VANTOR_VM_AFTER_CALL(); break;
      case O::CallFn:
      case O::optimisationCallFnOfValues: {
        const ScriptFunction& callee = *i.GetPointer<const ScriptFunction>();
        VANTOR_VM_SYNC();
        // The arguments belong to no frame yet: the stop gives them back.
        if (IsStopRequested()) return AbortCall(callee.parameters, false, kErrorStopped);
        const bool entered = EnterCall(callee, ip, 0, false, i.opcode == O::CallFn);
        VANTOR_VM_AFTER_CALL();
        if (!entered) return;
        ip = callee.code.begin() - 1;
        break;
      }
      case O::CallFnObject: {
        const auto* object = Load<const FnObjectImpl*>(sp - static_cast<unsigned int>(i.b));
        VANTOR_VM_SYNC();
        if (IsStopRequested()) return AbortCall(object->GetExplicitParameters(), true, kErrorStopped);
        ip = object->CallInternal(*this, ip);
        VANTOR_VM_AFTER_CALL();
        if (!ip) return;
        break;
      }
      case O::Return: VANTOR_VM_SYNC(); ip = Return(*i.GetPointer<const ScriptFunction>(), true); VANTOR_VM_RELOAD(); break;
      case O::CallExternalFast:
        VANTOR_VM_SYNC();
        if (!CheckRoom(0)) return;
        reinterpret_cast<FastBinderEntry>(static_cast<std::uintptr_t>(i.b))(mStack);
        VANTOR_VM_AFTER_CALL();
        break;
      case O::CallExternal: VANTOR_VM_SYNC(); CallNative(*i.GetPointer<const ExternalFunction>(), false); VANTOR_VM_AFTER_CALL(); break;
      case O::CallExternalX: {
        // The return record of the function-object call the native is the body of.
        const auto releaseExtra = Pull<unsigned int>(sp) != 0;
        const auto extra = Pull<unsigned int>(sp);
        const auto* call = Pull<const Instruction*>(sp);
        const ExternalFunction& native = *i.GetPointer<const ExternalFunction>();
        VANTOR_VM_SYNC();
        CallNative(native, i.a == static_cast<unsigned int>(O::CallExternalFast));
        VANTOR_VM_AFTER_CALL();
        VANTOR_VM_SYNC();
        ip = ReturnFromNative(native, call, extra, releaseExtra);
        VANTOR_VM_RELOAD();
        break;
      }
      case O::ReturnExternalMember: {
        const unsigned int size = i.GetPointer<const ExternalFunction>()->result.type->size;
        const unsigned int length = i.GetSelectionLength();
        std::memmove(sp - size, sp - size + (i.a & 0xFF), length);
        sp -= size - length;
        break;
      }
      case O::Data: break;
      case O::Quit: VANTOR_VM_SYNC(); mCompleted = true; return;
      case O::intrinsicNullObject: {
        Object* null = mNulls[static_cast<unsigned int>(i.b & 0xFFFF)].Get();
        null->Retain();
        Put(sp, null);
        break;
      }
      case O::intrinsicNewObject: {
        const Type& type = *i.GetPointer<const Type>();
        VANTOR_VM_SYNC();
        Reference<Object> made = type.factory ? type.factory(*this, type) : Reference<Object>(*GetNull(&type));
        VANTOR_VM_AFTER_CALL();
        if (type.factory) made->SetOwner(mId);
        made->Retain();
        Put(sp, made.Get());
        break;
      }
      case O::intrinsicObjectCast: {
        const Type& target = *i.GetPointer<const Type>();
        Object* object = Load<Object*>(sp - 8);
        if (object->GetClass().Is(*target.objectClass)) break;
        Object* null = GetNull(&target);
        null->Retain();
        Store(sp - 8, null);
        object->Release();
        break;
      }
      case O::intrinsicValueEqual: Compare(sp, static_cast<unsigned int>(i.b), true); break;
      case O::intrinsicValueInequal: Compare(sp, static_cast<unsigned int>(i.b), false); break;
      case O::intrinsicObjectInequal: {
        Object* b = Pull<Object*>(sp);
        Object* a = Pull<Object*>(sp);
        Put(sp, static_cast<unsigned char>(a != b));
        a->Release();
        b->Release();
        break;
      }
      case O::intrinsicStringEqual: {
        auto* b = Pull<String*>(sp);
        auto* a = Pull<String*>(sp);
        Put(sp, static_cast<unsigned char>(a->GetKey() == b->GetKey()));
        a->Release();
        b->Release();
        break;
      }
      case O::intrinsicPreIncInt32: Step(sp, 1, false); break;
      case O::intrinsicPreDecInt32: Step(sp, -1, false); break;
      case O::intrinsicPostIncInt32: Step(sp, 1, true); break;
      case O::intrinsicPostDecInt32: Step(sp, -1, true); break;
      case O::intrinsicInt32LessThan: Pair<int>(sp, [](int a, int b) { return static_cast<int>(a < b); }); break;
      case O::intrinsicAddAssignInt32: AssignTo<unsigned int>(sp, [](unsigned int a, unsigned int b) { return a + b; }); break;
      case O::intrinsicSubtractAssignInt32: AssignTo<unsigned int>(sp, [](unsigned int a, unsigned int b) { return a - b; }); break;
      case O::intrinsicMulAssignInt32: AssignTo<unsigned int>(sp, [](unsigned int a, unsigned int b) { return a * b; }); break;
      case O::intrinsicAddInt32Pair: Pair<unsigned int>(sp, [](unsigned int a, unsigned int b) { return a + b; }); break;
      case O::intrinsicMulInt32Pair: Pair<unsigned int>(sp, [](unsigned int a, unsigned int b) { return a * b; }); break;
      case O::intrinsicAddAssignFloat32: AssignTo<float>(sp, [](float a, float b) { return a + b; }); break;
      case O::intrinsicSubtractAssignFloat32: AssignTo<float>(sp, [](float a, float b) { return a - b; }); break;
      case O::intrinsicMulAssignFloat32: AssignTo<float>(sp, [](float a, float b) { return a * b; }); break;
      case O::intrinsicAddFloat32Pair: Pair<float>(sp, [](float a, float b) { return a + b; }); break;
      case O::intrinsicSubFloat32Pair: Pair<float>(sp, [](float a, float b) { return a - b; }); break;
      case O::intrinsicMulFloat32Pair: Pair<float>(sp, [](float a, float b) { return a * b; }); break;
      case O::intrinsicDivFloat32Pair: Pair<float>(sp, [](float a, float b) { return a / (b == 0.0f ? 1.0f : b); }); break;
      case O::intrinsicInt32Next: Int32Next(sp); break;
      case O::intrinsicIntegralArrayNext: IntegralArrayNext(sp, static_cast<unsigned int>(i.b)); break;
      case O::intrinsicObjectArrayNext: ObjectArrayNext<false>(sp); break;
      case O::optimisationPushConst8: PutBytes(sp, &i.b, 1); break;
      case O::optimisationPushConst32: PutBytes(sp, &i.b, 4); break;
      case O::optimisationPushConst64: PutBytes(sp, &i.b, 8); break;
      case O::optimisationPushGlobalByValue32: PutBytes(sp, mGlobals + Offset(i), 4); break;
      case O::optimisationAssignGlobal32: PullBytes(sp, mGlobals + Offset(i), 4); break;
      case O::optimisationPushLocalByValue32: PutBytes(sp, mFrame + Offset(i), 4); break;
      case O::optimisationAssignLocal32: PullBytes(sp, mFrame + Offset(i), 4); break;
      case O::optimisationPushGlobalObjectST: PushObject<true>(sp, mGlobals + Offset(i)); break;
      case O::optimisationAssignGlobalObjectST: AssignObject<true>(sp, mGlobals + Offset(i)); break;
      case O::optimisationPushLocalObjectST: PushObject<true>(sp, mFrame + Offset(i)); break;
      case O::optimisationAssignLocalObjectST: AssignObject<true>(sp, mFrame + Offset(i)); break;
      case O::optimisationValueEqual32: Compare(sp, 4, true); break;
      case O::optimisationValueInequal32: Compare(sp, 4, false); break;
      case O::optimisationValueEqual64: Compare(sp, 8, true); break;
      case O::optimisationValueInequal64: Compare(sp, 8, false); break;
      case O::optimisationReturnVoid:
      case O::optimisationReturn8:
      case O::optimisationReturn32:
      case O::optimisationReturnPointer: VANTOR_VM_SYNC(); ip = Return(*i.GetPointer<const ScriptFunction>(), false); VANTOR_VM_RELOAD(); break;
      case O::optimisationIntegral4ArrayNext: IntegralArrayNext(sp, 4); break;
      case O::optimisationIntegral8ArrayNext: IntegralArrayNext(sp, 8); break;
      case O::optimisationIntegral24ArrayNext: IntegralArrayNext(sp, 24); break;
      case O::optimisationObjectArrayNextST: ObjectArrayNext<true>(sp); break;
      default: break;
    }
  }
  // clang-format on
#undef VANTOR_VM_SYNC
#undef VANTOR_VM_RELOAD
#undef VANTOR_VM_STOP
#undef VANTOR_VM_JUMP
#undef VANTOR_VM_AFTER_CALL
}

}  // namespace Vantor::VM::Detail
