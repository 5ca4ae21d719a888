/*
 * Builds, opens and closes cascading menus. Entries go into a content object with handlers for the
 * press; opening merely positions the menu and parents it to the window's foreground, and the
 * attach callback then announces, measures, focuses and connects it. Closing is a detach in the
 * same way, with its work done in the detach callback. Choices and focus changes switch on the
 * clock, and the next frame decides whether to close. The menus of a cascade reach each other
 * through weak references, which have to be tested for the null object before use.
 */
#include "framework/gui/widgets/MenuImpl.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Window.h"
#include "framework/script/String.h"

#include <algorithm>

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

constexpr Key32 kSeparator{"separator"};
constexpr Key32 kFolder{"folder"};
constexpr Key32 kItem{"item"};
constexpr Key32 kAnimate{"animate"};
constexpr Key32 kTrue{"true"};
constexpr Key32 kContentStyle{"content"};
constexpr Key32 kAddItemCall{"AddItem"};
constexpr Key32 kAddSeparatorCall{"AddSeparator"};
constexpr Key32 kAddSubMenuCall{"AddSubMenu"};
/// A submenu overlaps its parent menu by this much.
constexpr float kSubMenuOverlap = 8;

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

// An object counts as inside itself. The climb ends at the null object, not at a null pointer.
bool IsInside(const Core::Object& object, const Core::Object& ancestor) noexcept {
  for (const Core::Object* at = &object; !IsNull(*at); at = &at->GetParent())
    if (at == &ancestor) return true;
  return false;
}

/// Runs the pending passes of object now, as the frame would.
void BringUpToDate(Object& object) { Core::Object::Internal::Refresh(object); }

/// The place of entry among content's children, oldest first.
unsigned int IndexOf(const Object& content, const Core::Object& entry) {
  // Separators count too: for an entry, a separator and a second entry, the second entry gets 2.
  // An entry that is not a child of content would get the number of children.
  unsigned int index = 0;
  for (const Core::Object* child = content.GetLast(); child && child != &entry; child = child->GetPrevious()) ++index;
  return index;
}

/// The choice delegate of item: MenuSelect from its menu, which closes at
/// the next frame. The press goes on, for the menu to take.
bool Choose(Object& item, Msg& msg) {
  if (msg.GetID() != MsgID::kMouseDown) return false;
  Menu* found = FindMenu(item);
  if (!found || !found->IsA<MenuImpl>()) return false;
  // A handler may let the menu go.
  const Reference<MenuImpl> menu(static_cast<MenuImpl*>(found));
  const Object* entry = menu->FindEntry(item);
  if (!entry) return false;
  // Taken before the message goes out, since a handler may destroy the root. The held reference
  // covers this menu alone, which in a submenu is not the root.
  const Vantor::Detail::WeakReference<Core::Object> root(&menu->GetRoot());
  Data::Dynamic fields;
  Setter<unsigned int>::Set(fields, Property::kIndex, IndexOf(menu->GetContent(), *entry));
  Setter<Object>::Set(fields, Property::kItem, item);
  Event::Emit(*menu, MsgID::kMenuSelect, std::move(fields));
  if (!IsNull(*root)) static_cast<MenuImpl&>(*root).RequestClose();
  return false;
}

/// Ready for the next item: inline in the content's flow, as wide as it.
void PlaceEntry(Object& entry, Object& content) {
  entry.SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
  entry.Realign();
  entry.SetParent(content);
}

}  // namespace

/// A listener of one of the desktop's object signals (focus, mouse-over),
/// connected while it lives.
class MenuImpl::DesktopListener final : public Vantor::Object {
 public:
  using Connect = void (Core::Desktop::*)(SignalListener<Core::Object&>&);

  DesktopListener(Connect connect, FnOfType<void(Core::Object&)> callback)
      : mListener(mUnconnected, std::move(callback)) {
    (Core::desktop->*connect)(mListener);
  }

