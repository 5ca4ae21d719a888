/*
 * Makes widgets for scripts from a kind key, and finds the drag handler for a payload class. Both
 * lookups walk a list that static objects link themselves into as they are constructed, so an
 * entry can't be found before its constructor has run. The constants near the end pair the key of
 * each name with a factory; CreateObject looks a kind up there and calls its factory with the
 * script's context.
 */
#include "framework/script/bindings/GLXVMWidgets.h"

#include "framework/gui/library/Snapshot.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/Poti.h"
#include "framework/gui/widgets/Selector.h"
#include "framework/gui/widgets/Split.h"
#include "framework/gui/widgets/TextEditBehaviour.h"
#include "framework/gui/widgets/Zone.h"
#include "framework/script/binder/DynamicArray.h"

namespace Vantor::GLXVM {

namespace {

/// The key under which a script knob keeps its value: that of "data".
constexpr Key32 kPotiValueKey{2090176863u};
static_assert(kPotiValueKey == Key32("data"));

}  // namespace

const Type* Type::Find(Key32 id) noexcept {
  // A linear walk in construction order: of two kinds with the same id, the later one is never
  // returned.
  for (const Type* type = GetFirst(); type; type = type->GetNext())
    if (type->mId == id) return type;
  return nullptr;
}

Reference<GLX::Object> CreateObject(VM::Context& context, Key32 kind) {
  // An unknown kind is no failure here: the caller still gets a new script object instead of null.
  if (const Type* type = Type::Find(kind)) return type->GetFactory()(context);
  return Reference<GLX::Object>(*new (Heap{}) Object(context));
}

Button::Button(VM::Context& context) : Object(context) { SetMouseCursor(System::kMouseCursorPointer); }
Button::~Button() = default;

Popup::Popup(VM::Context& context) : Object(context) { GLX::CreatePopupBehaviour(*this); }
Popup::~Popup() = default;

TextEdit::TextEdit() { GLX::CreateTextEditBehaviour(*this); }
TextEdit::~TextEdit() = default;

Reference<GLX::Object> CreatePoti(VM::Context& context) {
  return Reference<GLX::Object>(*new (Heap{}) WidgetOf<GLX::Poti>(context, kPotiValueKey));
}

// Defined in this source file, so other units can't instantiate it; CreateWidget, whose body is in
// the header, is the one open to them.
template <class T>
Reference<GLX::Object> CreateWidgetWithContext(VM::Context& context) {
  return Reference<GLX::Object>(*new (Heap{}) T(context));
}

// The context goes unused; the parameter is there to fit Type::Factory.
Reference<GLX::Object> CreateSnapShot(VM::Context&) {
  return Reference<GLX::Object>(GLX::Detail::CreateSnapshot(true));
}

// Constructed in this order, so the registry lists them so.
Type kPoti(Key32("Poti"), &CreatePoti);
Type kButton(Key32("Button"), &CreateWidgetWithContext<Button>);
Type kPopup(Key32("Popup"), &CreateWidgetWithContext<Popup>);
Type kSplit(Key32("Split"), &CreateWidget<GLX::Split>);
Type kSnapshot(Key32("Snapshot"), &CreateSnapShot);
Type kZone(Key32("Zone"), &CreateWidget<GLX::Zone>);
Type kScroller(Key32("Scroller"), &CreateWidget<ViewPort<false>>);
Type kViewPort(Key32("ViewPort"), &CreateWidget<ViewPort<true>>);
Type kList(Key32("List"), &CreateWidget<GLX::List>);
Type kTextEdit(Key32("TextEdit"), &CreateWidget<TextEdit>);
Type kSelector(Key32("Selector"), &CreateWidget<GLX::Selector>);

// Keyed by class key, the first array handler would answer for arrays of every element type; the
// type index keeps them apart.
Key32 DragHandler::KeyOf(const ObjectClass& payloadClass) noexcept {
  if (payloadClass.GetParent() == &VM::Detail::kNativeArrayClasses) return Key32(payloadClass.GetTypeIndex());
  return payloadClass.GetKey();
}

const DragHandler* DragHandler::Find(Key32 classKey) noexcept {
  for (const DragHandler* handler = GetFirst(); handler; handler = handler->GetNext())
    if (handler->mClassKey == classKey) return handler;
  return nullptr;
}

}  // namespace Vantor::GLXVM
