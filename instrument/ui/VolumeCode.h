#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

namespace Plexa::Nimbus {

/// The volume code of a product name: the Key32 of its bytes (each added as a
/// signed 8-bit value, as every key of a narrow name is) written as eight
/// lower-case hexadecimal digits, least significant byte first. "abc" has the
/// key 0x0B885C8B and the code "8b5c880b". Creating a product and publishing
/// its content both name the volume by this code; one function keeps a name
/// with bytes above 127 from giving two codes.
inline Vantor::CString MakeVolumeCode(Vantor::CStringView name) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const unsigned int key = Vantor::Key32(name).GetValue();
  Vantor::CString code;
  for (unsigned int byte = 0; byte < 4; ++byte) {
    const unsigned int value = key >> (8 * byte) & 0xFFu;
    code.Append(kDigits[value >> 4]);
    code.Append(kDigits[value & 15]);
  }
  return code;
}

}  // namespace Plexa::Nimbus