 private:
  // Gives mListener something to be constructed with until the constructor body connects it to the
  // desktop's signal. It must stay declared first, because members are built in declaration order.
  Signal<Core::Object&> mUnconnected;
  SignalListener<Core::Object&> mListener;
};

Reference<Menu> Menu::Create() { return Reference<Menu>(new (Vantor::Heap{}) MenuImpl()); }

Menu* FindMenu(Core::Object& source) noexcept {
  for (Core::Object* at = &source; !IsNull(*at); at = &at->GetParent())
    if (at->IsA<Menu>()) return static_cast<Menu*>(at);
  return nullptr;
}

// A style that does not set "animate" enters animated, since kTrue is also the fallback of the
// lookup.
MenuImpl::CStyle::CStyle(Style& style)
    : folder(&Detail::OptionalChild(style, kFolder)),
      item(&Detail::OptionalChild(style, kItem)),
      separator(&Detail::OptionalChild(style, kSeparator)),
      enter(Setter<Key32>::Get(style, kAnimate, kTrue) == kTrue ? &Enter : &SkipEnter),
      mSource(&style) {}

// A missing part is noted, but its null style is still returned, so the entry is made all the
// same.
Style& MenuImpl::CStyle::Take(Style* CStyle::*part, Key32 id) const {
  Style& style = *(this->*part);
  if (Detail::IsNullStyle(style)) Detail::NoteStyleMiss(*mSource, id);
  return style;
}

// Menus that share a style share one record, and its part pointers are looked up when the record
// is made, not at each use.
const MenuImpl::CStyle& MenuImpl::CStyle::Of(Style& style) {
  if (CStyle* cached = Setter<CStyle>::Get(style, kKey)) return *cached;
  CStyle& made = *new (Vantor::Heap{}) CStyle(style);
  Setter<CStyle>::Set(style, kKey, made);
  return made;
}

// Starts with the null style's record, so mStyle can be used before any style is set, and with
// itself as root until AddSubMenu joins it to a parent.
MenuImpl::MenuImpl() : Menu(false, false, true), mStyle(&CStyle::Of(NullStyle())), mRoot(this) {
  SetAlignment(kPositioningAbsolute, kOrientationFit, kOrientationFit);
  EnableAutoFit(true, true);
  EnableBodyAutoFit(true, true);
  // Held until the view port holds it.
  const Reference<Object> content(new (Vantor::Heap{}) Object());
  content->SetFlow(kFlowY);
  SetContent(*content);
  EnableOnAttachDetachWindow(true);
}

MenuImpl::~MenuImpl() = default;

void MenuImpl::Clear() {
  StopHoverTimer();
  while (Core::Object* newest = GetContent().GetFirst()) newest->Detach();
}

Object& MenuImpl::AddItem(WStringView text, Text::Clip clip) {
  Object& item = *new (Vantor::Heap{}) Object();
  // Held by the content once added.
  const Reference<Object> held(&item);
  item.SetStyle(mStyle->Take(&CStyle::item, kItem));
  SetTextClip(item, clip, Key32());
  SetText(item, WString(text), Key32());
  return AddItem(item);
}

Object& MenuImpl::AddSeparator() {
  Object& separator = *new (Vantor::Heap{}) Object();
  const Reference<Object> held(&separator);
  separator.SetStyle(mStyle->Take(&CStyle::separator, kSeparator));
  return AddSeparator(separator);
}

Menu& MenuImpl::AddSubMenu(WStringView text, Text::Clip clip) {
  Button& item = *new (Vantor::Heap{}) Button();
  const Reference<Object> held(&item);
  item.SetStyle(mStyle->Take(&CStyle::folder, kFolder));
  SetTextClip(item, clip, Key32());
  SetText(item, WString(text), Key32());
  const Reference<Menu> submenu = Menu::Create();
  // This stores the submenu in the item's bag, which lets the returned reference outlive the local
  // one.
  AddSubMenu(item, *submenu);
  submenu->SetStyle(GetBaseStyle());
  return *submenu;
}

