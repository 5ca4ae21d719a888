#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/AbstractBehaviour.h"

namespace Vantor::GLX {

class Menu;
class Msg;
class Object;

/// The key of the popup behaviour on its object and of its delegate.
inline constexpr Key32 kPopupKey{"Popup"};

/// Opens a drop-down menu from an object: a click, Return or Down builds a
/// fresh menu, lets the object's owner fill it from MenuOpen (the menu under
/// Property::kMenu, GetPopupMenu) and shows it below the object. The menu is
/// kept in the object's bag under Property::kMenu exactly while it is open.
class PopupBehaviour : public Detail::AbstractBehaviour {
  VANTOR_OBJECT_CLASS(PopupBehaviour, Detail::AbstractBehaviour, "GLX::PopupBehaviour")
 public:
  /// Opens the menu; nothing while one is open.
  virtual void Open() = 0;
  /// Closes the open menu; nothing when none is.
  virtual void Close() = 0;

 protected:
  PopupBehaviour(Key32 key, GLX::Object& target) : AbstractBehaviour(key, target) {}
};

/// Attaches a popup behaviour to object under kPopupKey (its bag owns it) and
/// gives the object the pointing hand.
PopupBehaviour& CreatePopupBehaviour(Object& object);

/// The menu a popup's MenuOpen carries; null for any other message and when
/// what it carries is no menu.
Menu* GetPopupMenu(Msg& msg);

}  // namespace Vantor::GLX
