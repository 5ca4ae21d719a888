#include "framework/script/StackMap.h"

#include "framework/script/Bindings.h"
#include "framework/script/Code.h"
#include "framework/script/ContextImpl.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/SwitchTable.h"

#include <algorithm>

namespace Vantor::VM::Detail {

namespace {

constexpr unsigned int kNone = 0xFFFFFFFFu;
/// The deepest point a map keeps: a run aborts at the first instruction
/// that starts past the stack's capacity, so no frame stands deeper.
constexpr unsigned int kDeepest = ContextImpl::kStackCapacity + ContextImpl::kStackSlack;
static_assert(kDeepest <= 0xFFFF, "a point's depth and offsets are 16 bits");

/// What the walk knows of the 8-byte result of a function-object call.
enum class Kind : unsigned char { kUnknown, kReference, kPlain };

/// The stack above a frame before one instruction, as the walk knows it.
struct Shape {
  /// A reference, or the result of the function-object call at producer
  /// whose kind the walk learns from what takes it.
  struct Entry {
    unsigned int offset = 0;
    unsigned int producer = kNone;
  };

  bool HasReferences() const noexcept {
    for (const Entry& entry : entries)
      if (entry.producer == kNone) return true;
    return false;
  }

  unsigned int depth = 0;
  /// The lowest depth since the instruction began: its operands' base.
  unsigned int low = 0;
  /// Ascending by offset.
  Array<Entry> entries;
};

bool IsJump(Opcode opcode) noexcept { return opcode >= Opcode::Jump && opcode <= Opcode::JumpIfTrue32; }
bool IsSwitch(Opcode opcode) noexcept { return opcode == Opcode::Switch8 || opcode == Opcode::Switch32; }

/// The end of a path: nothing runs after it but what jumps there.
bool EndsPath(Opcode opcode) noexcept {
  switch (opcode) {
    case Opcode::Jump:
    case Opcode::Switch8:
    case Opcode::Switch32:
    case Opcode::Return:
    case Opcode::Quit:
    case Opcode::optimisationReturnVoid:
    case Opcode::optimisationReturn8:
    case Opcode::optimisationReturn32:
    case Opcode::optimisationReturnPointer:
      return true;
    default:
      return false;
  }
}

/// The argument count a variadic native takes: the 4-byte constant pushed
/// just before its call.
bool VariadicCount(const Code& code, unsigned int call, unsigned int& count) noexcept {
  if (call == 0) return false;
  const Instruction& push = code[call - 1];
  count = static_cast<unsigned int>(push.b);
  return push.opcode == Opcode::optimisationPushConst32 || (push.opcode == Opcode::PushConst && push.a == 4);
}

/// Whether two natives take and give the same bytes and references.
bool SameEffect(const ExternalFunction& x, const ExternalFunction& y) noexcept {
  const auto same = [](const Argument& p, const Argument& q) {
    return ArgumentSize(p) == ArgumentSize(q) && IsReleasedOnReturn(p) == IsReleasedOnReturn(q);
  };
  if (x.GetSubType() != y.GetSubType() || x.parameters.GetSize() != y.parameters.GetSize() || !same(x.result, y.result))
    return false;
  for (unsigned int i = 0; i < x.parameters.GetSize(); ++i)
    if (!same(x.parameters[i], y.parameters[i])) return false;
  return true;
}

/// The effect of one instruction on a shape, its operands first, and what
/// it teaches about the results of function-object calls.
class Step {
 public:
  Step(const Code& code, const StackMap::FastNatives& natives, Array<Kind>& kinds)
      : mCode(code), mNatives(natives), mKinds(kinds) {}