Object& MenuImpl::AddItem(Object& item) {
  item.SetMouseCursor(System::kMouseCursorPointer);
  item.SetDelegate(Key32(), [&item](Object&, Msg& msg) { return Choose(item, msg); });
  PlaceEntry(item, GetContent());
  return item;
}

Object& MenuImpl::AddSeparator(Object& separator) {
  SetEventHandler(separator, MsgID::kMouseDown, [](Object&, Msg&) { return true; });
  // IsSeparator reads this flag; without it a separator left at the end would not be dropped when
  // the menu opens.
  SetFlag(separator, kSeparator, true);
  PlaceEntry(separator, GetContent());
  return separator;
}

Menu& MenuImpl::AddSubMenu(Object& item, Menu& submenu) {
  // Every menu is a MenuImpl (Menu::Create); another kind of menu is no submenu.
  if (submenu.IsA<MenuImpl>()) {
    auto& impl = static_cast<MenuImpl&>(submenu);
    // The root is copied here, not looked up through the parents later, so a cascade is joined
    // from the top down. If C is added to B first and B to A afterwards, C's root stays B.
    impl.mRoot = &GetRoot();
    impl.mParentItem = &item;
    Setter<MenuImpl>::Set(item, Key32(), impl);
  }
  item.SetMouseCursor(System::kMouseCursorPointer);
  PlaceEntry(item, GetContent());
  // The menu is looked up at the time of the press. Returning true stops the press here, so
  // clicking such an entry opens its submenu without choosing anything.
  SetEventHandler(item, MsgID::kMouseDown, [&item](Object& source, Msg&) {
    if (Menu* menu = FindMenu(source)) menu->OpenSubMenu(item);
    return true;
  });
  return submenu;
}

Vantor::Object& MenuImpl::operator()(Key32 key, Vantor::Object& argument) {
  const bool text = argument.IsA<VM::String>(), object = argument.IsA<Object>();
  if (key == kAddSeparatorCall) return AddSeparator();
  if (key == kAddItemCall && text) return AddItem(static_cast<VM::String&>(argument).GetText(), Text::kClipNone);
  if (key == kAddItemCall && object) return AddItem(static_cast<Object&>(argument));
  if (key == kAddSubMenuCall && text)
    return AddSubMenu(static_cast<VM::String&>(argument).GetText(), Text::kClipNone);
  if (key == kAddSubMenuCall && object) {
    const Reference<Menu> submenu = Menu::Create();
    return AddSubMenu(static_cast<Object&>(argument), *submenu);
  }
  return Vantor::Detail::gNullObject;
}

Object& MenuImpl::GetParentItem() const { return static_cast<Object&>(*mParentItem); }

void MenuImpl::Open(Window& window, const Point& position) {
  // Set before the parent, because attaching leads to Place, which reads this position and
  // corrects it.
  SetPosition(position);
  SetAlignment(kPositioningAbsolute, kOrientationFit, kOrientationFit);
  SetParent(window.GetForeground());
}

// A menu that is attached but has not entered yet is not open; OnAttachWindow relies on this to
// recognize a fresh opening.
bool MenuImpl::IsOpen() const { return !IsNull(GetParent()) && HasEntered(*this); }

