#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

/// A menu drawn inside the window: opened, it is a child of the window's
/// foreground. So far only its class record, under which the one context
/// menu is kept alive in the null object's bag (kContextMenu).
class Menu : public Object {
  VANTOR_OBJECT_CLASS(Menu, Object, "GLX::Menu")
 protected:
  Menu() = default;
};

/// The name of the open context menu's entry in the null object's bag;
/// removing the entry destroys the menu.
inline constexpr Key32 kContextMenu{"context-menu"};

/// Closes and destroys the context menu, in whatever window it is open;
/// nothing when there is none.
void CloseContextMenu();

}  // namespace Vantor::GLX