  /// False when the walk cannot follow the instruction at at.
  bool Apply(unsigned int at, Shape& shape);
  /// Whether two stacks that meet agree: the same bytes and references, a
  /// result met by a reference taken for one.
  bool Agree(const Shape& x, const Shape& y) {
    if (x.depth != y.depth || x.entries.GetSize() != y.entries.GetSize()) return false;
    for (unsigned int i = 0; i < x.entries.GetSize(); ++i) {
      const Shape::Entry& p = x.entries[i];
      const Shape::Entry& q = y.entries[i];
      if (p.offset != q.offset) return false;
      if (p.producer == kNone && !Learn(q, Kind::kReference)) return false;
      if (q.producer == kNone && !Learn(p, Kind::kReference)) return false;
    }
    return true;
  }
  /// Whether a result was taken for a reference or plain bytes at last.
  bool HasLearnt() const noexcept { return mLearnt; }

 private:
  /// Takes bytes of plain values off; false when a reference lies among them.
  bool Pop(Shape& shape, unsigned int bytes) {
    if (!Lower(shape, bytes)) return false;
    while (!shape.entries.Empty() && shape.entries.GetLast().offset >= shape.depth) {
      if (!Learn(shape.entries.GetLast(), Kind::kPlain)) return false;
      shape.entries.Pop();
    }
    return Clear(shape);
  }
  /// Takes a reference off; false when the top is no reference.
  bool PopObject(Shape& shape) {
    if (shape.entries.Empty() || shape.entries.GetLast().offset + 8 != shape.depth) return false;
    if (!Learn(shape.entries.GetLast(), Kind::kReference)) return false;
    shape.entries.Pop();
    return Lower(shape, 8);
  }
  bool Pop(Shape& shape, const Argument& argument) {
    return IsReleasedOnReturn(argument) ? PopObject(shape) : Pop(shape, ArgumentSize(argument));
  }
  /// Takes bytes off whatever they hold: arguments known by their size alone.
  bool Drop(Shape& shape, unsigned int bytes) {
    if (!Lower(shape, bytes)) return false;
    while (!shape.entries.Empty() && shape.entries.GetLast().offset >= shape.depth) shape.entries.Pop();
    return Clear(shape);
  }
  static bool Lower(Shape& shape, unsigned int bytes) noexcept {
    if (bytes > shape.depth) return false;
    shape.depth -= bytes;
    shape.low = std::min(shape.low, shape.depth);
    return true;
  }
  /// No reference reaches across the top.
  static bool Clear(const Shape& shape) noexcept {
    return shape.entries.Empty() || shape.entries.GetLast().offset + 8 <= shape.depth;
  }
  static void Push(Shape& shape, unsigned int bytes) noexcept { shape.depth += bytes; }
  static void PushObject(Shape& shape, unsigned int producer = kNone) {
    shape.entries.Append({shape.depth, producer});
    shape.depth += 8;
  }
  /// A call's result, of which the calling instruction keeps length bytes.
  static void PushResult(Shape& shape, const Type* type, unsigned int length) {
    if (type && type->IsObjectType())
      PushObject(shape);
    else
      Push(shape, length);
  }

  bool Learn(const Shape::Entry& entry, Kind kind) {
    if (entry.producer == kNone) return kind == Kind::kReference;
    Kind& known = mKinds[entry.producer];
    if (known == Kind::kUnknown) {
      known = kind;
      mLearnt = true;
    }
    return known == kind;
  }

  bool PopParameters(Shape& shape, const Function& function) {
    for (unsigned int i = function.parameters.GetSize(); i-- > 0;)
      if (!Pop(shape, function.parameters[i])) return false;
    return true;
  }
  bool CallNative(unsigned int at, Shape& shape, const ExternalFunction& native);
  bool CallFnObject(unsigned int at, Shape& shape);
  bool Bind(unsigned int at, Shape& shape);
  bool Return(Shape& shape, const ScriptFunction& function);

