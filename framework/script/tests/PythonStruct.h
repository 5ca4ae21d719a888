#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace Vantor::VM::Testing {

/// What python3's struct.pack gives for the format and the values (written
/// as Python), the reference the byte layouts are checked against.
inline std::vector<unsigned char> Packed(const std::string& format, const std::string& values) {
  const std::string command =
      "python3 -c \"import struct,sys; sys.stdout.buffer.write(struct.pack('" + format + "'," + values + "))\"";
  std::vector<unsigned char> bytes;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return bytes;
  for (int c; (c = std::fgetc(pipe)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
  EXPECT_EQ(pclose(pipe), 0) << command;
  return bytes;
}

}  // namespace Vantor::VM::Testing
