/*
 * Spells names, type names and keys as sheet text and turns such text back. IsWord and IsTypeName
 * classify bytes through the tokeniser's own table, so they agree with it on what a letter or
 * digit is. AppendQuoted and Unquote undo each other, as do AppendKeyHex and KeyFromHex. No state
 * is kept between calls.
 */
#include "framework/core/file/PropertySheetText.h"

#include "framework/core/Hex.h"
#include "framework/core/Tokeniser.h"

namespace Vantor::File::PropertySheet {

namespace {

using Vantor::File::Detail::kChar2Type;

Vantor::File::Detail::CharClass ClassOf(char c) noexcept {
  const unsigned char byte = static_cast<unsigned char>(c);
  // The cast above keeps bytes from 128 up from becoming negative indexes where char is signed;
  // bytes past the table count as invalid.
  return byte < kChar2Type.size() ? kChar2Type[byte] : Vantor::File::Detail::kClassInvalid;
}

bool IsWordCharacter(char c) noexcept {
  const auto type = ClassOf(c);
  return type == Vantor::File::Detail::kClassLetter || type == Vantor::File::Detail::kClassDigit;
}

}  // namespace

bool IsWord(CStringView text) noexcept {
  if (text.Empty()) return false;
  for (char c : text)
    if (!IsWordCharacter(c)) return false;
  return true;
}

bool IsTypeName(CStringView text) noexcept {
  bool wordStart = true;
  for (unsigned int i = 0; i < text.GetSize(); ++i) {
    if (wordStart) {
      if (ClassOf(text[i]) != Vantor::File::Detail::kClassLetter) return false;
      wordStart = false;
    } else if (text[i] == ':') {
      if (i + 1 >= text.GetSize() || text[i + 1] != ':') return false;
      ++i;
      wordStart = true;
    } else if (!IsWordCharacter(text[i])) {
      return false;
    }
  }
  // Still waiting for a word means the text was empty or ended in "::", so "Data::" fails and
  // "Data::Dynamic" passes.
  return !wordStart;
}

void AppendQuoted(CString& out, CStringView text, char quote) {
  out.Append(quote);
  unsigned int start = 0;
  for (unsigned int i = 0; i < text.GetSize(); ++i) {
    if (text[i] != quote) continue;
    // The run includes the quote just found and the next line adds its twin: a"b is copied as a",
    // then ", then b.
    out.Append(CStringView(text.GetData() + start, i + 1 - start));
    out.Append(quote);
    start = i + 1;
  }
  out.Append(CStringView(text.GetData() + start, text.GetSize() - start));
  out.Append(quote);
}

CString Unquote(CStringView text, char quote) {
  CString plain;
  for (unsigned int i = 0; i < text.GetSize(); ++i) {
    plain.Append(text[i]);
    // Skipping the twin after copying the first makes four quotes two; a quote without a twin is
    // kept.
    if (text[i] == quote && i + 1 < text.GetSize() && text[i + 1] == quote) ++i;
  }
  return plain;
}

Key32 KeyFromHex(CStringView digits) {
  const Array<unsigned char> bytes = Data::HexToBytes(digits);
  unsigned int value = 0;
  // Widening to unsigned before the shift keeps a fourth byte of 0x80 or more out of the sign bit
  // of an int.
  for (unsigned int i = 0; i < bytes.GetSize() && i < 4; ++i) value |= static_cast<unsigned int>(bytes[i]) << (8 * i);
  return Key32(value);
}

void AppendKeyHex(CString& out, Key32 key) {
  const unsigned int value = key.GetValue();
  const unsigned char little[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                   static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  out.Append(Data::BytesToHex({little, 4}, false).GetView());
}

}  // namespace Vantor::File::PropertySheet