  const Code& mCode;
  const StackMap::FastNatives& mNatives;
  Array<Kind>& mKinds;
  bool mLearnt = false;
};

/// A native call: its parameters (after the count of a variadic one, the
/// parameter list repeating) off, its whole result on.
bool Step::CallNative(unsigned int at, Shape& shape, const ExternalFunction& native) {
  if (native.GetSubType() == ExternalFunction::Standard) {
    if (!PopParameters(shape, native)) return false;
  } else {
    unsigned int count = 0;
    const unsigned int parameters = native.parameters.GetSize();
    if (!parameters || !VariadicCount(mCode, at, count) || !Pop(shape, 4)) return false;
    for (unsigned int i = count; i-- > 0;)
      if (!Pop(shape, native.parameters[i % parameters])) return false;
  }
  const Type* result = native.result.type;
  if (result && result->size) PushResult(shape, result, result->size);
  return true;
}

/// "CallFnObject": the explicit arguments and the function object off; a
/// result of 8 bytes kept whole is what its taker learnt, or yet unknown.
bool Step::CallFnObject(unsigned int at, Shape& shape) {
  const Instruction& call = mCode[at];
  const auto depth = static_cast<unsigned int>(call.b);
  if (depth < 8 || !Drop(shape, depth - 8) || !PopObject(shape)) return false;
  const unsigned int length = call.GetSelectionLength();
  const bool whole = length == 8 && (call.a & 0xFF) == 0;
  if (whole && mKinds[at] == Kind::kReference)
    PushObject(shape);
  else if (whole && mKinds[at] == Kind::kUnknown)
    PushObject(shape, at);
  else
    Push(shape, length);
  return true;
}

/// "BindFnObject": the bound values its "Data" records describe (the first
/// the value on top) off, the function object on.
bool Step::Bind(unsigned int at, Shape& shape) {
  if (at + 3 > mCode.GetSize()) return false;
  const auto count = static_cast<unsigned int>(mCode[at + 2].b);
  if (count > mCode.GetSize() - at - 3) return false;
  for (unsigned int i = 0; i < count; ++i) {
    const Type& type = *mCode[at + 3 + i].GetPointer<const Type>();
    if (!(type.IsObjectType() ? PopObject(shape) : Pop(shape, type.size))) return false;
  }
  PushObject(shape);
  return true;
}

/// "Return": the frame's temporaries are the result alone.
bool Step::Return(Shape& shape, const ScriptFunction& function) {
  const Type* result = function.result.type;
  const bool taken = result && result->IsObjectType() ? PopObject(shape) : Pop(shape, result ? result->size : 0u);
  return taken && shape.depth == 0;
}

bool Step::Apply(unsigned int at, Shape& shape) {
  const Instruction& instruction = mCode[at];
  const unsigned int a = instruction.a;
  const auto b = static_cast<unsigned int>(instruction.b);
  using O = Opcode;
  switch (instruction.opcode) {
    case O::PushConst:
    case O::PushPadding:
    case O::PushGlobalByValue:
    case O::PushLocalByValue:
      Push(shape, a);
      return true;
    case O::PushGlobalByAdr:
    case O::PushLocalByAdr:
    case O::optimisationPushConst64:
      Push(shape, 8);
      return true;
    case O::optimisationPushConst8:
      Push(shape, 1);
      return true;
    case O::optimisationPushConst32:
    case O::optimisationPushGlobalByValue32:
    case O::optimisationPushLocalByValue32:
      Push(shape, 4);
      return true;
    case O::PushExternalObject:
    case O::PushGlobalObject:
    case O::PushLocalObject:
    case O::optimisationPushGlobalObjectST:
    case O::optimisationPushLocalObjectST:
    case O::intrinsicNullObject:
    case O::intrinsicNewObject:
      PushObject(shape);
      return true;
    case O::AssignGlobal:
    case O::AssignLocal:
      return Pop(shape, a);
    case O::optimisationAssignGlobal32:
    case O::optimisationAssignLocal32:
      return Pop(shape, 4);
    case O::AssignGlobalObject:
    case O::AssignLocalObject:
    case O::optimisationAssignGlobalObjectST:
    case O::optimisationAssignLocalObjectST:
    case O::DiscardObject:
      return PopObject(shape);
    case O::PushMemberByValue:
      if (!PopObject(shape)) return false;
      Push(shape, a);
      return true;
    case O::PushMemberByAdr:
      if (!PopObject(shape)) return false;
      Push(shape, 8);
      return true;
    case O::PushMemberObject:
    case O::intrinsicObjectCast:
      if (!PopObject(shape)) return false;
      PushObject(shape);
      return true;
    case O::AssignMember:
      return Pop(shape, a) && PopObject(shape);
    case O::AssignMemberObject:
      return PopObject(shape) && PopObject(shape);
    case O::DiscardVariable:
      return Pop(shape, b);
    case O::Marker:
    case O::Data:
    case O::Jump:
    case O::Quit:
      return true;
    case O::JumpIfFalse8:
    case O::JumpIfTrue8:
    case O::Switch8:
      return Pop(shape, 1);
    case O::JumpIfFalse32:
    case O::JumpIfTrue32:
    case O::Switch32:
      return Pop(shape, 4);
    case O::BindFnObject:
      return Bind(at, shape);
    case O::CallFn:
    case O::optimisationCallFnOfValues: {
      const ScriptFunction& callee = *instruction.GetPointer<const ScriptFunction>();
      if (!PopParameters(shape, callee)) return false;
      PushResult(shape, callee.result.type, instruction.GetSelectionLength());
      return true;
    }
    case O::CallFnObject:
      return CallFnObject(at, shape);
    case O::CallExternalFast: {
      const ExternalFunction* const* native = mNatives.SearchValue(instruction.b, nullptr);
      return native && *native && CallNative(at, shape, **native);
    }
    case O::CallExternal:
      return CallNative(at, shape, *instruction.GetPointer<const ExternalFunction>());
    case O::ReturnExternalMember:
      if (!Pop(shape, instruction.GetPointer<const ExternalFunction>()->result.type->size)) return false;
      Push(shape, instruction.GetSelectionLength());
      return true;
    case O::Return:
    case O::optimisationReturnVoid:
    case O::optimisationReturn8:
    case O::optimisationReturn32:
    case O::optimisationReturnPointer:
      return Return(shape, *instruction.GetPointer<const ScriptFunction>());
    case O::intrinsicValueEqual:
    case O::intrinsicValueInequal:
      if (!Pop(shape, 2 * b)) return false;
      Push(shape, 1);
      return true;
    case O::optimisationValueEqual32:
    case O::optimisationValueInequal32:
      if (!Pop(shape, 8)) return false;
      Push(shape, 1);
      return true;
    case O::optimisationValueEqual64:
    case O::optimisationValueInequal64:
      if (!Pop(shape, 16)) return false;
      Push(shape, 1);
      return true;
    case O::intrinsicObjectInequal:
    case O::intrinsicStringEqual:
      if (!PopObject(shape) || !PopObject(shape)) return false;
      Push(shape, 1);
      return true;
    case O::intrinsicPreIncInt32:
    case O::intrinsicPreDecInt32:
    case O::intrinsicPostIncInt32:
    case O::intrinsicPostDecInt32:
    case O::intrinsicInt32LessThan:
    case O::intrinsicAddInt32Pair:
    case O::intrinsicMulInt32Pair:
    case O::intrinsicAddFloat32Pair:
    case O::intrinsicSubFloat32Pair:
    case O::intrinsicMulFloat32Pair:
    case O::intrinsicDivFloat32Pair:
      if (!Pop(shape, 8)) return false;
      Push(shape, 4);
      return true;
    case O::intrinsicAddAssignInt32:
    case O::intrinsicSubtractAssignInt32:
    case O::intrinsicMulAssignInt32:
    case O::intrinsicAddAssignFloat32:
    case O::intrinsicSubtractAssignFloat32:
    case O::intrinsicMulAssignFloat32:
      return Pop(shape, 12);
    case O::intrinsicInt32Next:
    case O::intrinsicIntegralArrayNext:
    case O::intrinsicObjectArrayNext:
    case O::optimisationIntegral4ArrayNext:
    case O::optimisationIntegral8ArrayNext:
    case O::optimisationIntegral24ArrayNext:
    case O::optimisationObjectArrayNextST:
      // The loop variable's address on the iterator.
      if (!Pop(shape, 8) || !PopObject(shape)) return false;
      Push(shape, 1);
      return true;
    case O::CallExternalX:
      // Only a native function object's own record holds it.
      return false;
    case O::NumOpcode:
      break;
  }
  // Numbers past the table run as nothing, as in the interpreter. No
  // default above: an opcode added without its case does not compile.
  return true;
}

}  // namespace

/// One walk over a code array: from the first instruction and from every
/// jump or switch target a path runs on until it ends (a jump, a switch, a
/// return) or meets a target, to which it hands its stack, as a jump does.
/// Each target is walked from once, with the first stack handed to it;
/// every later one must agree with it. Where a walk learns what a
/// function-object call's result is, the next walk takes it for that from
/// the start.
class StackWalk {
 public:
  StackWalk(const Code& code, const StackMap::FastNatives& natives, StackMap& map)
      : mCode(code), mNatives(natives), mMap(map), mSlots(code.GetSize()), mKinds(code.GetSize()) {}

