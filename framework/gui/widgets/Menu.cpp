/*
 * Builds section headers and option buttons for a menu, and closes the shared context menu. Both
 * builders take a child of the menu's style, set the text and hand the object to the menu's
 * AddItem, so these entries are chosen and indexed like others.
 */
#include "framework/gui/widgets/Menu.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Button.h"

namespace Vantor::GLX {

namespace {

Style& ChildStyle(const Menu& menu, Key32 id) {
  // A style without this child yields the null style, so callers get a usable reference either
  // way.
  return menu.GetBaseStyle().QueryChildByID(id, *Vantor::Detail::NullInstance<Style>::instance);
}

void SetPlainText(Object& entry, WStringView text) {
  SetTextClip(entry, Text::kClipNone, Key32());
  SetText(entry, WString(text), Key32());
}

}  // namespace

void CloseContextMenu() {
  Object& null = *Vantor::Detail::NullInstance<Object>::instance;
  Menu* menu = Data::Detail::Setter<Menu>::Get(null, kContextMenu);
  if (!menu) return;
  // Detaching comes first, so the menu closes while its bag entry still holds it; removing the
  // entry then lets it go.
  menu->Detach();
  null.OnRemoveObject(Data::Detail::Setter<Menu>::AddressOf(kContextMenu));
}

Object& AddMenuSection(Menu& menu, WStringView text) {
  Object& header = *new (Vantor::Heap{}) Object();
  // Held by the menu once added.
  const Reference<Object> held(&header);
  header.SetStyle(ChildStyle(menu, Key32("section")));
  SetPlainText(header, text);
  // Under its id, so after the choice delegate (the empty key): chosen, then stopped here.
  SetEventHandler(header, MsgID::kMouseDown, [](Object&, Msg&) { return true; });
  return menu.AddItem(header);
}

Object& AddMenuOption(Menu& menu, WStringView text, bool checked) {
  Button& option = *new (Vantor::Heap{}) Button();
  const Reference<Object> held(&option);
  option.SetStyle(ChildStyle(menu, Key32("option")));
  SetPlainText(option, text);
  Object& entry = menu.AddItem(option);
  if (checked)
    entry.SetState(kSelectedState);
  else
    entry.ClearState(kSelected);
  return entry;
}

}  // namespace Vantor::GLX
