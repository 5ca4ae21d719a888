#pragma once

#include "framework/core/Array.h"

// Bytes as hexadecimal text: two characters per byte, high nibble first.

namespace Vantor::Data {

/// 2n characters from 0-9 and a-f, or A-F when upperCase is set.
CString BytesToHex(ArrayViewOfType<const unsigned char> bytes, bool upperCase);

/// One byte per pair of hex digits (either case); a last odd character is
/// ignored. Empty when the text is shorter than one pair or any pair holds a
/// character that is not a hex digit.
Array<unsigned char> HexToBytes(CStringView text);

}  // namespace Vantor::Data
