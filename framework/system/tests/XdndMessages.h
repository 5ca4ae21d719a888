#pragma once

#include <X11/Xlib.h>

#include <cstring>
#include <string>

// The pieces of XDND that both sides of a test's drag send, for the test
// fixtures and the test programs that play the other application.

namespace Vantor::System::Linux::Testing {

/// Sends the XDND client message type from window from to window to, with
/// from in its first word and l1 ... l4 in the others.
inline void SendXdnd(Display* display, ::Window from, ::Window to, const char* type, long l1, long l2, long l3,
                     long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  const long values[5] = {static_cast<long>(from), l1, l2, l3, l4};
  std::memcpy(event.xclient.data.l, values, sizeof values);
  XSendEvent(display, to, False, NoEventMask, &event);
  XFlush(display);
}

/// Reads and deletes the property of window a selection was converted into.
inline std::string TakeProperty(Display* display, ::Window window, ::Atom property) {
  ::Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &left,
                     &data);
  std::string bytes;
  if (data) bytes.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return bytes;
}

}  // namespace Vantor::System::Linux::Testing
