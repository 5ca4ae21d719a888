#pragma once

#include "framework/core/Array.h"

#include <cstring>
#include <type_traits>

namespace Vantor::VM::Detail {

// The value stack is a byte array: values are packed at its top without
// alignment, 1 byte for UInt8, 4 for Int32, Float32 and Key32, 8 for an
// object reference (which owns one count) or an address. The last argument
// of a call lies on top.

using ValueStack = Array<unsigned char>;

/// Takes the value on top of the stack off it.
template <class T>
requires std::is_trivially_copyable_v<T> T Pop(ValueStack& stack)
noexcept {
  T value;
  const unsigned int top = stack.GetSize() - sizeof(T);
  std::memcpy(&value, stack.GetData() + top, sizeof(T));
  stack.Shrink(sizeof(T));
  return value;
}

/// Puts a value on top of the stack.
template <class T>
requires std::is_trivially_copyable_v<T>
void Push(ValueStack& stack, const T& value) {
  const unsigned int top = stack.GetSize();
  stack.SetSizeForOverwrite(top + sizeof(T));
  std::memcpy(stack.GetData() + top, &value, sizeof(T));
}

}  // namespace Vantor::VM::Detail
