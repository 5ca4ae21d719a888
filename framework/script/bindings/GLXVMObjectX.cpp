#include "framework/core/Dynamic.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/GLXVM.h"
#include "framework/script/bindings/GLXVMMethod.h"
#include "framework/script/bindings/GLXVMMsg.h"
#include "framework/script/bindings/GLXVMObject.h"
#include "framework/script/bindings/GLXVMTree.h"

// The natives of the GUI "Object": its tree, its script callbacks and the
// thin operations over the toolkit object.

namespace Vantor::GLXVM {

namespace {

using VM::Context;
using VM::Detail::Argument;
using VM::Detail::Bindings;
using VM::Detail::ExternalFunction;
using VM::Detail::FnObject;
using VM::Detail::TemplateOf;
using VM::Detail::Type;

// The script function types by their instance keys.
using ObjectFn = TemplateOf<FnObject, Key32::kEmpty, 2422977950u>;
using ClockFn = TemplateOf<FnObject, Key32::kEmpty, 657326021u>;
using RefreshFn = TemplateOf<FnObject, Key32::kEmpty, 2788654756u>;
using InvokeFn = TemplateOf<FnObject, Key32::kEmpty, 1039502246u>;

GLX::Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<GLX::Object>::instance; }
bool IsNull(const GLX::Object& object) noexcept {
  return &object == Vantor::Detail::NullInstance<GLX::Object>::instance;
}

/// A tree node as a styled object: the null object for none or a bare node.
GLX::Object& Styled(GLX::Core::Object* node) noexcept {
  return node && node->IsA<GLX::Object>() ? static_cast<GLX::Object&>(*node) : NullObject();
}

/// The object tree for its shared script natives.
struct ObjectTree {
  using Node = GLX::Object;
  static constexpr char kIteratorName[] = "GLXVM::ItemIterator";
  static GLX::Object& Null() noexcept { return NullObject(); }
  static GLX::Object& Of(GLX::Core::Object* node) noexcept { return Styled(node); }
  static void Retain(GLX::Object& object) noexcept { object.RetainSingleThread(); }
  static void Release(GLX::Object& object) noexcept { object.ReleaseSingleThread(); }
};
using Tree = Detail::TreeNatives<ObjectTree>;

void SetID(GLX::Object& object, Key32 id) { object.SetID(id); }
Key32 GetID(GLX::Object& object) { return object.GetID(); }
void SetParent(GLX::Object& object, GLX::Object& parent) { object.SetParent(parent); }
void Detach(GLX::Object& object) { object.Detach(); }
void Clear(GLX::Object& object) { object.Clear(); }

unsigned char BranchContains(GLX::Object& branch, GLX::Object& other) {
  if (&branch == &other) return 1;
  if (IsNull(branch)) return 0;
  for (const GLX::Core::Object* at = &other; !GLX::Core::IsNull(*at);) {
    at = &at->GetParent();
    if (at == &branch) return 1;
  }
  return 0;
}

// Callbacks.

void StoreFunction(GLX::Object& object, Key32 key, FnObject& fn) {
  Reference<Vantor::Object> held(&fn);
  object.OnStoreObject(Address::Of<FnObject>(key), held);
}

void RemoveFunction(GLX::Object& object, Key32 key) { object.OnRemoveObject(Address::Of<FnObject>(key)); }

void RebuildLayout(GLX::Object& object, bool override) {
  unsigned char& flags = object.GetLayoutData().align_flags;
  flags = static_cast<unsigned char>(override ? flags | kAlignOverride : flags & ~kAlignOverride);
  object.RebuildLayout(object.GetLayoutData().propagate);
}

}  // namespace

