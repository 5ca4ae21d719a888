/*
 * Opens one X connection, has GLX load its driver on it and keeps the connection in a static
 * pointer for later calls.
 */
#include "framework/testing/picture/HoldGLXDriver.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace Vantor::System::Common::Testing {

bool HoldGLXDriver() {
  static Display* holder = nullptr;
  if (holder) return true;
  holder = XOpenDisplay(nullptr);
  // The pointer stays null here, so a later call tries again.
  if (!holder) return false;
  // Listing the configurations loads the driver.
  int count = 0;
  if (GLXFBConfig* configs = glXChooseFBConfig(holder, DefaultScreen(holder), nullptr, &count)) XFree(configs);
  return true;
}

}  // namespace Vantor::System::Common::Testing
