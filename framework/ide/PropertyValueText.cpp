#include "framework/core/Conversions.h"
#include "framework/core/Hex.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/ide/PropertyEditorImpl.h"

#include <cstdint>
#include <cstring>
#include <limits>

// Attribute values as text and back. The value layouts, by type:
//
//   type      element  accepted size            text
//   --------  -------  -----------------------  -------------------------------
//   UInt8     1        n >= 1                   unsigned decimals, "," between
//   UInt16    2        n even, n >= 2           the same
//   UInt32    4        n % 4 == 0, n >= 4       the same
//   UInt64    8        n % 8 == 0, n >= 8       the same
//   Float32   4        n % 4 == 0, n >= 4       two decimals each, "," between
//   Binary    -        n <= 64                  lower-case hex, no separators
//                      n > 64                   "[n bytes]"
//   Key32     4        as UInt32                the key's number
//   CString   -        any                      the bytes without 0x00-0x1F
//   other     -        any                      lower-case hex
//
// A size outside its column shows "[Invalid]". Only the control bytes leave
// a text: UTF-8 sequences (bytes from 0x80) are text and stay.

namespace Vantor::IDE::Detail {

namespace {

using Bytes = ArrayViewOfType<const unsigned char>;
using Type = PropertyEditor::Interface::Type;
using Interface = PropertyEditor::Interface;

constexpr CStringView kInvalid{"[Invalid]", 9};
/// The largest Binary value shown as hex; longer ones show their size.
constexpr unsigned int kMaxHexBytes = 64;

template <class T>
T ElementAt(Bytes value, unsigned int index) noexcept {
  T element;
  std::memcpy(&element, value.GetData() + index * sizeof(T), sizeof(T));
  return element;
}

/// Each element of value as text, "," between them.
template <class T, class Format>
CString JoinElements(Bytes value, const Format& format) {
  CString text;
  for (unsigned int i = 0; i < value.GetSize() / sizeof(T); ++i) {
    if (i) text.Append(',');
    text.Append(format(ElementAt<T>(value, i)).GetView());
  }
  return text;
}

template <class T>
CString UnsignedList(Bytes value) {
  return JoinElements<T>(value, [](T element) { return ToCString(static_cast<unsigned long long>(element)); });
}

/// Whether n bytes hold at least one whole element of width and nothing else.
bool FitsElements(unsigned int n, unsigned int width) noexcept { return n >= width && n % width == 0; }

CString Hex(Bytes value) { return Data::BytesToHex(value, false); }

CString Text(Bytes value, bool multiline) {
  CString text;
  for (unsigned char byte : value) {
    if (byte < 0x20) continue;
    const char character = static_cast<char>(byte);
    text.Append(multiline && character == ';' ? '\n' : character);
  }
  return text;
}

/// The width in bytes of an element of an integral type, 0 for the others.
unsigned int IntegralWidth(unsigned int type) noexcept {
  switch (type) {
    case Interface::kUInt8: return 1;
    case Interface::kUInt16: return 2;
    case Interface::kUInt32:
    case Interface::kKey32: return 4;
    case Interface::kUInt64: return 8;
    default: return 0;
  }
}

/// A decimal piece read exactly: an optional leading minus sign, then the
/// digits before the first point; every other character is skipped, the
/// fraction is cut toward zero. No digits give 0; a magnitude beyond 64 bits
/// holds at the largest one, a negative one below the 64-bit minimum at that.
std::uint64_t ParseIntegral(CStringView piece) noexcept {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const bool negative = piece.GetSize() && piece[0] == '-';
  std::uint64_t magnitude = 0;
  for (unsigned int i = negative ? 1 : 0; i < piece.GetSize() && piece[i] != '.'; ++i) {
    const char c = piece[i];
    if (c < '0' || c > '9') continue;
    const unsigned int digit = static_cast<unsigned int>(c - '0');
    magnitude = magnitude > (kMax - digit) / 10 ? kMax : magnitude * 10 + digit;
  }
  if (!negative) return magnitude;
  constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
  return magnitude >= kMinMagnitude ? kMinMagnitude : ~magnitude + 1;
}

void AppendBytes(Array<unsigned char>& out, const void* bytes, unsigned int size) {
  out.Append(Bytes(static_cast<const unsigned char*>(bytes), size));
}

Array<unsigned char> ParseIntegralList(CStringView text, unsigned int width) {
  Array<unsigned char> out;
  for (CStringView piece : Explode(text, ',')) {
    if (piece.GetSize() && piece[0] == '$') {
      const Array<unsigned char> hex = Data::HexToBytes(CStringView(piece.GetData() + 1, piece.GetSize() - 1));
      // Hex that is not exactly one element is read as a decimal piece.
      if (hex.GetSize() == width) {
        out.Append(hex.GetView());
        continue;
      }
    }
    const std::uint64_t element = ParseIntegral(piece);
    // Little-endian: the low bytes come first.
    AppendBytes(out, &element, width);
  }
  return out;
}

Array<unsigned char> ParseFloatList(CStringView text) {
  Array<unsigned char> out;
  for (CStringView piece : Explode(text, ',')) {
    const float element = ToFloat(piece);
    AppendBytes(out, &element, sizeof element);
  }
  return out;
}

}  // namespace

CString PropertyEditorImpl::IntegralToString(Bytes value, Type) { return UnsignedList<std::uint32_t>(value); }

CString PropertyEditorImpl::ValueToString(unsigned int type, Bytes value, bool multiline) {
  const unsigned int n = value.GetSize();
  switch (type) {
    case Interface::kUInt8: return n >= 1 ? UnsignedList<std::uint8_t>(value) : CString(kInvalid);
    case Interface::kUInt16: return FitsElements(n, 2) ? UnsignedList<std::uint16_t>(value) : CString(kInvalid);
    case Interface::kUInt32:
    case Interface::kKey32:
      return FitsElements(n, 4) ? IntegralToString(value, static_cast<Type>(type)) : CString(kInvalid);
    case Interface::kUInt64: return FitsElements(n, 8) ? UnsignedList<std::uint64_t>(value) : CString(kInvalid);
    case Interface::kFloat32:
      if (!FitsElements(n, 4)) return CString(kInvalid);
      return JoinElements<float>(value, [](float element) { return ToCString(element, 2); });
    case Interface::kBinary: {
      if (n <= kMaxHexBytes) return Hex(value);
      CString text("[");
      text.Append(ToCString(n).GetView());
      text.Append(CStringView(" bytes]", 7));
      return text;
    }
    case Interface::kCString: return Text(value, multiline);
    default: return Hex(value);
  }
}

Array<unsigned char> PropertyEditorImpl::StringToValue(WStringView text, unsigned int type) {
  CString utf8;
  EncodeUTF8(text, utf8);
  if (const unsigned int width = IntegralWidth(type)) return ParseIntegralList(utf8, width);
  switch (type) {
    case Interface::kFloat32: return ParseFloatList(utf8);
    case Interface::kBinary: return Data::HexToBytes(utf8);
    case Interface::kCString: {
      Array<unsigned char> out;
      for (char character : utf8) out.Append(static_cast<unsigned char>(character == '\n' ? ';' : character));
      return out;
    }
    default: return Array<unsigned char>();
  }
}

WString PropertyEditorImpl::GetTypeLabel(unsigned int type) {
  if (type < Interface::kNumTypes) return WString(kTypeNames[type].displayName);
  return ToWString(type);
}

}  // namespace Vantor::IDE::Detail