  bool Run() {
    if (mCode.Empty()) return true;
    if (!MarkTargets()) return false;
    // Each walk after the first learns at least one more result, of which there are few.
    for (;;) {
      Step step(mCode, mNatives, mKinds);
      if (!Walk(step)) return false;
      if (!step.HasLearnt()) break;
    }
    std::sort(mMap.mPoints.begin(), mMap.mPoints.end(),
              [](const StackMap::Point& x, const StackMap::Point& y) { return x.instruction < y.instruction; });
    return true;
  }

 private:
  struct Arrival {
    Shape shape;
    bool known = false;
  };

  bool Walk(Step& step) {
    mMap.mPoints.Clear();
    mMap.mOffsets.Clear();
    mRun = 0;
    for (Arrival& arrival : mArriving) arrival.known = false;
    if (!Arrive(step, mCode.begin(), Shape())) return false;
    while (!mWork.Empty()) {
      const unsigned int at = mWork.GetLast();
      mWork.Pop();
      if (!Follow(step, at, mArriving[mSlots[at]].shape)) return false;
    }
    return true;
  }

  /// The path from at with the stack shape, to its end or the next target.
  bool Follow(Step& step, unsigned int at, Shape shape) {
    for (;;) {
      const bool noted = Note(at, shape);
      shape.low = shape.depth;
      if (!step.Apply(at, shape) || !Hand(step, at, shape)) return false;
      if (noted) mMap.mPoints.GetLast().base = static_cast<unsigned short>(shape.low);
      // Code that runs off its end stops there.
      if (EndsPath(mCode[at].opcode) || ++at == mCode.GetSize()) return true;
      if (mSlots[at] != kNone) return Arrive(step, mCode.begin() + at, shape);
    }
  }

