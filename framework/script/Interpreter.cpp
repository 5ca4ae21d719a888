#include "framework/script/ArrayIterator.h"
#include "framework/script/ContextImpl.h"
#include "framework/script/FnObject.h"
#include "framework/script/Int32Iterator.h"
#include "framework/script/String.h"
#include "framework/script/SwitchTable.h"

#include <cstring>

// The interpreter loop: one case per opcode, in the order of the table in
// Opcode.h, which says what each does. Operands are read with memcpy, as the
// stack packs values without alignment. Natives, factories and calls may
// abort the run; the loop ends at once when they have.

namespace Vantor::VM::Detail {

namespace {

constexpr char kStopped[] = "stopped";

template <class T>
T Load(const unsigned char* at) noexcept {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

template <class T>
void Store(unsigned char* at, const T& value) noexcept {
  std::memcpy(at, &value, sizeof(T));
}

unsigned char* Top(ValueStack& stack, unsigned int below = 0) noexcept {
  return stack.GetData() + stack.GetSize() - below;
}

void PushBytes(ValueStack& stack, const void* bytes, unsigned int count) {
  const unsigned int top = stack.GetSize();
  stack.SetSizeForOverwrite(top + count);
  std::memcpy(stack.GetData() + top, bytes, count);
}

void PopBytes(ValueStack& stack, void* bytes, unsigned int count) noexcept {
  std::memcpy(bytes, Top(stack, count), count);
  stack.Shrink(count);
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
int Offset(const Instruction& instruction) noexcept { return static_cast<int>(static_cast<unsigned int>(instruction.b)); }
unsigned int MemberOffset(const Instruction& instruction) noexcept { return static_cast<unsigned int>(instruction.b); }

template <bool kSingleThread>
void PushObject(ValueStack& stack, const unsigned char* slot) {
  Object* object = Load<Object*>(slot);
  RetainObject<kSingleThread>(object);
  Push(stack, object);
}

template <bool kSingleThread>
void AssignObject(ValueStack& stack, unsigned char* slot) {
  Object* held = Load<Object*>(slot);
  Store(slot, Pop<Object*>(stack));
  ReleaseObject<kSingleThread>(held);
}

void Compare(ValueStack& stack, unsigned int size, bool equal) {
  const unsigned char* b = Top(stack, size);
  const unsigned char* a = b - size;
  const bool same = std::memcmp(a, b, size) == 0;
  stack.Shrink(2 * size);
  Push(stack, static_cast<unsigned char>(same == equal));
}

template <class T, class Operation>
void Pair(ValueStack& stack, Operation operation) {
  const T b = Pop<T>(stack);
  const T a = Pop<T>(stack);
  Push(stack, operation(a, b));
}

template <class T, class Operation>
void AssignTo(ValueStack& stack, Operation operation) {
  const T value = Pop<T>(stack);
  unsigned char* address = Pop<unsigned char*>(stack);
  Store(address, operation(Load<T>(address), value));
}

/// Pre- and post-increment and decrement of the Int32 at a popped address.
void Step(ValueStack& stack, int delta, bool pushOld) {
  unsigned char* address = Pop<unsigned char*>(stack);
  const int old = Load<int>(address);
  const int now = static_cast<int>(static_cast<unsigned int>(old) + static_cast<unsigned int>(delta));
  Store(address, now);
  Push(stack, pushOld ? old : now);
}

void Int32Next(ValueStack& stack) {
  unsigned char* address = Pop<unsigned char*>(stack);
  auto* iterator = Pop<Int32Iterator*>(stack);
  const bool more = iterator->position < iterator->limit;
  if (more) Store(address, iterator->position++);
  Push(stack, static_cast<unsigned char>(more));
  iterator->ReleaseSingleThread();
}

void IntegralArrayNext(ValueStack& stack, unsigned int size) {
  unsigned char* address = Pop<unsigned char*>(stack);
  auto* iterator = Pop<IntegralArrayIterator*>(stack);
  const bool more = iterator->cursor < iterator->end;
  if (more) {
    std::memcpy(address, iterator->cursor, size);
    iterator->cursor += size;
  }
  Push(stack, static_cast<unsigned char>(more));
  iterator->ReleaseSingleThread();
}

template <bool kSingleThread>
void ObjectArrayNext(ValueStack& stack) {
  unsigned char* slot = Pop<unsigned char*>(stack);
  auto* iterator = Pop<ObjectArrayIterator*>(stack);
  const bool more = iterator->cursor < iterator->end;
  Object* next = more ? *iterator->cursor++ : iterator->null;
  RetainObject<kSingleThread>(next);
  Object* held = Load<Object*>(slot);
  Store(slot, next);
  ReleaseObject<kSingleThread>(held);
  Push(stack, static_cast<unsigned char>(more));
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
  ValueStack& s = mStack;
  // A jump or call lands on target - 1: the step of the loop reaches it.
  // A backward jump and a call first look for a stop request.
#define VANTOR_VM_JUMP(target)                                \
  do {                                                        \
    const Instruction* to = (target);                         \
    if (to <= ip && IsStopRequested()) return Abort(kStopped); \
    ip = to - 1;                                              \
  } while (false)
#define VANTOR_VM_CALLING()                  \
  if (IsStopRequested()) return Abort(kStopped)
#define VANTOR_VM_CHECK_ABORT() \
  if (mAborted) return

  // clang-format off
  for (;; ++ip) {
    if (ip == stop) return;
    mIp = ip;
    const Instruction& i = *ip;
    using O = Opcode;
    switch (i.opcode) {
      case O::PushConst: PushBytes(s, &i.b, i.a); break;
      case O::PushExternalObject: i.GetPointer<Object>()->Retain(); Push(s, i.GetPointer<Object>()); break;
      case O::PushPadding: s.SetSizeForOverwrite(s.GetSize() + i.a); break;
      case O::PushGlobalByValue: PushBytes(s, mGlobals + Offset(i), i.a); break;
      case O::PushGlobalByAdr: Push(s, mGlobals + Offset(i)); break;
      case O::PushGlobalObject: PushObject<false>(s, mGlobals + Offset(i)); break;
      case O::AssignGlobal: PopBytes(s, mGlobals + Offset(i), i.a); break;
      case O::AssignGlobalObject: AssignObject<false>(s, mGlobals + Offset(i)); break;
      case O::PushLocalByValue: PushBytes(s, mFrame + Offset(i), i.a); break;
      case O::PushLocalByAdr: Push(s, mFrame + Offset(i)); break;
      case O::PushLocalObject: PushObject<false>(s, mFrame + Offset(i)); break;
      case O::AssignLocal: PopBytes(s, mFrame + Offset(i), i.a); break;
      case O::AssignLocalObject: AssignObject<false>(s, mFrame + Offset(i)); break;
      case O::PushMemberByValue: {
        Object* object = Pop<Object*>(s);
        PushBytes(s, reinterpret_cast<unsigned char*>(object) + MemberOffset(i), i.a);
        object->Release();
        break;
      }
      case O::PushMemberByAdr: {
        Object* object = Load<Object*>(Top(s, 8));
        Store(Top(s, 8), reinterpret_cast<unsigned char*>(object) + MemberOffset(i));
        object->Release();
        break;
      }
      case O::PushMemberObject: {
        Object* object = Load<Object*>(Top(s, 8));
        Object* member = Load<Object*>(reinterpret_cast<unsigned char*>(object) + MemberOffset(i));
        member->Retain();
        Store(Top(s, 8), member);
        object->Release();
        break;
      }
      case O::AssignMember: {
        Object* object = Load<Object*>(Top(s, i.a + 8));
        std::memcpy(reinterpret_cast<unsigned char*>(object) + MemberOffset(i), Top(s, i.a), i.a);
        s.Shrink(i.a + 8);
        object->Release();
        break;
      }
      case O::AssignMemberObject: {
        Object* value = Pop<Object*>(s);
        Object* object = Pop<Object*>(s);
        unsigned char* member = reinterpret_cast<unsigned char*>(object) + MemberOffset(i);
        Object* held = Load<Object*>(member);
        Store(member, value);
        held->Release();
        object->Release();
        break;
      }
      case O::DiscardVariable: s.Shrink(static_cast<unsigned int>(i.b)); break;
      case O::DiscardObject: Pop<Object*>(s)->Release(); break;
      case O::Marker: break;
      case O::Jump: VANTOR_VM_JUMP(i.GetPointer<const Instruction>()); break;
      case O::JumpIfFalse8: if (Pop<unsigned char>(s) == 0) VANTOR_VM_JUMP(i.GetPointer<const Instruction>()); break;
      case O::JumpIfTrue8: if (Pop<unsigned char>(s) != 0) VANTOR_VM_JUMP(i.GetPointer<const Instruction>()); break;
      case O::JumpIfFalse32: if (Pop<unsigned int>(s) == 0) VANTOR_VM_JUMP(i.GetPointer<const Instruction>()); break;
      case O::JumpIfTrue32: if (Pop<unsigned int>(s) != 0) VANTOR_VM_JUMP(i.GetPointer<const Instruction>()); break;
      case O::Switch8: VANTOR_VM_JUMP(SwitchTarget(i, Pop<unsigned char>(s))); break;
      case O::Switch32: VANTOR_VM_JUMP(SwitchTarget(i, Pop<unsigned int>(s))); break;
      case O::BindFnObject: ip = BindFnObject(ip); VANTOR_VM_CHECK_ABORT(); break;
      case O::CallFn:
      case O::optimisationCallFnOfValues: {
        VANTOR_VM_CALLING();
        const ScriptFunction& callee = *i.GetPointer<const ScriptFunction>();
        if (!EnterCall(callee, ip, 0, false, i.opcode == O::CallFn)) return;
        ip = callee.code.begin() - 1;
        break;
      }
      case O::CallFnObject: {
        VANTOR_VM_CALLING();
        const auto* object = Load<const FnObjectImpl*>(Top(s, static_cast<unsigned int>(i.b)));
        ip = object->CallInternal(*this, ip);
        if (!ip) return;
        break;
      }
      case O::Return: ip = Return(*i.GetPointer<const ScriptFunction>(), true); break;
      case O::CallExternalFast:
        if (!CheckRoom(0)) return;
        reinterpret_cast<FastBinderEntry>(static_cast<std::uintptr_t>(i.b))(s);
        VANTOR_VM_CHECK_ABORT();
        break;
      case O::CallExternal: CallNative(*i.GetPointer<const ExternalFunction>(), false); VANTOR_VM_CHECK_ABORT(); break;
      case O::CallExternalX: {
        // The return record of the function-object call the native is the body of.
        const auto releaseExtra = Pop<unsigned int>(s) != 0;
        const auto extra = Pop<unsigned int>(s);
        const auto* call = Pop<const Instruction*>(s);
        const ExternalFunction& native = *i.GetPointer<const ExternalFunction>();
        CallNative(native, i.a == static_cast<unsigned int>(O::CallExternalFast));
        VANTOR_VM_CHECK_ABORT();
        ip = ReturnFromNative(native, call, extra, releaseExtra);
        break;
      }
      case O::ReturnExternalMember: {
        const unsigned int size = i.GetPointer<const ExternalFunction>()->result.type->size;
        const unsigned int length = i.GetSelectionLength();
        std::memmove(Top(s, size), Top(s, size) + (i.a & 0xFF), length);
        s.Shrink(size - length);
        break;
      }
      case O::Data: break;
      case O::Quit: mCompleted = true; return;
      case O::intrinsicNullObject: {
        Object* null = mNulls[static_cast<unsigned int>(i.b & 0xFFFF)].Get();
        null->Retain();
        Push(s, null);
        break;
      }
      case O::intrinsicNewObject: {
        const Type& type = *i.GetPointer<const Type>();
        Reference<Object> made = type.factory ? type.factory(*this, type) : Reference<Object>(*GetNull(&type));
        VANTOR_VM_CHECK_ABORT();
        if (type.factory) made->SetOwner(mId);
        made->Retain();
        Push(s, made.Get());
        break;
      }
      case O::intrinsicObjectCast: {
        const Type& target = *i.GetPointer<const Type>();
        Object* object = Load<Object*>(Top(s, 8));
        if (object->GetClass().Is(*target.objectClass)) break;
        Object* null = GetNull(&target);
        null->Retain();
        Store(Top(s, 8), null);
        object->Release();
        break;
      }
      case O::intrinsicValueEqual: Compare(s, static_cast<unsigned int>(i.b), true); break;
      case O::intrinsicValueInequal: Compare(s, static_cast<unsigned int>(i.b), false); break;
      case O::intrinsicObjectInequal: {
        Object* b = Pop<Object*>(s);
        Object* a = Pop<Object*>(s);
        Push(s, static_cast<unsigned char>(a != b));
        a->Release();
        b->Release();
        break;
      }
      case O::intrinsicStringEqual: {
        auto* b = Pop<String*>(s);
        auto* a = Pop<String*>(s);
        Push(s, static_cast<unsigned char>(a->GetKey() == b->GetKey()));
        a->Release();
        b->Release();
        break;
      }
      case O::intrinsicPreIncInt32: Step(s, 1, false); break;
      case O::intrinsicPreDecInt32: Step(s, -1, false); break;
      case O::intrinsicPostIncInt32: Step(s, 1, true); break;
      case O::intrinsicPostDecInt32: Step(s, -1, true); break;
      case O::intrinsicInt32LessThan: Pair<int>(s, [](int a, int b) { return static_cast<int>(a < b); }); break;
      case O::intrinsicAddAssignInt32: AssignTo<unsigned int>(s, [](unsigned int a, unsigned int b) { return a + b; }); break;
      case O::intrinsicSubtractAssignInt32: AssignTo<unsigned int>(s, [](unsigned int a, unsigned int b) { return a - b; }); break;
      case O::intrinsicMulAssignInt32: AssignTo<unsigned int>(s, [](unsigned int a, unsigned int b) { return a * b; }); break;
      case O::intrinsicAddInt32Pair: Pair<unsigned int>(s, [](unsigned int a, unsigned int b) { return a + b; }); break;
      case O::intrinsicMulInt32Pair: Pair<unsigned int>(s, [](unsigned int a, unsigned int b) { return a * b; }); break;
      case O::intrinsicAddAssignFloat32: AssignTo<float>(s, [](float a, float b) { return a + b; }); break;
      case O::intrinsicSubtractAssignFloat32: AssignTo<float>(s, [](float a, float b) { return a - b; }); break;
      case O::intrinsicMulAssignFloat32: AssignTo<float>(s, [](float a, float b) { return a * b; }); break;
      case O::intrinsicAddFloat32Pair: Pair<float>(s, [](float a, float b) { return a + b; }); break;
      case O::intrinsicSubFloat32Pair: Pair<float>(s, [](float a, float b) { return a - b; }); break;
      case O::intrinsicMulFloat32Pair: Pair<float>(s, [](float a, float b) { return a * b; }); break;
      case O::intrinsicDivFloat32Pair: Pair<float>(s, [](float a, float b) { return a / (b == 0.0f ? 1.0f : b); }); break;
      case O::intrinsicInt32Next: Int32Next(s); break;
      case O::intrinsicIntegralArrayNext: IntegralArrayNext(s, static_cast<unsigned int>(i.b)); break;
      case O::intrinsicObjectArrayNext: ObjectArrayNext<false>(s); break;
      case O::optimisationPushConst8: PushBytes(s, &i.b, 1); break;
      case O::optimisationPushConst32: PushBytes(s, &i.b, 4); break;
      case O::optimisationPushConst64: PushBytes(s, &i.b, 8); break;
      case O::optimisationPushGlobalByValue32: PushBytes(s, mGlobals + Offset(i), 4); break;
      case O::optimisationAssignGlobal32: PopBytes(s, mGlobals + Offset(i), 4); break;
      case O::optimisationPushLocalByValue32: PushBytes(s, mFrame + Offset(i), 4); break;
      case O::optimisationAssignLocal32: PopBytes(s, mFrame + Offset(i), 4); break;
      case O::optimisationPushGlobalObjectST: PushObject<true>(s, mGlobals + Offset(i)); break;
      case O::optimisationAssignGlobalObjectST: AssignObject<true>(s, mGlobals + Offset(i)); break;
      case O::optimisationPushLocalObjectST: PushObject<true>(s, mFrame + Offset(i)); break;
      case O::optimisationAssignLocalObjectST: AssignObject<true>(s, mFrame + Offset(i)); break;
      case O::optimisationValueEqual32: Compare(s, 4, true); break;
      case O::optimisationValueInequal32: Compare(s, 4, false); break;
      case O::optimisationValueEqual64: Compare(s, 8, true); break;
      case O::optimisationValueInequal64: Compare(s, 8, false); break;
      case O::optimisationReturnVoid:
      case O::optimisationReturn8:
      case O::optimisationReturn32:
      case O::optimisationReturnPointer: ip = Return(*i.GetPointer<const ScriptFunction>(), false); break;
      case O::optimisationIntegral4ArrayNext: IntegralArrayNext(s, 4); break;
      case O::optimisationIntegral8ArrayNext: IntegralArrayNext(s, 8); break;
      case O::optimisationIntegral24ArrayNext: IntegralArrayNext(s, 24); break;
      case O::optimisationObjectArrayNextST: ObjectArrayNext<true>(s); break;
      default: break;
    }
  }
  // clang-format on
#undef VANTOR_VM_JUMP
#undef VANTOR_VM_CALLING
#undef VANTOR_VM_CHECK_ABORT
}

}  // namespace Vantor::VM::Detail
