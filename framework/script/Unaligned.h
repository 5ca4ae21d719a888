#pragma once

#include <cstring>

// Reads and writes of values at any byte address: the script machine's stacks, frames and layout records
// pack values without alignment.

namespace Vantor::VM::Detail {

template <class T>
T Load(const unsigned char* at) noexcept {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

template <class T>
void Store(unsigned char* at, const T& value) noexcept {
  std::memcpy(at, &value, sizeof(T));
}

/// A little-endian 16-bit field.
inline unsigned int ReadU16(const unsigned char* at) noexcept { return at[0] | (at[1] << 8); }

}  // namespace Vantor::VM::Detail
