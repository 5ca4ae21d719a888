#pragma once

#include "framework/system/Window.h"
#include "framework/system/linux/Connection.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/AppFixture.h"
#include "framework/system/tests/HangWatch.h"
#include "framework/system/tests/PrivateServer.h"

// The tests play the other programs (a plug-in host, a drag peer, the user's
// input) over a connection of their own.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace Vantor::System {

inline void PrintTo(const Point<int>& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }
inline void PrintTo(const Size<int>& size, std::ostream* out) { *out << size.width << " x " << size.height; }

}  // namespace Vantor::System

namespace Vantor::System::Linux {

/// A client that writes down what its window reports, one line per call:
/// "move 10 20", "down 0 1", "key 44 0", "char 97"...
class RecordingClient final : public System::Window::Client {
 public:
  void OnClipSize(Size<int>& minimum, Size<int>& maximum) override {
    minimum = this->minimum;
    maximum = this->maximum;
    Add("clip");
  }
  void OnSetRect(WindowDisplay mode, const Rect<int>& rect, int density) override {
    lastMode = mode;
    lastRect = rect;
    Add("rect " + Join({mode, rect.x, rect.y, rect.width, rect.height, density}));
  }
  void OnSetFocus() override { Add("focus"); }
  void OnLoseFocus() override { Add("lose"); }
  void OnMouseEnter() override { Add("enter"); }
  void OnMouseLeave() override { Add("leave"); }
  void OnMouseMove(int x, int y) override {
    lastMove = {x, y};
    Add("move " + Join({x, y}));
    if (onMove) onMove(x, y);
  }
  void OnMouseDown(bool right, bool doubleClick) override {
    Add("down " + Join({right, doubleClick}));
    if (onDown) onDown();
  }
  void OnMouseUp(bool right) override {
    Add("up " + Join({right}));
    if (onUp) onUp();
  }
  void OnMouseWheel(const Point<float>& delta) override {
    Add("wheel " + Join({static_cast<int>(delta.x), static_cast<int>(delta.y)}));
  }
  bool OnKeyPress(KeyCode code, bool repeat) override {
    Add("key " + Join({code, repeat}));
    return takeKeys;
  }
  void OnKeyRelease(KeyCode code) override { Add("release " + Join({code})); }
  bool OnCharacter(wchar_t character) override {
    Add("char " + Join({static_cast<int>(character)}));
    return true;
  }
  void OnDrop(const Object& data) override {
    if (data.IsA<ObjectOf<Array<WString>>>()) {
      droppedPaths.clear();
      for (const WString& path : static_cast<const ObjectOf<Array<WString>>&>(data).GetValue())
        droppedPaths.emplace_back(path.GetData(), path.GetSize());
      Add("drop files");
    } else if (data.IsA<ObjectOf<CString>>()) {
      const CString& text = static_cast<const ObjectOf<CString>&>(data).GetValue();
      droppedText.assign(text.GetData(), text.GetSize());
      Add("drop text");
    } else {
      Add("drop other");
    }
  }
  void OnRequestClose() override { Add("close"); }

  /// How many lines start with prefix.
  std::size_t Count(const std::string& prefix) const {
    std::size_t count = 0;
    for (const std::string& event : events) count += event.compare(0, prefix.size(), prefix) == 0;
    return count;
  }
  bool Has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
  /// The lines that start with prefix, in order.
  std::vector<std::string> Matching(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& event : events)
      if (event.compare(0, prefix.size(), prefix) == 0) found.push_back(event);
    return found;
  }

  std::vector<std::string> events;
  bool takeKeys = true;
  Size<int> minimum{0, 0};
  Size<int> maximum{32767, 32767};
  WindowDisplay lastMode = kWindowMinimised;
  Rect<int> lastRect{-1, -1, -1, -1};
  Point<int> lastMove{-1, -1};
  std::vector<std::wstring> droppedPaths;
  std::string droppedText;
  std::function<void(int, int)> onMove;
  std::function<void()> onDown;
  std::function<void()> onUp;

 private:
  static std::string Join(std::initializer_list<int> values) {
    std::string text;
    for (const int value : values) text += (text.empty() ? "" : " ") + std::to_string(value);
    return text;
  }
  void Add(std::string event) { events.push_back(std::move(event)); }
};

