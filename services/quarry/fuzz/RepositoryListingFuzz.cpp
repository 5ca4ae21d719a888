// libFuzzer target: one input read as the server's repository listing
// chunk (it comes over the network). The reader must stay inside the input,
// and every repository it lists must pass the access check it was asked for.

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/MetaData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(Vantor::AquireLibrary()));
  if (size > 0x10000) return 0;
  const std::vector<unsigned char> bytes(data, data + size);
  for (const Quarry::AccessLevel level : {Quarry::AccessLevel::kRead, Quarry::AccessLevel::kWrite}) {
    Vantor::Data::Decoder decoder(bytes.data(), bytes.data() + bytes.size());
    Vantor::Array<Quarry::Repository> repositories;
    Quarry::Cloud::Detail::ReadRepositories(decoder, 34, level, repositories);
    for (const Quarry::Repository& repository : repositories)
      Vantor::Fuzz::Check(Quarry::CheckAccess(const_cast<Vantor::Data::Dynamic&>(*repository.Get<1>()), 34, level),
                          "a listed repository grants the level asked for");
  }
  return 0;
}
