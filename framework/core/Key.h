#pragma once

#include "framework/core/ArrayView.h"

#include <compare>

namespace Vantor {

/// A name reduced to a number. Every name looked up at run time (classes,
/// properties, styles, messages, resources) is a key.
template <class T = unsigned int>
class Key;

namespace Detail {

/// djb2 over a name, for Key32. Free functions rather than members of the
/// Key32 specialisation: clang cannot evaluate a member template of an
/// explicit specialisation in a constant expression, and every constexpr
/// key needs one.
struct KeyHash {
  static constexpr unsigned int kStart = 5381;

  static constexpr unsigned int Add(unsigned int hash, char c) noexcept {
    return hash * 33u + static_cast<unsigned int>(static_cast<signed char>(c));
  }
  static constexpr unsigned int Add(unsigned int hash, wchar_t c) noexcept {
    return hash * 33u + static_cast<unsigned int>(c);
  }
  template <class C>
  static constexpr unsigned int Of(const C* text) noexcept {
    unsigned int hash = kStart;
    for (; text && *text; ++text) hash = Add(hash, *text);
    return hash;
  }
  /// From hash on: the key of a text that continues one whose key hash is.
  template <class C>
  static constexpr unsigned int Of(const C* text, unsigned int size, unsigned int hash = kStart) noexcept {
    unsigned int i = 0;
    // Four characters a step give the same sum, h * 33^4 + c0 * 33^3 + c1 *
    // 33^2 + c2 * 33 + c3, with one multiply on the carried chain instead of
    // four: long texts (script Strings) hash about three times faster.
    for (; i + 4 <= size; i += 4)
      hash = hash * kPower4 + Add(Add(Add(Add(0, text[i]), text[i + 1]), text[i + 2]), text[i + 3]);
    for (; i < size; ++i) hash = Add(hash, text[i]);
    return hash;
  }

 private:
  static constexpr unsigned int kPower4 = 33u * 33u * 33u * 33u;
};

}  // namespace Detail

/// Key32: djb2 over the name (start 5381, h = h * 33 + c modulo 2^32). Narrow
/// text adds each byte as a signed 8-bit value, wide text each code point, so
/// ASCII names give the same key either way. The empty name (5381) means no key.
template <>
class Key<unsigned int> {
 public:
  static constexpr unsigned int kEmpty = Detail::KeyHash::kStart;

  constexpr Key() noexcept = default;
  constexpr explicit Key(unsigned int value) noexcept : mValue(value) {}
  constexpr Key(const char* name) noexcept : mValue(Detail::KeyHash::Of(name)) {}
  constexpr Key(const wchar_t* name) noexcept : mValue(Detail::KeyHash::Of(name)) {}
  constexpr Key(CStringView name) noexcept : mValue(Detail::KeyHash::Of(name.GetData(), name.GetSize())) {}
  constexpr Key(WStringView name) noexcept : mValue(Detail::KeyHash::Of(name.GetData(), name.GetSize())) {}

  constexpr unsigned int GetValue() const noexcept { return mValue; }
  constexpr bool IsEmpty() const noexcept { return mValue == kEmpty; }

  constexpr bool operator==(const Key&) const noexcept = default;
  constexpr auto operator<=>(const Key&) const noexcept = default;

 private:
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
