#pragma once

#include "framework/core/ArrayView.h"

#include <string>

// Byte strings as the codecs take and give them, and patterns to fill them.

namespace Vantor::GLX::Testing {

/// The bytes of text, for the tests without a folder.
inline ArrayViewOfType<const unsigned char> Bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())};
}

inline std::string AsString(ArrayViewOfType<const unsigned char> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

/// count bytes that vary in every direction, different for every seed, with
/// runs a compressor finds.
inline std::string Pattern(unsigned int count, unsigned int seed = 1) {
  std::string bytes(count, '\0');
  unsigned int state = seed * 2654435761u;
  for (unsigned int i = 0; i < count; ++i) {
    if (i % 7 == 0) state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>((state >> 24) + i / 64);
  }
  return bytes;
}

}  // namespace Vantor::GLX::Testing
