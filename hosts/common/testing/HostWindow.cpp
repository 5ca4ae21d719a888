/*
 * Opens a plain X11 window on a connection of its own and describes a window's tree by running
 * xwininfo and collecting what it prints.
 */
#include "hosts/common/testing/HostWindow.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <stdexcept>

namespace Vantor::Testing {

HostWindow::~HostWindow() {
  // A failed Open leaves mDisplay null, so there is no window or connection to give up.
  if (!mDisplay) return;
  XDestroyWindow(mDisplay, mWindow);
  XCloseDisplay(mDisplay);
}

bool HostWindow::Open() {
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) return false;
  mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 640, 480, 0, 0, 0);
  XSelectInput(mDisplay, mWindow, KeyPressMask | KeyReleaseMask);
  XMapWindow(mDisplay, mWindow);
  XSync(mDisplay, False);
  return true;
}

std::string HostWindow::Tree(unsigned long window) const {
  // xwininfo asks the server over another connection, so requests still queued on this one must be
  // processed first.
  XSync(mDisplay, False);
  const std::string command = "xwininfo -tree -id " + std::to_string(window ? window : mWindow);
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  if (!pipe || pclose(pipe) != 0) throw std::runtime_error(command + " failed: scripts/setup installs x11-utils");
  return text;
}

}  // namespace Vantor::Testing
