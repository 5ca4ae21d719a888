/*
 * Provides the inert window and client that null references resolve to, and the slot through which
 * a host reaches the next window created. SetHost fills the slot and TakeHost empties it, so the
 * loan must come before the creation it is meant for.
 */
#include "framework/system/Window.h"

#include "framework/core/Allocator.h"

namespace Vantor::System {

namespace {

/// Hears nothing; declines every key.
class NullWindowClient final : public Window::Client {
 public:
  constexpr NullWindowClient() noexcept = default;

  void OnClipSize(Size<int>&, Size<int>&) override {}
  void OnSetRect(WindowDisplay, const Rect<int>&, int) override {}
  void OnSetFocus() override {}
  void OnLoseFocus() override {}
  void OnMouseEnter() override {}
  void OnMouseLeave() override {}
  void OnMouseMove(int, int) override {}
  void OnMouseDown(bool, bool) override {}
  void OnMouseUp(bool) override {}
  void OnMouseWheel(const Point<float>&) override {}
  bool OnKeyPress(KeyCode, bool) override { return false; }
  void OnKeyRelease(KeyCode) override {}
  bool OnCharacter(wchar_t) override { return false; }
  void OnDrop(const Object&) override {}
  void OnRequestClose() override {}
};

constinit NullWindowClient gNullWindowClient;

// Overwrites all the info, so a buffer that described a picture before reads as empty afterwards.
void SetEmpty(BitmapInfo& info) noexcept { info = {0, 0, 2, 1}; }

constinit NullWindow gNullWindow;

// A plain pointer without a lock or ownership: the lender keeps the host alive, and both accessors
// belong on the main thread.
Window::Host* gLentHost = nullptr;

}  // namespace

// SetClient stores nothing, so this answers the shared client even after a client was set.
Window::Client& NullWindow::GetClient() { return gNullWindowClient; }

ObjectOf<ExportedBitmap>& NullWindow::CreateExportBitmapBuffer(unsigned char) const {
  // Each call allocates a new buffer, which outlives the call; the window keeps no pointer to it.
  auto& buffer = *new (Heap{}) ObjectOf<ExportedBitmap>();
  SetEmpty(buffer.Get<0>());
  return buffer;
}

// Only element 0 is reset; anything else in the buffer stays as it was.
void NullWindow::ExportBitmap(ObjectOf<ExportedBitmap>& buffer) const { SetEmpty(buffer.Get<0>()); }

void Window::SetHost(Host* host) noexcept { gLentHost = host; }

// Clearing the slot gives a host to one taker only: a second call without a new SetHost answers
// null.
Window::Host* Window::TakeHost() noexcept {
  Host* host = gLentHost;
  gLentHost = nullptr;
  return host;
}

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
constinit System::Window* NullInstance<System::Window>::instance = &System::gNullWindow;
template <>
constinit System::Window::Client* NullInstance<System::Window::Client>::instance = &System::gNullWindowClient;
}  // namespace Vantor::Detail
