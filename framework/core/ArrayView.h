#pragma once

#include "framework/core/Assert.h"

#include <cstring>
#include <cwchar>
#include <type_traits>

namespace Vantor {

/// Non-owning {pointer, size} view of elements; most functions that only read
/// text or bytes take one. A view must not outlive the elements it shows, and
/// a view of a string does not include the terminator. The sanitizer build
/// checks element access (VANTOR_ASSERT).
template <class T>
class ArrayViewOfType {
 public:
  constexpr ArrayViewOfType() noexcept = default;
  constexpr ArrayViewOfType(T* data, unsigned int size) noexcept : mData(data), mSize(size) {}

  /// View of a zero-terminated text.
  ArrayViewOfType(T* text) noexcept
    requires(std::is_same_v<std::remove_const_t<T>, char> || std::is_same_v<std::remove_const_t<T>, wchar_t>)
      : mData(text), mSize(text ? Length(text) : 0) {}

  /// A view of mutable elements is also a view of constant ones.
  constexpr operator ArrayViewOfType<const T>() const noexcept
    requires(!std::is_const_v<T>)
  {
    return {mData, mSize};
  }

  constexpr T* GetData() const noexcept { return mData; }
  constexpr unsigned int GetSize() const noexcept { return mSize; }
  constexpr bool Empty() const noexcept { return mSize == 0; }
  constexpr T& operator[](unsigned int index) const noexcept {
    VANTOR_ASSERT(index < mSize);
    return mData[index];
  }
  constexpr T* begin() const noexcept { return mData; }
  constexpr T* end() const noexcept { return mData + mSize; }

 private:
  static unsigned int Length(const char* text) noexcept { return static_cast<unsigned int>(std::strlen(text)); }
  static unsigned int Length(const wchar_t* text) noexcept { return static_cast<unsigned int>(std::wcslen(text)); }

  T* mData = nullptr;
  unsigned int mSize = 0;
};

using CStringView = ArrayViewOfType<const char>;
using WStringView = ArrayViewOfType<const wchar_t>;

}  // namespace Vantor
