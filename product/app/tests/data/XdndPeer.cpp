// The other application of a drag, for the tests, speaking XDND (version 5):
//
//   kerf_xdnd_peer drop WINDOW X Y PATH...
//     offers the paths as a text/uri-list and drops them at (X, Y) of WINDOW;
//   kerf_xdnd_peer drop-text WINDOW X Y TEXT
//     the same with TEXT as text/plain;
//   kerf_xdnd_peer take X Y W H FOLDER
//     maps a window at (X, Y) of W x H that takes uri-lists, prints "window <id>" once it is
//     mapped and, for each drop, "dropped <uri>" per uri and then "done", copies each dropped
//     file into FOLDER, and runs until standard input ends.
//
// A drop exits 0 when the target took it, 3 when it finished without taking it, 1 when it did
// not finish within ten seconds; take exits 0. Status 2 on bad arguments or no display.

#include "framework/system/tests/XdndMessages.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Vantor::System::Linux::Testing::SendXdnd;
using Vantor::System::Linux::Testing::TakeProperty;

constexpr long kVersion = 5;
constexpr auto kTimeout = std::chrono::seconds(10);

Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

/// Waits up to milliseconds for an event of display or, when watched, for standard input;
/// false once standard input has ended.
bool Wait(Display* display, int milliseconds, bool watchInput) {
  if (XPending(display)) return true;
  pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  poll(ready, watchInput ? 2 : 1, milliseconds);
  char bytes[256];
  return !(watchInput && (ready[1].revents & (POLLIN | POLLHUP)) && read(STDIN_FILENO, bytes, sizeof bytes) <= 0);
}

/// The source: answers the target until it finishes the drop.
int Drop(Display* display, ::Window target, int x, int y, Atom type, const std::string& data) {
  const ::Window root = DefaultRootWindow(display);
  const ::Window self = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  int rootX = 0, rootY = 0;
  ::Window child = 0;
  XTranslateCoordinates(display, target, root, x, y, &rootX, &rootY, &child);
  XSetSelectionOwner(display, Intern(display, "XdndSelection"), self, CurrentTime);
  SendXdnd(display, self, target, "XdndEnter", kVersion << 24, static_cast<long>(type), 0, 0);
  SendXdnd(display, self, target, "XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
           static_cast<long>(Intern(display, "XdndActionCopy")));
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  bool dropped = false;
  int result = 1;
  while (result == 1 && std::chrono::steady_clock::now() < deadline) {
    if (!XPending(display)) {
      Wait(display, 50, false);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionRequest) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection = {SelectionNotify, 0,    True,        display, request.requestor, request.selection,
                          request.target,  None, request.time};
      if (request.target == type) {
        XChangeProperty(display, request.requestor, request.property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (event.type == ClientMessage && event.xclient.message_type == Intern(display, "XdndStatus") && !dropped) {
      dropped = true;
      SendXdnd(display, self, target, "XdndDrop", 0, CurrentTime, 0, 0);
    } else if (event.type == ClientMessage && event.xclient.message_type == Intern(display, "XdndFinished")) {
      result = (event.xclient.data.l[1] & 1) ? 0 : 3;
    }
  }
  XDestroyWindow(display, self);
  return result;
}

/// The path of a file:// uri, its %XX escapes decoded; empty for any other uri.
std::string PathOf(const std::string& uri) {
  constexpr const char kScheme[] = "file://";
  if (uri.rfind(kScheme, 0) != 0) return {};
  std::string path;
  for (std::size_t i = std::strlen(kScheme); i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size()) {
      path += static_cast<char>(std::strtol(uri.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

/// Prints the dropped uris and copies their files into folder.
void Receive(const std::string& list, const std::string& folder) {
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    std::string uri = list.substr(start, end - start);
    if (!uri.empty() && uri.back() == '\r') uri.pop_back();
    start = end + 1;
    if (uri.empty() || uri[0] == '#') continue;
    std::printf("dropped %s\n", uri.c_str());
    const std::filesystem::path path = PathOf(uri);
    std::error_code ignored;
    if (!path.empty()) std::filesystem::copy(path, folder / path.filename(), ignored);
  }
  std::printf("done\n");
  std::fflush(stdout);
}

/// The target: takes every drop of a uri-list until standard input ends.
int Take(Display* display, int x, int y, unsigned int width, unsigned int height, const std::string& folder) {
  const ::Window self = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0, 0);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  XChangeWindowAttributes(display, self, CWOverrideRedirect, &attributes);
  const long version = kVersion;
  XChangeProperty(display, self, Intern(display, "XdndAware"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
  XMapRaised(display, self);
  XSync(display, False);
  std::printf("window 0x%lx\n", self);
  std::fflush(stdout);
  const Atom uriList = Intern(display, "text/uri-list");
  const Atom dropped = Intern(display, "DROPPED");
  ::Window source = 0;
  while (Wait(display, 50, true)) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionNotify) {
        if (event.xselection.property != None) Receive(TakeProperty(display, self, event.xselection.property), folder);
        SendXdnd(display, self, source, "XdndFinished", event.xselection.property != None,
                 static_cast<long>(Intern(display, "XdndActionCopy")), 0, 0);
        continue;
      }
      if (event.type != ClientMessage) continue;
      const Atom message = event.xclient.message_type;
      source = static_cast<::Window>(event.xclient.data.l[0]);
      if (message == Intern(display, "XdndPosition"))
        SendXdnd(display, self, source, "XdndStatus", 1, 0, 0, static_cast<long>(Intern(display, "XdndActionCopy")));
      if (message == Intern(display, "XdndDrop"))
        XConvertSelection(display, Intern(display, "XdndSelection"), uriList, dropped, self,
                          static_cast<Time>(event.xclient.data.l[2]));
    }
  }
  XDestroyWindow(display, self);
  return 0;
}

/// "file://" and the path of each argument, one line each.
std::string UriList(char** paths, int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += std::string("file://") + paths[i] + "\r\n";
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const bool drop = command == "drop" && argc >= 6;
  const bool dropText = command == "drop-text" && argc == 6;
  const bool take = command == "take" && argc == 7;
  if (!drop && !dropText && !take) {
    std::fprintf(stderr, "usage: %s drop WINDOW X Y PATH... | drop-text WINDOW X Y TEXT | take X Y W H FOLDER\n",
                 argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  int result = 0;
  if (take) {
    result = Take(display, std::atoi(argv[2]), std::atoi(argv[3]), static_cast<unsigned int>(std::atoi(argv[4])),
                  static_cast<unsigned int>(std::atoi(argv[5])), argv[6]);
  } else {
    const auto target = static_cast<::Window>(std::strtoul(argv[2], nullptr, 0));
    const Atom type = Intern(display, drop ? "text/uri-list" : "text/plain");
    const std::string data = drop ? UriList(argv + 5, argc - 5) : std::string(argv[5]);
    result = Drop(display, target, std::atoi(argv[3]), std::atoi(argv[4]), type, data);
  }
  XCloseDisplay(display);
  return result;
}
