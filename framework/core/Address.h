#pragma once

#include "framework/core/Key.h"
#include "framework/core/TypeIndex.h"

#include <compare>
#include <cstdint>

namespace Vantor {

/// Key of a typed entry: the run-time type index of the value type in the high
/// 32 bits, the Key32 of the name in the low 32 bits. Compared as one unsigned
/// number, so entries sorted by address group by type first, then by name.
class Address {
 public:
  constexpr Address() noexcept = default;
  constexpr explicit Address(std::uint64_t value) noexcept : mValue(value) {}
  constexpr Address(unsigned int typeIndex, Key32 key) noexcept
      : mValue((static_cast<std::uint64_t>(typeIndex) << 32) | key.GetValue()) {}

  /// The address of a value of type T under the name key.
  template <class T>
  static Address Of(Key32 key) noexcept {
    return {Detail::TypeIndexOf<T>(), key};
  }

  constexpr std::uint64_t GetValue() const noexcept { return mValue; }
  constexpr unsigned int GetTypeIndex() const noexcept { return static_cast<unsigned int>(mValue >> 32); }
  constexpr Key32 GetKey() const noexcept { return Key32{static_cast<unsigned int>(mValue)}; }

  constexpr bool operator==(const Address&) const noexcept = default;
  constexpr auto operator<=>(const Address&) const noexcept = default;

 private:
  std::uint64_t mValue = Key32::kEmpty;
};

}  // namespace Vantor
