#include "framework/core/UTF8.h"

#include <algorithm>

namespace Vantor {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLargestCharacter = 0x10FFFF;

bool IsHighSurrogate(char32_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

/// The character at text[i], joining a surrogate pair; moves i past the units used.
char32_t NextCharacter(WStringView text, unsigned int& i) noexcept {
  auto unit = static_cast<char32_t>(static_cast<unsigned int>(text[i++]));
  if (IsHighSurrogate(unit) && i < text.GetSize()) {
    auto low = static_cast<char32_t>(static_cast<unsigned int>(text[i]));
    if (IsLowSurrogate(low)) {
      ++i;
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit) || unit > kLargestCharacter) return kReplacement;
  return unit;
}

/// Writes the one to four bytes of a character; returns their count.
unsigned int PutCharacter(char32_t c, char* bytes) noexcept {
  auto byte = [](char32_t value) { return static_cast<char>(static_cast<unsigned char>(value)); };
  if (c < 0x80) {
    bytes[0] = byte(c);
    return 1;
  }
  if (c < 0x800) {
    bytes[0] = byte(0xC0 | (c >> 6));
    bytes[1] = byte(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    bytes[0] = byte(0xE0 | (c >> 12));
    bytes[1] = byte(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = byte(0x80 | (c & 0x3F));
    return 3;
  }
  bytes[0] = byte(0xF0 | (c >> 18));
  bytes[1] = byte(0x80 | ((c >> 12) & 0x3F));
  bytes[2] = byte(0x80 | ((c >> 6) & 0x3F));
  bytes[3] = byte(0x80 | (c & 0x3F));
  return 4;
}

/// Array has no reserve of its own: SetSize grows the buffer to exactly the
/// size asked for, and Shrink gives the elements back but keeps the buffer.
void Reserve(CString& out, unsigned long long capacity) {
  if (capacity > Detail::ArrayCore::kMaxSize)
    Detail::ArrayCore::TooLarge(static_cast<unsigned int>(std::min<unsigned long long>(capacity, ~0u)));
  if (capacity <= out.GetCapacity()) return;
  auto size = out.GetSize();
  out.SetSize(static_cast<unsigned int>(capacity));
  out.Shrink(static_cast<unsigned int>(capacity) - size);
}

/// A well-formed sequence by its lead byte: its length (0 for a byte that
/// leads none) and the range its second byte must lie in. The narrow ranges
/// after E0, ED, F0 and F4 shut out overlong forms, surrogates and values
/// above U+10FFFF.
struct SequenceForm {
  unsigned int length;
  unsigned char secondLow = 0x80, secondHigh = 0xBF;
};

SequenceForm FormOf(unsigned char lead) noexcept {
  if (lead < 0x80) return {1};
  if (lead < 0xC2) return {0};
  if (lead < 0xE0) return {2};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead < 0xF0) return {3};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead < 0xF4) return {4};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0};
}

/// The character whose bytes start at text[i]; moves i past them. A broken
/// sequence gives U+FFFD and ends before the first byte that does not fit, so
/// that byte is read again as a lead.
char32_t NextCharacter(CStringView text, unsigned int& i) noexcept {
  auto lead = static_cast<unsigned char>(text[i++]);
  SequenceForm form = FormOf(lead);
  if (form.length == 1) return lead;
  if (form.length == 0) return kReplacement;
  char32_t c = lead & (0x7F >> form.length);
  for (unsigned int k = 1; k < form.length; ++k, ++i) {
    if (i == text.GetSize()) return kReplacement;
    auto next = static_cast<unsigned char>(text[i]);
    unsigned char low = k == 1 ? form.secondLow : 0x80;
    unsigned char high = k == 1 ? form.secondHigh : 0xBF;
    if (next < low || next > high) return kReplacement;
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

}  // namespace

void EncodeUTF8(WStringView text, CString& out) {
  // Room for two bytes a unit up front; longer forms grow the string as usual.
  Reserve(out, out.GetSize() + 2ull * text.GetSize() + 2);
  for (unsigned int i = 0; i < text.GetSize();) {
    char bytes[4];
    unsigned int count = PutCharacter(NextCharacter(text, i), bytes);
    out.Append(CStringView(bytes, count));
  }
}

void DecodeUTF8(CStringView text, WString& out) {
  out.Clear();
  // Never more characters than bytes.
  out.SetSize(text.GetSize());
  unsigned int count = 0;
  for (unsigned int i = 0; i < text.GetSize();) out[count++] = static_cast<wchar_t>(NextCharacter(text, i));
  out.Shrink(text.GetSize() - count);
}

}  // namespace Vantor
