#include "framework/core/Dynamic.h"
#include "framework/core/Node.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/StringHelpers.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/ViewPortScrolling.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/system/Services.h"

// A menu's messages, in this order:
//
//   message        what the menu does                                   taken
//   MouseDown      nothing: its entry acted on it already                yes
//   KeyDown        Return, Right, Escape, Left, Home, End, Up, Down      yes
//                  any other key: the view port's; one it leaves that   a typing key
//                  types is taken, so its character follows
//   KeyCharacter   the next entry starting with the letter, focused      yes
//   DragOver       of its own popup: "hover" on the entry under the      over an entry
//                  pointer alone
//   DragDrop       the entry under the pointer chosen                    yes
//   anything else  the view port's

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;
using Detail::DragData;
using MenuPointer = ObjectOf<Object*>;

Object& AsObject(Core::Object& node) noexcept { return static_cast<Object&>(node); }

/// The first entry that is not a separator from entry on, towards the newer
/// entries (forward) or the older; null when none.
Object* NextEntry(Core::Object* entry, bool forward) noexcept {
  for (; entry; entry = forward ? entry->GetPrevious() : entry->GetNext())
    if (!MenuImpl::IsSeparator(*entry)) return &AsObject(*entry);
  return nullptr;
}

/// Whether the key's press is taken for the letter it types: the platform
/// sends a character only after its key's press was taken. Command
/// shortcuts go on.
bool TypesCharacter(System::KeyCode key) {
  const bool sign = key == System::kKeyNone || key == System::kKeySpace ||
                    (key >= System::kKeySlash && key <= System::kKeyRightBracket);
  return sign && (System::GetModifierKeys() & System::kModifierCommand) == 0;
}

/// The entry's first character, folded.
bool StartsWith(const Object& entry, wchar_t character) {
  const WString& text = GetText(entry, Key32());
  return text.GetSize() > 0 && FoldedMatch{}(text[0], character);
}

/// Whether a drag carries a pointer at menu: the drag its popup started.
bool IsDragOf(Msg& msg, const Menu& menu) {
  const Object* dragged = IsDragDrop(msg, MsgID::kDragOver);
  if (!dragged) return false;
  const DragData* data = Setter<DragData>::Get(const_cast<Object&>(*dragged), Key32());
  if (!data) return false;
  const Vantor::Object* payload = data->GetValue().Get<1>().Get();
  return payload && payload->IsA<MenuPointer>() && static_cast<const MenuPointer&>(*payload).GetValue() == &menu;
}

}  // namespace

bool MenuImpl::OnMessage(Object& source, Msg& msg) {
  const Key32 id = msg.GetID();
  if (id == MsgID::kMouseDown) return true;
  if (id == MsgID::kKeyDown) {
    const System::KeyCode key = IsKey(msg, MsgID::kKeyDown);
    return OnMenuKey(key) || Menu::OnMessage(source, msg) || TypesCharacter(key);
  }
  if (const wchar_t character = IsCharacter(msg)) {
    TypeAhead(character);
    return true;
  }
  if (IsDragOf(msg, *this) && ShowDragOver()) return true;
  if (id == MsgID::kDragDrop) {
    ChooseDropped();
    return true;
  }
  return Menu::OnMessage(source, msg);
}

Object* MenuImpl::GetFocusedEntry() const noexcept { return FindEntry(Core::desktop->GetFocus()); }

bool MenuImpl::OnMenuKey(System::KeyCode key) {
  switch (key) {
    case System::kKeyReturn:
    case System::kKeyRight:
      Activate(key == System::kKeyReturn);
      return true;
    case System::kKeyEscape:
    case System::kKeyLeft:
      CloseAlone();
      return true;
    case System::kKeyHome:
    case System::kKeyEnd:
      FocusEnd(key == System::kKeyEnd);
      return true;
    case System::kKeyUp:
    case System::kKeyDown:
      Step(key == System::kKeyDown);
      return true;
    default:
      return false;
  }
}