  /// A slot for the stack arriving at the first instruction and at each
  /// jump or switch target.
  bool MarkTargets() {
    mSlots.Fill(kNone);
    if (!Mark(mCode.begin())) return false;
    for (const Instruction& instruction : mCode) {
      if (IsJump(instruction.opcode) && !Mark(instruction.GetPointer<const Instruction>())) return false;
      if (!IsSwitch(instruction.opcode)) continue;
      for (const SwitchTable::Entry& entry : instruction.GetPointer<const SwitchTable>()->GetEntries())
        if (!Mark(reinterpret_cast<const Instruction*>(static_cast<std::uintptr_t>(entry.target)))) return false;
    }
    return true;
  }

  bool Mark(const Instruction* target) {
    if (!mCode.Holds(target)) return false;
    unsigned int& slot = mSlots[static_cast<unsigned int>(target - mCode.begin())];
    if (slot == kNone) {
      slot = mArriving.GetSize();
      mArriving.Append(Arrival());
    }
    return true;
  }

  /// The stack an instruction that jumps hands its targets.
  bool Hand(Step& step, unsigned int at, const Shape& shape) {
    const Instruction& instruction = mCode[at];
    if (IsJump(instruction.opcode)) return Arrive(step, instruction.GetPointer<const Instruction>(), shape);
    if (!IsSwitch(instruction.opcode)) return true;
    for (const SwitchTable::Entry& entry : instruction.GetPointer<const SwitchTable>()->GetEntries())
      if (!Arrive(step, reinterpret_cast<const Instruction*>(static_cast<std::uintptr_t>(entry.target)), shape))
        return false;
    return true;
  }

