/*
 * Defines the built-in descriptors of typed sheets and the conversions between their values and
 * text. Each descriptor gathers function pointers from the header's templates, which call the
 * Stringizer specialisations here for one value or for each array element. ToString adds quotes or
 * "$" itself, while FromString expects them already removed.
 */
#include "framework/core/file/PropertySheetValueType.h"

#include "framework/core/Conversions.h"
#include "framework/core/Hex.h"
#include "framework/core/file/PropertySheetText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Vantor::File::PropertySheet {

namespace {

using Token = Detail::Tokeniser::Token;

// The size is counted by hand and must match the literal, since lookups use the key of exactly
// these characters.
constexpr CStringView Name(const char* text, unsigned int size) noexcept { return {text, size}; }

bool IsHexDigits(CStringView text) noexcept {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

// Constant initialisation makes the descriptors usable by constructors of other static objects.
// They hold the addresses of the type indexes, whose values are read only at use.
constinit const PropertySetType kDynamic = MakePropertySetType<Data::Dynamic>(Name("Data::Dynamic", 13));
constinit const ValueType kString = MakeValueType<CString>(Name("String", 6));
constinit const ValueType kInt32 = MakeValueType<int>(Name("Int32", 5));
constinit const ValueType kFloat32 = MakeValueType<float>(Name("Float32", 7));
constinit const ValueType kKey32 = MakeValueType<Key32>(Name("Key32", 5));
constinit const ValueType kArchive = MakeValueType<Array<unsigned char>>(Name("Data::Archive", 13));

CString Stringizer<int>::ToString(int value) { return ToCString(value); }

int Stringizer<int>::FromString(TokenType, CStringView text) { return ToInt(text); }

CString Stringizer<float>::ToString(float value) {
  // Quoted, these read as String tokens, which is why ReadsBackUntyped is false for them.
  if (std::isnan(value)) return std::signbit(value) ? "\"-nan\"" : "\"nan\"";
  if (std::isinf(value)) return value < 0 ? "\"-inf\"" : "\"inf\"";
  // The fixed form without a precision is the shortest that reads back to
  // the same float; the longest (a small denormal, or -FLT_MAX with its 39
  // digits) stays well under 64 characters.
  char digits[64];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  CString text(CStringView(digits, static_cast<unsigned int>(written.ptr - digits)));
  // A point keeps the number a real, which reads back as a Float32.
  if (!std::memchr(text.GetData(), '.', text.GetSize())) text.Append(CStringView(".0", 2));
  return text;
}

float Stringizer<float>::FromString(TokenType, CStringView text) {
  float value = 0;
  const std::from_chars_result read = std::from_chars(text.begin(), text.end(), value, std::chars_format::fixed);
  // The whole text must be consumed: in fixed format "1e5" stops at the "e" and goes on to
  // ToFloat.
  if (read.ec == std::errc() && read.ptr == text.end()) return value;
  return ToFloat(text);
}

bool Stringizer<float>::ReadsBackUntyped(float value) { return std::isfinite(value); }

CString Stringizer<Key32>::ToString(Key32 value) {
  CString text("$");
  AppendKeyHex(text, value);
  return text;
}

Key32 Stringizer<Key32>::FromString(TokenType tokenType, CStringView text) {
  // $07bd9e7c gives 0x7c9ebd07. The token type matters: the identifier deadbeef is also eight hex
  // digits, but is a name and gets the key of its text.
  if (tokenType == Token::kReference && text.GetSize() == 8 && IsHexDigits(text)) return KeyFromHex(text);
  return Key32(text);
}

CString Stringizer<CString>::ToString(const CString& value) {
  CString text;
  AppendQuoted(text, value, '"');
  return text;
}

CString Stringizer<CString>::FromString(TokenType, CStringView text) { return CString(text); }

CString Stringizer<Array<unsigned char>>::ToString(const Array<unsigned char>& value) {
  CString text("$");
  text.Append(Data::BytesToHex(value, false).GetView());
  return text;
}

Array<unsigned char> Stringizer<Array<unsigned char>>::FromString(TokenType, CStringView text) {
  // Unlike a key, the length is not capped at four bytes and the order stays as written: $0a000000
  // is the bytes 10, 0, 0, 0 here.
  return Data::HexToBytes(text);
}

}  // namespace Vantor::File::PropertySheet
