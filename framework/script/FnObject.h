#pragma once

#include "framework/core/Array.h"
#include "framework/script/Circular.h"
#include "framework/script/ScriptFunction.h"

#include <type_traits>

namespace Vantor::VM::Detail {

class ContextImpl;

/// A script value of a function-object type: a script or native function
/// with bound values. Native code calls back into a script through it.
class FnObject : public Object {
  VANTOR_OBJECT_CLASS(FnObject, Object, "VM::Detail::FnObject")
 public:
  /// Runs the function with the arguments the caller has pushed on the
  /// context's stack, the bound values after them; the result is left on
  /// the stack for the caller to pop. The result of DoCall. Hold a count on
  /// the function object for the call.
  virtual bool Call(Context& context) const = 0;
};

/// A function object over a function record, with its bound values: the
/// bytes in parameter order as they lay on the stack (an object as its
/// reference), and one entry per object among them, owning those counts.
/// Its class record is its function-object type's, set per object.
class FnObjectImpl : public FnObject {
 public:
  struct BoundObject {
    Object* object = nullptr;
    /// The value's type may form cycles (it lacks "Non-Circular").
    bool cyclic = false;
  };

  const ObjectClass& GetClass() const noexcept override { return *mClass; }
  bool Call(Context& context) const override;

  /// The entry from "CallFnObject" at call, whose function-object reference
  /// lies below the explicit arguments: pushes the bound values, a return
  /// record dropping that reference at the end, and the frame. Gives the
  /// instruction before the callee's first one, or null when the run aborted.
  const Instruction* CallInternal(ContextImpl& context, const Instruction* call) const;

  const ScriptFunction& GetFunction() const noexcept { return *mFunction; }
  const Array<unsigned char>& GetBoundBytes() const noexcept { return mBytes; }
  const Array<BoundObject>& GetBoundObjects() const noexcept { return mObjects; }
  /// Takes bytes and objects over (the objects' counts with them).
  void Bind(Array<unsigned char>&& bytes, Array<BoundObject>&& objects) noexcept;
  /// The parameters the caller pushes: those not bound.
  void SetExplicitCount(unsigned int count) noexcept { mExplicitCount = count; }
  ArrayViewOfType<const Argument> GetExplicitParameters() const noexcept {
    return {mFunction->parameters.GetData(), mExplicitCount};
  }

 protected:
  FnObjectImpl(const ObjectClass& objectClass, const ScriptFunction& function) noexcept
      : mClass(&objectClass), mFunction(&function) {}
  ~FnObjectImpl() override;

  /// Appends the bound bytes and retains the bound objects (the callee's
  /// return releases them as parameters); the caller made sure of the room.
  void PushBound(ContextImpl& context) const;
  /// Passes the release visit on to the cyclic bound objects.
  bool ReleaseCyclic();

 private:
  const ObjectClass* mClass;
  const ScriptFunction* mFunction;
  Array<unsigned char> mBytes;
  Array<BoundObject> mObjects;
  unsigned int mExplicitCount = 0;
};

/// The function object of a storage kind (ContainerType): 0 binds nothing,
/// 1 plain bytes, 2 and 3 bytes with references, 4 references of which one
/// or more may form cycles, so it is tracked by its context.
template <unsigned int kKind>
class FnObjectImplX : public FnObjectImpl, private std::conditional_t<kKind == 4, Circular, Untracked> {
  using Tracking = std::conditional_t<kKind == 4, Circular, Untracked>;

 public:
  FnObjectImplX(Context& context, const ObjectClass& objectClass, const ScriptFunction& function) noexcept
      : FnObjectImpl(objectClass, function), Tracking(context, *this) {}

  bool OnReleaseData(void* data) override {
    if constexpr (kKind == 4) return ReleaseCyclic();
    return FnObject::OnReleaseData(data);
  }
};

/// The null value of a function-object type: takes its arguments and gives
/// the null value of its result. Its own function record runs the null
/// result and a "Return"; its frame is empty.
class NullFnObjectImpl final : public FnObjectImplX<0> {
 public:
  /// The factory of every function-object type: one per type and context.
  static Reference<Object> Create(Context& context, const Type& type);

  NullFnObjectImpl(Context& context, const Type& type);

 private:
  unsigned char mEmptyLayout[4] = {};
  ScriptFunction mRecord;
};

/// A function object over a native function. Its own record has no frame:
/// its code is one "CallExternalX" naming the copy of the native's record.
class ExtFnObjectImpl final : public FnObjectImplX<4> {
 public:
  ExtFnObjectImpl(Context& context, const Type& type, const ExternalFunction& native);

 private:
  ExternalFunction mNative;
  ScriptFunction mRecord;
};

/// A function-object type holds its result type and then its parameter
/// types as its default bytes, one type pointer each: the number of them,
/// and the one at index (0 the result).
unsigned int GetFnArity(const Type& type) noexcept;
const Type* GetFnArgument(const Type& type, unsigned int index) noexcept;

}  // namespace Vantor::VM::Detail
