#include "framework/script/bindings/GLXVMFunctions.h"

#include "framework/core/Node.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Align.h"
#include "framework/script/String.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/GLXVMLayout.h"
#include "framework/script/bindings/GLXVMMethod.h"
#include "framework/script/bindings/GLXVMWidgets.h"

// The free functions scripts place, find, label, animate and drag GUI
// objects with, and create them by kind or from layout documents.

namespace Vantor::GLXVM {

namespace {

using VM::Context;
using VM::Detail::Bindings;
using VM::Detail::ExternalFunction;

GLX::Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<GLX::Object>::instance; }
bool IsNull(const GLX::Object& object) noexcept { return &object == &NullObject(); }

void Align(GLX::Object& object, unsigned char positioning, unsigned char first, unsigned char second) {
  object.SetAlignment(static_cast<GLX::Positioning>(positioning), static_cast<GLX::Orientation>(first),
                      static_cast<GLX::Orientation>(second));
}

/// Aligns child and makes it parent's newest child; an object never becomes
/// its own child, and the shared null object is left alone.
GLX::Object& Place(GLX::Object& parent, GLX::Object& child, unsigned char positioning, unsigned char first,
                   unsigned char second) {
  if (IsNull(child)) return child;
  Align(child, positioning, first, second);
  if (&child != &parent) child.SetParent(parent);
  return child;
}

constexpr unsigned char kInline = GLX::kPositioningInline;
constexpr unsigned char kFloat = GLX::kPositioningFloat;
constexpr unsigned char kAbsolute = GLX::kPositioningAbsolute;
constexpr unsigned char kNear = GLX::kOrientationNear;
constexpr unsigned char kFit = GLX::kOrientationFit;

GLX::Object& AddInline(GLX::Object& parent, GLX::Object& child) {
  if (&child == &parent) return child;
  return Place(parent, child, kInline, kNear, kFit);
}
GLX::Object& AddInlineFlex(GLX::Object& parent, GLX::Object& child) {
  return Place(parent, child, kInline, kFit, kFit);
}
void EnableFlex(GLX::Object& object, unsigned char enable) {
  if (IsNull(object)) return;
  const unsigned char vertical = (object.GetLayoutData().align_flags >> 4) & 3;
  Align(object, kInline, enable ? kFit : kNear, vertical);
}
GLX::Object& AddInlineOriented(GLX::Object& parent, GLX::Object& child, unsigned char orientation) {
  return Place(parent, child, kInline, kNear, orientation);
}
GLX::Object& AddInlineFlexOriented(GLX::Object& parent, GLX::Object& child, unsigned char orientation) {
  return Place(parent, child, kInline, kFit, orientation);
}
/// An alignment outside the nine of the table places as the first, top left.
GLX::Object& AddFloat(GLX::Object& parent, GLX::Object& child, unsigned char alignment) {
  const GLX::Orientation* pair = GLX::Detail::kAlignmentToOrientation[alignment < 9 ? alignment : 0];
  return Place(parent, child, kFloat, pair[0], pair[1]);
}
GLX::Object& AddFloatOriented(GLX::Object& parent, GLX::Object& child, unsigned char horizontal,
                              unsigned char vertical) {
  return Place(parent, child, kFloat, horizontal, vertical);
}
GLX::Object& AddStretch(GLX::Object& parent, GLX::Object& child) { return Place(parent, child, kFloat, kFit, kFit); }
GLX::Object& AddAbsolute(GLX::Object& parent, GLX::Object& child, const GLX::Point& position) {
  if (!IsNull(child)) child.SetPosition(position);
  return Place(parent, child, kAbsolute, kFit, kFit);
}

GLX::Object& GetElementByID(GLX::Object& root, Key32 id) {
  NodeBranchIterator<GLX::Core::Object> walk(root);
  while (GLX::Core::Object* node = walk.Next())
    if (node->IsA<GLX::Object>() && static_cast<GLX::Object*>(node)->GetID() == id)
      return static_cast<GLX::Object&>(*node);
  return NullObject();
}

GLX::Object& GetChildByID(GLX::Object& parent, Key32 id) {
  // The oldest child is the last of the list.
  for (GLX::Core::Object* child = parent.GetLast(); child; child = child->GetPrevious())
    if (child->IsA<GLX::Object>() && static_cast<GLX::Object*>(child)->GetID() == id)
      return static_cast<GLX::Object&>(*child);
  return NullObject();
}

GLX::Point GetMousePosition(GLX::Object& object) { return GLX::GetMousePosition(object); }
void SetText(GLX::Object& object, VM::String& text) {
  if (!IsNull(object)) GLX::SetText(object, text.GetText(), Key32());
}
void Enter(GLX::Object& object, unsigned char mode) {
  if (!IsNull(object)) GLX::Enter(object, mode);
}
void SkipEnter(GLX::Object& object, unsigned char mode) {
  if (!IsNull(object)) GLX::SkipEnter(object, mode);
}
void Exit(GLX::Object& object, unsigned char detach) {
  if (!IsNull(object)) GLX::Exit(object, detach != 0);
}
void SkipExit(GLX::Object& object, unsigned char detach) {
  if (!IsNull(object)) GLX::SkipExit(object, detach != 0);
}
void ClearBounds(GLX::Object& object, Key32 key) {
  if (!IsNull(object)) GLX::ClearBounds(object, key);
}
void SetBounds(GLX::Object& object, Key32 key, const GLX::Size& minimum, const GLX::Size& maximum) {
  if (!IsNull(object)) GLX::SetBounds(object, key, minimum, maximum);
}
void ClearOpacity(GLX::Object& object, Key32 key) {
  if (!IsNull(object)) GLX::ClearOpacity(object, key);
}
void SetOpacity(GLX::Object& object, Key32 key, float opacity) {
  if (!IsNull(object)) GLX::SetOpacity(object, key, opacity, static_cast<GLX::Detail::CStyle::Render>(0));
}
void ClearScale(GLX::Object& object, Key32 key) {
  if (!IsNull(object)) GLX::ClearMagnification(object, key);
}
void SetScale(GLX::Object& object, Key32 key, float scale) {
  if (!IsNull(object)) GLX::SetMagnification(object, key, scale, static_cast<GLX::Detail::CStyle::Render>(0));
}

System::MouseCursor Cursor(unsigned char cursor) {
  return static_cast<System::MouseCursor>(cursor % System::kMouseCursorCount);
}

/// The drag data is (the handler's native type, its conversion) when a
/// handler takes the payload's class, else (the payload's type, the payload).
void StartDrag(GLX::Object& source, Vantor::Object& payload, unsigned char drag, unsigned char noDrop) {
  if (IsNull(source)) return;
  if (const DragHandler* handler = DragHandler::Find(DragHandler::KeyOf(payload.GetClass()))) {
    const Reference<Vantor::Object> native = handler->GetToNative()(payload);
    GLX::Detail::StoreDragData(source, Key32(handler->GetNativeType()), *native);
  } else {
    GLX::Detail::StoreDragData(source, Key32(payload.GetClass().GetTypeIndex()), payload);
  }
  source.StartDrag(Cursor(drag), Cursor(noDrop));
}

/// The branch's pending update and refresh steps, now, inside graphics access.
void ComputeLayout(GLX::Object& object) {
  if (!IsNull(object)) GLX::Detail::BringUpToDate(object);
}

Reference<GLX::Object> CreateLayoutNative(const ExternalFunction&, Context& context, VM::String& path) {
  return GLXVM::CreateLayout(context, path.GetText().GetView());
}

Reference<GLX::Object> CreateObjectNative(const ExternalFunction&, Context& context, Key32 kind) {
  return GLXVM::CreateObject(context, kind);
}

GLX::Object& Init(GLX::Object& object, GLX::Style& style) {
  if (!IsNull(object)) object.SetStyle(style);
  return object;
}

GLX::Object& InitLabelled(GLX::Object& object, GLX::Style& style, VM::String& label) {
  if (IsNull(object)) return object;
  object.SetStyle(style);
  GLX::SetTextClip(object, GLX::Text::kClipNone, Key32());
  GLX::SetText(object, label.GetText(), Key32());
  return object;
}

using Detail::Free;
using Detail::Method;

}  // namespace

