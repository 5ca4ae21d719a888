// libFuzzer target: one input read as the server's GetChunks answer (it
// comes over the network). The reader must stay inside the input, and an
// answer it takes must hold one value per key for every record, each value
// inside the input; one it refuses gives nothing.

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
  Vantor::Data::Decoder decoder(begin, end);
  Vantor::Array<Vantor::Key32> keys;
  Vantor::Array<Quarry::Cloud::Detail::ChunkRecord> records;
  if (!Quarry::Cloud::Detail::ReadChunkAnswer(decoder, keys, records)) {
    Vantor::Fuzz::Check(keys.Empty() && records.Empty(), "a refused answer gives nothing");
    return 0;
  }
  for (const Quarry::Cloud::Detail::ChunkRecord& record : records) {
    Vantor::Fuzz::Check(record.values.GetSize() == keys.GetSize(), "one value per key");
    for (const auto& value : record.values)
      Vantor::Fuzz::Check(value.Empty() || (value.GetData() >= begin && value.GetData() + value.GetSize() <= end),
                          "every value lies inside the answer");
  }
  return 0;
}
