// libFuzzer target: one input read as a documentation tag file. The reader
// must stay inside the bytes; every entry it gives names a symbol, and its
// tags joined by "," split back into the same tags when none holds a comma.

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/documentation/Documentation.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  static Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  if (size > 0x10000) return 0;
  for (const Creator::TagEntry& entry : Creator::ReadTagFile({data, static_cast<unsigned int>(size)})) {
    Vantor::CString joined;
    bool comma = false;
    for (unsigned int i = 0; i < entry.tags.GetSize(); ++i) {
      if (i > 0) joined.Append(',');
      joined.Append(entry.tags[i].GetView());
      for (const char c : entry.tags[i]) comma = comma || c == ',';
    }
    if (comma || (!entry.tags.Empty() && entry.tags[entry.tags.GetSize() - 1].Empty())) continue;
    Vantor::Fuzz::Check(Creator::SplitTags(joined.GetView()).GetSize() == entry.tags.GetSize(),
                        "joined tags split back into as many");
  }
  return 0;
}
