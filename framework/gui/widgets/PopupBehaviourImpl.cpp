#include "framework/gui/widgets/PopupBehaviourImpl.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/render/AlignText.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/widgets/Window.h"

#include <algorithm>
#include <cmath>

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

constexpr Key32 kAutoOpen{"auto-open"};
constexpr Key32 kAlign{"align"};
constexpr Key32 kOpen{"Open"};
constexpr Key32 kClose{"Close"};
constexpr Key32 kDragCursor{"DragCursor"};
/// Movement (|dx| + |dy|, pixels) past which a press drags onto the menu.
constexpr float kDragThreshold = 2.0f;

/// The menu a drag from the popup carries: drop targets compare it with themselves.
using MenuPointer = ObjectOf<Object*>;
/// Makes what a drag shows under the pointer.
using DragImageFn = FnOfType<Object&()>;

/// The horizontal placements of "align"; anything else fits.
enum Placement : unsigned char { kNear = 0, kCenter = 1, kFar = 2, kFit = 3 };

/// The popup style's "align", else its menu style's: sheets write the
/// menu's placement in either block.
Placement PlacementOf(Style& popup, Style& menu) {
  const Setter<Key32>::Box* given = Setter<Key32>::Find(popup, Setter<Key32>::AddressOf(kAlign));
  if (!given) given = Setter<Key32>::Find(menu, Setter<Key32>::AddressOf(kAlign));
  const Key32 align = given ? given->GetValue() : Key32();
  if (align == Key32("near")) return kNear;
  if (align == Key32("center")) return kCenter;
  if (align == Key32("far")) return kFar;
  return kFit;
}

Menu* OpenMenuOf(Object& popup) {
  Object* menu = Setter<Object>::Get(popup, Property::kMenu);
  return menu && menu->IsA<Menu>() ? static_cast<Menu*>(menu) : nullptr;
}

/// What the menu's closing undoes: the click catcher and the menu's entry.
void Forget(Object& popup) {
  for (Core::Object* child = popup.GetFirst(); child; child = child->GetNext()) {
    if (static_cast<Object&>(*child).GetID() != kPopupKey) continue;
    child->Detach();
    break;
  }
  popup.OnRemoveObject(Setter<Object>::AddressOf(Property::kMenu));
}

/// Covers the popup while its menu is open and takes the presses on it.
void AddClickCatcher(Object& popup) {
  Object& catcher = *new (Vantor::Heap{}) Object();
  const Reference<Object> held(&catcher);
  catcher.SetAlignment(kPositioningFloat, kOrientationFit, kOrientationFit);
  catcher.SetID(kPopupKey);
  SetEventHandler(catcher, MsgID::kMouseDown, [](Object&, Msg&) { return true; });
  catcher.SetParent(popup);
}

/// p kept inside room for a menu of size m (already no larger than room).
Point KeepInside(Point p, const Size& m, const Size& room) {
  const float x1 = std::max(p.x, 0.0f), y1 = std::max(p.y, 0.0f);
  return {x1 - std::max(m.width - room.width + x1, 0.0f), y1 - std::max(m.height - room.height + y1, 0.0f)};
}

}  // namespace

bool PopupBehaviourImpl::st_opening = false;

PopupBehaviourImpl::CStyle::CStyle(Style& style)
    : menu(&style.QueryChildByID(Property::kMenu, *Vantor::Detail::NullInstance<Style>::instance)),
      padding(Detail::CompiledStyleOf(style).GetBlock().padding),
      margin(Detail::CompiledStyleOf(*menu).GetBlock().margin) {}

const PopupBehaviourImpl::CStyle& PopupBehaviourImpl::CStyle::Of(Style& style) {
  if (CStyle* cached = Setter<CStyle>::Get(style, kKey)) return *cached;
  CStyle& made = *new (Vantor::Heap{}) CStyle(style);
  Setter<CStyle>::Set(style, kKey, made);
  return made;
}

PopupBehaviourImpl::PopupBehaviourImpl(GLX::Object& target) : PopupBehaviour(kPopupKey, target) {}

Vantor::Object& PopupBehaviourImpl::operator()(Key32 key, Vantor::Object& argument) {
  if (key == kOpen) Open();
  if (key == kClose) Close();
  if (key == kOpen || key == kClose) return *Vantor::Detail::NullInstance<GLX::Object>::instance;
  return PopupBehaviour::operator()(key, argument);
}

bool PopupBehaviourImpl::OnMessage(GLX::Object&, Msg& msg) {
  const Key32 id = msg.GetID();
  if (id == MsgID::kMouseDown) {
    const bool right = Setter<bool>::Get(msg, Property::kRmb, false);
    if (!right) EnableCapture(msg, true);
    st_opening = !right && GetFlag(GetTarget(), kAutoOpen, true);
    return st_opening;
  }
  if (id == MsgID::kMouseDrag) {
    const Point* delta = IsDrag(msg);
    if (!st_opening || !delta) return false;
    // Below the threshold the press waits for its release.
    if (std::fabs(delta->x) + std::fabs(delta->y) > kDragThreshold) DragOntoMenu();
    return true;
  }
  if (id == MsgID::kMouseUp) {
    if (st_opening) Open();
    return false;
  }
  const System::KeyCode key = IsKey(msg, MsgID::kKeyDown);
  if (key != System::kKeyDown && key != System::kKeyReturn) return false;
  Open();
  return true;
}

