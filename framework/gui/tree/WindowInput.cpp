// How the platform's pointer, key and drop reports on a window reach the
// nodes of the trees: every report but a movement runs inside graphics
// access with its window current and counts one change when it ends. A
// movement only stores the position and makes its window current; the
// frame's mouse update works out what it means.

#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"

#include <cstdint>
#include <cstring>

namespace Vantor::GLX::Core {

namespace {

using Processor = Window::Processor;

/// A report's frame: graphics access with window current, one change at the end.
class Report {
 public:
  explicit Report(Window& window) { Window::st_current = &window; }
  ~Report() { desktop->CountChange(); }
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

 private:
  // Opened before the window becomes current, closed after the count.
  Context mScope;
};

/// Both coordinates all ones: not a number, unequal to every offset.
Point AllOnes() noexcept {
  const std::uint32_t ones[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  Point point;
  std::memcpy(&point, ones, sizeof point);
  return point;
}

Core::Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<Core::Object>::instance; }

}  // namespace

void Window::ShowCursor(System::MouseCursor cursor) {
  if (cursor == mShownCursor) return;
  mShownCursor = cursor;
  mPlatform.SetMouseCursor(cursor);
}

void Window::OnMouseEnter() {
  const Report report(*this);
  // The pointer was elsewhere: the window's cursor is sent again, or none
  // while an incremental capture hides it.
  const System::MouseCursor previous = mShownCursor;
  mShownCursor = kCursorUnknown;
  const System::MouseCursor wanted =
      Processor::self.captureKind <= Processor::kCaptureDrag ? previous : System::kMouseCursorNone;
  if (wanted != kCursorUnknown) ShowCursor(wanted);
}

void Window::OnMouseLeave() {
  const Report report(*this);
  mMousePosition = {-1, -1};
  Processor::ChangeMouseOver(NullObject());
  Processor::UpdateCursor(*Vantor::Detail::NullInstance<Window>::instance);
}

void Window::OnMouseMove(int x, int y) {
  // The frame's mouse update looks at the current window: after another
  // window was refreshed outside the frame, it must come back to the one the
  // pointer moves in, or hover would stop there until the next press.
  st_current = this;
  Processor& processor = Processor::self;
  desktop->SetMouseStateDirty();
  if (processor.captureKind < Processor::kCaptureIncremental) {
    mMousePosition = {static_cast<float>(x), static_cast<float>(y)};
  } else if (processor.captureKind == Processor::kCaptureIncremental) {
    // The movement counts and the pointer goes back on the anchor, so it
    // never meets a screen edge; the platform reports the warp as no movement.
    mMousePosition.x += static_cast<float>(x) - processor.anchor.x;
    mMousePosition.y += static_cast<float>(y) - processor.anchor.y;
    processor.captureKind = Processor::kCaptureWarping;
    mPlatform.SetMousePosition({static_cast<int>(processor.anchor.x), static_cast<int>(processor.anchor.y)});
    processor.captureKind = Processor::kCaptureIncremental;
  }
}

void Window::OnMouseDown(bool secondary, bool repeated) {
  Processor& processor = Processor::self;
  // A press while another holds the mouse, or during a drag, is no press.
  if (processor.mouseMode != Processor::kMouseFree) return;
  const Report report(*this);
  const auto buttons = static_cast<unsigned char>((secondary ? 1 : 0) | (repeated ? 2 : 0));
  Processor::ChangeMouseOver(Processor::HitTest(*this, kMouseOverPress, buttons));
  Processor::UpdateCursor(*this);
  desktop->SetFocus(desktop->GetMouseOver());
  processor.mouseMode = Processor::kMouseCaptured;
  processor.anchor = mMousePosition;
  processor.lastDragOffset = AllOnes();
  // An answer outside the four requests would index past the tables.
  const unsigned int request = desktop->GetMouseOver().OnMouseClick(buttons) & 3u;
  // The handler may have started a drag or ended the capture.
  if (processor.mouseMode != Processor::kMouseCaptured) return;
  processor.captureKind = processor.captureTable[request];
  processor.mouseMode = static_cast<Processor::MouseMode>(Processor::kReturnToMouseMode[request]);
  Processor::UpdateCursor(*this);
}

void Window::OnMouseUp(bool) {
  const Report report(*this);
  EndMouseCapture();
  Processor::PerformDrop();
}

void Window::OnMouseWheel(const System::Point<float>& delta) {
  const Report report(*this);
  if (Processor::self.mouseMode == Processor::kMouseCaptured) return;
  Processor::ChangeMouseOver(Processor::HitTest(*this, kMouseOverWheel, 0));
  Processor::UpdateCursor(*this);
  desktop->GetMouseOver().OnMouseWheel({delta.x, delta.y});
}

bool Window::OnKeyPress(System::KeyCode code, bool repeat) {
  const Report report(*this);
  if (code == System::kKeyEscape && Processor::self.mouseMode == Processor::kMouseDragging) {
    Processor::CancelDrag();
    return true;
  }
  Vantor::Detail::WeakReference<Core::Object>& entry = desktop->GetKeyMap().Retrieve(code);
  // A repeat belongs to the node that got the first press, wherever the focus is now.
  if (repeat) return entry->OnKeyPress(code, true);
  Core::Object& focus = desktop->GetFocus();
  Core::Object& target = &focus.GetWindow() == this ? focus : *mContent;
  entry = &target;
  return target.OnKeyPress(code, false);
}

void Window::OnKeyRelease(System::KeyCode code) {
  const Report report(*this);
  Desktop::KeyMap& keys = desktop->GetKeyMap();
  const unsigned int position = keys.Search(code);
  if (position == Desktop::KeyMap::kNotFound) return;
  keys[position].value->OnKeyRelease(code);
  // The handler may have changed the map.
  RemoveKey(keys, code);
}

bool Window::OnCharacter(wchar_t character) {
  const Report report(*this);
  return desktop->GetFocus().OnCharacter(character);
}

void Window::OnDrop(const Vantor::Object& data) {
  const Report report(*this);
  // The platform reported the drop's position as a movement just before.
  Processor::ChangeMouseOver(Processor::HitTest(*this, kMouseOverDrop, 0));
  Processor::UpdateCursor(*this);
  for (Vantor::Detail::WeakReference<Core::Object> node(desktop->GetMouseOver()); &*node != &NullObject();
       node = &node->GetParent())
    if (node->OnDropExternal(data)) break;
  Processor::self.mouseMode = Processor::kMouseFree;
  Processor::self.captureKind = Processor::kCaptureNone;
}

void Window::DragFiles(const Array<WString>& paths) {
  const Report report(*this);
  EndMouseCapture();
  Processor::CancelDrag();
  mPlatform.DragFiles(paths);
  // The platform's drag showed cursors of its own.
  mShownCursor = kCursorUnknown;
}

}  // namespace Vantor::GLX::Core
