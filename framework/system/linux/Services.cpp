#include "framework/system/Services.h"

#include "framework/core/UTF8.h"
#include "framework/system/Renderer.h"
#include "framework/system/linux/App.h"
#include "framework/system/linux/Clipboard.h"
#include "framework/system/linux/Connection.h"
#include "framework/system/linux/PlatformPath.h"
#include "framework/system/linux/Screens.h"
#include "framework/system/primitives/Clock.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cmath>

namespace Vantor::System {

namespace {

/// The command line is a short file; longer ones are cut here.
constexpr unsigned int kMaxCommandLine = 1u << 20;

/// A screen value as a whole number, truncated toward zero and kept in range.
int Truncate(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

/// The process's arguments, each as the system handed it over.
Array<WString> ReadArguments() {
  Array<WString> arguments;
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return arguments;
  CString bytes;
  char buffer[4096];
  while (bytes.GetSize() < kMaxCommandLine) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    bytes.Append(CStringView(buffer, static_cast<unsigned int>(count)));
  }
  close(fd);
  // Each argument ends in a zero byte.
  for (unsigned int start = 0; start < bytes.GetSize();) {
    unsigned int end = start;
    while (end < bytes.GetSize() && bytes[end] != 0) ++end;
    DecodeUTF8(CStringView(bytes.GetData() + start, end - start), *arguments.Append(WString()));
    start = end + 1;
  }
  return arguments;
}

/// The App with the screens of the X server, or null before the platform
/// library exists.
Linux::App* GetScreenApp() {
  if (!Linux::App::IsAwake()) return nullptr;
  Linux::App& app = Linux::App::GetInstance();
  Linux::UseScreenSource(app);
  return &app;
}

}  // namespace

void SetClipboard(WStringView text) {
  CString bytes;
  EncodeUTF8(text, bytes);
  Reference<Linux::Clipboard, false> clipboard(&Linux::Clipboard::Aquire());
  clipboard->SetText(bytes.GetView());
}

WString GetClipboard() {
  Reference<Linux::Clipboard, false> clipboard(&Linux::Clipboard::Aquire());
  return clipboard->GetText();
}

unsigned int GetNumScreen() {
  const Linux::App* app = GetScreenApp();
  return app ? app->GetScreens().GetSize() : 0;
}

Rect<int> GetScreen(unsigned int index) {
  const Linux::App* app = GetScreenApp();
  if (!app || index >= app->GetScreens().GetSize()) return Rect<int>();
  const Screen& screen = app->GetScreens()[index];
  // Frames are in points of the screen's own density; windows are placed
  // in pixels until high-density output is on.
  const double factor = static_cast<double>(Linux::GetWholeDensity(screen.scale)) / GetMaxDpiFactor();
  return {Truncate(screen.left * factor), Truncate(screen.bottom * factor), Truncate(screen.width * factor),
          Truncate(screen.height * factor)};
}

unsigned int GetMaxDpiFactor() {
  const Linux::App* app = GetScreenApp();
  if (!app || !g_enableretina) return 1;
  const int factor = app->GetDisplayScaleFactor();
  return factor > 1 ? static_cast<unsigned int>(factor) : 1;
}

double GetInputTime() {
  const double now = GetHighResTime();
  const double handled = Linux::Connection::IsAwake() ? Linux::Connection::Aquire().GetHandledEventTime() : 0.0;
  return handled > 0.0 && handled < now ? handled : now;
}

unsigned char GetModifierKeys() { return Linux::App::IsAwake() ? Linux::App::GetInstance().GetModifierKeys() : 0; }

WString GetCommandLine() {
  const Array<WString> arguments = ReadArguments();
  return SelectCommandLine(arguments.GetView());
}

std::uint64_t GetSystemID() { return Linux::App::IsAwake() ? Linux::App::GetInstance().GetSystemID() : 0; }

unsigned int GetNumProcessor() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned int>(count) : 1;
}

void DisableCrashReporter() {
  // Nothing to suppress. A handler that asked the application to quit from
  // inside SIGSEGV would run code that is not safe in a signal handler and
  // return into the fault; the default action ends the process cleanly.
}

void SetCurrentDirectory(WStringView path) {
  CString platformPath;
  if (!Linux::ToPlatformPath(path, platformPath)) return;
  [[maybe_unused]] const int ignored = chdir(platformPath.GetData());
}

}  // namespace Vantor::System
