// libFuzzer target: any bytes as a stored parameter address, the first byte
// choosing the encoding version (0 to 3). Decoding must stay inside the
// input (AddressSanitizer) and consume exactly its version's size or fail
// the decoder; a failed decode names nothing; whatever decodes must encode
// as version 2 and decode back to an equal address.

#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/engine/ParamAddress.h"

#include <cstddef>

namespace {

using Plexa::Engine::ParamAddress;
using Vantor::Fuzz::Check;

constexpr std::uint64_t kEmpty = (std::uint64_t{5381} << 32) | 5381u;

std::size_t ExpectedSize(unsigned int version, const unsigned char* data, std::size_t size) {
  switch (version) {
    case 0:
      return 32;
    case 1:
      return 16;
    case 2:
      return 9 + 4 * std::size_t{size > 8 ? data[8] : 0u};
    default:
      return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned int version = data[0] & 3;
  const unsigned char* body = data + 1;
  const std::size_t length = size - 1;
  Vantor::Data::Decoder decoder(body, body + length);
  const Vantor::Reference<ParamAddress> address = ParamAddress::Decode(decoder, version);
  const std::size_t expected = ExpectedSize(version, body, length);
  if (decoder.IsFailed()) {
    Check(expected > length, "only data shorter than its version fails");
    Check(address->GetParamID() == kEmpty && address->GetModuleID().Empty(), "a failed decode names nothing");
    return 0;
  }
  Check(length - decoder.GetRemaining() == expected, "a version consumes exactly its size");

  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  address->Encode(encoder);
  Check(bytes.GetSize() == 9 + 4 * address->GetModuleID().GetSize(), "version 2 is 9 + 4n bytes");
  Vantor::Data::Decoder again(bytes.GetView());
  const Vantor::Reference<ParamAddress> back = ParamAddress::Decode(again, 2);
  Check(again.AtEnd() && !again.IsFailed(), "the encoding reads back whole");
  Check(*back == *address && *address == *back, "and gives an equal address");
  return 0;
}
