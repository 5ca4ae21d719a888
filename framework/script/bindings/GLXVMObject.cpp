/*
 * Connects GUI objects to script functions. The hooks for window, clock, update and alignment take
 * their function from a Callbacks record, and operator() looks its function up by key in an
 * InvokeMap; both then push arguments on the context's value stack and call. An object starts with
 * the library's shared record and map, and OnStoreObject and OnRemoveObject keep its pointers in
 * step with what is stored under kCallbacksKey.
 */
#include "framework/script/bindings/GLXVMObject.h"

#include "framework/script/Stack.h"
#include "framework/script/bindings/GLXVMLibrary.h"

namespace Vantor::GLXVM {

namespace {

using VM::Detail::FnObject;

/// Room a callback call needs above the stack's top: its arguments (an
/// object and at most 8 bytes), the result (an object) and a native's room.
constexpr unsigned int kCallRoom = 2 * sizeof(Vantor::Object*) + 8 + VM::Context::kNativeRoom;

// Asked before the first push, so a call that does not fit is skipped whole and leaves no stray
// arguments on the stack. With 8-byte pointers the need is 16 + 8 = 24 bytes plus kNativeRoom.
bool HasRoom(VM::Context& context) {
  const VM::Detail::ValueStack& stack = context.GetStack();
  return stack.GetSize() + kCallRoom <= stack.GetCapacity();
}

/// Pushes an object argument with the count the callee's return gives back.
void PushObject(VM::Detail::ValueStack& stack, const Vantor::Object& object) {
  object.RetainSingleThread();
  VM::Detail::Push(stack, &object);
}

/// Runs fn, held for the call, with the arguments already pushed.
void Call(VM::Context& context, FnObject& fn) {
  // The script may replace the very function that is running, so a count is held until it returns.
  // The guard gives it back even if the call leaves by an exception.
  fn.RetainSingleThread();
  struct Release {
    FnObject& fn;
    ~Release() { fn.ReleaseSingleThread(); }
  } release{fn};
  fn.Call(context);
}

}  // namespace

// Callbacks -------------------------------------------------------------------

Object::Callbacks::Callbacks(VM::Context& context) { Adopt(context); }

Object::Callbacks::~Callbacks() = default;

void Object::Callbacks::Adopt(VM::Context& context) {
  // The first context keeps the record while it lives. After OnReleaseData has cleared it, another
  // may take over, and the old tracking is dropped before the new one is made.
  if (mContext) return;
  mTracking.reset();
  mContext = &context;
  mTracking.emplace(context, *this);
}

// Runs when the tracked context ends. Clearing the functions along with the context keeps the
// hooks from calling into it; alignFn stays, as it is a native function.
bool Object::Callbacks::OnReleaseData(void*) {
  mContext = nullptr;
  attachFn = detachFn = updateFn = clockFn = refreshFn = nullptr;
  return true;
}

// Object ----------------------------------------------------------------------

Object::Object(VM::Context& context)
    : WidgetOf<GLX::Object>(context),
      mContext(&context),
      mLibrary(&Library::Aquire()),
      mCallbacks(&mLibrary->GetSharedCallbacks()),
      mInvokeMap(&mLibrary->GetSharedInvokeMap()) {}

Object::Object(VM::Context& context, const VM::Detail::Type&) : Object(context) {}

Object::~Object() = default;

Reference<Vantor::Object> Object::Create(VM::Context& context, const VM::Detail::Type& type) {
  return Reference<Vantor::Object>(new (Heap{}) Object(context, type));
}

Vantor::Object& Object::operator()(Key32 key, Vantor::Object& argument) {
  const Reference<FnObject>* found = mInvokeMap->GetValue().SearchValue(key, nullptr);
  // With no function for the key, or no room on the stack, the base class answers.
  if (!found || !HasRoom(*mContext)) return GLX::Object::operator()(key, argument);
  const Reference<Vantor::Object> self(this);
  FnObject& fn = **found;
  VM::Detail::ValueStack& stack = mContext->GetStack();
  PushObject(stack, *this);
  PushObject(stack, argument);
  Call(*mContext, fn);
  // The caller borrows the result: it stays held until the next invocation.
  Vantor::Object* result = VM::Detail::Pop<Vantor::Object*>(stack);
  // The popped result carries one count. mInvokeResult takes its own before that one is given
  // back, so the object cannot die in between.
  mInvokeResult = Reference<Vantor::Object>(result);
  result->ReleaseSingleThread();
  return *result;
}

bool Object::OnReleaseData(void* data) {
  // The notifications are turned off first so that no hook runs script during the release. The
  // kept result is dropped because a function may have returned this very object, which would then
  // hold itself.
  EnableOnAttachDetachWindow(false);
  EnableOnClock(false);
  mInvokeResult = nullptr;
  return GLX::Object::OnReleaseData(data);
}

// Falling back to the shared record and map keeps both pointers usable, so the hooks need no null
// check.
void Object::OnRemoveObject(Address address) {
  if (address.GetKey() == kCallbacksKey) {
    if (address.GetTypeIndex() == RunTimeTypeIndex<Callbacks>::value)
      mCallbacks = &mLibrary->GetSharedCallbacks();
    else if (address.GetTypeIndex() == RunTimeTypeIndex<InvokeMap>::value)
      mInvokeMap = &mLibrary->GetSharedInvokeMap();
  }
  GLX::Object::OnRemoveObject(address);
}

void Object::OnStoreObject(Address address, Reference<Vantor::Object>& object) {
  if (address.GetKey() == kCallbacksKey) {
    // A null object or one of the wrong type also selects the shared one.
    Vantor::Object* stored = object.Get();
    if (address.GetTypeIndex() == RunTimeTypeIndex<Callbacks>::value)
      mCallbacks =
          stored && stored->IsA<Callbacks>() ? static_cast<Callbacks*>(stored) : &mLibrary->GetSharedCallbacks();
    else if (address.GetTypeIndex() == RunTimeTypeIndex<InvokeMap>::value)
      mInvokeMap =
          stored && stored->IsA<InvokeMap>() ? static_cast<InvokeMap*>(stored) : &mLibrary->GetSharedInvokeMap();
  }
  WidgetOf<GLX::Object>::OnStoreObject(address, object);
}

void Object::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  const GLX::Detail::LayoutPair pair = GetLayoutProvider()(static_cast<unsigned char>(ApplyStyle()));
  accommodate = pair.accommodate;
  // With kAlignOverride set, OnAlignOverride takes the place of the native align function. It
  // later calls that function through mOwnAlign, since the callbacks record may be shared with
  // other objects.
  align = (GetLayoutData().align_flags & kAlignOverride) ? &OnAlignOverride : pair.align;
  mCallbacks->alignFn = pair.align;
  mOwnAlign = pair.align;
}