void BindPlacement(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  const VM::Detail::Description inlined{"parent, child",
                                        "Adds child to parent's flow, at its natural size; answers it."};
  const VM::Detail::Description oriented{"parent, child, orientation",
                                         "Adds child to parent's flow, placed across by orientation; answers it."};
  const VM::Detail::Description flexed{"parent, child",
                                       "Adds child to parent's flow, taking the room left; answers it."};
  const VM::Detail::Description flexedOriented{
      "parent, child, orientation", "Adds child to parent's flow, taking the room left, placed across by orientation."};
  Free<&AddInline>(registry, nameSpace, "AddInline", inlined);
  Free<&AddInlineFlex>(registry, nameSpace, "AddInlineFlex", flexed);
  Free<&EnableFlex>(registry, nameSpace, "EnableFlex",
                    {"object, flex", "Whether object takes the room its parent's flow leaves."});
  Free<&AddInlineOriented>(registry, nameSpace, "AddInline", oriented);
  Free<&AddInlineFlexOriented>(registry, nameSpace, "AddInlineFlex", flexedOriented);
  Free<&AddFloat>(registry, nameSpace, "AddFloat",
                  {"parent, child, alignment", "Lays child over parent, placed by a kAlignment constant; answers it."});
  Free<&AddFloatOriented>(
      registry, nameSpace, "AddFloat",
      {"parent, child, x, y", "Lays child over parent, placed by two kOrientation constants; answers it."});
  Free<&AddStretch>(registry, nameSpace, "AddStretch",
                    {"parent, child", "Lays child over the whole of parent; answers it."});
  Free<&AddAbsolute>(registry, nameSpace, "AddAbsolute",
                     {"parent, child, position", "Puts child at position in parent; answers it."});
  Free<&GetElementByID>(registry, nameSpace, "GetElementByID",
                        {"root, id", "The first object of root's branch with the id; the null object for none."});
  Free<&GetChildByID>(registry, nameSpace, "GetChildByID",
                      {"parent, id", "The first child of parent with the id; the null object for none."});
  Method<&GetMousePosition>(registry, "GetMousePosition", {"", "The pointer's position in the object."});
  Free<&SetText>(registry, nameSpace, "SetText", {"object, text", "Sets the text the object shows."});
  Free<&Enter>(registry, nameSpace, "Enter", {"object, effects", "Shows object with the kEnter effects."});
  Free<&SkipEnter>(registry, nameSpace, "SkipEnter",
                   {"object, effects", "Shows object at once, as at the end of its kEnter effects."});
  Free<&Exit>(registry, nameSpace, "Exit",
              {"object, detach", "Hides object, detaching it afterwards when detach is not 0."});
  Free<&SkipExit>(registry, nameSpace, "SkipExit",
                  {"object, detach", "Hides object at once, detaching it when detach is not 0."});
  Method<&ClearBounds>(registry, "ClearBounds", {"key", "Removes the size bounds set under key."});
  Method<&SetBounds>(registry, "SetBounds", {"key, minimum, maximum", "Bounds the object's size, under key."});
  Method<&ClearOpacity>(registry, "ClearOpacity", {"key", "Removes the opacity set under key."});
  Method<&SetOpacity>(registry, "SetOpacity", {"key, opacity", "Sets an opacity (0 to 1) of the object, under key."});
  Method<&ClearScale>(registry, "ClearScale", {"key", "Removes the scale set under key."});
  Method<&SetScale>(registry, "SetScale", {"key, scale", "Sets a scale of the object, under key."});
  Free<&StartDrag>(registry, nameSpace, "StartDrag",
                   {"source, data, onTarget, offTarget",
                    "Starts dragging data from source, the kMouseCursor shapes over a target and off one."});
  Method<&ComputeLayout>(registry, "ComputeLayout",
                         {"", "Lays the object's branch out now, so its sizes can be read."});
}

void BindCreation(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  Free<&CreateLayoutNative>(registry, nameSpace, "CreateLayout",
                            {"path", "The objects of the layout file at path, beside the script; their root."});
  Free<&CreateObjectNative>(registry, nameSpace, "CreateObject",
                            {"kind", "A new object of the widget kind ('Button', ...); a plain object for another."});
  Free<&Init>(registry, nameSpace, "Init", {"object, style", "Sets object's style; answers object."});
  Free<&InitLabelled>(registry, nameSpace, "Init",
                      {"object, style, label", "Sets object's style and its whole text label; answers object."});
}

}  // namespace Vantor::GLXVM
