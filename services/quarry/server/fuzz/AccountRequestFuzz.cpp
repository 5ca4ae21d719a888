// libFuzzer target: one input read as the kNewAccount chunk of a POST body
// of the record store server (it comes over the network), answered by a
// service over a store in memory. The reader must stay inside the input,
// every answer is one chunk, kNewAccount or kError, and a request it keeps
// names its asker in printable bytes alone (the administrator's terminal
// shows it).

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
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  Quarry::Server::Store store{":memory:"};
  Quarry::Server::Service::Shared shared;
  Quarry::Server::Service service{store, shared};
};

bool IsPrintable(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Server server;
  using namespace Quarry::Server;
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const std::basic_string<unsigned char> chunk(data, size);
  const std::string reply = server.service.Answer(WriteEnvelope(Bytes(), {Chunk{kNewAccount, chunk}}));
  Reader reader(AsBytes(reply));
  std::uint32_t magic = 0, result = 0, count = 0, key = 0;
  Vantor::Fuzz::Check(reader.U32(magic) && reader.U32(result) && reader.U32(count) && reader.U32(key) &&
                          count == 1 && (key == kNewAccount || key == kError),
                      "one kNewAccount or kError chunk answers every request");
  for (const Store::Request& request : server.store.GetRequests()) {
    Vantor::Fuzz::Check(IsPrintable(request.name), "a request's name is printable");
    server.store.RemoveRequest(request.email);
  }
  return 0;
}
