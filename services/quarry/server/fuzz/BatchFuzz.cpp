// libFuzzer target: one input read as the chunks of a POST body (after a
// valid envelope header without a token), which the server reads as a
// store batch and answers from a store in memory holding one repository.
// The batch reader must stay inside the input and pair every request with
// its marker; every answer must be a reply whose chunks fill it exactly.

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/server/Protocol.h"
#include "services/quarry/server/Service.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

/// Whether reply is a web-API reply whose declared chunks fill it exactly.
bool IsWholeReply(const std::string& reply) {
  Quarry::Server::Reader reader(Quarry::Server::AsBytes(reply));
  std::uint32_t magic = 0, result = 0, count = 0;
  if (!reader.U32(magic) || !reader.U32(result) || !reader.U32(count) || magic != Quarry::Server::kWebApi) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t key = 0, length = 0;
    Quarry::Server::Bytes bytes;
    if (!reader.U32(key) || !reader.U32(length) || !reader.Take(length, bytes)) return false;
  }
  return reader.AtEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(Vantor::AquireLibrary()));
  static Quarry::Server::Store store(":memory:");
  static const bool seeded = store.PutRepository("Kerf", 0x0A0B0C02u, R"(<Schema><Properties admin="9"/></Schema>)");
  Vantor::Fuzz::Check(seeded, "the store in memory takes a repository");
  if (size > 0x10000) return 0;
  Quarry::Server::Writer body;
  body.U32(Quarry::Server::kWebApi);
  body.U32(0);
  body.U32(Quarry::Server::kRequest);
  body.U32(0);
  body.U16(0);
  body.Append(Quarry::Server::Bytes(data, size));
  Quarry::Server::Envelope envelope;
  if (Quarry::Server::ReadEnvelope(body.Get(), envelope)) {
    Quarry::Server::Batch batch;
    if (Quarry::Server::ReadBatch(envelope.chunks, batch))
      Vantor::Fuzz::Check(batch.requests.size() * 2 + 1 == envelope.chunks.size(), "each request has its marker");
  }
  Quarry::Server::Service::Shared shared;
  Quarry::Server::Service service{store, shared};
  Vantor::Fuzz::Check(IsWholeReply(service.Answer(body.Get())), "every answer is a whole reply");
  return 0;
}
