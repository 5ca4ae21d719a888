#include "framework/system/tests/WindowFixture.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Vantor::System::Linux {
namespace {

using Strings = std::vector<std::string>;

/// The entry program as a child process whose output the test reads line by line.
class EntryProcess {
 public:
  EntryProcess() {
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    // Started as from a shell: no signal blocked, none ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(KERF_ENTRY_PROGRAM), nullptr};
    if (posix_spawn(&mPid, KERF_ENTRY_PROGRAM, &actions, &attributes, argv, environ) != 0) mPid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    mOutput = pipe[0];
  }

  ~EntryProcess() {
    if (mPid > 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
    if (mOutput >= 0) close(mOutput);
  }

  bool IsRunning() const noexcept { return mPid > 0; }
  void Signal(int signal) const { kill(mPid, signal); }

  /// The next line of output; false when none came in time or the output ended.
  bool ReadLine(std::string& line, int milliseconds = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      const std::size_t end = mPending.find('\n');
      if (end != std::string::npos) {
        line = mPending.substr(0, end);
        mPending.erase(0, end + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{mOutput, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[512];
      const ssize_t count = read(mOutput, buffer, sizeof buffer);
      if (count <= 0) {
        mEnded = true;
        return false;
      }
      mPending.append(buffer, static_cast<std::size_t>(count));
    }
  }

  /// Waits for "ready <window>"; the editor's X window, 0 when it never came.
  unsigned long WaitUntilReady() {
    std::string line;
    while (ReadLine(line))
      if (line.rfind("ready ", 0) == 0) return std::stoul(line.substr(6));
    return 0;
  }

  /// Reads the output to its end and waits for the exit; the lines read. A
  /// program still running after 20 s is killed.
  Strings Finish(int& status) {
    Strings lines;
    std::string line;
    while (ReadLine(line)) lines.push_back(line);
    if (!mEnded) {
      Signal(SIGKILL);
      lines.push_back("still running");
    }
    status = -1;
    if (waitpid(mPid, &status, 0) == mPid) mPid = -1;
    return lines;
  }

 private:
  pid_t mPid = -1;
  int mOutput = -1;
  std::string mPending;
  /// The output reached its end: the program closed it or exited.
  bool mEnded = false;
};

class ApplicationEntryTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    // The child's window goes away under the test's queries.
    mPreviousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  void TearDown() override {
    if (mPreviousHandler) XSetErrorHandler(mPreviousHandler);
    WindowTest::TearDown();
  }

  /// Gives the child's window the keyboard, as a click on it would.
  void Focus(unsigned long window) {
    XSetInputFocus(mPeer, window, RevertToPointerRoot, CurrentTime);
    XSync(mPeer, False);
  }

  int MapState(unsigned long window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(mPeer, window, &attributes)) return -1;
    return attributes.map_state;
  }

  /// The call log of a run from start to the end of the loop, teardown and exit included.
  static Strings Run(std::initializer_list<const char*> ending) {
    Strings log{"OnConfigure",           "OnCreate",    "OnInit", "OnSetIO 0 2", "OnSetBufferSize 512",
                "OnSetSampleRate 44100", "OnOpenEditor"};
    log.insert(log.end(), ending.begin(), ending.end());
    log.insert(log.end(), {"OnCloseEditor", "OnDeinit", "released"});
    return log;
  }

  int (*mPreviousHandler)(Display*, XErrorEvent*) = nullptr;
};

TEST_F(ApplicationEntryTest, ControlCommaRunsPreferencesAndControlQQuitsInOrder) {
  EntryProcess program;
  ASSERT_TRUE(program.IsRunning());
  const unsigned long window = program.WaitUntilReady();
  ASSERT_NE(window, 0u) << "the editor never showed";
  Focus(window);
  ASSERT_TRUE(XDoTool({"key", "ctrl+comma", "ctrl+q"}));
  int status = 0;
  const Strings log = program.Finish(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(log, Run({"notify 3", "Preferences"}));
}

TEST_F(ApplicationEntryTest, ControlHHidesTheEditorAndSigtermEndsTheRunInOrder) {
  EntryProcess program;
  ASSERT_TRUE(program.IsRunning());
  const unsigned long window = program.WaitUntilReady();
  ASSERT_NE(window, 0u) << "the editor never showed";
  EXPECT_EQ(MapState(window), IsViewable);
  Focus(window);
  ASSERT_TRUE(XDoTool({"key", "ctrl+h"}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (MapState(window) == IsViewable && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(MapState(window), IsUnmapped) << "the editor is hidden";

  program.Signal(SIGTERM);
  int status = 0;
  const Strings log = program.Finish(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(log, Run({}));
}

}  // namespace
}  // namespace Vantor::System::Linux
