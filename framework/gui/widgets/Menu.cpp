#include "framework/gui/widgets/Menu.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"

namespace Vantor::GLX {

void CloseContextMenu() {
  Object& null = *Vantor::Detail::NullInstance<Object>::instance;
  Menu* menu = Data::Detail::Setter<Menu>::Get(null, kContextMenu);
  if (!menu) return;
  menu->Detach();
  null.OnRemoveObject(Data::Detail::Setter<Menu>::AddressOf(kContextMenu));
}

}  // namespace Vantor::GLX
