#pragma once

#include "framework/gui/library/LayoutData.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>

// Reading the Python models of the layout passes: each prints 32-bit floats
// as the 8 hex digits of their bits.

namespace Vantor::GLX::Testing {

inline std::uint32_t Hex(std::istream& in) {
  std::uint32_t value = 0;
  in >> std::hex >> value >> std::dec;
  return value;
}

inline float Float(std::istream& in) { return std::bit_cast<float>(Hex(in)); }

/// The output of the model script of the test data with its arguments.
inline std::string RunModel(const std::string& script, const std::string& arguments) {
  const std::string command = "/usr/bin/python3 '" KERF_LAYOUT_TEST_DATA "/" + script + "' " + arguments;
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) != 0;) output.append(buffer, read);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return output;
}

/// A record's results as bits, so a test compares them exactly.
struct Bits {
  std::uint32_t flow, flex, width, height;
  bool reflow;
  bool operator==(const Bits&) const = default;
};

inline Bits BitsOf(const Detail::LayoutData& record) {
  return {std::bit_cast<std::uint32_t>(record.flow_sum), std::bit_cast<std::uint32_t>(record.flex_sum),
          std::bit_cast<std::uint32_t>(record.measured_size.width),
          std::bit_cast<std::uint32_t>(record.measured_size.height), record.reflow};
}

inline std::ostream& operator<<(std::ostream& out, const Bits& bits) {
  return out << std::bit_cast<float>(bits.flow) << " " << std::bit_cast<float>(bits.flex) << " "
             << std::bit_cast<float>(bits.width) << " x " << std::bit_cast<float>(bits.height) << " reflow "
             << bits.reflow;
}

/// One node line of a model: what the node is made of, and its record after the passes.
struct ModelNode {
  unsigned int depth = 0, index = 0;
  unsigned char align = 0;
  bool creflow = false;
  Size content;
  Detail::CStyle::Block limits;
  Bits record{};
};

/// Reads the fields up to and with the record; the stream fails on a malformed line.
inline ModelNode ReadNode(std::istream& line) {
  ModelNode node;
  unsigned int align = 0, creflow = 0, reflow = 0;
  line >> node.depth >> node.index >> align >> creflow;
  node.align = static_cast<unsigned char>(align);
  node.creflow = creflow != 0;
  node.content = {Float(line), Float(line)};
  Detail::CStyle::Block& limits = node.limits;
  limits.margin = {Float(line), Float(line), Float(line), Float(line)};
  limits.padding = {Float(line), Float(line), Float(line), Float(line)};
  limits.minimum = {Float(line), Float(line)};
  limits.maximum = {Float(line), Float(line)};
  limits.scale = Float(line);
  std::string equals;
  line >> equals;
  node.record = {Hex(line), Hex(line), Hex(line), Hex(line), false};
  line >> reflow;
  node.record.reflow = reflow != 0;
  if (equals != "=") line.setstate(std::ios::failbit);
  return node;
}

}  // namespace Vantor::GLX::Testing
