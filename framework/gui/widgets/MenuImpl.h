#pragma once

#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/widgets/Menu.h"

namespace Vantor::GLX {

/// The menu every Menu::Create makes: its entries stacked top to bottom in
/// its content object, opened into a window's foreground at a point, kept
/// inside it, closed by detaching. A root menu closes at the frame after an
/// entry was chosen or after the focus left it and its open submenus, and
/// gives the focus back to the object that had it; a submenu opens when its
/// entry is clicked, to the right of its parent, level with the entry, and
/// closes with it. Main thread only.
class MenuImpl : public Menu {
  VANTOR_OBJECT_CLASS(MenuImpl, Menu, "GLX::MenuImpl")
 public:
  class CStyle;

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

  /// The object that holds the entries, oldest first.
  Object& GetContent() const noexcept { return *mContent; }
  /// The top menu of this menu's cascade: itself unless it is a submenu.
  MenuImpl& GetRoot() const noexcept;
  /// The submenu open from one of its entries; null when none.
  MenuImpl* GetOpenSubMenu() const noexcept;
  /// The content child that is or holds object; null when none.
  Object* FindEntry(const Core::Object& object) const noexcept;

  /// Closes the menu at the next frame.
  void RequestClose();

  /// The frame after a choice or a focus change: closes the menu unless the
  /// focus is still in its cascade and nothing was chosen.
  void OnClock(float seconds) override;
  /// The opening: MenuOpen, trailing separators dropped, measured and kept
  /// inside the foreground, the focus taken, the entry played.
  void OnAttachWindow() override;
  /// The closing: the open submenu closed, the focus given back, MenuClose.
  void OnDetachWindow() override;
  /// Takes every press that reaches the menu: the entries acted on it first.
  bool OnMessage(Object& source, Msg& msg) override;
  /// The entry, separator and submenu-entry styles from the style's
  /// children, and the content's "content" child.
  void OnSetStyle(const Style& style) override;

 private:
  class FocusListener;

  /// Whether the focus holder is in this menu or in its chain of open submenus.
  bool HoldsFocus() const;
  /// Closes the open submenu, its entry no longer "selected".
  void CloseSubMenu();
  void DropTrailingSeparators();
  /// Bounded by the foreground, measured at its natural size, kept inside it.
  void Place(Object& foreground);
  void TakeFocus();
  void GiveFocusBack();

  Reference<const CStyle> mStyle;
  Reference<Object> mContent;
  Vantor::Detail::WeakReference<Core::Object> mRoot;
  Vantor::Detail::WeakReference<Core::Object> mParentItem;
  Vantor::Detail::WeakReference<Core::Object> mOpenSubMenu;
  /// The focus holder before a root menu opened.
  Vantor::Detail::WeakReference<Core::Object> mFocusBefore;
  /// Connected to the desktop's focus signal while a root menu is open.
  Reference<Vantor::Object> mFocusListener;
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

  /// Entries that open a submenu ("folder"); each null style when absent.
  Style* folder;
  Style* item;
  Style* separator;
  /// Enter, or SkipEnter when "animate" is anything but "true".
  EntryFn enter;
};

/// The menu that source is in (source included); null when none.
Menu* FindMenu(Core::Object& source) noexcept;

}  // namespace Vantor::GLX
