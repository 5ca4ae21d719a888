#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Chrona::Testing {

/// The script that computes the tests' reference figures with numpy.
inline std::string ReferenceScript() { return KERF_CHRONA_TEST_DATA "/chrona_reference.py"; }

/// Runs chrona_reference.py with arguments; its standard output, or empty
/// with a failure when it does not exit cleanly.
inline std::string RunReference(const std::string& arguments) {
  const std::string command = "/usr/bin/python3 '" + ReferenceScript() + "' " + arguments;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return std::string();
  }
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << "python3 with numpy runs " << command;
  return output;
}

template <class T>
void WriteValues(const std::string& path, const T* values, std::size_t count) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(values), count * sizeof(T));
}

template <class T>
std::vector<T> ReadValues(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<T> values(bytes.size() / sizeof(T));
  std::copy(bytes.begin(), bytes.begin() + values.size() * sizeof(T), reinterpret_cast<char*>(values.data()));
  return values;
}

}  // namespace Chrona::Testing
