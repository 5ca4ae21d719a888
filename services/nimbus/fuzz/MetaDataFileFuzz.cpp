// libFuzzer target: one input read as a folder's ".metadata" file. The
// reader must stay inside the input (whatever its counts and lengths say),
// and what it takes must write out as a file that reads back whole to the
// same entries, written again as the same bytes.

#include "framework/core/fuzz/FuzzCheck.h"
#include "services/nimbus/MetaDataFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x10000) return 0;
  const Vantor::ArrayViewOfType<const unsigned char> input(data, static_cast<unsigned int>(size));
  Plexa::Nimbus::FolderMetaData first;
  Plexa::Nimbus::Detail::DecodeFolderMetaData(input, first);
  const Vantor::Array<unsigned char> written = Plexa::Nimbus::Detail::EncodeFolderMetaData(first);
  Plexa::Nimbus::FolderMetaData second;
  Vantor::Fuzz::Check(Plexa::Nimbus::Detail::DecodeFolderMetaData(written.GetView(), second),
                      "a written file reads whole");
  Vantor::Fuzz::Check(second.GetSize() == first.GetSize(), "every entry survives a round trip");
  for (unsigned int i = 0; i < first.GetSize() && i < second.GetSize(); ++i)
    Vantor::Fuzz::Check(first[i].key == second[i].key && first[i].value == second[i].value.GetView(),
                        "each entry reads back as it was");
  Vantor::Fuzz::Check(Plexa::Nimbus::Detail::EncodeFolderMetaData(second) == written.GetView(),
                      "written again, the same bytes");
  return 0;
}
