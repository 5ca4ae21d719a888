#include "framework/system/BitmapInfo.h"

namespace Vantor::System::Common {

bool GetPixelBufferLength(const BitmapInfo& info, unsigned long long& length) noexcept {
  if (info.format < 0 || info.format >= static_cast<int>(sizeof kBPP)) return false;
  // Formed without wrapping: a 32-bit product of a large description can come out as the length of a small
  // buffer, which an upload of the described pixels then reads far beyond.
  unsigned long long product = kBPP[info.format];
  for (const int factor : {info.width, info.height, info.density, info.density})
    if (factor < 0 || __builtin_mul_overflow(product, static_cast<unsigned long long>(factor), &product)) return false;
  length = product;
  return true;
}

bool VerifyBitmap(const BitmapInfo& info, const ArrayViewOfType<const unsigned char>& bytes) noexcept {
  unsigned long long length = 0;
  return GetPixelBufferLength(info, length) && length == bytes.GetSize();
}

}  // namespace Vantor::System::Common
