// libFuzzer target: one input read as the entries of the server's
// CompileCaches answer after its kRequest tag (it comes over the network).
// The reader must stay inside the input; every entry it takes lies inside
// it, and one it refuses gives nothing.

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
  const auto inside = [begin, end](Vantor::ArrayViewOfType<const unsigned char> view) {
    return view.Empty() || (view.GetData() >= begin && view.GetData() + view.GetSize() <= end);
  };
  Vantor::Data::Decoder decoder(begin, end);
  Vantor::Array<Quarry::Cloud::Detail::CacheEntry> entries;
  if (!Quarry::Cloud::Detail::ReadCacheEntries(decoder, entries)) {
    Vantor::Fuzz::Check(entries.Empty(), "a refused answer gives nothing");
    return 0;
  }
  std::size_t total = 0;
  for (const Quarry::Cloud::Detail::CacheEntry& entry : entries) {
    Vantor::Fuzz::Check(inside(entry.name) && inside(entry.data), "every entry lies inside the answer");
    total += 8 + entry.name.GetSize() + entry.data.GetSize();
  }
  Vantor::Fuzz::Check(total == size, "the entries fill the answer");
  return 0;
}
