#include "framework/system/BitmapInfo.h"

namespace Vantor::System::Common {

bool VerifyBitmap(const BitmapInfo& info, const ArrayViewOfType<const unsigned char>& bytes) noexcept {
  if (info.format < 0 || info.format >= static_cast<int>(sizeof kBPP)) return false;
  // Formed without wrapping: a 32-bit product of a large description can come out as the length of a small
  // buffer, which an upload of the described pixels then reads far beyond.
  unsigned long long length = kBPP[info.format];
  for (const int factor : {info.width, info.height, info.density, info.density})
    if (factor < 0 || __builtin_mul_overflow(length, static_cast<unsigned long long>(factor), &length)) return false;
  return length == bytes.GetSize();
}

}  // namespace Vantor::System::Common
