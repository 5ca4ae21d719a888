// kerf_with_display COMMAND [ARGUMENT...]
// Runs the command on a virtual X server of its own, which ends once the
// command and every program it started have ended: for the tests that are
// scripts.

#include "framework/testing/display/PrivateDisplay.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kerf_with_display COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const std::string number = Vantor::Testing::StartPrivateDisplay(true);
  if (number.empty()) {
    std::fprintf(stderr, "kerf_with_display: Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv(Vantor::Testing::kTestDisplayVariable, "started", 1);
  execvp(argv[1], argv + 1);
  std::perror(argv[1]);
  return 127;
}
