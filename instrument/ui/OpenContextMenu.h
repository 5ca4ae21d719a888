#pragma once

#include "framework/gui/widgets/ContextMenu.h"

namespace Plexa {

/// The one context menu in the framework's "menu" style, at the current
/// window's last mouse position, to be filled now; it opens at the next frame.
Vantor::GLX::ContextMenu& OpenContextMenu();

}  // namespace Plexa
