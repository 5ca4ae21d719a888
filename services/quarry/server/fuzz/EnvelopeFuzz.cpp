// libFuzzer target: one input read as a POST body of the record store
// server (it comes over the network). The reader must stay inside the input,
// and an envelope it takes must be written again as the same bytes.

#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/server/Protocol.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const std::basic_string<unsigned char> body(data, size);
  Quarry::Server::Envelope envelope;
  if (!Quarry::Server::ReadEnvelope(body, envelope)) return 0;
  for (const Quarry::Server::Chunk& chunk : envelope.chunks)
    Vantor::Fuzz::Check(chunk.bytes.empty() || (chunk.bytes.data() >= body.data() &&
                                                chunk.bytes.data() + chunk.bytes.size() <= body.data() + body.size()),
                        "a chunk lies inside the body");
  Vantor::Fuzz::Check(Quarry::Server::WriteEnvelope(envelope.token, envelope.chunks) == body,
                      "written again, the same bytes");
  return 0;
}