void MenuImpl::Activate(bool choose) {
  Object* entry = GetFocusedEntry();
  if (!entry) return;
  // The choice's handlers and the submenu's opening may let this menu go.
  const Reference<Object> held(this);
  if (MenuImpl* submenu = GetSubMenu(*entry)) {
    const Reference<Object> opening(submenu);
    OpenSubMenu(*entry);
    if (Core::Object* first = submenu->GetContent().GetLast(); first && submenu->IsOpen())
      Core::desktop->SetFocus(*first);
    return;
  }
  if (!choose) return;
  Event press(MsgID::kMouseDown);
  entry->Emit(press);
}

void MenuImpl::CloseAlone() {
  const Reference<Object> held(this);
  // Through the parent, which forgets it and unmarks its entry; detaching
  // alone left that entry "selected" with no submenu open.
  Menu* parent = FindMenu(GetParentItem());
  if (parent && parent->IsA<MenuImpl>() && static_cast<MenuImpl*>(parent)->GetOpenSubMenu() == this)
    static_cast<MenuImpl*>(parent)->CloseSubMenu();
  else
    Detach();
}

void MenuImpl::Step(bool forward) {
  Object* focused = GetFocusedEntry();
  Core::Object* from = focused ? (forward ? focused->GetPrevious() : focused->GetNext())
                               : (forward ? GetContent().GetLast() : GetContent().GetFirst());
  if (Object* entry = NextEntry(from, forward)) RevealAndFocus(*entry);
}

void MenuImpl::FocusEnd(bool last) {
  Core::Object* from = last ? GetContent().GetFirst() : GetContent().GetLast();
  if (Object* entry = NextEntry(from, !last)) RevealAndFocus(*entry);
}

void MenuImpl::TypeAhead(wchar_t character) {
  Object& content = GetContent();
  const Core::Object& focus = Core::desktop->GetFocus();
  const unsigned int count = content.GetCount();
  // Cycles: the search starts after the focused entry and wraps.
  const Core::Object* start = &focus.GetParent() == &content ? focus.GetPrevious() : nullptr;
  const Core::Object* focused = FindEntry(focus);
  Core::Object* at = const_cast<Core::Object*>(start ? start : content.GetLast());
  for (unsigned int i = 0; i < count; ++i, at = at->GetPrevious() ? at->GetPrevious() : content.GetLast()) {
    if (at == focused || !StartsWith(AsObject(*at), character)) continue;
    if (Object* entry = NextEntry(at, true)) RevealAndFocus(*entry);
    return;
  }
}

bool MenuImpl::ShowDragOver() {
  for (NodeBranchIterator<Core::Object> walk(GetContent()); Core::Object* node = walk.Next();)
    if (node->IsA<Object>()) AsObject(*node).ClearState(kHover);
  Object* entry = EntryUnderMouse();
  if (!entry) return false;
  entry->SetState(kHoverState);
  return true;
}

void MenuImpl::ChooseDropped() {
  if (Object* entry = EntryUnderMouse()) {
    const Reference<Object> held(this);
    Event press(MsgID::kMouseDown);
    entry->Emit(press);
  }
}

Object* MenuImpl::EntryUnderMouse() const {
  Object& content = GetContent();
  return Detail::GetChildAtPoint(content, GetMousePosition(content), nullptr);
}

void MenuImpl::RevealAndFocus(Object& entry) {
  View& view = GetView();
  const float height = entry.GetSize().height;
  // The entry's own height as margin keeps one more entry in view beside it.
  const float offset = Detail::CalculateReveal(view.GetMaxRange().height, view.GetOffset().y,
                                               view.GetViewRange().height, entry.GetPosition().y, height, height);
  StartScroll(true, offset);
  Core::desktop->SetFocus(entry);
}

}  // namespace Vantor::GLX
