// libFuzzer target: one input as an analysis cache file. Reading it back
// must not crash, and a file it accepts must account for every payload byte:
// the two counted arrays, then three bytes per record, with as many rows as
// the records' flags name.

#include "audio/timestretch/CacheFile.h"

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>

namespace {

using Vantor::Fuzz::Check;

struct World {
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  Chrona::CacheContents contents;
  if (!Chrona::ReadCacheImage({data, static_cast<unsigned int>(size)}, contents)) return 0;
  Check(contents.header[0] == 0x965D8EFA, "an accepted file opens with the magic");
  const std::uint64_t counted =
      8 + 2ull * contents.resetRows.GetSize() + 4ull * contents.gainRows.GetSize() + 3ull * contents.records.GetSize();
  Check(counted == contents.payloadSize, "the payload is the arrays and the records");
  unsigned int newRows = 0;
  for (const Chrona::CacheContents::Record& record : contents.records) newRows += record.flags & Chrona::kNewResetRow;
  Check(contents.resetRows.GetSize() == newRows * 256u, "one reset row per record that starts one");
  return 0;
}
