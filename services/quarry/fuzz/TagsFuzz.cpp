// libFuzzer target: one input read as a tag list (the byte form of a Tags
// field, which arrives in metadata records from files and the web service).
// Every tag must lie inside the input, and a list that decodes must encode
// back to the bytes it was read from.

#include "framework/core/Library.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/Coders.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  if (size > 0x10000) return 0;
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const Quarry::Detail::Bytes input(
      Vantor::ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  Vantor::Array<Vantor::CStringView> tags;
  Quarry::Detail::DecodeTags(input, tags, {});
  const auto* begin = reinterpret_cast<const char*>(input.GetData());
  unsigned int used = tags.Empty() ? 0 : 1;
  for (const Vantor::CStringView tag : tags) {
    Vantor::Fuzz::Check(tag.Empty() || (tag.GetData() >= begin && tag.GetData() + tag.GetSize() <= begin + size),
                        "a tag lies inside the input");
    used += 1 + tag.GetSize();
  }
  if (tags.Empty()) return 0;
  Quarry::Detail::Bytes encoded;
  Vantor::Fuzz::Check(Quarry::Detail::EncodeTags(tags.GetView(), encoded, {}), "a decoded list encodes");
  Vantor::Fuzz::Check(encoded.GetSize() == used && std::memcmp(encoded.GetData(), data, used) == 0,
                      "a decoded list encodes to the bytes it came from");
  return 0;
}
