#pragma once

#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/system/KeyCode.h"

namespace Vantor::GLX {

/// The menu every Menu::Create makes: its entries stacked top to bottom in
/// its content (the view port's), opened into a window's foreground at a
/// point, kept inside it, closed by detaching. A root menu closes at the
/// frame after an entry was chosen or after the focus left it and its open
/// submenus, and gives the focus back to the object that had it; a submenu
/// opens when its entry is clicked, chosen by key or rested on for
/// kHoverSeconds, to the right of its parent, level with the entry, and closes
/// with it. Keys move the focus among the entries, scrolling it into view;
/// a typed letter focuses the next entry it starts; a drag of the popup that
/// opened the menu shows and chooses the entry under the pointer. Main
/// thread only.
class MenuImpl : public Menu {
  VANTOR_OBJECT_CLASS(MenuImpl, Menu, "GLX::MenuImpl")
 public:
  class CStyle;

  /// How long the pointer rests on an entry before its submenu opens (or
  /// the open one closes, for an entry without one).
  static constexpr float kHoverSeconds = 0.35f;

  MenuImpl();
  ~MenuImpl() override;

  void Clear() override;
  Object& AddItem(WStringView text, Text::Clip clip) override;
  Object& AddSeparator() override;
  Menu& AddSubMenu(WStringView text, Text::Clip clip) override;
  Object& AddItem(Object& item) override;
  Object& AddSeparator(Object& separator) override;
  Menu& AddSubMenu(Object& item, Menu& submenu) override;
  Object& GetParentItem() const override;
  void Open(Window& window, const Point& position) override;
  bool IsOpen() const override;
  bool OpenSubMenu(Object& item) override;

  /// The top menu of this menu's cascade: itself unless it is a submenu.
  MenuImpl& GetRoot() const noexcept;
  /// The submenu open from one of its entries; null when none.
  MenuImpl* GetOpenSubMenu() const noexcept;
  /// The content child that is or holds object; null when none.
  Object* FindEntry(const Core::Object& object) const noexcept;
  /// The entry that is or holds the focus; null when none.
  Object* GetFocusedEntry() const noexcept;
  /// Whether entry was added as a separator.
  static bool IsSeparator(const Core::Object& entry);
  /// The submenu entry opens; null for a plain entry.
  static MenuImpl* GetSubMenu(Object& entry);

  /// Closes the menu at the next frame.
  void RequestClose();

  /// The script's entry: "AddItem" and "AddSubMenu" with a script string
  /// (unclipped) or an object, "AddSeparator" with anything; the new entry
  /// (or submenu) answers. Anything else answers the null object.
  Vantor::Object& operator()(Key32 key, Vantor::Object& argument) override;

  /// The frame after a choice or a focus change: closes the menu unless the
  /// focus is still in its cascade and nothing was chosen.
  void OnClock(float seconds) override;
  /// The opening: MenuOpen, trailing separators dropped, measured and kept
  /// inside the foreground, the focus taken, the entry played.
  void OnAttachWindow() override;
  /// The closing: the open submenu closed, the focus given back, MenuClose.
  void OnDetachWindow() override;
  /// Takes every press that reaches the menu (the entries acted on it
  /// first), the navigation keys, typed letters and the drag of its popup;
  /// the rest is the view port's.
  bool OnMessage(Object& source, Msg& msg) override;
  /// The entry, separator and submenu-entry styles from the style's
  /// children, and the content's "content" child.
  void OnSetStyle(const Style& style) override;

 private:
  class DesktopListener;

  /// Whether the focus holder is in this menu or in its chain of open submenus.
  bool HoldsFocus() const;
  /// Closes the open submenu, its entry no longer "selected".
  void CloseSubMenu();
  void DropTrailingSeparators();
  /// Bounded by the foreground, measured at its natural size, kept inside it.
  void Place(Object& foreground);
  void TakeFocus();
  void GiveFocusBack();

  // Hovering (MenuHover.cpp).

  /// Rests on over's entry: the root's hover timer restarts for it.
  void HoverOver(Core::Object& over);
  void StopHoverTimer();

  // Navigation (MenuNavigation.cpp).

  bool OnMenuKey(System::KeyCode key);
  /// Return and Right: the focused entry's submenu opened, its first entry
  /// focused; else, for Return alone, the entry chosen.
  void Activate(bool choose);
  /// Escape and Left: this menu closes, its parent's entry no longer "selected".
  void CloseAlone();
  /// Up and Down: the nearest entry that is not a separator before or after
  /// the focused one; the last or the first without one.
  void Step(bool forward);
  /// Home and End.
  void FocusEnd(bool last);
  void TypeAhead(wchar_t character);
  bool ShowDragOver();
  void ChooseDropped();
  /// The content child under the pointer; null outside the content.
  Object* EntryUnderMouse() const;
  /// Scrolls entry into view with one more entry's height beside it, and focuses it.
  void RevealAndFocus(Object& entry);

  Reference<const CStyle> mStyle;
  Vantor::Detail::WeakReference<Core::Object> mRoot;
  Vantor::Detail::WeakReference<Core::Object> mParentItem;
  Vantor::Detail::WeakReference<Core::Object> mOpenSubMenu;
  /// The focus holder before a root menu opened.
  Vantor::Detail::WeakReference<Core::Object> mFocusBefore;
  /// Connected to the desktop's focus signal while a root menu is open.
  Reference<Vantor::Object> mFocusListener;
  /// Connected to the desktop's mouse-over signal while the menu is open.
  Reference<Vantor::Object> mHoverListener;
  bool mCloseRequest = false;
};

/// The compiled part of a menu style a menu needs, made once per style and
/// kept in the style's bag under kKey: the styles of its three kinds of
/// entry and how it enters.
class MenuImpl::CStyle final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "GLX::MenuImpl::CStyle")
 public:
  using EntryFn = void (*)(GLX::Object& object, unsigned char mode);
  static constexpr Key32 kKey{"CStyle"};

  explicit CStyle(Style& style);
  /// The record of style, compiled and kept there when it has none.
  static const CStyle& Of(Style& style);

  /// The style of an entry made from a text, of part folder, item or
  /// separator; a menu style without it is noted as a miss then, not when it
  /// is compiled: a menu of entries styled by its owner needs none.
  Style& Take(Style* CStyle::*part, Key32 id) const;

  /// Entries that open a submenu ("folder"); each null style when absent.
  Style* folder;
  Style* item;
  Style* separator;
  /// Enter, or SkipEnter when "animate" is anything but "true".
  EntryFn enter;

 private:
  /// Not held: the record is cached in it.
  Style* mSource;
};

/// The menu that source is in (source included); null when none.
Menu* FindMenu(Core::Object& source) noexcept;

}  // namespace Vantor::GLX
