#pragma once

#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/StaticItem.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/script/Context.h"
#include "framework/script/bindings/GLXVMObject.h"
#include "framework/script/bindings/WidgetOf.h"

namespace Vantor::GLXVM {

/// A widget kind scripts create by name ("CreateObject", layout blocks): the
/// djb2 key of the name and the factory that makes the widget for a context.
/// Items link in construction order; this unit's kinds come first, later
/// units append theirs. The list is built before any script runs.
class Type : public Vantor::Detail::StaticItem<Type> {
 public:
  /// A new widget, counted by the reference alone.
  using Factory = Reference<GLX::Object> (*)(VM::Context& context);

  Type(Key32 id, Factory factory) noexcept : mId(id), mFactory(factory) {}

  Key32 GetID() const noexcept { return mId; }
  Factory GetFactory() const noexcept { return mFactory; }

  /// The first kind with id, or null.
  static const Type* Find(Key32 id) noexcept;

 private:
  Key32 mId;
  Factory mFactory;
};

/// The widget of kind for context, a plain script object when no kind has
/// that id.
Reference<GLX::Object> CreateObject(VM::Context& context, Key32 kind);

/// A script object whose cursor is the pointing hand.
class Button final : public Object {
  VANTOR_OBJECT_CLASS(Button, GLXVM::Object, "GLXVM::Button")
 public:
  explicit Button(VM::Context& context);
  ~Button() override;
};

/// A script object that opens a drop-down menu (the toolkit's popup behaviour).
class Popup final : public Object {
  VANTOR_OBJECT_CLASS(Popup, GLXVM::Object, "GLXVM::Popup")
 public:
  explicit Popup(VM::Context& context);
  ~Popup() override;
};

/// A plain toolkit object with the text-editing behaviour attached.
class TextEdit : public GLX::Object {
  VANTOR_OBJECT_CLASS(TextEdit, GLX::Object, "GLXVM::TextEdit")
 public:
  TextEdit();
  ~TextEdit() override;
};

/// The toolkit's view port with zoom bars (kZoomable) or scroll bars, y downwards.
template <bool kZoomable>
class ViewPort : public GLX::ViewPort {
 public:
  ViewPort() : GLX::ViewPort(kZoomable, false, true) {}
};

// The factories of the kinds.
Reference<GLX::Object> CreatePoti(VM::Context& context);
template <class T>
Reference<GLX::Object> CreateWidgetWithContext(VM::Context& context);
/// A widget of class T tracked by context (WidgetCreator): units that add
/// kinds of their own use it for their classes.
template <class T>
Reference<GLX::Object> CreateWidget(VM::Context& context) {
  return WidgetCreator<T>::Create(context);
}
Reference<GLX::Object> CreateSnapShot(VM::Context& context);

/// The kinds of this unit, in registry order.
extern Type kPoti;
extern Type kButton;
extern Type kPopup;
extern Type kSplit;
extern Type kSnapshot;
extern Type kZone;
extern Type kScroller;
extern Type kViewPort;
extern Type kList;
extern Type kTextEdit;
extern Type kSelector;

/// How a script payload of one class is dragged: its native type index and
/// the conversions both ways. Units that own payload classes declare their
/// handlers as statics; the list is read after start-up only.
class DragHandler : public Vantor::Detail::StaticItem<DragHandler> {
 public:
  using ToNative = FnOfType<Reference<Vantor::Object>(Vantor::Object& payload)>;
  using ToScript = FnOfType<void(VM::Context& context, Key32 key, Vantor::Object& native, Data::Dynamic& target)>;

  DragHandler(Key32 classKey, unsigned int nativeType, ToNative toNative, ToScript toScript)
      : mClassKey(classKey), mNativeType(nativeType), mToNative(std::move(toNative)), mToScript(std::move(toScript)) {}

  Key32 GetClassKey() const noexcept { return mClassKey; }
  unsigned int GetNativeType() const noexcept { return mNativeType; }
  const ToNative& GetToNative() const noexcept { return mToNative; }
  const ToScript& GetToScript() const noexcept { return mToScript; }

  /// The first handler of the class key, or null.
  static const DragHandler* Find(Key32 classKey) noexcept;
  /// The key handlers know a payload's class by: its class key; for a
  /// native script array class, whose class key every such class shares,
  /// its run-time type index (that of its script array type).
  static Key32 KeyOf(const ObjectClass& payloadClass) noexcept;

 private:
  Key32 mClassKey;
  unsigned int mNativeType;
  ToNative mToNative;
  ToScript mToScript;
};

}  // namespace Vantor::GLXVM
