// kerf_with_home COMMAND [ARGUMENT...]
// Runs the command in a home folder of its own, removed once the command has ended, and ends as the
// command did: for the tests that are scripts.

#include "framework/testing/home/PrivateHome.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kerf_with_home COMMAND [ARGUMENT...]\n");
    return 2;
  }
  if (std::getenv(Vantor::Testing::kTestHomeVariable)) {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
  }
  const std::string home = Vantor::Testing::MakePrivateHome();
  if (home.empty()) return 1;
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  if (child < 0) {
    std::perror("kerf_with_home: fork");
    Vantor::Testing::RemovePrivateHome(home);
    return 1;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  Vantor::Testing::RemovePrivateHome(home);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
