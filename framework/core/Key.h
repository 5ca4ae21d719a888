#pragma once

#include "framework/core/ArrayView.h"

#include <compare>

namespace Vantor {

/// A name reduced to a number. Every name looked up at run time (classes,
/// properties, styles, messages, resources) is a key.
template <class T = unsigned int>
class Key;

/// Key32: djb2 over the name (start 5381, h = h * 33 + c modulo 2^32). Narrow
/// text adds each byte as a signed 8-bit value, wide text each code point, so
/// ASCII names give the same key either way. The empty name (5381) means no key.
template <>
class Key<unsigned int> {
 public:
  static constexpr unsigned int kEmpty = 5381;

  constexpr Key() noexcept = default;
  constexpr explicit Key(unsigned int value) noexcept : mValue(value) {}
  constexpr Key(const char* name) noexcept : mValue(Hash(name)) {}
  constexpr Key(const wchar_t* name) noexcept : mValue(Hash(name)) {}
  constexpr Key(CStringView name) noexcept : mValue(Hash(name.GetData(), name.GetSize())) {}
  constexpr Key(WStringView name) noexcept : mValue(Hash(name.GetData(), name.GetSize())) {}

  constexpr unsigned int GetValue() const noexcept { return mValue; }
  constexpr bool IsEmpty() const noexcept { return mValue == kEmpty; }

  constexpr bool operator==(const Key&) const noexcept = default;
  constexpr auto operator<=>(const Key&) const noexcept = default;

 private:
  static constexpr unsigned int Add(unsigned int hash, char c) noexcept {
    return hash * 33u + static_cast<unsigned int>(static_cast<signed char>(c));
  }
  static constexpr unsigned int Add(unsigned int hash, wchar_t c) noexcept {
    return hash * 33u + static_cast<unsigned int>(c);
  }
  template <class C>
  static constexpr unsigned int Hash(const C* text) noexcept {
    unsigned int hash = kEmpty;
    for (; text && *text; ++text) hash = Add(hash, *text);
    return hash;
  }
  template <class C>
  static constexpr unsigned int Hash(const C* text, unsigned int size) noexcept {
    unsigned int hash = kEmpty;
    for (unsigned int i = 0; i < size; ++i) hash = Add(hash, text[i]);
    return hash;
  }

  unsigned int mValue = kEmpty;
};

/// A 64-bit key whose value its users compose.
template <>
class Key<unsigned long long> {
 public:
  constexpr Key() noexcept = default;
  constexpr explicit Key(unsigned long long value) noexcept : mValue(value) {}

  constexpr unsigned long long GetValue() const noexcept { return mValue; }

  constexpr bool operator==(const Key&) const noexcept = default;
  constexpr auto operator<=>(const Key&) const noexcept = default;

 private:
  unsigned long long mValue = 0;
};

using Key32 = Key<unsigned int>;
using Key64 = Key<unsigned long long>;

/// The lowest key, the start of key ranges.
inline constexpr Key32 kZeroKey{0u};

}  // namespace Vantor