void Object::OnAlignOverride(GLX::Core::Object& node, Vantor::Object& layoutData) {
  auto& object = static_cast<Object&>(node);
  const Reference<Vantor::Object> held(&object);
  const Callbacks& record = *object.mCallbacks;
  // The script function gets the object and its size before the native alignment, which runs
  // whether or not a script was called.
  if (FnObject* fn = record.refreshFn) {
    VM::Context* context = record.GetContext();
    if (context && HasRoom(*context)) {
      VM::Detail::ValueStack& stack = context->GetStack();
      PushObject(stack, object);
      VM::Detail::Push(stack, object.GetSize());
      Call(*context, *fn);
    }
  }
  if (object.mOwnAlign) object.mOwnAlign(object, layoutData);
}

void Object::CallWithSelf(FnObject* fn) {
  // The record's context is null when it has ended or no callbacks were set. It is tested before
  // mContext is used, so the order of these conditions matters.
  if (!fn || !mCallbacks->GetContext() || !HasRoom(*mContext)) return;
  const Reference<Vantor::Object> held(this);
  PushObject(mContext->GetStack(), *this);
  Call(*mContext, *fn);
}

void Object::OnClock(float seconds) {
  FnObject* fn = mCallbacks->clockFn;
  if (!fn || !mCallbacks->GetContext() || !HasRoom(*mContext)) return;
  const Reference<Vantor::Object> held(this);
  VM::Detail::ValueStack& stack = mContext->GetStack();
  PushObject(stack, *this);
  VM::Detail::Push(stack, seconds);
  Call(*mContext, *fn);
}

void Object::OnAttachWindow() { CallWithSelf(mCallbacks->attachFn); }

void Object::OnDetachWindow() { CallWithSelf(mCallbacks->detachFn); }

void Object::OnUpdate() { CallWithSelf(mCallbacks->updateFn); }

// Finding the record and the map ----------------------------------------------

Object::Callbacks* FindCallbacks(GLX::Object& object) {
  return Data::Detail::Setter<Object::Callbacks>::Get(object, kCallbacksKey);
}

// Returns the object's own record, made on first need. Storing it through OnStoreObject is what
// switches a script object away from the shared record.
Object::Callbacks& RetrieveCallbacks(GLX::Object& object, VM::Context& context) {
  if (Object::Callbacks* found = FindCallbacks(object)) {
    found->Adopt(context);
    return *found;
  }
  Reference<Vantor::Object> record(new (Heap{}) Object::Callbacks(context));
  Object::Callbacks& made = static_cast<Object::Callbacks&>(*record);
  object.OnStoreObject(Address::Of<Object::Callbacks>(kCallbacksKey), record);
  return made;
}

InvokeMap& RetrieveInvokeMap(GLX::Object& object) {
  if (InvokeMap* found = Data::Detail::Setter<InvokeMap>::Get(object, kCallbacksKey)) return *found;
  Reference<Vantor::Object> map(new (Heap{}) InvokeMap());
  // Taken before the store, which receives map by non-const reference and may change it; the
  // object's hold keeps the result valid.
  InvokeMap& made = static_cast<InvokeMap&>(*map);
  object.OnStoreObject(Address::Of<InvokeMap>(kCallbacksKey), map);
  return made;
}

}  // namespace Vantor::GLXVM
