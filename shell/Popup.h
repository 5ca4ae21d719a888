#pragma once

#include "framework/gui/widgets/Popup.h"

namespace ORV {

/// The container of the shell's chooser rows: an object that asks its
/// owners for a menu when clicked, which an owner fills when
/// Vantor::GLX::GetPopupMenu recognises the request. The toolkit's popup
/// does all of it; the shell's type exists so that chooser rows are a type
/// of their own for the style registries.
class Popup : public Vantor::GLX::Popup {
  VANTOR_OBJECT_CLASS(Popup, Vantor::GLX::Popup, "ORV::Popup")
 public:
  Popup() = default;
  ~Popup() override;
};

}  // namespace ORV
