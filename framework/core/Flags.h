#pragma once

#include <cstdint>
#include <type_traits>

namespace Vantor {

/// A set of bit flags in one unsigned integer of 8, 32 or 64 bits, passed by
/// value. What each bit means belongs to the user.
template <class T>
class Flags {
  static_assert(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint32_t> ||
                std::is_same_v<T, std::uint64_t>);

 public:
  constexpr Flags() noexcept = default;
  constexpr explicit Flags(T bits) noexcept : mBits(bits) {}

  constexpr T GetBits() const noexcept { return mBits; }
  /// True when any bit of mask is set.
  constexpr bool Has(T mask) const noexcept { return (mBits & mask) != 0; }
  constexpr bool HasAll(T mask) const noexcept { return (mBits & mask) == mask; }
  constexpr bool Empty() const noexcept { return mBits == 0; }

  constexpr Flags& Set(T mask) noexcept {
    mBits = static_cast<T>(mBits | mask);
    return *this;
  }
  constexpr Flags& Set(T mask, bool on) noexcept { return on ? Set(mask) : Clear(mask); }
  constexpr Flags& Clear(T mask) noexcept {
    mBits = static_cast<T>(mBits & ~mask);
    return *this;
  }
  constexpr Flags& Toggle(T mask) noexcept {
    mBits = static_cast<T>(mBits ^ mask);
    return *this;
  }

  constexpr bool operator==(const Flags&) const noexcept = default;

 private:
  T mBits = 0;
};

}  // namespace Vantor
