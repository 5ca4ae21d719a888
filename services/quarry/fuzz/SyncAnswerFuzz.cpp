// libFuzzer target: one input read as the server's Synchronise answer after
// its skipped word (it comes over the network). The reader must stay inside
// the input; an answer it takes has every block inside it, an event block at
// least its revision word long; one it refuses gives nothing. A Cache block
// then unpacks within its bounds or not at all.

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
  Vantor::Array<Quarry::Cloud::Detail::SyncBlock> blocks;
  if (!Quarry::Cloud::Detail::ReadSyncAnswer(decoder, keys, blocks)) {
    Vantor::Fuzz::Check(keys.Empty() && blocks.Empty(), "a refused answer gives nothing");
    return 0;
  }
  for (const Quarry::Cloud::Detail::SyncBlock& block : blocks) {
    const bool inside = block.bytes.Empty() || (block.bytes.GetData() >= begin && block.bytes.GetData() + block.bytes.GetSize() <= end);
    Vantor::Fuzz::Check(inside, "every block lies inside the answer");
    if (block.tag == Quarry::Cloud::kEventsBlock)
      Vantor::Fuzz::Check(block.bytes.GetSize() >= 4, "an event block holds its revision word");
    if (block.tag != Quarry::Cloud::kCacheBlock) continue;
    Vantor::Array<unsigned char> log;
    if (Quarry::Cloud::Detail::UnpackCache(block.bytes, log)) {
      Vantor::Fuzz::Check(log.GetSize() >= 4 && log.GetSize() <= Quarry::Cloud::Detail::kMaxCacheLog,
                          "an unpacked cache is bounded and holds its revision word");
      Vantor::Fuzz::Check(Quarry::Cloud::Detail::CacheRows(log.GetView()) <= log.GetSize() / 5,
                          "the rows reserved fit the log");
    } else {
      Vantor::Fuzz::Check(log.Empty(), "a refused cache gives nothing");
    }
  }
  return 0;
}
