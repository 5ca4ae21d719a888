#include "framework/gui/widgets/ContextMenu.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/Log.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/DebugPrint.h"

namespace Vantor::GLX {

ContextMenu* ContextMenu::st_self = nullptr;

ContextMenu::ContextMenu(Core::Window& window, const Point& position)
    : mWindow(&window), mPosition(position), mStart([this](float seconds) { OnInit(seconds); }) {
  mStart.Join();
}

ContextMenu::~ContextMenu() {
  if (st_self == this) st_self = nullptr;
}

void ContextMenu::OnInit(float) {
  mStart.Leave();
  Core::Window& window = *mWindow;
  if (GetContent().GetFirst() && window.IsA<Window>()) {
    Open(static_cast<Window&>(window), mPosition);
    return;
  }
  Object& null = *Vantor::Detail::NullInstance<Object>::instance;
  if (Data::Detail::Setter<Menu>::Get(null, kContextMenu) == this)
    null.OnRemoveObject(Data::Detail::Setter<Menu>::AddressOf(kContextMenu));
}

ContextMenu& OpenContextMenu(const Point& position, const Style& style) {
  Debug::Detail::Print(log, Debug::kLogTrace, "OpenContextMenu");
  CloseContextMenu();
  ContextMenu& menu = *new (Vantor::Heap{}) ContextMenu(Core::Window::GetCurrent(), position);
  Data::Detail::Setter<Menu>::Set(*Vantor::Detail::NullInstance<Object>::instance, kContextMenu, menu);
  SetEventHandlerVoid(menu, MsgID::kMenuClose, [] {});
  menu.SetStyle(style);
  ContextMenu::st_self = &menu;
  return menu;
}

ContextMenu& OpenContextMenu(const Style& style) {
  return OpenContextMenu(Core::Window::GetCurrent().GetMousePosition(), style);
}

}  // namespace Vantor::GLX
