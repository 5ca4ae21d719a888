// libFuzzer target: any bytes as an engine module's chunk, read as the
// class's version (the standard component's list of dynamic components,
// then the components' blocks) and as a legacy chunk. Reading must stay
// inside the input (AddressSanitizer), must end with the module out of its
// reading state, and what it read must save, read back and save again as
// the same bytes.

#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/engine/ModulePrivate.h"
#include "instrument/engine/fuzz/FuzzEngine.h"

#include <cstddef>

namespace {

using namespace Plexa::Engine;
using Testing::kFuzzClass;
using Vantor::Fuzz::Check;

Vantor::Array<unsigned char> Save(const Module& module) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  module.OnEncodeChunk(encoder);
  return bytes;
}

void Read(Module& module, Vantor::ArrayViewOfType<const unsigned char> bytes, std::uint32_t version) {
  Vantor::Data::Decoder decoder(bytes);
  Vantor::WString error;
  Check(module.OnDecodeChunk(version, decoder, false, error), "an engine module reads every chunk");
  Check(!module.IsDecoding(), "the reading state ends with the chunk");
  Vantor::Object* pending = nullptr;
  module.OnQueryObject(Vantor::Address::Of<Module::Private::PendingComponents>(Vantor::Key32()), pending);
  Check(pending == nullptr, "no pending components outlive the reading");
  const Module::DynamicComponents& dynamic = module.GetDynamicComponents();
  for (unsigned int i = 1; i < dynamic.GetSize(); ++i) Check(dynamic[i - 1].key < dynamic[i].key, "one component per key");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static Testing::FuzzWorld world;
  const Vantor::ArrayViewOfType<const unsigned char> bytes(data, static_cast<unsigned int>(size));
  Read(world.engine, bytes, kFuzzClass.GetChunkVersion());
  const Vantor::Array<unsigned char> saved = Save(world.engine);
  Read(world.engine, saved.GetView(), kFuzzClass.GetChunkVersion());
  Check(Save(world.engine) == saved, "what was read saves as it reads back");
  Read(world.engine, bytes, 0x2000000);
  return 0;
}
