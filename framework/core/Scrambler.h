#pragma once

#include "framework/core/ArrayView.h"

// Keyed in-place XOR scrambling of embedded resources and session files. It
// hides bytes from casual reading; it is not encryption. Each routine is its
// own inverse: running it again with the same seed restores the data.
//
// The key stream: state x starts from the seed, each whole little-endian word
// is XORed with x and x is then multiplied by a fixed odd constant; the tail
// bytes take the bytes of the last x, lowest first. Data written by one build
// is readable only by a build with the same constant.

namespace Vantor::Data {

/// 32-bit words; x starts as seed * size (modulo 2^32).
void EncryptDecrypt32(unsigned int seed, ArrayViewOfType<unsigned char> bytes) noexcept;

/// 64-bit words; x starts as seed * size (modulo 2^64).
void EncryptDecrypt64(unsigned long long seed, ArrayViewOfType<unsigned char> bytes) noexcept;

namespace Detail {

/// EncryptDecrypt32 of older data, whose state starts as the seed alone.
void LegacyEncryptDecrypt32(unsigned int seed, ArrayViewOfType<unsigned char> bytes) noexcept;

}  // namespace Detail

}  // namespace Vantor::Data
