// libFuzzer target: one input read as a local database's "uids" file. The
// reader must stay inside the input, and what it takes must write out as a
// file that reads back to the same entries and highest uid.

#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/UidsFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x10000) return 0;
  const Quarry::Local::UidsFile first = Quarry::Local::UidsFile::Decode(
      Vantor::ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  const Vantor::Array<unsigned char> written = first.Encode();
  const Quarry::Local::UidsFile second = Quarry::Local::UidsFile::Decode(written.GetView());
  Vantor::Fuzz::Check(second.highest == first.highest, "the highest uid survives a round trip");
  Vantor::Fuzz::Check(second.entries.GetSize() == first.entries.GetSize(), "every entry survives a round trip");
  Vantor::Fuzz::Check(second.Encode() == written.GetView(), "written again, the same bytes");
  return 0;
}
