#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"

// In-window drag and drop: a node dragged onto the nodes of any window.
//
//   StartDrag    current window w; access opens; a capture ends (OnMouseRelease);
//                mode dragging; the hold takes the source; cursors stored;
//                mouse-over change to the null object; drop target = null
//                without calls; search and change in w; drag cursor in w;
//                OnDragStart; one change
//   PerformDrop  only while dragging: mode free; access opens; the target's
//                OnDragDrop; OnDragEnd; a target gets OnDragLeave; hover
//                restored (kind 3 hit test); source and hold let go; one change
//   CancelDrag   only while dragging: access opens; a target gets
//                OnDragLeave; the drop above, on no target; one change
//
// Exactly one OnDragEnd ends every drag: the mode leaves dragging before any
// handler runs, so a handler's cancel or drop finds no drag.

namespace Vantor::GLX::Core {

namespace {

Core::Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<Core::Object>::instance; }

}  // namespace

void Window::Processor::StartDrag(Core::Object& source, System::MouseCursor drag, System::MouseCursor noDrop) {
  Window& window = Window::GetCurrent();
  Context scope;
  // The source stays alive to the end of this call whatever the handlers do.
  const Reference<Core::Object> held(source);
  EndMouseCapture();
  self.mouseMode = kMouseDragging;
  Desktop& centre = *desktop;
  centre.mDragHold = &source;
  centre.mDragSource = &source;
  self.dragCursor = drag;
  self.noDropCursor = noDrop;
  ChangeMouseOver(NullObject());
  UpdateCursor(window);
  centre.mDragOver = nullptr;
  ChangeDropTarget(FindDropTarget(window));
  UpdateDragCursor(window);
  centre.mOnDragStart.Notify(source);
  centre.CountChange();
}

void Window::Processor::PerformDrop() {
  if (self.mouseMode != kMouseDragging) return;
  self.mouseMode = kMouseFree;
  Context scope;
  Desktop& centre = *desktop;
  const Reference<Core::Object> source(centre.GetDragSource());
  centre.GetDragOver().OnDragDrop(*source);
  centre.mOnDragEnd.Notify(*source);
  if (&centre.GetDragOver() != &NullObject()) ChangeDropTarget(NullObject());
  Window& window = Window::GetCurrent();
  ChangeMouseOver(HitTest(window, kMouseOverDrop, 0));
  UpdateCursor(window);
  centre.mDragSource = nullptr;
  centre.mDragHold = &Vantor::Detail::gNullObject;
  centre.CountChange();
}

void Window::Processor::CancelDrag() {
  if (self.mouseMode != kMouseDragging) return;
  Context scope;
  if (&desktop->GetDragOver() != &NullObject()) ChangeDropTarget(NullObject());
  PerformDrop();
  desktop->CountChange();
}

Core::Object& Window::Processor::FindDropTarget(Window& window) {
  for (Vantor::Detail::WeakReference<Core::Object> node(HitTest(window, kMouseOverDrop, 0)); &*node != &NullObject();
       node = &node->GetParent())
    if (node->OnDragOver(desktop->GetDragSource())) return *node;
  return NullObject();
}

void Window::Processor::ChangeDropTarget(Core::Object& node) {
  Desktop& centre = *desktop;
  if (&node == &centre.GetDragOver()) return;
  const Vantor::Detail::WeakReference<Core::Object> old(centre.GetDragOver());
  centre.mDragOver = &node;
  old->OnDragLeave(centre.GetDragSource());
  centre.GetDragOver().OnDragEnter(centre.GetDragSource());
  centre.mOnDragOver.Notify(centre.GetDragOver());
  UpdateDragCursor(Window::GetCurrent());
}

void Window::Processor::UpdateDragCursor(Window& window) {
  const bool target = &desktop->GetDragOver() != &NullObject();
  window.ShowCursor(self.captureKind > kCaptureDrag ? System::kMouseCursorNone
                    : target                        ? self.dragCursor
                                                    : self.noDropCursor);
}

}  // namespace Vantor::GLX::Core