void PopupBehaviourImpl::Open() {
  GLX::Object& popup = GetTarget();
  if (IsNull(popup) || OpenMenuOf(popup)) return;
  const Reference<Menu> menu = Menu::Create();
  Setter<GLX::Object>::Set(popup, Property::kMenu, *menu);
  const CStyle& style = CStyle::Of(popup.GetAppliedStyle());
  menu->SetStyle(*style.menu);
  const Vantor::Detail::WeakReference<Core::Object> weak(&popup);
  SetEventHandler(*menu, MsgID::kMenuClose, [weak](GLX::Object&, Msg&) {
    if (!IsNull(*weak)) Forget(static_cast<GLX::Object&>(*weak));
    return false;
  });
  Data::Dynamic fields;
  Setter<GLX::Object>::Set(fields, Property::kMenu, *menu);
  Event::Emit(popup, MsgID::kMenuOpen, std::move(fields));
  // The owner may have let the popup go.
  if (IsNull(*weak)) return;
  if (!popup.GetWindow().IsA<Window>()) {
    Forget(popup);
    return;
  }
  menu->Open(static_cast<Window&>(popup.GetWindow()), kOrigin);
  if (!static_cast<MenuImpl&>(*menu).GetContent().GetFirst()) {
    menu->Detach();
    return;
  }
  Place(popup, *menu, style);
  AddClickCatcher(popup);
}

void PopupBehaviourImpl::DragOntoMenu() {
  GLX::Object& popup = GetTarget();
  Open();
  Menu* menu = OpenMenuOf(popup);
  // Nothing to drag onto: the release must not open it again either.
  if (!menu) {
    st_opening = false;
    return;
  }
  // Nothing follows the pointer: the open menu is what it drags onto.
  Setter<DragImageFn>::Set(popup, kDragCursor, DragImageFn([]() -> GLX::Object& {
                             GLX::Object& none = *Vantor::Detail::NullInstance<GLX::Object>::instance;
                             none.SetStyle(*Vantor::Detail::NullInstance<Style>::instance);
                             return none;
                           }));
  const Reference<MenuPointer> payload(new (Vantor::Heap{}) MenuPointer(static_cast<GLX::Object*>(menu)));
  StartDrag(popup, *payload, System::kMouseCursorArrow, System::kMouseCursorArrow);
}

void PopupBehaviourImpl::Close() {
  if (Menu* menu = OpenMenuOf(GetTarget())) menu->Detach();
}

void PopupBehaviourImpl::Place(GLX::Object& popup, Menu& menu, const CStyle& style) {
  const AbsolutePosition abs = GetAbs(popup);
  const Margin& p = style.padding;
  const Margin& g = style.margin;
  const float width = popup.GetSize().width * abs.scale.x;
  const float height = popup.GetSize().height * abs.scale.y;
  const float x0 = abs.position.x + p.left + g.left;
  const float y0 = abs.position.y + p.top + g.top;
  const float available = width - (p.left + g.left + g.right + p.right);
  Size size = menu.GetSize();
  const Placement placement = PlacementOf(popup.GetAppliedStyle(), *style.menu);
  if (placement == kFit) {
    // At least as wide as the popup's content box.
    SetBounds(menu, kPopupKey, {available, 0}, kLarge);
    size.width = std::max(size.width, available);
  } else {
    ClearBounds(menu, kPopupKey);
  }
  const Point below{x0 + (available - size.width) * Detail::kOrientationToAlign[placement],
                    abs.position.y + height - g.bottom - p.bottom};
  const Size room = static_cast<GLX::Object&>(menu.GetParent()).GetSize();
  const Size m{std::min(size.width, room.width), std::min(size.height, room.height)};
  Point at = KeepInside(below, m, room);
  // No room below: above the popup instead.
  if (at.y < below.y) at = KeepInside({at.x, y0 - m.height}, m, room);
  menu.SetPosition({std::nearbyint(at.x), std::nearbyint(at.y)});
}

PopupBehaviour& CreatePopupBehaviour(GLX::Object& object) {
  auto& behaviour = *new (Vantor::Heap{}) PopupBehaviourImpl(object);
  object.SetMouseCursor(System::kMouseCursorPointer);
  return behaviour;
}

Menu* GetPopupMenu(Msg& msg) {
  if (msg.GetID() != MsgID::kMenuOpen) return nullptr;
  GLX::Object* carried = Setter<GLX::Object>::Get(msg, Property::kMenu);
  // Any object may send a MenuOpen; only a menu is answered as one.
  return carried && carried->IsA<Menu>() ? static_cast<Menu*>(carried) : nullptr;
}

}  // namespace Vantor::GLX
