// libFuzzer target: one input read as the kCustom chunk of a POST body of
// the record store server (it comes over the network), answered by a service
// over a store in memory that holds the product repository and its
// administrator. The reader must stay inside the input, and every answer is
// one kCustom chunk, whatever the input.

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/Library.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/server/Protocol.h"
#include "services/quarry/server/Service.h"
#include "services/quarry/server/Store.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Server {
  Server() {
    store.PutRepository("Kerf", 11, R"(<Schema><Properties title="P" admin="9"/></Schema>)");
    token = store.NewToken(9);
  }
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  Quarry::Server::Store store{":memory:"};
  Quarry::Server::Service::Shared shared;
  Quarry::Server::Service service{store, shared};
  std::string token;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Server server;
  using namespace Quarry::Server;
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const std::basic_string<unsigned char> chunk(data, size);
  const std::string reply = server.service.Answer(WriteEnvelope(AsBytes(server.token), {Chunk{kCustom, chunk}}));
  Reader reader(AsBytes(reply));
  std::uint32_t magic = 0, result = 0, count = 0, key = 0;
  Vantor::Fuzz::Check(reader.U32(magic) && reader.U32(result) && reader.U32(count) && reader.U32(key) &&
                          count == 1 && key == kCustom,
                      "one kCustom chunk answers every call");
  return 0;
}
