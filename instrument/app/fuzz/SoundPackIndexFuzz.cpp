// libFuzzer target: any bytes as a sound pack's "<Index>" partition. The
// tree must be read without passing the bytes (AddressSanitizer), each node
// from bytes of its own, and populating twice must add nothing.

#include "framework/core/Reference.h"
#include "instrument/app/SoundPack.h"
#include "instrument/app/fuzz/PackFuzz.h"
#include "shell/GlobalSettings.h"

#include <cstddef>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  Plexa::Fuzz::HoldLibraries();
  Vantor::Array<unsigned char> bytes(
      Vantor::ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  Vantor::Reference<ORV::Bytes> index(new (Vantor::Heap{}) ORV::Bytes(std::move(bytes)));
  const Vantor::Reference<Plexa::SoundPack::Index> root = Plexa::SoundPack::Index::CreateRoot(index);
  Vantor::Fuzz::Check(root->IsFolder() == (size > 0), "bytes give a folder root, none a file root");
  Plexa::Fuzz::CheckTree(*root, size);
  return 0;
}
