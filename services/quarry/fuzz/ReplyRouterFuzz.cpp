// libFuzzer target: one input read as the chunks of a web-API reply to a
// batch of three requests (the reply comes over the network), each chunk a
// 32-bit key, a 16-bit length and that many bytes. The router must stay
// inside each chunk; a request hears at most one chunk or one failure, and
// one its requester let go of hears nothing.

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/CloudAPI.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Quarry::Cloud::API;

/// Counts what it hears; checks that a chunk lies inside the input.
class Counting final : public Quarry::Request {
 public:
  Counting(const unsigned char* begin, const unsigned char* end) : mBegin(begin), mEnd(end) {}

  void OnAbort() override {}
  void OnResponse(Vantor::Key32, Vantor::Data::Decoder& decoder) override {
    ++heard;
    const unsigned char* cursor = decoder.GetCursor();
    Vantor::Fuzz::Check(decoder.GetRemaining() == 0 || (cursor >= mBegin && cursor + decoder.GetRemaining() <= mEnd),
                        "an answer lies inside the reply");
  }
  void OnFail() override { ++heard; }

  int heard = 0;

 private:
  const unsigned char* mBegin;
  const unsigned char* mEnd;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(Vantor::AquireLibrary()));
  if (size > 0x10000) return 0;
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const std::vector<unsigned char> bytes(data, data + size);
  const unsigned char* begin = bytes.data();
  const unsigned char* end = begin + bytes.size();
  const Vantor::Reference<API> api(new (Vantor::Heap{}) API(Vantor::CStringView("fuzz", 4)));
  const Vantor::Reference<API::HttpRequest> batch(new (Vantor::Heap{}) API::HttpRequest(1));
  std::vector<Vantor::Reference<Counting>> held;
  for (std::uint32_t number = 1; number <= 3; ++number) {
    Vantor::Reference<Counting> request(new (Vantor::Heap{}) Counting(begin, end));
    batch->requests.Insert(number, Vantor::Reference<Quarry::Request>(request.Get()));
    if (number != 2) held.push_back(request);
  }
  Counting& abandoned = static_cast<Counting&>(*batch->requests[1].value);
  for (const unsigned char* at = begin; end - at >= 6;) {
    std::uint32_t key = 0;
    std::uint16_t length = 0;
    std::memcpy(&key, at, 4);
    std::memcpy(&length, at + 4, 2);
    at += 6;
    const std::size_t count = std::min<std::size_t>(length, static_cast<std::size_t>(end - at));
    Vantor::Data::Decoder decoder(at, at + count);
    api->OnResponse(Vantor::Key32(key), decoder, *batch);
    at += count;
  }
  for (const auto& request : held) Vantor::Fuzz::Check(request->heard <= 1, "one answer or failure at most");
  Vantor::Fuzz::Check(abandoned.heard == 0, "a request nobody else holds hears nothing");
  return 0;
}
