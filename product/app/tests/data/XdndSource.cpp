// Another program's drop onto a window, for the tests: offers one piece of
// data by the XDND protocol (version 5) and drops it at a point of the
// target window, then waits for the target to finish.
//
//   kerf_xdnd_source <window id> <x> <y> uri|text <data>
//
// "uri" offers the data as text/uri-list, "text" as text/plain. Exits 0
// when the target took the drop, 3 when it finished without taking it, 1
// when it did not finish within ten seconds, 2 on bad arguments or no
// display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long kVersion = 5;
constexpr auto kTimeout = std::chrono::seconds(10);

struct Source {
  Display* display;
  ::Window self;
  ::Window target;

  Atom Intern(const char* name) const { return XInternAtom(display, name, False); }

  void Send(const char* type, long l1, long l2, long l3, long l4) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = Intern(type);
    event.xclient.format = 32;
    const long values[5] = {static_cast<long>(self), l1, l2, l3, l4};
    std::memcpy(event.xclient.data.l, values, sizeof values);
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
  }

  void Answer(const XSelectionRequestEvent& request, Atom type, const std::string& data) const {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    if (request.target == type) {
      XChangeProperty(display, request.requestor, request.property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
  }
};

/// Answers the target until it finishes the drop: 0, or 1 on time out.
int RunDrop(const Source& source, Atom type, const std::string& data) {
  Display* display = source.display;
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  bool dropped = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!XPending(display)) {
      pollfd readable{ConnectionNumber(display), POLLIN, 0};
      poll(&readable, 1, 50);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionRequest) {
      source.Answer(event.xselectionrequest, type, data);
    } else if (event.type == ClientMessage && event.xclient.message_type == source.Intern("XdndStatus") && !dropped) {
      dropped = true;
      source.Send("XdndDrop", 0, CurrentTime, 0, 0);
    } else if (event.type == ClientMessage && event.xclient.message_type == source.Intern("XdndFinished")) {
      return (event.xclient.data.l[1] & 1) ? 0 : 3;
    }
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const ::Window root = DefaultRootWindow(display);
  Source source{display, XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0),
                static_cast<::Window>(std::strtoul(argv[1], nullptr, 0))};
  int rootX = 0, rootY = 0;
  ::Window child = 0;
  XTranslateCoordinates(display, source.target, root, std::atoi(argv[2]), std::atoi(argv[3]), &rootX, &rootY, &child);
  const bool uri = std::strcmp(argv[4], "uri") == 0;
  const Atom type = source.Intern(uri ? "text/uri-list" : "text/plain");
  const std::string data = argv[5];

  XSetSelectionOwner(display, source.Intern("XdndSelection"), source.self, CurrentTime);
  source.Send("XdndEnter", kVersion << 24, static_cast<long>(type), 0, 0);
  source.Send("XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
              static_cast<long>(source.Intern("XdndActionCopy")));

  const int result = RunDrop(source, type, data);
  XDestroyWindow(display, source.self);
  XCloseDisplay(display);
  return result;
}
