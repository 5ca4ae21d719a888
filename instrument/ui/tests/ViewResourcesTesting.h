#pragma once

#include "framework/core/ArrayView.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// What the tests of the views' embedded files share: their source folder
// and its files as bytes.

namespace Plexa::Testing {

inline const std::string kResourceFolder = PLEXA_RESOURCE_DIR;

inline std::string SourceBytes(const std::string& name) {
  std::ifstream file(kResourceFolder + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string Narrow(Vantor::WStringView text) {
  std::string narrow;
  for (wchar_t c : text) narrow += static_cast<char>(c);
  return narrow;
}

/// What a shell command prints.
inline std::string RunTool(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

}  // namespace Plexa::Testing
