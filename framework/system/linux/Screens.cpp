#include "framework/system/linux/Screens.h"

#include "framework/core/Reference.h"
#include "framework/system/linux/App.h"
#include "framework/system/linux/Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

namespace Vantor::System::Linux {

namespace {

/// The resolution toolkits take as one pixel per point.
constexpr double kStandardDpi = 96;

/// One monitor in root-window pixels, y downwards.
struct PixelFrame {
  int x;
  int y;
  int width;
  int height;
};

/// A resource value that is a plain decimal number ("96", "144.5"), or -1.
/// Parsed by hand: the C library would read the decimal point of the
/// program's locale.
double ParseNumber(const char* text, unsigned int size) {
  double value = 0;
  double unit = 0;
  bool digits = false;
  unsigned int at = 0;
  for (; at < size; ++at) {
    const char c = text[at];
    if (c == '.' && unit == 0) {
      unit = 1;
      continue;
    }
    if (c < '0' || c > '9') break;
    digits = true;
    if (unit == 0) {
      value = value * 10 + (c - '0');
    } else {
      unit /= 10;
      value += (c - '0') * unit;
    }
  }
  for (; at < size; ++at)
    if (text[at] != ' ' && text[at] != '\t' && text[at] != 0) return -1;
  return digits ? value : -1;
}

/// The monitors, the primary one first; false without XRandR 1.5.
bool ReadMonitors(Display* display, ::Window root, Array<PixelFrame>& frames) {
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor)) return false;
  if (major < 1 || (major == 1 && minor < 5)) return false;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
  if (!monitors) return false;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& monitor = monitors[i];
    const PixelFrame frame{monitor.x, monitor.y, monitor.width, monitor.height};
    if (monitor.primary)
      frames.Insert(0, frame);
    else
      frames.Append(frame);
  }
  XRRFreeMonitors(monitors);
  return count > 0;
}

/// The scale the server's resources ask for.
double ReadResourceScale(const Connection& connection) {
  XID type = None;
  CString text;
  if (!connection.ReadProperty(connection.GetRoot(), XA_RESOURCE_MANAGER, type, text) || type != XA_STRING ||
      text.Empty())
    return 1;
  return GetResourceScale(text.GetData());
}

void ReadScreensOf(Connection& connection, Array<Screen>& screens) {
  Display* display = connection.GetDisplay();
  const ::Window root = connection.GetRoot();
  Array<PixelFrame> frames;
  if (!ReadMonitors(display, root, frames)) {
    frames.Clear();
    const int screen = connection.GetScreen();
    frames.Append(PixelFrame{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
  }
  const double scale = ReadResourceScale(connection);
  const double density = GetWholeDensity(scale);
  // Screen coordinates rise from the bottom edge of the main screen.
  const PixelFrame& mainFrame = frames[0];
  const double mainBottom = static_cast<double>(mainFrame.y) + mainFrame.height;
  for (const PixelFrame& frame : frames) {
    screens.Append(Screen{(static_cast<double>(frame.x) - mainFrame.x) / density,
                          (mainBottom - (static_cast<double>(frame.y) + frame.height)) / density, frame.width / density,
                          frame.height / density, scale});
  }
}

/// Has the App take its screens again when the server reports a change.
class ScreenWatcher final : public Connection::Handler {
 public:
  void SetEventBase(int base) noexcept { mEventBase = base; }

  void OnEvent(XEvent& event) override {
    if (mEventBase >= 0 && event.type == mEventBase + RRScreenChangeNotify) {
      XRRUpdateConfiguration(&event);
    } else if (event.type != PropertyNotify || event.xproperty.atom != XA_RESOURCE_MANAGER) {
      return;
    }
    if (App::IsAwake()) App::GetInstance().OnScreenNotification();
  }

 private:
  int mEventBase = -1;
};

ScreenWatcher gWatcher;

}  // namespace

double GetResourceScale(const char* resources) {
  if (!resources) return 1;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (!database) return 1;
  char* type = nullptr;
  XrmValue value{};
  double dpi = -1;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
    dpi = ParseNumber(value.addr, value.size);
  XrmDestroyDatabase(database);
  return dpi > 0 ? dpi / kStandardDpi : 1;
}

int GetWholeDensity(double scale) noexcept { return scale >= 2 ? 2 : 1; }

void ReadScreens(void*, Array<Screen>& screens) {
  // A reference is taken only to a connection of our own: one that exists
  // may be in the middle of being built, with no reference held yet.
  if (Connection::IsAwake()) {
    if (Connection::GetInstance().IsOpen()) ReadScreensOf(Connection::GetInstance(), screens);
    return;
  }
  Reference<Connection, false> connection(&Connection::Aquire());
  if (connection->IsOpen()) ReadScreensOf(*connection, screens);
}

void UseScreenSource(App& app) {
  if (!app.GetScreenSource()) app.SetScreenSource(&ReadScreens, nullptr);
}

void WatchScreens(Connection& connection) {
  Display* display = connection.GetDisplay();
  const ::Window root = connection.GetRoot();
  int eventBase = -1;
  int errorBase = 0;
  if (XRRQueryExtension(display, &eventBase, &errorBase))
    XRRSelectInput(display, root, RRScreenChangeNotifyMask);
  else
    eventBase = -1;
  gWatcher.SetEventBase(eventBase);
  // Other parts of the program may listen on the root window too.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XSelectInput(display, root, attributes.your_event_mask | PropertyChangeMask);
  connection.AddHandler(root, gWatcher);
}

}  // namespace Vantor::System::Linux
