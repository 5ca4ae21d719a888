#pragma once

#include <string>

struct _XDisplay;

namespace Vantor::Testing {

/// The window of a host application for the plug-in editor tests: a
/// 640 x 480 window on a connection of the test's own to the X server of
/// DISPLAY, mapped, hearing its keys.
///
///   HostWindow host;
///   ASSERT_TRUE(host.Open());
///   ... the editor goes into host.GetWindow() ...
///   EXPECT_NE(host.Tree().find("1 child:"), std::string::npos);
class HostWindow {
 public:
  HostWindow() = default;
  /// Destroys the window and closes the connection.
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  /// Connects and shows the window; false without an X server.
  bool Open();

  _XDisplay* GetDisplay() const noexcept { return mDisplay; }
  unsigned long GetWindow() const noexcept { return mWindow; }

  /// What xwininfo -tree says of window (the host's window when 0) and the
  /// windows below it, after the server has seen every request so far.
  /// Throws when xwininfo fails, which fails the test.
  std::string Tree(unsigned long window = 0) const;

 private:
  _XDisplay* mDisplay = nullptr;
  unsigned long mWindow = 0;
};

}  // namespace Vantor::Testing
