#include "framework/core/Digest.h"

#include <openssl/sha.h>

namespace Vantor::Data {

static_assert(SHA256_DIGEST_LENGTH == kSHA256Size && SHA_DIGEST_LENGTH == kSHA1Size);

// libcrypto's rounds use the processor's SHA extensions where it has them.

Array<unsigned char> SHA256(ArrayViewOfType<const unsigned char> bytes) {
  Array<unsigned char> digest;
  digest.SetSizeForOverwrite(kSHA256Size);
  ::SHA256(bytes.GetData(), bytes.GetSize(), digest.GetData());
  return digest;
}

Array<unsigned char> SHA1(ArrayViewOfType<const unsigned char> bytes) {
  Array<unsigned char> digest;
  digest.SetSizeForOverwrite(kSHA1Size);
  ::SHA1(bytes.GetData(), bytes.GetSize(), digest.GetData());
  return digest;
}

}  // namespace Vantor::Data
