#pragma once

#include "framework/core/ArrayView.h"
#include "shell/tests/ShellTesting.h"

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

using ORV::Testing::RunPython;
using ORV::Testing::RunTool;

/// djb2 in python, the fixture the framework's keys are checked against:
/// each argument and its key in hexadecimal, one a line, in ascending key order.
inline const char* const kDjb2Program = R"(import sys
def key(s):
    h = 5381
    for b in s.encode():
        h = (h * 33 + b) & 0xFFFFFFFF
    return h
for n in sorted(sys.argv[1:], key=key):
    print("%s %08X" % (n, key(n)))
)";

}  // namespace Plexa::Testing
