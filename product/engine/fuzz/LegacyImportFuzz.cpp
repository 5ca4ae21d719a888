// libFuzzer target: one input read as the engine data chunk of a legacy
// preset, in both layouts that carry counts (the first byte chooses). A
// parse that succeeds never lets its zone records or group list reach past
// the input; one that fails reads nothing past it either (ASan).

#include "product/engine/Importer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Vantor::Data::Decoder chunk(data + 1, data + size);
  Kerf::EngineImpl::Importer::EngineData parsed;
  const bool read = (data[0] & 1) ? Kerf::EngineImpl::Importer::Parse4601(chunk, parsed)
                                  : Kerf::EngineImpl::Importer::Parse0601(chunk, parsed);
  if (!read) return 0;
  if (parsed.zones.GetCursor() < data + 1 || parsed.zones.GetEnd() > data + size) std::abort();
  // The smallest group record takes five bytes in either layout.
  if (std::size_t{parsed.groups.GetSize()} * 5 > size) std::abort();
  return 0;
}
