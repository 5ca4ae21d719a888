#include "framework/ide/ConsolePanel.h"

namespace Vantor::IDE::Detail {

Array<ConsolePanel> CreateConsolePanels(Data::Dynamic& settings, const GLX::StyleSheet& sheet) {
  Array<ConsolePanel> panels;
  for (const ConsolePanelCtr* entry = ConsolePanelCtr::GetFirst(); entry; entry = entry->GetNext()) {
    Reference<GLX::Object> page = entry->GetCreate()(settings, sheet);
    if (page == Vantor::Detail::NullOf<GLX::Object>()) continue;
    page->SetID(Key32(entry->GetName()));
    // Before the first of an equal or higher order: a later registration
    // goes in front of the earlier ones of its order.
    unsigned int at = 0;
    while (at < panels.GetSize() && panels[at].order < entry->GetOrder()) ++at;
    panels.Insert(at, ConsolePanel{entry->GetOrder(), entry->GetName(), std::move(page)});
  }
  return panels;
}

}  // namespace Vantor::IDE::Detail
