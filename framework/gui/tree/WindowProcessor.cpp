#include "framework/gui/tree/WindowProcessor.h"

#include "framework/gui/tree/Desktop.h"
#include "framework/system/Services.h"

namespace Vantor::GLX::Core {

Window::Processor Window::Processor::self;

void Window::EndMouseCapture() {
  Processor& processor = Processor::self;
  if (processor.mouseMode != Processor::kMouseCaptured) return;
  desktop->GetMouseOver().OnMouseRelease();
  // The pointer comes back to where the press happened.
  if (processor.captureKind == Processor::kCaptureIncremental)
    desktop->GetMouseOver().GetWindow().SetMousePosition(processor.anchor);
  processor.mouseMode = Processor::kMouseFree;
  processor.captureKind = Processor::kCaptureNone;
}

bool Window::CanIncrementalMouse() { return System::GetNumScreen() < 2; }

void Window::EnableIncrementalMouse(bool enable) {
  Processor& processor = Processor::self;
  processor.incrementalEnabled = enable;
  processor.captureTable[kMouseCaptureIncremental] =
      enable && CanIncrementalMouse() ? Processor::kCaptureIncremental : Processor::kCaptureDrag;
}

bool Window::IncrementalMouseEnabled() noexcept { return Processor::self.incrementalEnabled; }

}  // namespace Vantor::GLX::Core