bool MenuImpl::OpenSubMenu(Object& item) {
  if (!IsOpen()) return false;
  MenuImpl* submenu = GetSubMenu(item);
  if (!submenu) {
    CloseSubMenu();
    return false;
  }
  // An open submenu is left alone, so hovering over or pressing its entry again does not restart
  // it.
  if (submenu->IsOpen()) return false;
  CloseSubMenu();
  const Point at = GetAbs(item).position;
  // With the item at x 100 in a menu 200 wide, the submenu starts at 292, overlapping the menu by
  // 8.
  const float x = at.x - kSubMenuOverlap + GetSize().width;
  BringUpToDate(*this);
  // Lifted by the top padding so that the submenu's first entry, not its edge, is level with the
  // item: an item at y 60 with padding 4 gives 56. The refresh above makes the padding current.
  const float y = at.y - GetLayoutData().cstyle->GetBlock().padding.top;
  item.SetState(kSelectedState);
  // Recorded before the submenu opens and takes the focus, so HoldsFocus can already follow the
  // chain to it.
  mOpenSubMenu = submenu;
  Core::Window& window = GetWindow();
  if (!window.IsA<Window>()) return false;
  submenu->Open(static_cast<Window&>(window), {x, y});
  return true;
}

MenuImpl& MenuImpl::GetRoot() const noexcept {
  Core::Object& root = *mRoot;
  return IsNull(root) ? const_cast<MenuImpl&>(*this) : static_cast<MenuImpl&>(root);
}

MenuImpl* MenuImpl::GetOpenSubMenu() const noexcept {
  Core::Object& open = *mOpenSubMenu;
  return IsNull(open) ? nullptr : static_cast<MenuImpl*>(&open);
}

bool MenuImpl::IsSeparator(const Core::Object& entry) {
  return GetFlag(static_cast<const Object&>(entry), kSeparator, false);
}

MenuImpl* MenuImpl::GetSubMenu(Object& entry) { return Setter<MenuImpl>::Get(entry, Key32()); }

// Climbs until the parent is this menu's content. An object in an open submenu gives null, because
// submenus hang in the foreground and not below their entry.
Object* MenuImpl::FindEntry(const Core::Object& object) const noexcept {
  for (const Core::Object* at = &object; !IsNull(*at); at = &at->GetParent())
    if (&at->GetParent() == &GetContent()) return static_cast<Object*>(const_cast<Core::Object*>(at));
  return nullptr;
}

// Closing waits for the clock, so the menu is not detached while the press that chose an entry is
// still being delivered.
void MenuImpl::RequestClose() {
  mCloseRequest = true;
  EnableOnClock(true);
}

void MenuImpl::OnClock(float) {
  // The focus moved within the cascade, so the clock goes off until the next focus change or
  // choice.
  if (HoldsFocus() && !mCloseRequest) {
    EnableOnClock(false);
    return;
  }
  const Reference<Object> held(this);
  Detach();
}

void MenuImpl::OnAttachWindow() {
  // A request left from an earlier opening would otherwise close the menu at its first frame.
  mCloseRequest = false;
  EnableOnClock(false);
  if (IsOpen()) return;
  // MenuOpen's handlers may let the menu go.
  const Reference<Object> held(this);
  Event::Emit(*this, MsgID::kMenuOpen, Data::Dynamic());
  // Comes after MenuOpen, so separators its handlers add at the end are dropped as well, and
  // before Place, so they are not measured.
  DropTrailingSeparators();
  Object& foreground = static_cast<Object&>(GetParent());
  Place(foreground);
  TakeFocus();
  mHoverListener = new (Vantor::Heap{}) DesktopListener(&Core::Desktop::ConnectOnMouseOver,
                                                        [this](Core::Object& over) { HoverOver(over); });
  SendTop();
  BringUpToDate(foreground);
  mStyle->enter(*this, kEnterFade);
}

void MenuImpl::OnDetachWindow() {
  EnableOnClock(false);
  StopHoverTimer();
  const Reference<Object> held(this);
  if (IsOpen()) {
    // The listeners go first; otherwise the focus changes made below would switch the clock on
    // again.
    mFocusListener = nullptr;
    mHoverListener = nullptr;
    CloseSubMenu();
  }
  // Has to follow CloseSubMenu: a closing submenu that holds the focus hands it to its parent
  // entry, which lies in this menu, and from there it is passed on.
  GiveFocusBack();
  Event::Emit(*this, MsgID::kMenuClose, Data::Dynamic());
  SkipExit(*this, false);
}