/// A fresh App on a virtual X server of the test's own, and a connection of
/// the test's own to it; skips when no server can be reached.
class WindowTest : public AppTest {
 protected:
  void SetUp() override {
    mServer = std::make_unique<PrivateServer>(GetServerScreen());
    AppTest::SetUp();
    mPeer = OpenDisplay();
    if (!mPeer) GTEST_SKIP() << "no X display to open";
    TakeServerTurn();
    mRoot = DefaultRootWindow(mPeer);
    // Start with the pointer in a corner no test window covers and the
    // keyboard following it.
    XWarpPointer(mPeer, None, mRoot, 0, 0, 0, 0, DisplayWidth(mPeer, 0) - 2, DisplayHeight(mPeer, 0) - 2);
    XSetInputFocus(mPeer, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(mPeer, False);
    mApp->AddWatch(ConnectionNumber(mPeer), this, OnPeerReadable);
  }

  void TearDown() override {
    mWindows.clear();
    EXPECT_FALSE(Connection::IsAwake()) << "the X connection outlived its windows";
    if (mPeer) {
      mApp->RemoveWatch(ConnectionNumber(mPeer));
      XCloseDisplay(mPeer);
    }
    if (mTurn >= 0) close(mTurn);
    AppTest::TearDown();
    mServer.reset();
  }

  /// Screen 0 of the test's server, as Xvfb's -screen option gives it.
  virtual const char* GetServerScreen() const { return "1280x800x24"; }

  /// A window with the recording client at rect, shown unless show is false.
  System::Window& MakeWindow(unsigned int style, const Rect<int>& rect, bool show = true) {
    mWindows.push_back(System::Window::Create(style, false));
    System::Window& window = *mWindows.back();
    window.SetClient(mClient);
    window.SetRect(rect.x, rect.y, rect.width, rect.height);
    if (show) {
      window.SetDisplayMode(kWindowNormal);
      EXPECT_TRUE(RunUntil([&] { return GetView(window).IsMapped(); })) << "the window never showed";
    }
    return window;
  }

  static View& GetView(System::Window& window) { return *static_cast<View*>(window.GetSystemWindow()); }
  static unsigned long GetXWindow(System::Window& window) { return GetView(window).GetXWindow(); }

  /// Runs the main loop until done answers true or the time is up; whether done.
  /// The time is generous: a loaded machine running sanitizer builds can take seconds to deliver.
  bool RunUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    if (done()) return true;
    Until until{done, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds), this};
    Reference<Common::Callback, false> listener(CreateListener(kNotifyTick, &until, Until::Check));
    // Ends the wait on time also when no tick comes.
    const Deadline deadline(*mApp, milliseconds);
    mApp->Run();
    return done();
  }

  /// Runs the main loop for a while, for tests that expect nothing to happen.
  void RunFor(int milliseconds) {
    RunUntil([] { return false; }, milliseconds);
  }

  /// Runs xdotool with the arguments and waits for it; true when it succeeded.
  bool XDoTool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>("xdotool")};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) {
      ADD_FAILURE() << "xdotool could not start";
      return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  /// Gives the keyboard to an X window and waits until the client hears of it.
  bool Focus(System::Window& window) {
    XSetInputFocus(mPeer, GetXWindow(window), RevertToPointerRoot, CurrentTime);
    XSync(mPeer, False);
    return RunUntil([&] { return mClient.Has("focus"); });
  }

  /// Waits until the server has carried out what the application's
  /// connection and the test's own have sent. A round trip on the test's
  /// connection alone says nothing of the application's requests, which the
  /// server may take after it.
  void SyncServer() {
    if (Connection::IsAwake()) XSync(Connection::GetInstance().GetDisplay(), False);
    XSync(mPeer, False);
  }

  /// The pointer's root position as the server has it.
  Point<int> QueryPointer() {
    ::Window root = 0;
    ::Window child = 0;
    Point<int> where;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    XQueryPointer(mPeer, mRoot, &root, &child, &where.x, &where.y, &x, &y, &mask);
    return where;
  }

  /// The events of the test's own windows.
  virtual void OnPeerEvent(XEvent&) {}

  RecordingClient mClient;
  Display* mPeer = nullptr;
  ::Window mRoot = 0;
  std::vector<Reference<System::Window>> mWindows;

 private:
  struct Until {
    const std::function<bool()>& done;
    std::chrono::steady_clock::time_point deadline;
    WindowTest* test;
    static void Check(void* user) {
      auto& until = *static_cast<Until*>(user);
      // Round trips of the test's own leave events queued where poll cannot see them.
      OnPeerReadable(until.test);
      if (until.done() || std::chrono::steady_clock::now() > until.deadline) until.test->mApp->Quit();
    }
  };

  /// A timer of its own that quits the main loop once, after a time.
  class Deadline {
   public:
    Deadline(App& app, int milliseconds) : mApp(app), mFD(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
      if (mFD < 0) return;
      itimerspec when{};
      when.it_value.tv_sec = milliseconds / 1000;
      when.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L + 1;
      timerfd_settime(mFD, 0, &when, nullptr);
      mApp.AddWatch(mFD, this, OnExpired);
    }
    ~Deadline() {
      if (mFD < 0) return;
      mApp.RemoveWatch(mFD);
      close(mFD);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

   private:
    static void OnExpired(void* user) {
      auto& deadline = *static_cast<Deadline*>(user);
      deadline.mApp.RemoveWatch(deadline.mFD);
      deadline.mApp.Quit();
    }
    App& mApp;
    int mFD;
  };

  static void OnPeerReadable(void* user) {
    auto& test = *static_cast<WindowTest*>(user);
    while (XPending(test.mPeer)) {
      XEvent event;
      XNextEvent(test.mPeer, &event);
      test.OnPeerEvent(event);
    }
  }

  /// The test's connection; a server starting over turns it away for a moment.
  static Display* OpenDisplay() {
    for (int attempt = 1;; ++attempt) {
      errno = 0;
      if (Display* display = XOpenDisplay(nullptr)) return display;
      if ((errno != EAGAIN && errno != ECONNRESET) || attempt == 10) return nullptr;
      usleep(20000);
    }
  }

  /// On a server shared with other processes (no private one started), waits
  /// for their window tests to finish. The lock is on the folder of the local
  /// servers' sockets, which exists already: a lock file of our own would
  /// stay behind, as removing it while another process waits on it would
  /// break the turn.
  void TakeServerTurn() {
    if (mServer->IsRunning()) return;
    mTurn = open("/tmp/.X11-unix", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mTurn >= 0) flock(mTurn, LOCK_EX);
  }

  int mTurn = -1;
  std::unique_ptr<PrivateServer> mServer;
  // Below the test runner's limit of 120 s.
  HangWatch mHangWatch{std::chrono::seconds(100)};
};

}  // namespace Vantor::System::Linux
