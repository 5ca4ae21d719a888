#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/system/BitmapInfo.h"
#include "framework/system/Geometry.h"
#include "framework/system/KeyCode.h"

#include <cstdint>

namespace Vantor::System {

/// How a window shows.
enum WindowDisplay : unsigned char { kWindowMinimised = 0, kWindowNormal = 1, kWindowFullScreen = 2 };

/// What the keyboard is for; text fields ask for kWindowInputText while they
/// edit. Windows accept it and change nothing.
enum WindowInput : unsigned char { kWindowInputNormal = 1, kWindowInputText = 2 };

/// Pointer shapes, by the names scripts see them under.
enum MouseCursor : unsigned char {
  kMouseCursorNone = 0,  ///< the pointer is hidden
  kMouseCursorArrow = 1,
  kMouseCursorWait = 2,
  kMouseCursorMove = 3,
  kMouseCursorResizeLeftRight = 4,
  kMouseCursorResizeTopBottom = 5,
  kMouseCursorResizeTopLeftBottomRight = 6,
  kMouseCursorResizeBottomLeftTopRight = 7,
  kMouseCursorPointer = 8,
  kMouseCursorDrag = 9,
  kMouseCursorText = 10,
  kMouseCursorDeny = 11,
  kMouseCursorZoom = 12,
  kMouseCursorCount = 13
};

/// Style bits of Window::Create; none gives a borderless window. All three
/// together also let the window go full screen.
enum WindowStyle : unsigned int {
  kWindowStyleTitled = 1,       ///< a title bar and a close button
  kWindowStyleMinimisable = 2,  ///< titled and closable, with a minimise button
  kWindowStyleResizable = 4,    ///< titled and closable, resizable by the user
  kWindowStyleFullScreen = 7
};

/// A window's boolean property (OnSetProperty2) that a screen recorder sets
/// while it captures the window and clears after: the platform captures a
/// frame it drew, whole, and shows a mark of the capture that no capture
/// holds. Platforms without one ignore it.
inline constexpr Key32 kCapturingProperty{"Capturing"};

/// A platform window, as the GUI toolkit drives it. The window reports to its
/// Client; it never closes itself: a close request goes to the client, which
/// destroys the window by releasing it. Weak references to a destroyed window
/// yield the null window. Main thread only.
///
/// Coordinates are points with the origin at the top-left corner: a window's
/// rectangle is its content's, y counting down from the top of the main
/// screen; pointer positions are relative to the content's top-left corner.
class Window : public Object, public Detail::WeakReferenceTarget<Window> {
  VANTOR_OBJECT_CLASS(Window, Object, "System::Window")
 public:
  class Client;
  class Host;

  /// A new window. Style is made of WindowStyle bits; on top keeps it above
  /// other windows. When a plug-in wrapper has lent a Host (SetHost), the
  /// window becomes a child of the host's window instead and the host is
  /// taken. Where no window can be made (no display), the window exists and
  /// does nothing.
  static Reference<Window> Create(unsigned int style, bool onTop);
  /// Lends host to the next Create; null takes a lent host back.
  static void SetHost(Host* host) noexcept;
  /// The lent host, cleared; null when none was lent.
  static Host* TakeHost() noexcept;

