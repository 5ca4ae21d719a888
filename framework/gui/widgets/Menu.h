#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/library/ViewPort.h"

namespace Vantor::GLX {

class Msg;
class Style;
class Window;

namespace MsgID {
/// From a menu as it opens (no fields), and from a popup just before it
/// opens its menu (the menu under Property::kMenu).
inline constexpr Key32 kMenuOpen{"MenuOpen"};
/// From a menu as it closes; no fields.
inline constexpr Key32 kMenuClose{"MenuClose"};
}  // namespace MsgID

namespace Property {
/// Menu: the menu a popup is opening.
inline constexpr Key32 kMenu{"menu"};
}  // namespace Property

/// A menu drawn inside the window: opened, it is a child of the window's
/// foreground at a point. Entries keep the order they were added in, and an
/// entry's index (separators and section headers included, from 0) is what
/// MenuSelect reports when it is chosen; MenuOpen and MenuClose come from
/// the menu as it opens and closes. A view port: entries that do not fit
/// the window scroll. Make one with Create, fill it, Open it. Main thread only.
class Menu : public ViewPort {
  VANTOR_OBJECT_CLASS(Menu, ViewPort, "GLX::Menu")
 public:
  /// A new, empty menu; the caller holds it.
  static Reference<Menu> Create();

  /// Removes every entry.
  virtual void Clear() = 0;
  /// A plain entry with text, in the menu's item style.
  virtual Object& AddItem(WStringView text, Text::Clip clip) = 0;
  virtual Object& AddSeparator() = 0;
  /// An entry that opens a new, empty submenu styled like this menu: the submenu.
  virtual Menu& AddSubMenu(WStringView text, Text::Clip clip) = 0;
  /// item as an entry: it gets the pointing hand and the choice delegate.
  virtual Object& AddItem(Object& item) = 0;
  /// separator as an entry that cannot be chosen.
  virtual Object& AddSeparator(Object& separator) = 0;
  /// item as an entry that opens submenu.
  virtual Menu& AddSubMenu(Object& item, Menu& submenu) = 0;
  /// The parent menu's entry that opens this submenu; the null object otherwise.
  virtual Object& GetParentItem() const = 0;
  /// Shows the menu in window's foreground at position (window coordinates).
  virtual void Open(Window& window, const Point& position) = 0;
  virtual bool IsOpen() const = 0;
  /// Opens the submenu of item, one of this menu's entries; false when none opened.
  virtual bool OpenSubMenu(Object& item) = 0;

 protected:
  Menu(bool zoomable, bool invertX, bool invertY) : ViewPort(zoomable, invertX, invertY) {}
};

/// The name of the open context menu's entry in the null object's bag;
/// removing the entry destroys the menu.
inline constexpr Key32 kContextMenu{"context-menu"};

/// Closes and destroys the context menu, in whatever window it is open;
/// nothing when there is none.
void CloseContextMenu();

/// A header entry in menu's "section" child style, its text unclipped. It is
/// chosen like any entry, but the press goes no further than the header.
Object& AddMenuSection(Menu& menu, WStringView text);
/// A button entry in menu's "option" child style, "selected" while checked.
/// Choosing it does not toggle it: the owner sets it again when it refills.
Object& AddMenuOption(Menu& menu, WStringView text, bool checked);

}  // namespace Vantor::GLX
