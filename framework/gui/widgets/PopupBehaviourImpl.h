#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/PopupBehaviour.h"

namespace Vantor::GLX {

class Menu;
class Style;

/// The popup behaviour CreatePopupBehaviour attaches. A left press arms it
/// (unless the object's bool "auto-open" is false) and the release opens;
/// moving the pressed pointer more than 2 pixels opens at once and drags onto
/// the menu, so releasing over an entry chooses it; Return and Down open at
/// once; a right press never does. While the menu is open a click catcher
/// over the object takes its clicks. Placement: below
/// the object's content box, at least as wide as it unless the style's
/// "align" is "near", "center" or "far", moved above the object when there
/// is no room below, and kept inside the foreground.
class PopupBehaviourImpl final : public PopupBehaviour {
  VANTOR_OBJECT_CLASS(PopupBehaviourImpl, PopupBehaviour, "GLX::PopupBehaviourImpl")
 public:
  class CStyle;

  explicit PopupBehaviourImpl(GLX::Object& target);

  /// "Open" and "Close" call Open and Close.
  Vantor::Object& operator()(Key32 key, Vantor::Object& argument) override;
  bool OnMessage(GLX::Object& source, Msg& msg) override;
  void Open() override;
  void Close() override;

  /// Whether the last press on a popup, any popup, armed it.
  static bool st_opening;

 private:
  /// Opens the menu and starts a drag of the popup that carries it.
  void DragOntoMenu();
  /// Moves the open menu below (or above) the popup.
  void Place(GLX::Object& popup, Menu& menu, const CStyle& style);
};

/// What placing a menu reads of a popup style, kept in the style's bag
/// under kKey: the menu's style, the popup's padding, the menu's margin.
class PopupBehaviourImpl::CStyle final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "GLX::PopupBehaviourImpl::CStyle")
 public:
  static constexpr Key32 kKey{"CStyle"};

  explicit CStyle(Style& style);
  /// The record of style, made and kept there when it has none.
  static const CStyle& Of(Style& style);

  /// The "menu" child, or the null style; held by the popup style.
  Style* menu;
  Margin padding;
  Margin margin;
};

}  // namespace Vantor::GLX
