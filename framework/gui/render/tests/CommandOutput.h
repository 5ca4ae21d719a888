#pragma once

#include <sys/wait.h>
#include <cstdio>
#include <string>

namespace Vantor::GLX::Testing {

/// The standard output of a shell command; status, when given, its exit
/// status (-1 when it did not run or did not exit).
inline std::string CommandOutput(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return output;
  }
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, count);
  const int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

}  // namespace Vantor::GLX::Testing