  virtual void SetClient(Client& client) = 0;
  virtual Client& GetClient() = 0;
  /// Keeps this window above parent (a window of the same kind).
  virtual void Attach(Window& parent) = 0;
  virtual void Detach() = 0;
  virtual void SetTitle(WStringView title) = 0;
  virtual void SetDisplayMode(WindowDisplay mode) = 0;
  /// The content's position and size in points.
  virtual void SetRect(int x, int y, int width, int height) = 0;
  /// Brings the window to the front and gives it the keyboard.
  virtual void SendTop() = 0;
  virtual void SetInputMode(WindowInput mode) = 0;
  virtual void SetMouseCursor(MouseCursor cursor) = 0;
  virtual MouseCursor GetMouseCursor() const = 0;
  /// Moves the pointer to position, relative to the content's top-left corner.
  virtual void SetMousePosition(const Point<int>& position) = 0;
  /// Starts a drag of the files out of the window; only while a press made
  /// in the window is held.
  virtual void DragFiles(const Array<WString>& paths) = 0;
  /// A new empty buffer for ExportBitmap, count 0; the argument is ignored.
  virtual ObjectOf<ExportedBitmap>& CreateExportBitmapBuffer(unsigned char unused) const = 0;
  /// The window's content as red-green-blue pixels (format code 0).
  virtual void ExportBitmap(ObjectOf<ExportedBitmap>& buffer) const = 0;
  /// The platform view, for Renderer::CreateCanvas; null for the null window.
  virtual void* GetSystemWindow() = 0;
};

/// What a window reports, on the main thread. The GUI's window implements it.
class Window::Client : public Object {
  VANTOR_OBJECT_CLASS(Client, Object, "System::Window::Client")
 public:
  /// A live resize starts: narrow the limits in place.
  virtual void OnClipSize(Size<int>& minimum, Size<int>& maximum) = 0;
  /// The window moved, resized or changed mode; rect as Window::SetRect takes it.
  virtual void OnSetRect(WindowDisplay mode, const Rect<int>& rect, int density) = 0;
  virtual void OnSetFocus() = 0;
  virtual void OnLoseFocus() = 0;
  virtual void OnMouseEnter() = 0;
  virtual void OnMouseLeave() = 0;
  /// The pointer, relative to the content's top-left corner.
  virtual void OnMouseMove(int x, int y) = 0;
  /// right: the secondary button (button 3; Control with the primary one is
  /// a Command-click, not a secondary press);
  /// doubleClick: the press is a repeated click.
  virtual void OnMouseDown(bool right, bool doubleClick) = 0;
  virtual void OnMouseUp(bool right) = 0;
  virtual void OnMouseWheel(const Point<float>& delta) = 0;
  /// A key went down; kKeyNone for a modifier, whose state GetModifierKeys
  /// tells. True when the key was taken: only then does its character follow.
  virtual bool OnKeyPress(KeyCode code, bool repeat) = 0;
  virtual void OnKeyRelease(KeyCode code) = 0;
  /// The text of a taken key; the window ignores the answer.
  virtual bool OnCharacter(wchar_t character) = 0;
  /// Something was dropped: an ObjectOf<Array<WString>> of file paths or an
  /// ObjectOf<CString> of text. It lives only during the call.
  virtual void OnDrop(const Object& data) = 0;
  /// The user asks to close the window.
  virtual void OnRequestClose() = 0;
};

/// What a plug-in wrapper lends the editor window it is about to create.
class Window::Host {
 public:
  /// The host's native window the editor goes into: an X11 window id.
  virtual std::uintptr_t GetParentView() const = 0;
  /// The editor changed its size.
  virtual void OnSetSize(const Size<int>& size) = 0;

 protected:
  ~Host() = default;
};

/// A window that shows nothing and hears nothing; it exports an empty
/// picture in the red-green-blue-alpha format. The shared one is the null
/// window; callers that need a window of their own that does nothing (an
/// editor of a client without a view) make another.
class NullWindow final : public Window {
 public:
  constexpr NullWindow() noexcept = default;

  void SetClient(Client&) override {}
  Client& GetClient() override;
  void Attach(Window&) override {}
  void Detach() override {}
  void SetTitle(WStringView) override {}
  void SetDisplayMode(WindowDisplay) override {}
  void SetRect(int, int, int, int) override {}
  void SendTop() override {}
  void SetInputMode(WindowInput) override {}
  void SetMouseCursor(MouseCursor) override {}
  MouseCursor GetMouseCursor() const override { return kMouseCursorArrow; }
  void SetMousePosition(const Point<int>&) override {}
  void DragFiles(const Array<WString>&) override {}
  ObjectOf<ExportedBitmap>& CreateExportBitmapBuffer(unsigned char) const override;
  void ExportBitmap(ObjectOf<ExportedBitmap>& buffer) const override;
  void* GetSystemWindow() override { return nullptr; }
};

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
System::Window* NullInstance<System::Window>::instance;
template <>
System::Window::Client* NullInstance<System::Window::Client>::instance;
}  // namespace Vantor::Detail
