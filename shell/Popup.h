#pragma once

#include "framework/gui/widgets/Popup.h"

namespace ORV {

/// The chooser of the shell's rows: an object that asks its owners for a
/// menu when clicked (Vantor::GLX::GetPopupMenu recognises the request). The
/// toolkit's popup is exactly that, so the shell names it rather than
/// building a second one.
using Popup = Vantor::GLX::Popup;

}  // namespace ORV
