/*
 * Looks up the framework's "menu" style and opens the framework's context menu with it.
 */
#include "instrument/ui/OpenContextMenu.h"

#include "instrument/ui/FrameworkStyle.h"

namespace Plexa {

Vantor::GLX::ContextMenu& OpenContextMenu() {
  return Vantor::GLX::OpenContextMenu(Detail::FrameworkStyle(Vantor::Key32("menu")));
}

}  // namespace Plexa
