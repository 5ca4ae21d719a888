// libFuzzer target: one input read as the server's Drive answer (it comes
// over the network) by the answer check and the result readers of each
// sub-command. Nothing may read past the input, and a check that passes
// leaves the reader inside it.

#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/CloudDB.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x10000) return 0;
  const std::vector<unsigned char> bytes(data, data + size);
  const unsigned char* begin = bytes.data();
  const unsigned char* end = begin + bytes.size();
  for (const Vantor::Key32 command : {Quarry::Cloud::kWrite, Quarry::Cloud::kDriveRead, Quarry::Cloud::kDriveGetURL,
                                      Quarry::Cloud::kDriveGetHash, Quarry::Cloud::kDriveRename,
                                      Quarry::Cloud::kDriveDelete}) {
    Vantor::Data::Decoder decoder(begin, end);
    const bool read = Quarry::Cloud::CloudDB::CheckDriveResponse(Quarry::Cloud::kDrive, decoder, command);
    Vantor::Fuzz::Check(decoder.GetCursor() >= begin && decoder.GetCursor() <= end, "the reader stays inside");
    if (read) Vantor::Fuzz::Check(!decoder.IsFailed(), "a passed check read whole texts");
  }
  return 0;
}
