#include "audio/dsp/Constants.h"

#include <bit>
#include <cstdint>

namespace DSP::Detail {

namespace {

using V4 = Vantor::Vec::TypeV4;

constexpr V4 SplatBits(std::uint32_t bits) noexcept {
  const float value = std::bit_cast<float>(bits);
  return V4{value, value, value, value};
}

}  // namespace

// By bit pattern where the value is a rounded fraction, so no compiler's
// rounding of a decimal literal can move it.
alignas(16) constinit const V4 Constants<V4>::f_one = SplatBits(0x3F800000u);
alignas(16) constinit const V4 Constants<V4>::f_minus_one = SplatBits(0xBF800000u);
alignas(16) constinit const V4 Constants<V4>::f_two = SplatBits(0x40000000u);
alignas(16) constinit const V4 Constants<V4>::f_four = SplatBits(0x40800000u);
alignas(16) constinit const V4 Constants<V4>::f_rcp_three = SplatBits(0x3EAAAAABu);
alignas(16) constinit const V4 Constants<V4>::f_rcp_four = SplatBits(0x3E800000u);
alignas(16) constinit const V4 Constants<V4>::f_rcp_twelve = SplatBits(0x3DAAAAABu);
alignas(16) constinit const V4 Constants<V4>::f_tenthousand = SplatBits(0x461C4000u);

}  // namespace DSP::Detail