void MenuImpl::OnSetStyle(const Style& style) {
  Style& own = const_cast<Style&>(style);
  // Entries added from a text take their style when they are made, so this record serves later
  // ones; existing entries are not restyled here.
  mStyle = &CStyle::Of(own);
  Menu::OnSetStyle(style);
  // The content only stacks the entries: a menu style need not style it.
  GetContent().SetStyle(Detail::OptionalChild(own, kContentStyle));
}

bool MenuImpl::HoldsFocus() const {
  const Core::Object& focus = Core::desktop->GetFocus();
  // Open submenus are not descendants of this menu, so each one in the chain is tested by itself.
  for (const MenuImpl* menu = this; menu; menu = menu->GetOpenSubMenu())
    if (IsInside(focus, *menu)) return true;
  return false;
}

void MenuImpl::CloseSubMenu() {
  MenuImpl* open = GetOpenSubMenu();
  if (!open) return;
  const Reference<Object> held(open);
  // Cleared before the detach, so a call that comes back here while the submenu closes finds
  // nothing left to close.
  mOpenSubMenu = nullptr;
  static_cast<Object&>(*open->mParentItem).ClearState(kSelected);
  open->Detach();
}

// An entry followed by two separators is left as the entry alone; separators between entries stay,
// and a menu of nothing but separators ends up empty.
void MenuImpl::DropTrailingSeparators() {
  while (Core::Object* newest = GetContent().GetFirst()) {
    if (!IsSeparator(*newest)) return;
    newest->Detach();
  }
}

void MenuImpl::Place(Object& foreground) {
  const Size room = foreground.GetSize();
  SetBounds(*this, Menu::kObjectType.GetKey(), kSmall, room);
  // Takes the whole room first so that the measuring pass is not limited by an earlier, smaller
  // size.
  SetSize(room);
  BringUpToDate(*this);
  const Size& natural = GetLayoutData().measured_size;
  const Size size{std::min(natural.width, room.width), std::min(natural.height, room.height)};
  SetSize(size);
  const Point& at = GetPosition();
  const Point start{std::max(at.x, 0.0f), std::max(at.y, 0.0f)};
  // In a room 800 wide, a menu 300 wide at x 600 overflows by 100 and moves to 500. The size is
  // already capped to the room, so the shift cannot push the menu past the left or top edge.
  const Point overflow{std::max(0.0f, start.x + size.width - room.width),
                       std::max(0.0f, start.y + size.height - room.height)};
  SetPosition({start.x - overflow.x, start.y - overflow.y});
}

void MenuImpl::TakeFocus() {
  // A submenu connects no focus listener: the root's covers the whole cascade through HoldsFocus.
  if (&GetRoot() != this) {
    Core::desktop->SetFocus(*this);
    return;
  }
  // Read before the focus moves below, or the menu would remember itself.
  mFocusBefore = &Core::desktop->GetFocus();
  if (!HoldsFocus()) Core::desktop->SetFocus(*this);
  const Vantor::Detail::WeakReference<Core::Object> self(this);
  mFocusListener = new (Vantor::Heap{}) DesktopListener(&Core::Desktop::ConnectOnFocus, [self](Core::Object&) {
    // Every focus change: the next frame decides whether it left the cascade.
    if (!IsNull(*self)) self->EnableOnClock(true);
  });
}

void MenuImpl::GiveFocusBack() {
  // The menu itself counts: an opening without a focused entry gave it the focus.
  if (!IsInside(Core::desktop->GetFocus(), *this)) return;
  if (&GetRoot() != this) {
    if (!IsNull(*mParentItem)) Core::desktop->SetFocus(*mParentItem);
    return;
  }
  // Resolved before the weak reference is cleared, so the object can still be focused below.
  Core::Object& before = *mFocusBefore;
  mFocusBefore = nullptr;
  if (!IsNull(before)) Core::desktop->SetFocus(before);
}

}  // namespace Vantor::GLX
