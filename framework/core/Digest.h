#pragma once

#include "framework/core/Array.h"

// Cryptographic digests of FIPS 180-4, bytes in the standard's order (the
// same as sha256sum and sha1sum print them), computed by OpenSSL's libcrypto.

namespace Vantor::Data {

inline constexpr unsigned int kSHA256Size = 32;
inline constexpr unsigned int kSHA1Size = 20;

/// The 32-byte SHA-256 digest of bytes.
Array<unsigned char> SHA256(ArrayViewOfType<const unsigned char> bytes);

/// The 20-byte SHA-1 digest of bytes. Broken for signatures; kept for the
/// formats that name it.
Array<unsigned char> SHA1(ArrayViewOfType<const unsigned char> bytes);

}  // namespace Vantor::Data
