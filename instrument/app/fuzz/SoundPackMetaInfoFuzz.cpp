// libFuzzer target: any bytes as a sound pack's "<MetaInfo>" partition. The
// registry and the strings in it must be read without passing the bytes
// (AddressSanitizer); a name never holds more characters than the bytes
// could, and the short name falls back to the name.

#include "framework/core/Reference.h"
#include "instrument/app/SoundPack.h"
#include "instrument/app/fuzz/PackFuzz.h"

#include <cstddef>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  Plexa::Fuzz::HoldLibraries();
  // A pack on no file: only its metadata is read.
  static Plexa::SoundPack* const pack = [] {
    auto* made = new (Vantor::Heap{}) Plexa::SoundPack(Vantor::WStringView(L"/nonexistent/fuzz.sndpak", 24));
    made->Retain();
    return made;
  }();
  pack->DecodeMetaInfo(Vantor::ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  for (const Vantor::WString* text : {&pack->GetVolumeName(), &pack->GetName(), &pack->GetShortName()})
    Vantor::Fuzz::Check(text->GetSize() <= size / 2, "a name is read from the bytes");
  Vantor::Fuzz::Check(!pack->GetShortName().Empty() || pack->GetName().Empty(), "no short name, the name");
  Vantor::Fuzz::Check(pack->GetVendor().GetSize() <= size / 2, "the vendor is read from the bytes");
  Vantor::Fuzz::Check(pack->GetRelevantProducts().GetSize() <= size / 4, "the products are read from the bytes");
  return 0;
}
