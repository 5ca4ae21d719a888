#include "hosts/audiounit/PluginView.h"

#include "framework/system/linux/Connection.h"
#include "framework/system/linux/View.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace Vantor::System {

namespace {

using Linux::Connection;

/// The connection when it reached a server, else null.
Display* GetDisplay() noexcept {
  if (!Connection::IsAwake()) return nullptr;
  Connection& connection = Connection::GetInstance();
  return connection.IsOpen() ? connection.GetDisplay() : nullptr;
}

}  // namespace

void PluginView::CreateWindow() {
  Connection& connection = Connection::Aquire();
  mConnection = &connection;
  if (!connection.IsOpen()) return;
  Display* display = connection.GetDisplay();
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, connection.GetScreen());
  // No key events are selected here: keys the editor leaves go through to
  // the host's window.
  mRecord.window = XCreateWindow(display, connection.GetRoot(), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel, &attributes);
  connection.Flush();
}

void PluginView::DestroyWindow() {
  Display* display = GetDisplay();
  if (!display || !mRecord.window) return;
  XDestroyWindow(display, mRecord.window);
  XFlush(display);
  mRecord.window = 0;
}

std::uint64_t PluginView::Embed(Window& editor) {
  Display* display = GetDisplay();
  auto* view = static_cast<Linux::View*>(editor.GetSystemWindow());
  if (!display || !mRecord.window || !view || !view->GetXWindow()) return 0;
  const ::Window child = view->GetXWindow();
  mDensity = std::max(view->GetPixelDensity(), 1);
  // An editor window the client made before lies elsewhere; a new one was
  // made inside.
  if (view->GetNativeWindow() != mRecord.window) XReparentWindow(display, child, mRecord.window, 0, 0);
  XMapWindow(display, child);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, child, &attributes))
    SetSize(static_cast<unsigned int>(attributes.width), static_cast<unsigned int>(attributes.height));
  XFlush(display);
  return child;
}

void PluginView::Empty() {
  Display* display = GetDisplay();
  if (!display || !mRecord.window) return;
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, mRecord.window, &root, &parent, &children, &count)) return;
  // A window the client still holds waits, unmapped, at the root.
  for (unsigned int i = 0; i < count; ++i) {
    XUnmapWindow(display, children[i]);
    XReparentWindow(display, children[i], root, 0, 0);
  }
  if (children) XFree(children);
  XFlush(display);
}

void PluginView::SetSize(unsigned int width, unsigned int height) {
  Display* display = GetDisplay();
  if (!display || !mRecord.window) return;
  // An X window has at least one pixel each way.
  XResizeWindow(display, mRecord.window, std::max(width, 1u), std::max(height, 1u));
  XFlush(display);
}

}  // namespace Vantor::System
