/*
 * Draws eight bytes from the random device and spells them as hexadecimal text.
 */
#include "framework/core/file/UniqueName.h"

#include "framework/core/Conversions.h"
#include "framework/core/Hex.h"

#include <random>

namespace Vantor::File::Detail {

WString MakeUniqueName() {
  std::random_device source;
  unsigned char bytes[8];
  // The cast keeps a draw's low 8 bits: 0x1A2B gives 0x2B.
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(source());
  return ToWString(Data::BytesToHex({bytes, sizeof bytes}, false).GetView());
}

}  // namespace Vantor::File::Detail
