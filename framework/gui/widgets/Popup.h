#pragma once

#include "framework/core/Array.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/PopupBehaviour.h"

namespace Vantor::GLX {

/// A button that opens a drop-down menu: its owner fills the menu when
/// MenuOpen comes from it (GetPopupMenu) and hears the choice as MenuSelect.
class Popup : public Object {
  VANTOR_OBJECT_CLASS(Popup, Object, "GLX::Popup")
 public:
  Popup();
  /// With a plain text.
  explicit Popup(const WString& text);

  /// Owned by the popup's bag.
  PopupBehaviour& GetBehaviour() const noexcept { return *mBehaviour; }

 private:
  PopupBehaviour* mBehaviour;
};

}  // namespace Vantor::GLX
