#pragma once

#include "framework/system/tests/UnblockedSpawn.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace Vantor::System::Linux {

/// A desktop tool (xclip, xrdb, xrandr) the tests run beside themselves:
/// found on PATH, fed input on its standard input, its output collected.
/// One still running at the end is stopped.
class DesktopProgram {
 public:
  DesktopProgram() = default;
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;
  ~DesktopProgram() {
    if (mPid > 0 && !HasExited()) kill(mPid, SIGTERM);
    Wait();
    if (mOutput >= 0) close(mOutput);
  }

  /// Starts it; false when it cannot start. input is written before this
  /// returns, so a program that reads it all first must be reading.
  bool Start(const std::vector<std::string>& arguments, const std::string& input = std::string()) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const UnblockedSpawn attributes;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const bool started = posix_spawnp(&mPid, argv[0], &actions, attributes.Get(), argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    mOutput = out[0];
    if (!started) mPid = 0;
    for (std::size_t done = 0; started && done < input.size();) {
      const ssize_t count = write(in[1], input.data() + done, input.size() - done);
      if (count <= 0) break;
      done += static_cast<std::size_t>(count);
    }
    close(in[1]);
    return started;
  }

  /// Whether it has ended, reaping it when it has.
  bool HasExited() {
    if (mPid <= 0 || mReaped) return true;
    if (waitpid(mPid, &mStatus, WNOHANG) != mPid) return false;
    mReaped = true;
    return true;
  }

  /// Waits for its end; true when it exited with 0.
  bool Wait() {
    if (mPid > 0 && !mReaped) {
      while (waitpid(mPid, &mStatus, 0) < 0 && errno == EINTR) {
      }
      mReaped = true;
    }
    return mPid > 0 && WIFEXITED(mStatus) && WEXITSTATUS(mStatus) == 0;
  }

  /// What it printed; read after its end.
  std::string ReadOutput() {
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(mOutput, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(count));
    return text;
  }

  /// Runs it to its end; true when it exited with 0.
  static bool Run(const std::vector<std::string>& arguments, const std::string& input = std::string()) {
    DesktopProgram program;
    return program.Start(arguments, input) && program.Wait();
  }

 private:
  pid_t mPid = 0;
  int mOutput = -1;
  int mStatus = 0;
  bool mReaped = false;
};

}  // namespace Vantor::System::Linux