namespace ObjectX {

void SetOnAttachDetach(const ExternalFunction&, Context& context, GLX::Object& object, ObjectFn& attach,
                       ObjectFn& detach) {
  if (IsNull(object)) return;
  Object::Callbacks& record = RetrieveCallbacks(object, context);
  StoreFunction(object, kAttachKey, attach.Get());
  StoreFunction(object, kDetachKey, detach.Get());
  record.attachFn = &attach.Get();
  record.detachFn = &detach.Get();
  object.EnableOnAttachDetachWindow(true);
}

void ClearOnAttachDetach(GLX::Object& object) {
  if (IsNull(object)) return;
  if (Object::Callbacks* record = FindCallbacks(object)) record->attachFn = record->detachFn = nullptr;
  RemoveFunction(object, kAttachKey);
  RemoveFunction(object, kDetachKey);
  object.EnableOnAttachDetachWindow(false);
}

void SetOnUpdate(const ExternalFunction&, Context& context, GLX::Object& object, ObjectFn& update) {
  if (IsNull(object)) return;
  Object::Callbacks& record = RetrieveCallbacks(object, context);
  StoreFunction(object, kUpdateKey, update.Get());
  record.updateFn = &update.Get();
}

void ClearOnUpdate(GLX::Object& object) {
  if (IsNull(object)) return;
  if (Object::Callbacks* record = FindCallbacks(object)) record->updateFn = nullptr;
  RemoveFunction(object, kUpdateKey);
}

void SetOnClock(const ExternalFunction&, Context& context, GLX::Object& object, ClockFn& clock) {
  if (IsNull(object)) return;
  Object::Callbacks& record = RetrieveCallbacks(object, context);
  StoreFunction(object, kClockKey, clock.Get());
  record.clockFn = &clock.Get();
  object.EnableOnClock(true);
}

void ClearOnClock(GLX::Object& object) {
  if (IsNull(object)) return;
  if (Object::Callbacks* record = FindCallbacks(object)) record->clockFn = nullptr;
  RemoveFunction(object, kClockKey);
  object.EnableOnClock(false);
}

void SetOnRefresh(const ExternalFunction&, Context& context, GLX::Object& object, RefreshFn& refresh) {
  if (IsNull(object)) return;
  Object::Callbacks& record = RetrieveCallbacks(object, context);
  StoreFunction(object, kRefreshKey, refresh.Get());
  record.refreshFn = &refresh.Get();
  RebuildLayout(object, true);
}

/// Keeps the stored function until it is replaced or the object ends.
void ClearOnRefresh(const ExternalFunction&, Context& context, GLX::Object& object) {
  if (IsNull(object)) return;
  RetrieveCallbacks(object, context).refreshFn = nullptr;
  RebuildLayout(object, false);
}

void SetOnInvoke(GLX::Object& object, Key32 key, InvokeFn& fn) {
  if (IsNull(object)) return;
  RetrieveInvokeMap(object).GetValue().Retrieve(key) = Reference<FnObject>(&fn.Get());
}

void ClearOnInvoke(Key32 key, GLX::Object& object) {
  if (IsNull(object)) return;
  RemoveKey(RetrieveInvokeMap(object).GetValue(), key);
}

void Refresh(GLX::Object& object) { object.Realign(); }

void SetMouseCursor(GLX::Object& object, unsigned char cursor) {
  object.SetMouseCursor(static_cast<System::MouseCursor>(cursor % System::kMouseCursorCount));
}

void SetState(GLX::Object& object, Key32 key) {
  for (const GLX::State& state : {GLX::kHoverState, GLX::kDisabledState, GLX::kFocusedState, GLX::kSelectedState})
    if (state.key == key) return object.SetState(state);
  object.SetState(key, 0);
}

void ClearState(GLX::Object& object, Key32 key) { object.ClearState(key); }
unsigned char CheckState(GLX::Object& object, Key32 key) { return object.CheckState(key) ? 1 : 0; }

/// Moves data's entries into a new message emitted from object; 1 when an
/// object took it.
unsigned char Emit(GLX::Object& object, Key32 id, Data::Dynamic& data) {
  Reference<MsgVM> msg(new (Heap{}) MsgVM(id));
  msg->Data::Dynamic::operator=(data);
  data.Clear();
  return IsNull(object.Emit(*msg)) ? 0 : 1;
}

}  // namespace ObjectX

namespace {

// The thin operations over the toolkit object.

void Update(GLX::Object& object) { object.Update(); }
void Accommodate(GLX::Object& object) { object.Accommodate(); }
void EnableMouse(GLX::Object& object, unsigned char a, unsigned char b) { object.EnableMouse(a != 0, b != 0); }
void SetFlow(GLX::Object& object, unsigned char flow) { object.SetFlow(flow); }
void SetAlignment(GLX::Object& object, unsigned char positioning, unsigned char first, unsigned char second) {
  object.SetAlignment(static_cast<GLX::Positioning>(positioning), static_cast<GLX::Orientation>(first),
                      static_cast<GLX::Orientation>(second));
}
void EnableAutoFit(GLX::Object& object, unsigned char x, unsigned char y) {
  object.EnableAutoFit(x != 0, y != 0, true);
}
void EnableClip(GLX::Object& object, unsigned char x, unsigned char y) { object.EnableClip(x != 0, y != 0); }
void SetPosition(GLX::Object& object, const GLX::Point& position) { object.SetPosition(position); }
GLX::Rect GetRect(GLX::Object& object) {
  return {object.GetPosition().x, object.GetPosition().y, object.GetSize().width, object.GetSize().height};
}
void SetStyle(GLX::Object& object, GLX::Style& style) { object.SetStyle(style); }
GLX::Style& GetStyle(GLX::Object& object) { return object.GetBaseStyle(); }
GLX::Style& GetAppliedStyle(GLX::Object& object) { return object.GetAppliedStyle(); }
void Focus(GLX::Object& object) { object.Focus(); }

using Detail::Free;
using Detail::Method;

const Type* InstantiateFn(VM::TBindings& environment, std::initializer_list<const Type*> types) {
  return environment.InstantiateTemplateType({VM::kGlobal, Key32("Fn")},
                                             {types.begin(), static_cast<unsigned int>(types.size())});
}

}  // namespace

