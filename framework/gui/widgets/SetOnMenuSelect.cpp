/*
 * Turns a plain handler into a message delegate on the menu, unpacking the item and index from
 * each MenuSelect message.
 */
#include "framework/gui/widgets/SetOnMenuSelect.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

void SetOnMenuSelect(Object& menu, const MenuSelectHandler& handler) {
  if (!handler) {
    menu.ClearDelegate(MsgID::kMenuSelect);
    return;
  }
  // The lambda holds its own copy of the handler, so the caller's may go away. Returning false
  // leaves other messages unhandled here.
  menu.SetDelegate(MsgID::kMenuSelect, [handler](Object&, Msg& msg) {
    if (msg.GetID() != MsgID::kMenuSelect) return false;
    Object& item =
        *Data::Detail::Setter<Object>::Get(msg, Property::kItem, Vantor::Detail::NullInstance<Object>::instance);
    handler(item, Data::Detail::Setter<unsigned int>::Get(msg, Property::kIndex, 0));
    return true;
  });
}

}  // namespace Vantor::GLX
