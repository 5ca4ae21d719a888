#pragma once

// Shell commands in tests: the outside tools that check what the code wrote.
// Header only, so a test includes it without linking vantor_testing (whose
// counters replace the allocation hooks of the whole program).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace Vantor::Testing {

/// Runs a shell command and returns what it printed. The test fails when
/// the command does not end with 0 (setup installs every tool the tests use).
inline std::string RunTool(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  if (!pipe) return output;
  char buffer[4096];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return output;
}

/// Runs a shell command and returns what it printed, whatever its end; the
/// exit status goes to status (-1 when it did not run or did not exit), for
/// a test that expects a tool to refuse.
inline std::string CommandOutput(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return output;
  }
  char buffer[4096];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
  const int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

}  // namespace Vantor::Testing