  bool Arrive(Step& step, const Instruction* target, const Shape& shape) {
    const auto to = static_cast<unsigned int>(target - mCode.begin());
    Arrival& arrival = mArriving[mSlots[to]];
    if (arrival.known) return step.Agree(arrival.shape, shape);
    arrival.shape = shape;
    arrival.known = true;
    mWork.Append(to);
    return true;
  }

  /// Notes the point before at when references are pending there.
  bool Note(unsigned int at, const Shape& shape) {
    if (!shape.HasReferences() || shape.depth > kDeepest) return false;
    StackMap::Point point;
    point.instruction = at;
    point.depth = static_cast<unsigned short>(shape.depth);
    point.first = Store(shape, point.count);
    mMap.mPoints.Append(point);
    return true;
  }

  /// Where the offsets of shape's references start in the offset list, and
  /// how many there are. Neighbouring points mostly differ by references
  /// pushed or taken off on top, so the last run is extended or its start
  /// shared; only a stack that differs below its top starts a new run.
  unsigned int Store(const Shape& shape, unsigned int& count) {
    mReferences.Clear();
    for (const Shape::Entry& entry : shape.entries)
      if (entry.producer == kNone) mReferences.Append(static_cast<unsigned short>(entry.offset));
    Array<unsigned short>& offsets = mMap.mOffsets;
    const unsigned int run = offsets.GetSize() - mRun;
    count = mReferences.GetSize();
    unsigned int common = 0;
    while (common < run && common < count && offsets[mRun + common] == mReferences[common]) ++common;
    if (common < run && common < count) {
      mRun = offsets.GetSize();
      common = 0;
    }
    for (unsigned int i = common; i < count; ++i) offsets.Append(mReferences[i]);
    return mRun;
  }

  const Code& mCode;
  const StackMap::FastNatives& mNatives;
  StackMap& mMap;
  /// Per instruction, its entry in mArriving, or kNone for no target.
  Array<unsigned int> mSlots;
  Array<Arrival> mArriving;
  /// Targets whose stack is known and whose path is yet to walk.
  Array<unsigned int> mWork;
  /// Per instruction, what its result was learnt to be.
  Array<Kind> mKinds;
  /// The start of the last run of offsets, which reaches to the list's end.
  unsigned int mRun = 0;
  /// The offsets of the references of the point being noted.
  Array<unsigned short> mReferences;
};

StackMap::FastNatives StackMap::FindFastNatives(const Bindings& registry) {
  FastNatives natives;
  for (const auto& item : registry.GetExternalFunctionTable()) {
    const ExternalFunction& native = item.value;
    if (!native.fast) continue;
    const ExternalFunction*& known = natives.Retrieve(reinterpret_cast<std::uintptr_t>(native.binder), &native);
    if (known && !SameEffect(*known, native)) known = nullptr;
  }
  return natives;
}

bool StackMap::Build(const Code& code, const FastNatives& natives) {
  StackMap built;
  built.mFollowed = StackWalk(code, natives, built).Run();
  if (!built.mFollowed) built = StackMap();
  built.mCode = code.GetData();
  built.mSize = code.GetSize();
  Swap(built);
  return mFollowed;
}

const StackMap::Point* StackMap::Find(const Code& code, const Instruction* at) const noexcept {
  if (code.GetData() != mCode || code.GetSize() != mSize || !code.Holds(at)) return nullptr;
  const auto index = static_cast<unsigned int>(at - code.begin());
  const Point* found = std::lower_bound(mPoints.begin(), mPoints.end(), index,
                                        [](const Point& point, unsigned int i) { return point.instruction < i; });
  return found != mPoints.end() && found->instruction == index ? found : nullptr;
}

}  // namespace Vantor::VM::Detail
