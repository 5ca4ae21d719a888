// UTF-8 and the narrow-wide copies: decoding what the encoder wrote of a
// decoded text gives that text again, and narrow to wide to narrow gives the
// same bytes.

#include "framework/core/Conversions.h"
#include "framework/core/UTF8.h"
#include "framework/core/fuzz/FuzzCheck.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  const CStringView bytes(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));

  WString decoded;
  DecodeUTF8(bytes, decoded);
  CString encoded("kept");
  EncodeUTF8(decoded.GetView(), encoded);
  Fuzz::Check(std::memcmp(encoded.GetData(), "kept", 4) == 0, "the encoder appends");
  WString again;
  DecodeUTF8(CStringView(encoded.GetData() + 4, encoded.GetSize() - 4), again);
  Fuzz::Check(again == decoded.GetView(), "decode, encode, decode gives the decoded text");
  Fuzz::Check(encoded.GetData()[encoded.GetSize()] == 0, "the output stays terminated");

  Fuzz::Check(ToCString(ToWString(bytes)) == bytes, "narrow to wide to narrow keeps every byte");
  return 0;
}
