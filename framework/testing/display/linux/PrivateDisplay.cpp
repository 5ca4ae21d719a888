#include "framework/testing/display/PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace Vantor::Testing {
namespace {

// The shell keeps the server while its standard input, the process's pipe,
// stays open; the server writes its number on descriptor 3 once it listens.
// Without -noreset the server would reset whenever its last client left and
// turn the next connection away meanwhile. A server busy with a client that
// stopped reading may never see the ask to end: after 5 s it is ended.
constexpr const char* kKeeper =
    "Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset </dev/null >/dev/null 2>&1 &\n"
    "exec 3>&-\n"
    "while read -r _; do :; done\n"
    "kill $! 2>/dev/null\n"
    "for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 $! 2>/dev/null || break; sleep 0.5; done\n"
    "kill -9 $! 2>/dev/null\n"
    "wait\n";

/// Whether a call that answers an error number succeeded; says on stderr what failed and why when not.
bool Succeeded(int error, const char* doing) {
  if (error == 0) return true;
  std::fprintf(stderr, "private display: %s: %s\n", doing, std::strerror(error));
  return false;
}

/// The keeper's descriptors: the keep pipe's end as its input, the ready pipe's as 3, its output to /dev/null.
bool ArrangeKeeperFiles(posix_spawn_file_actions_t& actions, const int keep[2], const int ready[2]) {
  // The keeper outlives this process until its server has ended; holding this process's output, it would
  // keep a test runner that reads that output to its end waiting as long.
  return Succeeded(posix_spawn_file_actions_adddup2(&actions, keep[0], 0), "giving the keeper its input") &&
         Succeeded(posix_spawn_file_actions_adddup2(&actions, ready[1], 3), "giving the keeper descriptor 3") &&
         Succeeded(posix_spawn_file_actions_addclose(&actions, keep[1]), "closing the keep pipe's end") &&
         Succeeded(posix_spawn_file_actions_addclose(&actions, ready[0]), "closing the ready pipe's end") &&
         Succeeded(posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0), "opening /dev/null") &&
         Succeeded(posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0), "opening /dev/null");
}

/// Starts the keeper with its descriptors arranged; false, said on stderr, when it could not.
bool SpawnKeeper(const int keep[2], const int ready[2]) {
  posix_spawn_file_actions_t actions;
  if (!Succeeded(posix_spawn_file_actions_init(&actions), "preparing the keeper's descriptors")) return false;
  const char* argv[] = {"sh", "-c", kKeeper, nullptr};
  pid_t keeper = 0;
  const bool spawned =
      ArrangeKeeperFiles(actions, keep, ready) &&
      Succeeded(posix_spawn(&keeper, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ),
                "starting /bin/sh for Xvfb");
  posix_spawn_file_actions_destroy(&actions);
  return spawned;
}

}  // namespace

std::string ReadServerLine(int fd) {
  std::string line;
  for (pollfd wait{fd, POLLIN, 0}; poll(&wait, 1, 20000) > 0;) {
    char c = 0;
    if (read(fd, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

std::string StartPrivateDisplay(bool inherited) {
  int keep[2];
  int ready[2];
  if (!Succeeded(pipe2(keep, inherited ? 0 : O_CLOEXEC) != 0 ? errno : 0, "making the keep pipe")) return {};
  if (!Succeeded(pipe2(ready, O_CLOEXEC) != 0 ? errno : 0, "making the ready pipe")) {
    close(keep[0]);
    close(keep[1]);
    return {};
  }
  const bool spawned = SpawnKeeper(keep, ready);
  close(keep[0]);
  close(ready[1]);
  const std::string number = spawned ? ReadServerLine(ready[0]) : std::string();
  close(ready[0]);
  // The keeper is never waited for: it ends after this process.
  if (number.empty()) close(keep[1]);
  return number;
}

namespace {

bool StartIfAsked() {
  const char* asked = std::getenv(kTestDisplayVariable);
  if (!asked || std::strcmp(asked, "private") != 0) return false;
  const std::string number = StartPrivateDisplay(false);
  if (number.empty()) {
    std::fprintf(stderr, "no virtual X server of the test's own: Xvfb did not start\n");
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv(kTestDisplayVariable, "started", 1);
  return true;
}

}  // namespace
}  // namespace Vantor::Testing

// Asked for by every test program (kerf_unit_registrations), so that the
// server starts before main.
extern "C" {
extern const bool kerf_private_display;
const bool kerf_private_display = Vantor::Testing::StartIfAsked();
}
