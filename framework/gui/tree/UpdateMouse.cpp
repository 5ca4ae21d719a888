#include "framework/core/TBinder.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"

#include <cstring>

// The frame's mouse update, one routine per flag set (WindowProcessor.h has
// the table of what each does):
//
//   f0  changed   the change counter moved or the mouse-state dirty flag is set
//   f1  captured  mouse mode 1
//   f2  dragging  mouse mode 2
//
// Without f0 nothing happens, so a frame in which nothing moved or changed
// makes no hit test. While captured the pressed node stays the mouse-over
// object: no hit test, only the offset from the press, sent when its bits
// differ from the last one sent.

namespace Vantor::GLX::Core {

template <bool... kFlags>
void Window::Processor::UpdateMouse(Processor& processor) {
  constexpr bool kFlag[] = {kFlags...};
  constexpr bool kChanged = kFlag[0], kCaptured = kFlag[1], kDragging = kFlag[2];
  if constexpr (kChanged) {
    Window& window = Window::GetCurrent();
    if constexpr (!kCaptured && !kDragging) {
      ChangeMouseOver(HitTest(window, kMouseOverMove, 0));
      UpdateCursor(window);
    } else if constexpr (kCaptured && !kDragging) {
      const Point& position = window.GetMousePosition();
      const Point offset{position.x - processor.anchor.x, position.y - processor.anchor.y};
      if (std::memcmp(&offset, &processor.lastDragOffset, sizeof offset) != 0) {
        processor.lastDragOffset = offset;
        desktop->GetMouseOver().OnMouseDrag(offset);
      }
    } else if constexpr (!kCaptured && kDragging) {
      ChangeDropTarget(FindDropTarget(window));
    }
    desktop->ClearMouseStateDirty();
  }
}

const Window::Processor::UpdateMouseFn* const Window::Processor::kUpdateMouseFns =
    Vantor::Detail::TBinder<Window::Processor::UpdateMouseBinder, Window::Processor::kUpdateMouseFlags>::kFunctions;

}  // namespace Vantor::GLX::Core
