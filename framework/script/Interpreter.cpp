#include "framework/script/ArrayIterator.h"
#include "framework/script/ContextImpl.h"
#include "framework/script/FnObject.h"
#include "framework/script/Int32Iterator.h"
#include "framework/script/String.h"
#include "framework/script/SwitchTable.h"
#include "framework/script/ReturnRecord.h"
#include "framework/script/Unaligned.h"

#include <cstring>

// The interpreter loop: one handler per opcode, in the order of the table in
// Opcode.h, which says what each does. Every handler ends in its own jump
// through the handler table (threaded code), so each one's branch history
// predicts the opcode that follows it. That jump skips destructors: no
// handler holds an object with one. Operands are read with memcpy, as the
// stack packs values without alignment. Natives, factories and calls may
// abort the run; the loop ends at once when they have.

namespace Vantor::VM::Detail {

namespace {

/// The interpreter keeps the stack's top in a register: sp, the byte after
/// the top value. The stack's own size is brought up to date before
/// anything else reads it (a call, a native, an abort) and read back after.
/// What takes sp by reference is inlined, or sp would live in memory.
template <class T>
[[gnu::always_inline]] inline T Pull(unsigned char*& sp) noexcept {
  sp -= sizeof(T);
  return Load<T>(sp);
}

template <class T>
[[gnu::always_inline]] inline void Put(unsigned char*& sp, const T& value) noexcept {
  Store(sp, value);
  sp += sizeof(T);
}

[[gnu::always_inline]] inline void PutBytes(unsigned char*& sp, const void* bytes, unsigned int count) noexcept {
  std::memcpy(sp, bytes, count);
  sp += count;
}

[[gnu::always_inline]] inline void PullBytes(unsigned char*& sp, void* bytes, unsigned int count) noexcept {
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
[[gnu::always_inline]] inline void PushObject(unsigned char*& sp, const unsigned char* slot) noexcept {
  Object* object = Load<Object*>(slot);
  RetainObject<kSingleThread>(object);
  Put(sp, object);
}

template <bool kSingleThread>
[[gnu::always_inline]] inline void AssignObject(unsigned char*& sp, unsigned char* slot) noexcept {
  Object* held = Load<Object*>(slot);
  Store(slot, Pull<Object*>(sp));
  ReleaseObject<kSingleThread>(held);
}

[[gnu::always_inline]] inline void Compare(unsigned char*& sp, unsigned int size, bool equal) noexcept {
  sp -= 2 * size;
  const bool same = std::memcmp(sp, sp + size, size) == 0;
  Put(sp, static_cast<unsigned char>(same == equal));
}

template <class T, class Operation>
[[gnu::always_inline]] inline void Pair(unsigned char*& sp, Operation operation) noexcept {
  const T b = Pull<T>(sp);
  const T a = Pull<T>(sp);
  Put(sp, operation(a, b));
}

template <class T, class Operation>
[[gnu::always_inline]] inline void AssignTo(unsigned char*& sp, Operation operation) noexcept {
  const T value = Pull<T>(sp);
  unsigned char* address = Pull<unsigned char*>(sp);
  Store(address, operation(Load<T>(address), value));
}

/// Pre- and post-increment and decrement of the Int32 at a popped address.
[[gnu::always_inline]] inline void Step(unsigned char*& sp, int delta, bool pushOld) noexcept {
  unsigned char* address = Pull<unsigned char*>(sp);
  const int old = Load<int>(address);
  const int now = static_cast<int>(static_cast<unsigned int>(old) + static_cast<unsigned int>(delta));
  Store(address, now);
  Put(sp, pushOld ? old : now);
}

/// The foreach steps: the next value into the loop variable at address, or
/// false at the end (an object iteration then stores the iterator's null).
bool Int32Step(Object& object, unsigned char* address) noexcept {
  auto& iterator = static_cast<Int32Iterator&>(object);
  if (iterator.position >= iterator.limit) return false;
  Store(address, iterator.position++);
  return true;
}

bool IntegralStep(Object& object, unsigned char* address, unsigned int size) noexcept {
  auto& iterator = static_cast<IntegralArrayIterator&>(object);
  if (iterator.cursor >= iterator.end) return false;
  std::memcpy(address, iterator.cursor, size);
  iterator.cursor += size;
  return true;
}

template <bool kSingleThread>
bool ObjectStep(Object& object, unsigned char* slot) noexcept {
  auto& iterator = static_cast<ObjectArrayIterator&>(object);
  const bool more = iterator.cursor < iterator.end;
  Object* next = more ? *iterator.cursor++ : iterator.null;
  RetainObject<kSingleThread>(next);
  Object* held = Load<Object*>(slot);
  Store(slot, next);
  ReleaseObject<kSingleThread>(held);
  return more;
}

/// A foreach step opcode's step, or false for any other opcode.
bool ForeachStep(const Instruction& step, Object& iterator, unsigned char* address) noexcept {
  switch (step.opcode) {
    case Opcode::intrinsicInt32Next:
      return Int32Step(iterator, address);
    case Opcode::intrinsicIntegralArrayNext:
      return IntegralStep(iterator, address, static_cast<unsigned int>(step.b));
    case Opcode::optimisationIntegral4ArrayNext:
      return IntegralStep(iterator, address, 4);
    case Opcode::optimisationIntegral8ArrayNext:
      return IntegralStep(iterator, address, 8);
    case Opcode::optimisationIntegral24ArrayNext:
      return IntegralStep(iterator, address, 24);
    case Opcode::intrinsicObjectArrayNext:
      return ObjectStep<false>(iterator, address);
    case Opcode::optimisationObjectArrayNextST:
      return ObjectStep<true>(iterator, address);
    default:
      return false;
  }
}

bool IsForeachStep(Opcode opcode) noexcept {
  switch (opcode) {
    case Opcode::intrinsicInt32Next:
    case Opcode::intrinsicIntegralArrayNext:
    case Opcode::optimisationIntegral4ArrayNext:
    case Opcode::optimisationIntegral8ArrayNext:
    case Opcode::optimisationIntegral24ArrayNext:
    case Opcode::intrinsicObjectArrayNext:
    case Opcode::optimisationObjectArrayNextST:
      return true;
    default:
      return false;
  }
}

/// The iterator and the loop variable's address off the stack, the step
/// taken, its truth pushed and the iterator's count given back.
[[gnu::always_inline]] inline void Next(unsigned char*& sp, const Instruction& step) noexcept {
  unsigned char* address = Pull<unsigned char*>(sp);
  auto* iterator = Pull<Object*>(sp);
  Put(sp, static_cast<unsigned char>(ForeachStep(step, *iterator, address)));
  iterator->ReleaseSingleThread();
}

/// An op-assign of Int32 or Float32: "+=", "-=", "*=".
bool IsOpAssign(Opcode opcode) noexcept {
  return opcode >= Opcode::intrinsicAddAssignInt32 && opcode <= Opcode::intrinsicMulAssignFloat32 &&
         opcode != Opcode::intrinsicAddInt32Pair && opcode != Opcode::intrinsicMulInt32Pair;
}

/// The op-assign applied to the variable at address with value.
void OpAssign(Opcode opcode, unsigned char* address, std::uint32_t value) noexcept {
  const auto a = Load<std::uint32_t>(address);
  float f, g;
  std::memcpy(&f, &a, 4);
  std::memcpy(&g, &value, 4);
  switch (opcode) {
    case Opcode::intrinsicAddAssignInt32:
      return Store(address, a + value);
    case Opcode::intrinsicSubtractAssignInt32:
      return Store(address, a - value);
    case Opcode::intrinsicMulAssignInt32:
      return Store(address, a * value);
    case Opcode::intrinsicAddAssignFloat32:
      return Store(address, f + g);
    case Opcode::intrinsicSubtractAssignFloat32:
      return Store(address, f - g);
    case Opcode::intrinsicMulAssignFloat32:
      return Store(address, f * g);
    default:
      return;
  }
}

/// A 4-byte variable's value pushed.
bool IsVariablePush32(Opcode opcode) noexcept {
  return opcode == Opcode::optimisationPushGlobalByValue32 || opcode == Opcode::optimisationPushLocalByValue32;
}

/// A push of 4 bytes the interpreter can read without pushing them: a
/// variable or a constant.
bool IsValuePush32(Opcode opcode) noexcept {
  return IsVariablePush32(opcode) || opcode == Opcode::optimisationPushConst32;
}

/// "PushGlobalByAdr" or "PushLocalByAdr".
bool IsAddressPush(Opcode opcode) noexcept {
  return opcode == Opcode::PushGlobalByAdr || opcode == Opcode::PushLocalByAdr;
}

/// An iteration: the iterator variable pushed (first), the loop variable's
/// address, a foreach step and the jump out at its end.
bool IsIteration(const Instruction* first) noexcept {
  return IsAddressPush(first[1].opcode) && IsForeachStep(first[2].opcode) && first[3].opcode == Opcode::JumpIfFalse8;
}

const Instruction* SwitchTarget(const Instruction& instruction, unsigned int value) noexcept {
  const Array<SwitchTable::Entry>& entries = instruction.GetPointer<SwitchTable>()->GetEntries();
  for (const SwitchTable::Entry& entry : entries)
    if (entry.value == value) return reinterpret_cast<const Instruction*>(static_cast<std::uintptr_t>(entry.target));
  return reinterpret_cast<const Instruction*>(static_cast<std::uintptr_t>(entries.GetLast().target));
}

/// "JumpIfFalse32" or "JumpIfTrue32".
bool IsJumpIf32(Opcode opcode) noexcept {
  return static_cast<unsigned int>(opcode) - static_cast<unsigned int>(Opcode::JumpIfFalse32) < 2;
}

/// What an Int32 step adds: 1, -1, or 0 for any other opcode.
unsigned int StepOf(Opcode opcode) noexcept {
  switch (opcode) {
    case Opcode::intrinsicPreIncInt32:
    case Opcode::intrinsicPostIncInt32:
      return 1;
    case Opcode::intrinsicPreDecInt32:
    case Opcode::intrinsicPostDecInt32:
      return 0xFFFFFFFFu;
    default:
      return 0;
  }
}

/// A constant compared with what lies below it before a jump: "v < 10".
bool IsComparisonWithConstant(const Instruction* constant) noexcept {
  return constant[0].opcode == Opcode::optimisationPushConst32 && constant[1].opcode == Opcode::intrinsicInt32LessThan &&
         IsJumpIf32(constant[2].opcode);
}

/// An Int32 step whose value is dropped at once: "i++;" as a statement.
bool IsDroppedStep(const Instruction* step) noexcept {
  return StepOf(step[0].opcode) != 0 && step[1].opcode == Opcode::DiscardVariable && step[1].b == 4;
}

unsigned int ResultSize(const Function& function) noexcept {
  return function.result.type ? function.result.type->size : 0;
}

}  // namespace

// Both are inlined into the loop, which keeps sp in a register.
[[gnu::always_inline]] inline unsigned char* ContextImpl::EnterFast(unsigned char* sp, const ScriptFunction& callee,
                                                                    const Instruction* call, bool placeNulls) noexcept {
  const unsigned char* layout = callee.frameLayout;
  if (!layout) return nullptr;
  const unsigned int length = ReadU16(layout);
  const unsigned int frames = mFrames.GetSize();
  if (frames >= kFrameCapacity ||
      static_cast<unsigned int>(sp - mStack.GetData()) + kReturnRecord + 8 + length + kNativeRoom > kStackCapacity)
    return nullptr;
  Put(sp, call);
  Put(sp, std::uint64_t{0});
  Put(sp, layout);
  unsigned char* frame = sp;
  if (length) std::memcpy(frame, layout + 4, length);
  mFrames.SetSizeForOverwrite(frames + 1);
  mFrames[frames] = frame;
  mFrameFunctions.SetSizeForOverwrite(frames + 1);
  mFrameFunctions[frames] = &callee;
  mFrame = frame;
  if (placeNulls) {
    const unsigned int slots = ReadU16(layout + 2);
    const unsigned char* slot = layout + 4 + length;
    for (unsigned int i = 0; i < slots; ++i, slot += 4) {
      Object* null = mNulls[ReadU16(slot + 2)].Get();
      null->Retain();
      Store(frame + ReadU16(slot), null);
    }
  }
  return frame + length;
}

[[gnu::always_inline]] inline const Instruction* ContextImpl::ReturnFast(unsigned char*& sp,
                                                                          const ScriptFunction& function,
                                                                          bool select) noexcept {
  unsigned char* const frame = mFrame;
  const unsigned char* layout = LayoutOf(frame);
  const ReturnRecord record = ReturnRecord::OfFrame(frame);
  const unsigned int arguments = function.plainArgumentBytes;
  // Anything that releases a count (a slot, an argument, a function
  // object's reference) may run a destructor, which sees the full state
  // only on the general path.
  if (ReadU16(layout + 2) != 0 || arguments == ScriptFunction::kReleasedArguments ||
      record.ReleasesExtra())
    return nullptr;
  const unsigned int size = ResultSize(function);
  const Instruction* call = record.GetCall();
  const unsigned int frames = mFrames.GetSize() - 1;
  mFrames.SetSizeForOverwrite(frames);
  mFrameFunctions.SetSizeForOverwrite(frames);
  mFrame = mFrames[frames - 1];
  const unsigned char* result = sp - size;
  const unsigned int offset = select ? call->a & 0xFF : 0;
  const unsigned int length = select ? call->GetSelectionLength() : size;
  sp = ReturnRecord::StartOf(frame) - arguments - record.GetExtra();
  if (length == 4)
    Store(sp, Load<std::uint32_t>(result + offset));
  else
    std::memmove(sp, result + offset, length);
  sp += length;
  return call;
}

std::atomic<BinderEntry> gStringJoin{nullptr};

void ContextImpl::LendJoined(const unsigned char* sp, const Instruction* call, unsigned char* frame) noexcept {
  const Instruction& next = call[1];
  unsigned char* area = nullptr;
  switch (next.opcode) {
    case Opcode::AssignGlobalObject:
    case Opcode::optimisationAssignGlobalObjectST:
      area = mGlobals;
      break;
    case Opcode::AssignLocalObject:
    case Opcode::optimisationAssignLocalObjectST:
      area = frame;
      break;
    default:
      return;
  }
  const auto count = Load<unsigned int>(sp - 4);
  if (count == 0 || 4 + 8 * static_cast<std::uintptr_t>(count) > static_cast<std::uintptr_t>(sp - mGlobals)) return;
  unsigned char* slot = area + Offset(next);
  Object* first = Load<Object*>(sp - 4 - 8 * static_cast<std::uintptr_t>(count));
  if (Load<Object*>(slot) != first || first->GetRetainCount() != 2) return;
  Object* null = mNulls[mExecutable.GetBindings().GetString()->index].Get();
  null->Retain();
  Store(slot, null);
  first->Release();
  mBuildingString = true;
}

void ContextImpl::NewObject(const Type& type) {
  Reference<Object> made = type.factory ? type.factory(*this, type) : Reference<Object>(*GetNull(&type));
  if (mAborted) return;
  if (type.factory) made->SetOwner(mId);
  made->Retain();
  Push(mStack, made.Get());
}

template <bool kGuarded>
void ContextImpl::Execute(const Instruction* ip, const Instruction* stop) {
  unsigned char* const base = mStack.GetData();
  unsigned char* sp = base + mStack.GetSize();
  unsigned char* const globals = mGlobals;
  unsigned char* frame = mFrame;
  const DirectEntries& direct = GetExecutableImpl().GetDirectEntries();
  // One instruction pushes at most 255 bytes, which the stack holds past its
  // limit: an instruction that starts beyond the limit ends the run.
  const unsigned char* const limit = base + kStackCapacity;

  // The handlers by opcode; numbers past the table are skipped like "Data".
#define VANTOR_VM_HANDLER(name) &&op_##name,
#define VANTOR_VM_SKIP4 &&op_Skip, &&op_Skip, &&op_Skip, &&op_Skip,
#define VANTOR_VM_SKIP32 \
  VANTOR_VM_SKIP4 VANTOR_VM_SKIP4 VANTOR_VM_SKIP4 VANTOR_VM_SKIP4 VANTOR_VM_SKIP4 VANTOR_VM_SKIP4 VANTOR_VM_SKIP4 \
      VANTOR_VM_SKIP4
  static const void* const kHandlers[256] = {
      VANTOR_VM_OPCODES(VANTOR_VM_HANDLER) VANTOR_VM_SKIP32 VANTOR_VM_SKIP32 VANTOR_VM_SKIP32 VANTOR_VM_SKIP32
          VANTOR_VM_SKIP32 VANTOR_VM_SKIP4 &&op_Skip, &&op_Skip, &&op_Skip};
  static_assert(static_cast<unsigned int>(Opcode::NumOpcode) + 5 * 32 + 4 + 3 == 256);
#undef VANTOR_VM_HANDLER
#undef VANTOR_VM_SKIP4
#undef VANTOR_VM_SKIP32

  // Instruction runs every loop has are fused, found by looking at the
  // instructions after the first: "i++;" (with the marker after it),
  // "v += w;" and the other op-assigns, a comparison before a jump, a
  // comparison of a variable or of a value with a constant before a jump,
  // a foreach step with its jump, two 4-byte pushes, an operation on two
  // values whose result is assigned, and an op-assign running into the
  // step of its loop. Each leaves what the run would, and a jump into the
  // middle of one still finds its instructions.
  //
  // Around whatever reads the stack or the position (calls, natives,
  // factories, aborts): the stack's size and the position written, then the
  // size read back. Only a loop that may run off the end of its code
  // (kGuarded) looks for the end at every step; otherwise "Quit", a return
  // to the caller's instruction before stop or a jump to stop ends it. A
  // backward jump and a call first look for a stop request. Handlers that
  // may have grown the stack look for an overflow before the next one.
#define VANTOR_VM_SYNC() (mStack.SetSizeForOverwrite(static_cast<unsigned int>(sp - base)), mIp = ip)
#define VANTOR_VM_RELOAD() (sp = base + mStack.GetSize())
#define VANTOR_VM_DISPATCH() goto* kHandlers[static_cast<unsigned char>(ip->opcode)]
#define VANTOR_VM_NEXT()                     \
  do {                                       \
    ++ip;                                    \
    if constexpr (kGuarded)                  \
      if (ip == stop) goto leave;            \
    VANTOR_VM_DISPATCH();                    \
  } while (false)
#define VANTOR_VM_GROWN()                    \
  do {                                       \
    ++ip;                                    \
    if constexpr (kGuarded)                  \
      if (ip == stop) goto leave;            \
    if (sp > limit) goto overflow;           \
    VANTOR_VM_DISPATCH();                    \
  } while (false)
#define VANTOR_VM_STOP()    \
  do {                      \
    VANTOR_VM_SYNC();       \
    return Abort(GetStopMessage()); \
  } while (false)
  // A jump onto a marker (a loop's start) lands past it: a marker does nothing.
#define VANTOR_VM_JUMP(target)                           \
  do {                                                   \
    const Instruction* to = (target);                    \
    if (to <= ip && PollStop()) VANTOR_VM_STOP(); \
    ip = to;                                             \
    if (ip == stop) goto leave;                          \
    if (ip->opcode == O::Marker) {                       \
      ++ip;                                              \
      if constexpr (kGuarded)                            \
        if (ip == stop) goto leave;                      \
    }                                                    \
    VANTOR_VM_DISPATCH();                                \
  } while (false)
#define VANTOR_VM_JUMP_IF(condition)                                       \
  do {                                                                     \
    if (condition) VANTOR_VM_JUMP(ip->GetPointer<const Instruction>());    \
    VANTOR_VM_NEXT();                                                      \
  } while (false)
  // A return lands after its calling instruction.
#define VANTOR_VM_RETURNED(call)   \
  do {                             \
    ip = (call) + 1;               \
    frame = mFrame;                \
    if (ip == stop) goto leave;    \
    if (sp > limit) goto overflow; \
    VANTOR_VM_DISPATCH();          \
  } while (false)
  // "PushGlobalByAdr" or "PushLocalByAdr", an Int32 step and the drop of
  // its value, as one change of the variable; what the three would leave
  // but for the stack check, which the handler makes first.
#define VANTOR_VM_STEP_IN_PLACE(area)                                                 \
  do {                                                                                \
    unsigned char* variable = (area) + Offset(*ip);                                   \
    Store(variable, Load<unsigned int>(variable) + StepOf(ip[1].opcode));             \
    ip += 2;                                                                          \
    /* A for loop's step runs into the marker of its condition, */                    \
    if (ip[1].opcode == O::Marker) ++ip;                                              \
    /* most often "v < c" before the jump back, taken here too. */                    \
    if constexpr (!kGuarded)                                                          \
      if (IsVariablePush32(ip[1].opcode) && IsComparisonWithConstant(ip + 2)) {       \
        ++ip;                                                                         \
        VANTOR_VM_COMPARE_IN_PLACE(ip->opcode == O::optimisationPushGlobalByValue32 ? globals : frame); \
      }                                                                               \
    VANTOR_VM_NEXT();                                                                 \
  } while (false)
  // "v < c" before its jump as one step.
#define VANTOR_VM_COMPARE_IN_PLACE(area)                                               \
  do {                                                                                \
    const auto a = Load<int>((area) + Offset(*ip));                                    \
    const auto b = static_cast<int>(static_cast<unsigned int>(ip[1].b));                \
    ip += 3;                                                                           \
    VANTOR_VM_JUMP_IF((a < b) == (ip->opcode == O::JumpIfTrue32));                     \
  } while (false)
  // Two 4-byte values pushed as one step: first, and what the next pushes.
#define VANTOR_VM_PUSH_TWO(first)                                                                  \
  do {                                                                                             \
    Put(sp, static_cast<std::uint32_t>(first));                                                    \
    ++ip;                                                                                          \
    Put(sp, ip->opcode == O::optimisationPushConst32 ? static_cast<std::uint32_t>(ip->b)           \
                                                     : Load<std::uint32_t>((ip->opcode == O::optimisationPushGlobalByValue32 ? globals : frame) + Offset(*ip))); \
    VANTOR_VM_NEXT();                                                                              \
  } while (false)
  // An Int32 or Float32 operation on the two values on top; when a 4-byte
  // assignment follows, the result goes straight into its variable.
#define VANTOR_VM_PAIR(T, operation)                                                             \
  do {                                                                                           \
    const T b = Pull<T>(sp);                                                                     \
    const T a = Pull<T>(sp);                                                                     \
    const T result = operation;                                                                  \
    const Opcode next = ip[1].opcode;                                                            \
    if (next == O::optimisationAssignGlobal32 || next == O::optimisationAssignLocal32) {         \
      Store((next == O::optimisationAssignGlobal32 ? globals : frame) + Offset(ip[1]), result);   \
      ++ip;                                                                                      \
    } else {                                                                                     \
      Put(sp, result);                                                                           \
    }                                                                                            \
    VANTOR_VM_NEXT();                                                                            \
  } while (false)
  // "v op= w" of a variable or constant w as one step.
#define VANTOR_VM_ASSIGN_IN_PLACE(area)                                                   \
  do {                                                                                    \
    const Instruction& operand = ip[1];                                                   \
    std::uint32_t value = static_cast<std::uint32_t>(operand.b);                          \
    if (operand.opcode != O::optimisationPushConst32)                                     \
      value = Load<std::uint32_t>(                                                        \
          (operand.opcode == O::optimisationPushGlobalByValue32 ? globals : frame) + Offset(operand)); \
    OpAssign(ip[2].opcode, (area) + Offset(*ip), value);                                  \
    ip += 2;                                                                              \
    /* A loop body's last statement runs into the loop's step. */                         \
    if constexpr (!kGuarded)                                                              \
      if ((ip[1].opcode == O::PushGlobalByAdr || ip[1].opcode == O::PushLocalByAdr) &&    \
          IsDroppedStep(ip + 2)) {                                                        \
        ++ip;                                                                             \
        VANTOR_VM_STEP_IN_PLACE(ip->opcode == O::PushGlobalByAdr ? globals : frame);      \
      }                                                                                   \
    VANTOR_VM_NEXT();                                                                     \
  } while (false)
  // An iteration as one step: the iterator's count, taken by its push and
  // given back by the step, is left alone.
#define VANTOR_VM_ITERATE(area)                                                                        \
  do {                                                                                                 \
    Object* iterator = Load<Object*>((area) + Offset(*ip));                                            \
    unsigned char* variable = (ip[1].opcode == O::PushGlobalByAdr ? globals : frame) + Offset(ip[1]); \
    const bool more = ForeachStep(ip[2], *iterator, variable);                                         \
    ip += 3;                                                                                           \
    VANTOR_VM_JUMP_IF(!more);                                                                          \
  } while (false)
#define VANTOR_VM_AFTER_CALL() \
  VANTOR_VM_RELOAD();          \
  if (mAborted) return

  using O = Opcode;
  if constexpr (kGuarded)
    if (ip == stop) goto leave;
  if (sp > limit) goto overflow;
  VANTOR_VM_DISPATCH();

  // clang-format off
op_PushConst: PutBytes(sp, &ip->b, ip->a); VANTOR_VM_GROWN();
op_PushExternalObject: ip->GetPointer<Object>()->Retain(); Put(sp, ip->GetPointer<Object>()); VANTOR_VM_GROWN();
op_PushPadding: sp += ip->a; VANTOR_VM_GROWN();
op_PushGlobalByValue: PutBytes(sp, globals + Offset(*ip), ip->a); VANTOR_VM_GROWN();
op_PushGlobalByAdr:
    if (IsDroppedStep(ip + 1) && sp + 8 <= limit) VANTOR_VM_STEP_IN_PLACE(globals);
    if (IsValuePush32(ip[1].opcode) && IsOpAssign(ip[2].opcode) && sp + 12 <= limit) VANTOR_VM_ASSIGN_IN_PLACE(globals);
    Put(sp, globals + Offset(*ip));
    VANTOR_VM_GROWN();
op_PushGlobalObject: PushObject<false>(sp, globals + Offset(*ip)); VANTOR_VM_GROWN();
op_AssignGlobal: PullBytes(sp, globals + Offset(*ip), ip->a); VANTOR_VM_NEXT();
op_AssignGlobalObject: AssignObject<false>(sp, globals + Offset(*ip)); VANTOR_VM_NEXT();
op_PushLocalByValue: PutBytes(sp, frame + Offset(*ip), ip->a); VANTOR_VM_GROWN();
op_PushLocalByAdr:
    if (IsDroppedStep(ip + 1) && sp + 8 <= limit) VANTOR_VM_STEP_IN_PLACE(frame);
    if (IsValuePush32(ip[1].opcode) && IsOpAssign(ip[2].opcode) && sp + 12 <= limit) VANTOR_VM_ASSIGN_IN_PLACE(frame);
    Put(sp, frame + Offset(*ip));
    VANTOR_VM_GROWN();
op_PushLocalObject: PushObject<false>(sp, frame + Offset(*ip)); VANTOR_VM_GROWN();
op_AssignLocal: PullBytes(sp, frame + Offset(*ip), ip->a); VANTOR_VM_NEXT();
op_AssignLocalObject: AssignObject<false>(sp, frame + Offset(*ip)); VANTOR_VM_NEXT();
op_PushMemberByValue: {
    Object* object = Pull<Object*>(sp);
    PutBytes(sp, MemberOf(object, *ip), ip->a);
    object->Release();
    VANTOR_VM_GROWN();
  }
op_PushMemberByAdr: {
    Object* object = Load<Object*>(sp - 8);
    Store(sp - 8, MemberOf(object, *ip));
    object->Release();
    VANTOR_VM_NEXT();
  }
op_PushMemberObject: {
    Object* object = Load<Object*>(sp - 8);
    Object* member = Load<Object*>(MemberOf(object, *ip));
    member->Retain();
    Store(sp - 8, member);
    object->Release();
    VANTOR_VM_NEXT();
  }
op_AssignMember: {
    sp -= ip->a + 8;
    Object* object = Load<Object*>(sp);
    std::memcpy(MemberOf(object, *ip), sp + 8, ip->a);
    object->Release();
    VANTOR_VM_NEXT();
  }
op_AssignMemberObject: {
    Object* value = Pull<Object*>(sp);
    Object* object = Pull<Object*>(sp);
    unsigned char* member = MemberOf(object, *ip);
    Object* held = Load<Object*>(member);
    Store(member, value);
    held->Release();
    object->Release();
    VANTOR_VM_NEXT();
  }
op_DiscardVariable: sp -= static_cast<unsigned int>(ip->b); VANTOR_VM_NEXT();
op_DiscardObject: Pull<Object*>(sp)->Release(); VANTOR_VM_NEXT();
op_Marker: VANTOR_VM_NEXT();
op_Jump: VANTOR_VM_JUMP(ip->GetPointer<const Instruction>());
op_JumpIfFalse8: VANTOR_VM_JUMP_IF(Pull<unsigned char>(sp) == 0);
op_JumpIfTrue8: VANTOR_VM_JUMP_IF(Pull<unsigned char>(sp) != 0);
op_JumpIfFalse32: VANTOR_VM_JUMP_IF(Pull<unsigned int>(sp) == 0);
op_JumpIfTrue32: VANTOR_VM_JUMP_IF(Pull<unsigned int>(sp) != 0);
op_Switch8: VANTOR_VM_JUMP(SwitchTarget(*ip, Pull<unsigned char>(sp)));
op_Switch32: VANTOR_VM_JUMP(SwitchTarget(*ip, Pull<unsigned int>(sp)));
op_BindFnObject: VANTOR_VM_SYNC(); ip = BindFnObject(ip); VANTOR_VM_AFTER_CALL(); VANTOR_VM_GROWN();
op_CallFn:
op_optimisationCallFnOfValues: {
    const ScriptFunction& callee = *ip->GetPointer<const ScriptFunction>();
    // The arguments belong to no frame yet: the stop gives them back.
    if (PollStop()) {
      VANTOR_VM_SYNC();
      return AbortCall(callee.parameters, false, GetStopMessage());
    }
    const bool placeNulls = ip->opcode == O::CallFn;
    if (unsigned char* top = EnterFast(sp, callee, ip, placeNulls)) {
      sp = top;
    } else {
      VANTOR_VM_SYNC();
      const bool entered = EnterCall(callee, ip, 0, false, placeNulls);
      VANTOR_VM_AFTER_CALL();
      if (!entered) return;
    }
    frame = mFrame;
    ip = callee.code.begin();
    if (sp > limit) goto overflow;
    VANTOR_VM_DISPATCH();
  }
op_CallFnObject: {
    const auto* object = Load<const FnObjectImpl*>(sp - static_cast<unsigned int>(ip->b));
    VANTOR_VM_SYNC();
    if (PollStop()) return AbortCall(object->GetExplicitParameters(), true, GetStopMessage());
    ip = object->CallInternal(*this, ip);
    VANTOR_VM_AFTER_CALL();
    if (!ip) return;
    frame = mFrame;
    VANTOR_VM_GROWN();
  }
op_Return: {
    const ScriptFunction& function = *ip->GetPointer<const ScriptFunction>();
    const Instruction* call = ReturnFast(sp, function, true);
    if (!call) {
      VANTOR_VM_SYNC();
      call = Return(function, true);
      VANTOR_VM_RELOAD();
    }
    VANTOR_VM_RETURNED(call);
  }
op_CallExternalFast: {
    const auto binder = reinterpret_cast<FastBinderEntry>(static_cast<std::uintptr_t>(ip->b));
    if (const ExternalFunction* native = direct.Find(binder)) {
      sp = native->direct(*native, sp);
      VANTOR_VM_GROWN();
    }
    VANTOR_VM_SYNC();
    if (sp + kNativeRoom > limit && !CheckRoom(0)) return;
    binder(mStack);
    VANTOR_VM_AFTER_CALL();
    VANTOR_VM_GROWN();
  }
op_CallExternal: {
    const ExternalFunction& native = *ip->GetPointer<const ExternalFunction>();
    if (native.direct) {
      sp = native.direct(native, sp);
      VANTOR_VM_GROWN();
    }
    VANTOR_VM_SYNC();
    if (sp + kNativeRoom > limit && !CheckRoom(0)) return;
    if (native.binder == gStringJoin.load(std::memory_order_relaxed)) LendJoined(sp, ip, frame);
    reinterpret_cast<ContextBinderEntry>(native.binder)(native, *this);
    mBuildingString = false;
    VANTOR_VM_RELOAD();
    if (mAborted) return DropLateResult(native);
    VANTOR_VM_GROWN();
  }
op_CallExternalX: {
    // The return record of the function-object call the native is the body of.
    const auto releaseExtra = Pull<unsigned int>(sp) != 0;
    const auto extra = Pull<unsigned int>(sp);
    const auto* call = Pull<const Instruction*>(sp);
    const ExternalFunction& native = *ip->GetPointer<const ExternalFunction>();
    VANTOR_VM_SYNC();
    // The native stands where the script called the function object: its
    // errors name that line, and an abort finds there what the frame holds.
    mIp = call;
    CallNative(native, ip->a == static_cast<unsigned int>(O::CallExternalFast));
    VANTOR_VM_RELOAD();
    if (mAborted) return DropLateResult(native);
    VANTOR_VM_SYNC();
    call = ReturnFromNative(native, call, extra, releaseExtra);
    VANTOR_VM_RELOAD();
    VANTOR_VM_RETURNED(call);
  }
op_ReturnExternalMember: {
    const unsigned int size = ip->GetPointer<const ExternalFunction>()->result.type->size;
    const unsigned int length = ip->GetSelectionLength();
    std::memmove(sp - size, sp - size + (ip->a & 0xFF), length);
    sp -= size - length;
    VANTOR_VM_NEXT();
  }
op_Data: VANTOR_VM_NEXT();
op_Quit: VANTOR_VM_SYNC(); mCompleted = true; return;
op_intrinsicNullObject: {
    Object* null = mNulls[static_cast<unsigned int>(ip->b & 0xFFFF)].Get();
    null->Retain();
    Put(sp, null);
    VANTOR_VM_GROWN();
  }
op_intrinsicNewObject:
    // Apart, as the handler's jump to the next one would skip the reference's destructor.
    VANTOR_VM_SYNC();
    NewObject(*ip->GetPointer<const Type>());
    VANTOR_VM_AFTER_CALL();
    VANTOR_VM_GROWN();
op_intrinsicObjectCast: {
    const Type& target = *ip->GetPointer<const Type>();
    Object* object = Load<Object*>(sp - 8);
    if (object->GetClass().Is(*target.objectClass)) VANTOR_VM_NEXT();
    Object* null = GetNull(&target);
    null->Retain();
    Store(sp - 8, null);
    object->Release();
    VANTOR_VM_NEXT();
  }
op_intrinsicValueEqual: Compare(sp, static_cast<unsigned int>(ip->b), true); VANTOR_VM_NEXT();
op_intrinsicValueInequal: Compare(sp, static_cast<unsigned int>(ip->b), false); VANTOR_VM_NEXT();
op_intrinsicObjectInequal: {
    Object* b = Pull<Object*>(sp);
    Object* a = Pull<Object*>(sp);
    Put(sp, static_cast<unsigned char>(a != b));
    a->Release();
    b->Release();
    VANTOR_VM_NEXT();
  }
op_intrinsicStringEqual: {
    auto* b = Pull<String*>(sp);
    auto* a = Pull<String*>(sp);
    Put(sp, static_cast<unsigned char>(a->GetKey() == b->GetKey()));
    a->Release();
    b->Release();
    VANTOR_VM_NEXT();
  }
op_intrinsicPreIncInt32: Step(sp, 1, false); VANTOR_VM_NEXT();
op_intrinsicPreDecInt32: Step(sp, -1, false); VANTOR_VM_NEXT();
op_intrinsicPostIncInt32: Step(sp, 1, true); VANTOR_VM_NEXT();
op_intrinsicPostDecInt32: Step(sp, -1, true); VANTOR_VM_NEXT();
op_intrinsicInt32LessThan:
    if (IsJumpIf32(ip[1].opcode)) {
      const int b = Pull<int>(sp);
      const int a = Pull<int>(sp);
      ++ip;
      VANTOR_VM_JUMP_IF((a < b) == (ip->opcode == O::JumpIfTrue32));
    }
    Pair<int>(sp, [](int a, int b) { return static_cast<int>(a < b); });
    VANTOR_VM_NEXT();
op_intrinsicAddAssignInt32: AssignTo<unsigned int>(sp, [](unsigned int a, unsigned int b) { return a + b; }); VANTOR_VM_NEXT();
op_intrinsicSubtractAssignInt32: AssignTo<unsigned int>(sp, [](unsigned int a, unsigned int b) { return a - b; }); VANTOR_VM_NEXT();
op_intrinsicMulAssignInt32: AssignTo<unsigned int>(sp, [](unsigned int a, unsigned int b) { return a * b; }); VANTOR_VM_NEXT();
op_intrinsicAddInt32Pair: VANTOR_VM_PAIR(unsigned int, a + b);
op_intrinsicMulInt32Pair: VANTOR_VM_PAIR(unsigned int, a * b);
op_intrinsicAddAssignFloat32: AssignTo<float>(sp, [](float a, float b) { return a + b; }); VANTOR_VM_NEXT();
op_intrinsicSubtractAssignFloat32: AssignTo<float>(sp, [](float a, float b) { return a - b; }); VANTOR_VM_NEXT();
op_intrinsicMulAssignFloat32: AssignTo<float>(sp, [](float a, float b) { return a * b; }); VANTOR_VM_NEXT();
op_intrinsicAddFloat32Pair: VANTOR_VM_PAIR(float, a + b);
op_intrinsicSubFloat32Pair: VANTOR_VM_PAIR(float, a - b);
op_intrinsicMulFloat32Pair: VANTOR_VM_PAIR(float, a * b);
op_intrinsicDivFloat32Pair: VANTOR_VM_PAIR(float, a / (b == 0.0f ? 1.0f : b));
op_intrinsicInt32Next:
op_intrinsicIntegralArrayNext:
op_intrinsicObjectArrayNext: Next(sp, *ip); VANTOR_VM_NEXT();
op_optimisationPushConst8: PutBytes(sp, &ip->b, 1); VANTOR_VM_GROWN();
op_optimisationPushConst32:
    if (IsComparisonWithConstant(ip) && sp + 4 <= limit) {
      const int a = Pull<int>(sp);
      const auto b = static_cast<int>(static_cast<unsigned int>(ip->b));
      ip += 2;
      VANTOR_VM_JUMP_IF((a < b) == (ip->opcode == O::JumpIfTrue32));
    }
    if (IsValuePush32(ip[1].opcode) && sp + 8 <= limit) VANTOR_VM_PUSH_TWO(ip->b);
    PutBytes(sp, &ip->b, 4);
    VANTOR_VM_GROWN();
op_optimisationPushConst64: PutBytes(sp, &ip->b, 8); VANTOR_VM_GROWN();
op_optimisationPushGlobalByValue32:
    if (IsComparisonWithConstant(ip + 1) && sp + 8 <= limit) VANTOR_VM_COMPARE_IN_PLACE(globals);
    if (IsValuePush32(ip[1].opcode) && sp + 8 <= limit)
      VANTOR_VM_PUSH_TWO(Load<std::uint32_t>(globals + Offset(*ip)));
    PutBytes(sp, globals + Offset(*ip), 4);
    VANTOR_VM_GROWN();
op_optimisationAssignGlobal32: PullBytes(sp, globals + Offset(*ip), 4); VANTOR_VM_NEXT();
op_optimisationPushLocalByValue32:
    if (IsComparisonWithConstant(ip + 1) && sp + 8 <= limit) VANTOR_VM_COMPARE_IN_PLACE(frame);
    if (IsValuePush32(ip[1].opcode) && sp + 8 <= limit) VANTOR_VM_PUSH_TWO(Load<std::uint32_t>(frame + Offset(*ip)));
    PutBytes(sp, frame + Offset(*ip), 4);
    VANTOR_VM_GROWN();
op_optimisationAssignLocal32: PullBytes(sp, frame + Offset(*ip), 4); VANTOR_VM_NEXT();
op_optimisationPushGlobalObjectST:
    if (IsIteration(ip) && sp + 16 <= limit) VANTOR_VM_ITERATE(globals);
    PushObject<true>(sp, globals + Offset(*ip));
    VANTOR_VM_GROWN();
op_optimisationAssignGlobalObjectST: AssignObject<true>(sp, globals + Offset(*ip)); VANTOR_VM_NEXT();
op_optimisationPushLocalObjectST:
    if (IsIteration(ip) && sp + 16 <= limit) VANTOR_VM_ITERATE(frame);
    PushObject<true>(sp, frame + Offset(*ip));
    VANTOR_VM_GROWN();
op_optimisationAssignLocalObjectST: AssignObject<true>(sp, frame + Offset(*ip)); VANTOR_VM_NEXT();
op_optimisationValueEqual32: Compare(sp, 4, true); VANTOR_VM_NEXT();
op_optimisationValueInequal32: Compare(sp, 4, false); VANTOR_VM_NEXT();
op_optimisationValueEqual64: Compare(sp, 8, true); VANTOR_VM_NEXT();
op_optimisationValueInequal64: Compare(sp, 8, false); VANTOR_VM_NEXT();
op_optimisationReturnVoid:
op_optimisationReturn8:
op_optimisationReturn32:
op_optimisationReturnPointer: {
    const ScriptFunction& function = *ip->GetPointer<const ScriptFunction>();
    const Instruction* call = ReturnFast(sp, function, false);
    if (!call) {
      VANTOR_VM_SYNC();
      call = Return(function, false);
      VANTOR_VM_RELOAD();
    }
    VANTOR_VM_RETURNED(call);
  }
op_optimisationIntegral4ArrayNext:
op_optimisationIntegral8ArrayNext:
op_optimisationIntegral24ArrayNext:
op_optimisationObjectArrayNextST: Next(sp, *ip); VANTOR_VM_NEXT();
op_Skip: VANTOR_VM_NEXT();
  // clang-format on

overflow:
  VANTOR_VM_SYNC();
  return Abort(kErrorStackOverflow);
leave:
  VANTOR_VM_SYNC();
#undef VANTOR_VM_SYNC
#undef VANTOR_VM_RELOAD
#undef VANTOR_VM_DISPATCH
#undef VANTOR_VM_NEXT
#undef VANTOR_VM_GROWN
#undef VANTOR_VM_STOP
#undef VANTOR_VM_JUMP
#undef VANTOR_VM_JUMP_IF
#undef VANTOR_VM_RETURNED
#undef VANTOR_VM_STEP_IN_PLACE
#undef VANTOR_VM_COMPARE_IN_PLACE
#undef VANTOR_VM_ITERATE
#undef VANTOR_VM_ASSIGN_IN_PLACE
#undef VANTOR_VM_PUSH_TWO
#undef VANTOR_VM_PAIR
#undef VANTOR_VM_AFTER_CALL
}

template void ContextImpl::Execute<false>(const Instruction* ip, const Instruction* stop);
template void ContextImpl::Execute<true>(const Instruction* ip, const Instruction* stop);

}  // namespace Vantor::VM::Detail
