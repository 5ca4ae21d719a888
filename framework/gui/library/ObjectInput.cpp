#include "framework/core/Address.h"
#include "framework/core/Flags.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/system/Services.h"

namespace Vantor::GLX {

namespace {

using Weak = Vantor::Detail::WeakReference<Core::Object>;
using Data::Detail::Setter;

Address RememberedAt(Key32 key) noexcept { return Address(RunTimeTypeIndex<Weak>::value, key); }

Event WithSource(Key32 id, Core::Object& source) {
  Event msg(id);
  // Every object of the toolkit's trees is a styled one.
  Setter<Object>::Set(msg, Property::kDragSource, static_cast<Object&>(source));
  return msg;
}

}  // namespace

Core::Object& Object::GetRememberedHandler(Key32 key) const {
  Vantor::Object* found = nullptr;
  const_cast<Object&>(*this).OnQueryObject(RememberedAt(key), found);
  // Only Remember files under these addresses, so the type is known.
  return found ? **static_cast<Weak*>(found) : *Vantor::Detail::NullInstance<Core::Object>::instance;
}

void Object::Remember(Key32 key, Object& taker) {
  if (IsNull(taker)) return;
  Reference<Vantor::Object> entry(new (Vantor::Heap{}) Weak(static_cast<Core::Object&>(taker)));
  OnStoreObject(RememberedAt(key), entry);
}

void Object::Deliver(Key32 key, Msg& msg, bool keep) {
  Vantor::Object* found = nullptr;
  OnQueryObject(RememberedAt(key), found);
  if (!found) return;
  // Held: a handler may destroy this object or replace the entry.
  const Weak self(this);
  const Reference<Vantor::Object> entry(found);
  Send(msg, static_cast<Object&>(**static_cast<Weak*>(found)));
  if (keep || IsNull(*self)) return;
  OnRemoveObject(RememberedAt(key));
}

void Object::OnFocus() {
  SetState(kFocusedState);
  Event msg(MsgID::kFocus);
  Remember(MsgID::kFocus, Emit(msg));
}

void Object::OnLoseFocus() {
  ClearState(kFocused);
  Event msg(MsgID::kLoseFocus);
  Deliver(MsgID::kFocus, msg, false);
}

void Object::OnMouseEnter() {
  const Weak self(this);
  Event msg(MsgID::kMouseEnter);
  Object& taker = Emit(msg);
  if (IsNull(*self)) return;
  Remember(MsgID::kMouseEnter, taker);
  SetState(kHoverState);
  Library::MouseEnterList& entered = library->GetMouseEnterList();
  entered.Clear();
  for (Core::Object* at = this;; at = &at->GetParent()) {
    entered.Append(Weak(at));
    static_cast<Object&>(*at).SetState(kHoverState);
    // A root or a detached object is the last one marked.
    if (IsNull(at->GetParent())) break;
  }
}

void Object::OnMouseLeave() {
  ClearState(kHover);
  Library::MouseEnterList& entered = library->GetMouseEnterList();
  for (unsigned int i = 0; i < entered.GetSize(); ++i)
    if (!IsNull(*entered[i])) static_cast<Object&>(*entered[i]).ClearState(kHover);
  entered.Clear();
  Event msg(MsgID::kMouseLeave);
  Deliver(MsgID::kMouseEnter, msg, false);
}

Core::Return Object::OnMouseClick(unsigned char buttons) {
  Event msg(MsgID::kMouseDown);
  Setter<bool>::Set(msg, Property::kRmb, (buttons & 1u) != 0);
  Setter<bool>::Set(msg, Property::kDbl, (buttons & 2u) != 0);
  Object& taker = Emit(msg);
  if (IsNull(taker)) return Core::kMouseCaptureClick;
  Remember(MsgID::kMouseDown, taker);
  return Setter<Core::Return>::Get(msg, Property::kCapture, Core::kMouseCaptureDrag);
}

void Object::OnMouseDrag(const Point& offset) {
  Event msg(MsgID::kMouseDrag);
  Setter<Point>::Set(msg, Property::kDelta, offset);
  Deliver(MsgID::kMouseDown, msg, true);
}

void Object::OnMouseRelease() {
  Event msg(MsgID::kMouseUp);
  Deliver(MsgID::kMouseDown, msg, false);
}

void Object::OnMouseWheel(const Point& delta) {
  Data::Dynamic properties;
  Setter<Point>::Set(properties, Property::kDelta, delta);
  Event::Emit(*this, MsgID::kMouseWheel, std::move(properties));
}

bool Object::OnKeyPress(System::KeyCode key, bool repeat) {
  Event msg(MsgID::kKeyDown);
  Setter<System::KeyCode>::Set(msg, Property::kKeycode, key);
  Setter<bool>::Set(msg, Property::kRepeat, repeat);
  Setter<Flags<std::uint8_t>>::Set(msg, Property::kModifiers, Flags<std::uint8_t>(System::GetModifierKeys()));
  Object& taker = Emit(msg);
  if (IsNull(taker)) return false;
  Remember(KeyPairOf(key), taker);
  return true;
}

void Object::OnKeyRelease(System::KeyCode key) {
  Event msg(MsgID::kKeyUp);
  Setter<System::KeyCode>::Set(msg, Property::kKeycode, key);
  Deliver(KeyPairOf(key), msg, false);
}

bool Object::OnCharacter(wchar_t character) {
  Data::Dynamic properties;
  Setter<wchar_t>::Set(properties, Property::kCharacter, character);
  return Event::Emit(*this, MsgID::kKeyCharacter, std::move(properties));
}

bool Object::OnDragOver(Core::Object& source) {
  Event msg = WithSource(MsgID::kDragOver, source);
  if (!Send(msg, *this)) return false;
  return Setter<bool>::Get(msg, Property::kAccept, true);
}

void Object::OnDragEnter(Core::Object& source) {
  Event msg = WithSource(MsgID::kDragEnter, source);
  Send(msg, *this);
}

void Object::OnDragLeave(Core::Object& source) {
  Event msg = WithSource(MsgID::kDragLeave, source);
  Send(msg, *this);
}

void Object::OnDragDrop(Core::Object& source) {
  Event msg = WithSource(MsgID::kDragDrop, source);
  Send(msg, *this);
}

bool Object::OnDropExternal(const Vantor::Object& data) {
  Data::Dynamic properties;
  Setter<Vantor::Object>::Set(properties, Property::kData, const_cast<Vantor::Object&>(data));
  return Event::Send(*this, *this, MsgID::kDropExternal, std::move(properties));
}

}  // namespace Vantor::GLX
