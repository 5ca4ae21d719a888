#pragma once

#include "framework/core/ArrayView.h"

// Fast word-wise checksums (djb2 over little-endian words). They catch
// accidental change, not tampering.

namespace Vantor::Data {

/// h = 5381; h = h * 33 + w for each 32-bit little-endian word, then for each
/// of the up to 3 tail bytes; result h - 5381 (modulo 2^32). Empty gives 0.
unsigned int CalculateChecksum32(ArrayViewOfType<const unsigned char> bytes) noexcept;

/// The same over 64-bit words and up to 7 tail bytes, modulo 2^64.
unsigned long long CalculateChecksum64(ArrayViewOfType<const unsigned char> bytes) noexcept;

}  // namespace Vantor::Data
