#pragma once

#include "framework/system/tests/UnblockedSpawn.h"
#include "framework/testing/display/PrivateDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace Vantor::System::Linux {

/// A virtual X server for one test: its pointer, keyboard and stacking are
/// the test's alone, so the windows of tests running beside it cannot take
/// its input. Where Xvfb cannot start, DISPLAY is left as it was.
class PrivateServer {
 public:
  /// Screen 0 of the size and depth screen gives ("1280x800x24").
  explicit PrivateServer(const char* screen = "1280x800x24") {
    if (TakeProcessServer(screen)) return;
    int ready[2];
    if (pipe(ready) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string fd = std::to_string(ready[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                          "-noreset", nullptr};
    // Under a running App, or the server would never see the SIGTERM that ends it.
    const UnblockedSpawn attributes;
    const bool spawned =
        posix_spawnp(&mServer, "Xvfb", &actions, attributes.Get(), const_cast<char* const*>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    const std::string number = spawned ? Vantor::Testing::ReadServerLine(ready[0]) : std::string();
    close(ready[0]);
    if (number.empty()) {
      Stop();
      return;
    }
    if (const char* old = getenv("DISPLAY")) mOldDisplay = old;
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  ~PrivateServer() {
    if (mServer <= 0) return;
    if (mOldDisplay.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", mOldDisplay.c_str(), 1);
    Stop();
  }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  /// Whether the server listens, DISPLAY naming it.
  bool IsRunning() const noexcept { return mServer > 0 || mTaken; }

 private:
  /// A test process started by CTest has a server of its own already, which
  /// no test has used yet: the first server asked for of its screen is that one.
  bool TakeProcessServer(const char* screen) {
    const char* state = getenv(Vantor::Testing::kTestDisplayVariable);
    if (!state || std::strcmp(state, "started") != 0 || std::strcmp(screen, "1280x800x24") != 0) return false;
    setenv(Vantor::Testing::kTestDisplayVariable, "taken", 1);
    mTaken = true;
    return true;
  }
  /// Asks the server to end, and ends it when it has not after 5 seconds:
  /// a server busy with a client that stopped reading may never see the ask.
  void Stop() {
    if (mServer <= 0) return;
    kill(mServer, SIGTERM);
    for (int waited = 0; waited < 500 && !HasEnded(); ++waited) usleep(10000);
    if (!HasEnded()) {
      kill(mServer, SIGKILL);
      while (waitpid(mServer, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    mServer = 0;
  }
  bool HasEnded() const {
    pid_t ended = 0;
    while ((ended = waitpid(mServer, nullptr, WNOHANG)) < 0 && errno == EINTR) {
    }
    return ended != 0;
  }

  pid_t mServer = 0;
  bool mTaken = false;
  std::string mOldDisplay;
};

}  // namespace Vantor::System::Linux
