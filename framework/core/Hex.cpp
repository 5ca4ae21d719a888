/*
 * Converts bytes to hexadecimal text through a digit string and back through a per-character
 * lookup that reports failure with a sentinel.
 */
#include "framework/core/Hex.h"

#include "framework/core/ByteTables.h"

namespace Vantor::Data {
namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr int kNotADigit = -1;

// Maps one character to 0..15, so 'f' gives 15, or to kNotADigit. The cast to unsigned char keeps
// the table index from going negative where char is signed.
int GetDigitValue(char character) noexcept {
  unsigned char folded = Vantor::Detail::kLowerCase[static_cast<unsigned char>(character)];
  if (folded >= '0' && folded <= '9') return folded - '0';
  if (folded >= 'a' && folded <= 'f') return folded - 'a' + 10;
  return kNotADigit;
}

}  // namespace

CString BytesToHex(ArrayViewOfType<const unsigned char> bytes, bool upperCase) {
  // Two characters per byte would wrap the 32-bit size.
  if (bytes.GetSize() > Vantor::Detail::ArrayCore::kMaxSize / 2) Vantor::Detail::ArrayCore::TooLarge(bytes.GetSize());
  const char* digits = upperCase ? kUpperDigits : kLowerDigits;
  CString text(bytes.GetSize() * 2);
  for (unsigned int i = 0; i < bytes.GetSize(); ++i) {
    // The byte 0xAF splits into indices 10 and 15, giving "af" or "AF".
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 0x0F];
  }
  return text;
}

Array<unsigned char> HexToBytes(CStringView text) {
  Array<unsigned char> bytes(text.GetSize() / 2);
  for (unsigned int i = 0; i < bytes.GetSize(); ++i) {
    int high = GetDigitValue(text[2 * i]);
    int low = GetDigitValue(text[2 * i + 1]);
    // One bad pair abandons the bytes already converted, so callers never get a partial result.
    if (high == kNotADigit || low == kNotADigit) return {};
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace Vantor::Data
