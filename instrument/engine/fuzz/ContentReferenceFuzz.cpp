// libFuzzer target: any bytes as the chunk of a content-reference document
// imported by an engine module of extension "fz". Reading must stay inside
// the input (AddressSanitizer); a reference is handled only when it names
// the module's extension and holds both ids, and then exactly those ids are
// asked for and exactly the bytes after them are handed to the module.

#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/engine/fuzz/FuzzEngine.h"
#include "instrument/engine/iContentReference.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace Plexa::Engine;
using Vantor::Fuzz::Check;

class Noting final : public iContentReference {
 public:
  bool OnRequest(Module&, Vantor::Key32 databaseClass, std::uint32_t recordId) override {
    ++asked;
    lastClass = databaseClass.GetValue();
    lastRecord = recordId;
    return true;
  }
  unsigned int asked = 0;
  std::uint32_t lastClass = 0;
  std::uint32_t lastRecord = 0;
};

/// The fuzz world with the noting fetch registered.
struct World : Testing::FuzzWorld {
  World() { iContentReference::Register(content); }
  Noting content;
};

std::uint32_t Word(const unsigned char* bytes) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes, 4);
  return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static World world;
  world.content.asked = 0;
  world.engine.handed = 0;
  Vantor::Data::Decoder decoder(data, data + size);
  Vantor::WString error;
  const bool handled = world.engine.OnImportChunk(kContentReferenceClass, 1, decoder, false, error);
  const bool ours = size >= 14 && data[0] == 2 && data[1] == 0 && data[2] == 'f' && data[3] == 0 && data[4] == 'z' &&
                    data[5] == 0;
  Check(handled == ours, "handled exactly when it names the module's extension and holds both ids");
  Check(world.content.asked == (handled ? 1u : 0u), "asked once when handled, else never");
  if (!handled) return 0;
  Check(world.content.lastClass == Word(data + 6) && world.content.lastRecord == Word(data + 10), "the stored ids");
  Check(world.engine.handed == 1 && world.engine.rest.GetData() == data + 14 && world.engine.rest.GetSize() == size - 14,
        "the rest is every byte after the ids");
  Check(decoder.AtEnd() && !decoder.IsFailed(), "the chunk is read to its end");
  return 0;
}
