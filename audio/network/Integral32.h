#pragma once

#include <bit>
#include <cstdint>

namespace DSP {

/// A 32-bit value cell: a signed integer or a float, without a tag. The key
/// or parameter a cell belongs to fixes which reading applies (BufferSize is
/// an integer, SampleRate a float). Copied by value; cells are equal when
/// their bits are.
class Integral32 {
 public:
  constexpr Integral32() noexcept = default;
  constexpr Integral32(std::int32_t value) noexcept : mBits(static_cast<std::uint32_t>(value)) {}
  constexpr Integral32(float value) noexcept : mBits(std::bit_cast<std::uint32_t>(value)) {}

  static constexpr Integral32 FromBits(std::uint32_t bits) noexcept {
    Integral32 cell;
    cell.mBits = bits;
    return cell;
  }

  constexpr std::int32_t GetInt() const noexcept { return static_cast<std::int32_t>(mBits); }
  constexpr float GetFloat() const noexcept { return std::bit_cast<float>(mBits); }
  constexpr std::uint32_t GetBits() const noexcept { return mBits; }

  constexpr bool operator==(const Integral32&) const noexcept = default;

 private:
  std::uint32_t mBits = 0;
};

}  // namespace DSP
