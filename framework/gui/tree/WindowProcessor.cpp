#include "framework/gui/tree/WindowProcessor.h"

#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/system/Services.h"

namespace Vantor::GLX::Core {

Window::Processor Window::Processor::self;

void Window::EndMouseCapture() {
  Processor& processor = Processor::self;
  if (processor.mouseMode != Processor::kMouseCaptured) return;
  // The capture is over before the release handler runs: a handler that ends
  // the capture or starts a drag must not be released again.
  const Processor::CaptureKind kind = processor.captureKind;
  processor.mouseMode = Processor::kMouseFree;
  processor.captureKind = Processor::kCaptureNone;
  // The pointer comes back to where the press happened, also when the pressed
  // object dies in its release or died before.
  Core::Object& pressed = desktop->GetMouseOver();
  const Vantor::Detail::WeakReference<Window> window(pressed.HasWindow() ? &pressed.GetWindow() : &GetCurrent());
  pressed.OnMouseRelease();
  if (kind == Processor::kCaptureIncremental) window->SetMousePosition(processor.anchor);
}

bool Window::CanIncrementalMouse() { return System::GetNumScreen() < 2; }

void Window::EnableIncrementalMouse(bool enable) {
  Processor& processor = Processor::self;
  processor.incrementalEnabled = enable;
  processor.captureTable[kMouseCaptureIncremental] =
      enable && CanIncrementalMouse() ? Processor::kCaptureIncremental : Processor::kCaptureDrag;
}

bool Window::IncrementalMouseEnabled() noexcept { return Processor::self.incrementalEnabled; }

Core::Object& Window::Processor::HitTest(Window& window, MouseOver reason, unsigned char buttons) {
  return window.GetContent().FindMouseOver(window.GetMatrix(), reason, buttons, window.GetMousePosition());
}

void Window::Processor::ChangeMouseOver(Core::Object& node) {
  Desktop& centre = *desktop;
  if (&node == &centre.GetMouseOver()) return;
  // Either node may die in the handlers.
  const Vantor::Detail::WeakReference<Core::Object> old(centre.GetMouseOver());
  centre.mMouseOver = &node;
  Core::Object::Internal::SetEnable(*old, Core::Object::kEnableMouseOver, false);
  old->OnMouseLeave();
  const Vantor::Detail::WeakReference<Core::Object> entered(centre.GetMouseOver());
  Core::Object::Internal::SetEnable(*entered, Core::Object::kEnableMouseOver, true);
  entered->OnMouseEnter();
  centre.mOnMouseOver.Notify(*entered);
}

void Window::Processor::UpdateCursor(Window& under) {
  Core::Object& over = desktop->GetMouseOver();
  // Over no object the pointer shows the default cursor (the null object's)
  // in the window it is in; the null window would let the last one stay.
  Window& window = over.HasWindow() ? over.GetWindow() : under;
  window.ShowCursor(self.captureKind > kCaptureDrag ? System::kMouseCursorNone : over.GetMouseCursor());
}

}  // namespace Vantor::GLX::Core
