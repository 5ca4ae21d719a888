#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Timer.h"
#include "framework/gui/widgets/MenuImpl.h"

// Resting the pointer on an entry opens its submenu, or closes the open one
// for an entry without a submenu. One timer for the whole cascade, kept by
// the root menu: moving on to any other entry of any of its menus restarts it.

namespace Vantor::GLX {

namespace {

using Weak = Vantor::Detail::WeakReference<Core::Object>;

}  // namespace

void MenuImpl::HoverOver(Core::Object& over) {
  Object* entry = FindEntry(over);
  if (!entry) return;
  MenuImpl& root = GetRoot();
  const Weak menu(this), item(entry), timerOwner(&root);
  Detail::StartTimer(
      root, kHoverSeconds,
      [menu, item, timerOwner] {
        // Either may have gone since: the pointer is checked again, on the entry as it is now.
        if (!IsNull(*menu) && !IsNull(*item) && Detail::HasMouseOver(static_cast<Object&>(*item)))
          static_cast<MenuImpl&>(*menu).OpenSubMenu(static_cast<Object&>(*item));
        if (!IsNull(*timerOwner)) static_cast<MenuImpl&>(*timerOwner).StopHoverTimer();
      },
      Key32());
}

void MenuImpl::StopHoverTimer() { Detail::StopTimer(*this, Key32()); }

}  // namespace Vantor::GLX
