// libFuzzer target: one input read as the online service's reply to a
// request (it comes over the network). The reader must stay inside the
// input; a reply it accepts hands out chunks that lie inside it, as many as
// it declares (one empty chunk for none); and the clients' readers of those
// chunks (message texts, the custom command's record) stay inside each chunk.

#include "framework/core/Dynamic.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "shell/tether/HttpRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace tether::Detail;

/// The declared chunk count of an accepted reply; 0 when it cannot hold one.
unsigned int DeclaredCount(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 12) return 0;
  unsigned int count = 0;
  std::memcpy(&count, bytes.data() + 8, sizeof count);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const std::vector<unsigned char> bytes(data, data + size);
  const unsigned char* begin = bytes.data();
  const unsigned char* end = bytes.data() + bytes.size();
  unsigned int chunks = 0;
  const ResponseCallback read([&](Vantor::Key32 key, Vantor::Data::Decoder& chunk) {
    ++chunks;
    const unsigned char* cursor = chunk.GetCursor();
    Vantor::Fuzz::Check(chunk.GetRemaining() == 0 || (cursor >= begin && cursor + chunk.GetRemaining() <= end),
                        "a chunk lies inside the reply");
    Vantor::Data::Decoder messages = chunk;
    ParseMsg(key, messages, key, [](const Messages&) {});
    Vantor::Data::Dynamic record;
    Vantor::File::ibinary.OnUnpack({cursor, static_cast<unsigned int>(chunk.GetRemaining())}, record,
                                   Vantor::File::ErrorHandler());
  });
  if (ReadReply({begin, static_cast<unsigned int>(bytes.size())}, read) != Reply::kAccepted) {
    Vantor::Fuzz::Check(chunks == 0, "a reply not accepted hands out nothing");
    return 0;
  }
  const unsigned int declared = DeclaredCount(bytes);
  Vantor::Fuzz::Check(chunks == (declared == 0 ? 1u : declared), "as many chunks as the reply declares");
  return 0;
}
