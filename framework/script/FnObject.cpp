/*
 * Makes function objects from a function and the values bound to it, and runs them. BindFnObject
 * pops the bound values off the stack into an object that owns them; a call pushes copies back
 * above the explicit arguments, so the callee finds a complete parameter list. Script code enters
 * through CallInternal and native code through Call, and both check for stack room before pushing.
 * Null and native function objects carry a small function record of their own, which lets them use
 * the same two entries.
 */
#include "framework/script/FnObject.h"

#include "framework/script/ContextImpl.h"

#include <cstring>

namespace Vantor::VM::Detail {

namespace {

/// Bound bytes and their objects, as "BindFnObject" takes them off the stack.
struct Bound {
  Array<unsigned char> bytes;
  Array<FnObjectImpl::BoundObject> objects;
};

/// Pops count values described by the "Data" records from records on (the
/// first describes the value on top), filling the bytes from the end so
/// that the first bound value lands at offset 0.
Bound PopBound(ValueStack& stack, const Instruction* records, unsigned int count) {
  unsigned int total = 0;
  for (unsigned int i = 0; i < count; ++i) total += records[i].GetPointer<const Type>()->size;
  Bound bound;
  bound.bytes.SetSizeForOverwrite(total);
  // With a 4-byte value bound first and an 8-byte value on top of it, total is 12: the top value
  // goes to offset 4, the other to offset 0.
  unsigned int at = total;
  for (unsigned int i = 0; i < count; ++i) {
    const Type& type = *records[i].GetPointer<const Type>();
    at -= type.size;
    std::memcpy(bound.bytes.GetData() + at, stack.GetData() + stack.GetSize() - type.size, type.size);
    stack.Shrink(type.size);
    if (!type.IsObjectType()) continue;
    Object* object = nullptr;
    std::memcpy(&object, bound.bytes.GetData() + at, sizeof(object));
    // No Retain here: the count the stack slot held passes to this entry. The last bound value
    // comes first in the list.
    bound.objects.Append({object, (type.flags & Type::kNonCircular) == 0});
  }
  return bound;
}

/// The script function object of a storage kind; any kind but 1 to 4 is 0.
FnObjectImpl* MakeScriptFnObject(ContextImpl& context, unsigned int kind, const ObjectClass& objectClass,
                                 const ScriptFunction& function) {
  switch (kind) {
    case 1:
      return new (Heap{}) FnObjectImplX<1>(context, objectClass, function);
    case 2:
      return new (Heap{}) FnObjectImplX<2>(context, objectClass, function);
    case 3:
      return new (Heap{}) FnObjectImplX<3>(context, objectClass, function);
    case 4:
      return new (Heap{}) FnObjectImplX<4>(context, objectClass, function);
    default:
      return new (Heap{}) FnObjectImplX<0>(context, objectClass, function);
  }
}

/// Fills a record of its own for the signature of a function-object type.
void SetSignature(ScriptFunction& record, const Type& type) {
  record.result = {GetFnArgument(type, 0)};
  for (unsigned int i = 1; i < GetFnArity(type); ++i) record.parameters.Append(Argument(GetFnArgument(type, i)));
}

Instruction Make(Opcode opcode, unsigned int a, std::uint64_t b) noexcept {
  Instruction instruction;
  instruction.opcode = opcode;
  instruction.a = a;
  instruction.b = b;
  return instruction;
}

}  // namespace

// The result is counted too: with 8-byte pointers, 24 default bytes mean a result and two
// parameters.
unsigned int GetFnArity(const Type& type) noexcept { return type.defaultValue.GetSize() / sizeof(const Type*); }

const Type* GetFnArgument(const Type& type, unsigned int index) noexcept {
  const Type* argument = nullptr;
  if (index < GetFnArity(type))
    std::memcpy(&argument, type.defaultValue.GetData() + index * sizeof(argument), sizeof(argument));
  return argument;
}

const Instruction* ContextImpl::BindFnObject(const Instruction* ip) {
  // The operands follow the opcode: ip[1] holds the type, ip[2] the number of bound values, and
  // then comes one record per value, topmost first.
  const Type& type = *ip[1].GetPointer<const Type>();
  const auto count = static_cast<unsigned int>(ip[2].b);
  const Instruction* records = ip + 3;
  const Function& function = *ip->GetPointer<const Function>();
  Bound bound = PopBound(mStack, records, count);
  FnObjectImpl* made = nullptr;
  if (function.kind == Function::kScriptFunction)
    made = MakeScriptFnObject(*this, ip->a & 0xFF, *type.objectClass, static_cast<const ScriptFunction&>(function));
  else
    made = new (Heap{}) ExtFnObjectImpl(*this, type, static_cast<const ExternalFunction&>(function));
  made->Bind(std::move(bound.bytes), std::move(bound.objects));
  // With three parameters and two bound values the caller pushes one.
  if (function.kind == Function::kScriptFunction) made->SetExplicitCount(function.parameters.GetSize() - count);
  made->SetOwner(mId);
  made->Retain();
  Push(mStack, static_cast<Object*>(made));
  // The last record of the group, or ip + 2 when nothing is bound; execution goes on with the
  // instruction after it.
  return records + count - 1;
}

FnObjectImpl::~FnObjectImpl() {
  // The list runs from the last bound value to the first, so walking it backwards releases them in
  // parameter order.
  for (unsigned int i = mObjects.GetSize(); i-- > 0;) mObjects[i].object->Release();
}

void FnObjectImpl::Bind(Array<unsigned char>&& bytes, Array<BoundObject>&& objects) noexcept {
  // Whatever was held before leaves with the arguments and is not released here, so Bind belongs
  // on a freshly made object.
  mBytes.Swap(bytes);
  mObjects.Swap(objects);
}

void FnObjectImpl::PushBound(ContextImpl& context) const {
  ValueStack& stack = context.GetStack();
  const unsigned int top = stack.GetSize();
  stack.SetSizeForOverwrite(top + mBytes.GetSize());
  if (mBytes.GetSize()) std::memcpy(stack.GetData() + top, mBytes.GetData(), mBytes.GetSize());
  for (const BoundObject& bound : mObjects) bound.object->Retain();
}

bool FnObjectImpl::Call(Context& context) const {
  auto& impl = static_cast<ContextImpl&>(context);
  const ArrayViewOfType<const Argument> parameters = mFunction->parameters;
  if (impl.IsAborted()) {
    // The bound values are not on the stack yet, so just the explicit arguments are handed over.
    impl.RefuseCall({parameters.GetData(), mExplicitCount}, mFunction->result.type);
    return false;
  }
  // Without room for the bound values the run aborts, the arguments given
  // back; the caller pops a null result.
  if (!impl.HasRoom(mBytes.GetSize())) {
    impl.AbortCall(GetExplicitParameters(), false, ContextImpl::kErrorStackOverflow);
    impl.PushNullValue(mFunction->result.type);
    return false;
  }
  PushBound(impl);
  return impl.CallFromNative(*mFunction);
}

const Instruction* FnObjectImpl::CallInternal(ContextImpl& context, const Instruction* call) const {
  if (!context.HasRoom(mBytes.GetSize())) {
    context.AbortCall(GetExplicitParameters(), true, ContextImpl::kErrorStackOverflow);
    return nullptr;
  }
  PushBound(context);
  // The stack slot's count stays until the call is over: the function
  // record of a null or native function object lives inside the object.
  const bool frame = !mFunction->IsFrameWithoutObjects();
  if (!context.EnterCall(*mFunction, call, sizeof(Object*), true, frame)) return nullptr;
  return mFunction->code.begin() - 1;
}

bool FnObjectImpl::ReleaseCyclic() {
  // Objects whose type cannot form cycles are passed over, since they cannot lead back to this
  // object.
  for (const BoundObject& bound : mObjects)
    if (bound.cyclic) VisitForRelease(*bound.object);
  return true;
}

Reference<Object> NullFnObjectImpl::Create(Context& context, const Type& type) {
  Reference<Object> made(new (Heap{}) NullFnObjectImpl(context, type));
  made->SetOwner(context.GetId());
  return made;
}

// The base is given mRecord before that member is constructed; this works because the FnObjectImpl
// constructor just stores its address, and it must not read the record.
NullFnObjectImpl::NullFnObjectImpl(Context& context, const Type& type)
    : FnObjectImplX<0>(context, *type.objectClass, mRecord) {
  SetSignature(mRecord, type);
  mRecord.executable = const_cast<ExecutableImpl*>(&static_cast<ContextImpl&>(context).GetExecutableImpl());
  // Four zero bytes read as a layout record with no image and no slots.
  mRecord.frameLayout = mEmptyLayout;
  const Type* result = mRecord.result.type;
  if (result && result->IsObjectType()) {
    mRecord.code.Append(Make(Opcode::intrinsicNullObject, 0, result->index));
  } else if (result) {
    // One "PushConst" covers at most 8 bytes, so a 12-byte result takes two, of 8 and 4 bytes.
    for (unsigned int pushed = 0; pushed < result->size; pushed += 8) {
      const unsigned int left = result->size - pushed;
      mRecord.code.Append(Make(Opcode::PushConst, left < 8 ? left : 8, 0));
    }
  }
  Instruction leave = Make(Opcode::Return, 0, 0);
  leave.SetPointer(&mRecord);
  mRecord.code.Append(leave);
  SetExplicitCount(mRecord.parameters.GetSize());
}

ExtFnObjectImpl::ExtFnObjectImpl(Context& context, const Type& type, const ExternalFunction& native)
    : FnObjectImplX<4>(context, *type.objectClass, mRecord), mNative(native) {
  SetSignature(mRecord, type);
  mRecord.executable = const_cast<ExecutableImpl*>(&static_cast<ContextImpl&>(context).GetExecutableImpl());
  const Opcode form = native.fast ? Opcode::CallExternalFast : Opcode::CallExternal;
  Instruction call = Make(Opcode::CallExternalX, static_cast<unsigned int>(form), 0);
  // Points at the copy inside this object, so the instruction stays valid for as long as the
  // object lives.
  call.SetPointer(&mNative);
  mRecord.code.Append(call);
  // The signature came from the function-object type, so its parameters are the ones still to be
  // pushed by the caller.
  SetExplicitCount(mRecord.parameters.GetSize());
}

}  // namespace Vantor::VM::Detail
