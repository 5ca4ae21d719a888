/*
 * Creates the Linux window and passes attaching, clicks and capturing on to its view, which does
 * the work.
 */
#include "framework/system/linux/Window.h"

#include "framework/core/Allocator.h"

namespace Vantor::System {

Reference<System::Window> Window::Create(unsigned int style, bool onTop) {
  return new (Heap{}) Linux::Window(style, onTop, TakeHost());
}

namespace Linux {

void Window::Attach(System::Window& parent) {
  // The cast holds only after this check; a parent of another class is ignored.
  if (parent.IsA<Window>()) mView.Attach(static_cast<Window&>(parent).mView);
}

ObjectOf<ExportedBitmap>& Window::CreateExportBitmapBuffer(unsigned char) const {
  return *new (Heap{}) ObjectOf<ExportedBitmap>();
}

void Window::OnSetProperty2(Address address, const void* value) {
  // Any non-null value clicks, even one pointing to false; capturing below reads the bool itself.
  if (value && address == Address::Of<bool>(Key32("SynthesizeClick"))) mView.SynthesizeClick();
  if (value && address == Address::Of<bool>(kCapturingProperty)) mView.SetCapturing(*static_cast<const bool*>(value));
}

}  // namespace Linux

}  // namespace Vantor::System