const Type* BindObject(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  const Type* object =
      VM::Detail::Describe(VM::RegisterObjectType<GLX::Object>(registry, nameSpace, "Object", {}),
                           "An object of a view's window: it takes a style, holds child objects and handles messages.");
  Tree::Bind(environment, *object);
  Method<&SetID>(registry, "SetID", {"id", "Sets the object's id, by which GetElementByID finds it."});
  Method<&GetID>(registry, "GetID", {"", "The object's id."});
  Method<&SetParent>(registry, "SetParent", {"parent", "Makes the object the newest child of parent."});
  Method<&Detach>(registry, "Detach", {"", "Removes the object from its parent and window."});
  Method<&Clear>(registry, "Clear", {"", "Detaches and lets go of every child."});
  Free<&BranchContains>(registry, nameSpace, "BranchContains",
                        {"branch, other", "1 when branch is other or one of other's ancestors, else 0."});
  const_cast<Type&>(*object).factory = &Object::Create;

  const Type* size = registry.GetTypeByRTTID(RunTimeTypeIndex<GLX::Size>::value);
  InstantiateFn(environment, {registry.GetVoid(), object});
  InstantiateFn(environment, {registry.GetVoid(), object, registry.GetFloat32()});
  if (size) InstantiateFn(environment, {registry.GetVoid(), object, size});
  InstantiateFn(environment, {registry.GetObject(), object, registry.GetObject()});

  Method<&ObjectX::SetOnAttachDetach>(
      registry, "SetOnAttachDetach",
      {"attach, detach", "Calls attach when the object joins a window and detach when it leaves one."});
  Method<&ObjectX::ClearOnAttachDetach>(registry, "ClearOnAttachDetach",
                                        {"", "Drops the functions SetOnAttachDetach set."});
  Method<&ObjectX::SetOnUpdate>(registry, "SetOnUpdate", {"update", "Calls update at each update pass of the object."});
  Method<&ObjectX::ClearOnUpdate>(registry, "ClearOnUpdate", {"", "Drops the function SetOnUpdate set."});
  Method<&Update>(registry, "Update", {"", "Asks for an update pass of the object."});
  Method<&ObjectX::SetOnClock>(registry, "SetOnClock",
                               {"clock", "Calls clock at every frame with the seconds since the last one."});
  Method<&ObjectX::ClearOnClock>(registry, "ClearOnClock", {"", "Drops the function SetOnClock set."});
  Method<&ObjectX::SetOnRefresh>(registry, "SetOnRefresh",
                                 {"refresh", "Lays the children out by calling refresh with the object's size."});
  Method<&ObjectX::ClearOnRefresh>(registry, "ClearOnRefresh",
                                   {"", "Drops the function SetOnRefresh set: the standard layout again."});
  Method<&ObjectX::SetOnInvoke>(registry, "SetOnInvoke",
                                {"key, function", "Answers invocations of key with function, replacing one before."});
  Method<&ObjectX::ClearOnInvoke>(registry, "ClearOnInvoke",
                                  {"object", "key.ClearOnInvoke(object): drops object's handler of the key."});
  Method<&ObjectX::Refresh>(registry, "Refresh", {"", "Asks for a new layout of the object."});
  Method<&Accommodate>(registry, "Accommodate", {"", "Asks for a new measurement of the object's size."});
  Method<&EnableMouse>(
      registry, "EnableMouse",
      {"own, skipChildren", "Whether the pointer finds the object itself, and whether it skips its children."});
  Method<&SetFlow>(registry, "SetFlow", {"flow", "How the children flow: the kFlow constants."});
  Method<&SetAlignment>(
      registry, "SetAlignment",
      {"positioning, x, y", "How the object is placed in its parent: a kPositioning and two kOrientation constants."});
  Method<&EnableAutoFit>(registry, "EnableAutoFit", {"width, height", "Whether width and height fit the content."});
  Method<&EnableClip>(registry, "EnableClip",
                      {"x, y", "Whether drawing is cut at the object's edges, across and down."});
  Method<&ObjectX::SetMouseCursor>(registry, "SetMouseCursor",
                                   {"cursor", "The pointer's shape over the object: the kMouseCursor constants."});
  Method<&SetPosition>(registry, "SetPosition", {"position", "Moves the object to position."});
  Method<&GetRect>(registry, "GetRect", {"", "The object's position and size."});
  Method<&SetStyle>(registry, "SetStyle", {"style", "Sets the object's style."});
  Method<&GetStyle>(registry, "GetStyle", {"", "The style set on the object."});
  Method<&GetAppliedStyle>(registry, "GetAppliedStyle", {"", "The style in effect: the style with its active states."});
  Method<&ObjectX::SetState>(
      registry, "SetState",
      {"state", "Turns a state on: 'hover', 'disabled', 'focused', 'selected' or one of its own."});
  Method<&ObjectX::ClearState>(registry, "ClearState", {"state", "Turns the state off."});
  Method<&ObjectX::CheckState>(registry, "CheckState", {"state", "1 when the state is on, else 0."});
  Method<&Focus>(registry, "Focus", {"", "Gives the object the keyboard's focus."});
  Method<&ObjectX::Emit>(
      registry, "Emit",
      {"message, data", "Sends message with data up the object's parents; 1 when a handler took it."});
  return object;
}

}  // namespace Vantor::GLXVM
