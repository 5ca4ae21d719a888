#pragma once

#include "framework/core/Array.h"

// Numbers to text, text to numbers, and wide strings to narrow ones and back.
//
// Every string result is a fresh string on the standard allocator. Nothing
// here looks at the locale or throws: characters that do not fit a rule are
// skipped or dropped. Number text is plain decimal, optionally zero-padded, or
// fixed point with at most 8 decimals; it never has an exponent. The wide
// number functions write exactly the characters of their narrow twins.
//
// Narrow strings hold bytes, not UTF-8: ToCString and ToWString move bytes
// between the two string types; UTF-8 is EncodeUTF8 and DecodeUTF8.

namespace Vantor {

/// Narrow copy: units 0 to 255 become that byte, units -128 to -1 (widened
/// bytes) the byte they came from; every other unit is dropped.
CString ToCString(WStringView text);
/// Wide copy, one unit per byte, sign-extended: bytes 0x80 to 0xFF become -128
/// to -1, so narrow to wide to narrow gives back the same bytes.
WString ToWString(CStringView text);

/// Decimal text; a negative value gets a minus sign.
CString ToCString(unsigned int value);
CString ToCString(unsigned long long value);
CString ToCString(int value);
CString ToCString(long long value);
inline CString ToCString(unsigned long value) { return ToCString(static_cast<unsigned long long>(value)); }
inline CString ToCString(long value) { return ToCString(static_cast<long long>(value)); }

/// Decimal text with at least minimumDigits digits, zero-padded between the
/// sign and the digits: -5 with 3 gives -005. Padding stops at 20 digits.
CString ToCString(unsigned int value, unsigned int minimumDigits);
CString ToCString(unsigned long long value, unsigned int minimumDigits);
CString ToCString(int value, unsigned int minimumDigits);

/// Fixed-point text of value rounded to a multiple of 10^-(decimals mod 10),
/// with min(decimals, 8) digits after the point (none and no point for 0).
/// So 12 decimals round to hundredths and write eight digits. At most 12
/// integer digits: larger magnitudes print as 999999999999. A value that
/// rounds to zero has no sign.
CString ToCString(float value, unsigned int decimals);
CString ToCString(double value, unsigned int decimals);

WString ToWString(unsigned int value);
WString ToWString(unsigned long long value);
WString ToWString(int value);
WString ToWString(long long value);
inline WString ToWString(unsigned long value) { return ToWString(static_cast<unsigned long long>(value)); }
inline WString ToWString(long value) { return ToWString(static_cast<long long>(value)); }

WString ToWString(unsigned int value, unsigned int minimumDigits);
WString ToWString(unsigned long long value, unsigned int minimumDigits);
WString ToWString(int value, unsigned int minimumDigits);
WString ToWString(long long value, unsigned int minimumDigits);

WString ToWString(float value, unsigned int decimals);
WString ToWString(double value, unsigned int decimals);

/// The decimal count and a space, then one when count is 1, else many: "1 item", "0 items".
WString CountText(unsigned int count, WStringView one, WStringView many);

/// The fixed-point text of ToCString(value, decimals) written into buffer,
/// which holds size bytes including the terminating zero; nothing is
/// allocated. The magnitude and the decimals are first clamped to what size
/// can hold (5 bytes: 9.9, 8 bytes: 999.99, 24 and more: 12 digits and 8
/// decimals). Returns a view of the written text.
CStringView FloatToString(double value, unsigned int decimals, char* buffer, unsigned int size) noexcept;

/// The integer before the first point: an optional leading minus sign, then
/// the digits; every other character is skipped wherever it stands ("1,000"
/// gives 1000, "12.7" gives 12). No plus sign, exponent or hexadecimal.
/// Text from 2^31 to 2^32 - 1 gives its 32-bit pattern ("4294967295" is -1),
/// so unsigned values written as decimal read back; a larger magnitude holds
/// at INT_MAX, and below INT_MIN at INT_MIN. Empty text, a lone minus sign
/// and text without digits give 0.
int ToInt(CStringView text) noexcept;
int ToInt(WStringView text) noexcept;

/// A float from an optional leading minus sign, digits and the first point;
/// every other character is skipped ("1e3" gives 13, "12,5" gives 125, "1.2.3"
/// gives 1.23). Empty text gives 0, a lone minus sign negative zero.
float ToFloat(CStringView text) noexcept;
float ToFloat(WStringView text) noexcept;

}  // namespace Vantor
