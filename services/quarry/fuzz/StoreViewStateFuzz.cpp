// libFuzzer target: one input read as a stored store-view state (the open
// repository and the saved database-view states), as it comes back from a
// preset or session. The reader must stay inside the input and take a state
// only whole: one it refuses changes neither the repository nor the states.
// A state it takes writes back to the bytes it read.

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/quarry/View.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x10000) return 0;
  const std::vector<unsigned char> bytes(data, data + size);
  Vantor::Data::Decoder decoder(bytes.data(), bytes.data() + bytes.size());
  const Quarry::View::Repository mark{Vantor::Key32(0xA5A5A5A5u), Vantor::Key32(0x5A5A5A5Au)};
  Quarry::View::Repository repository = mark;
  Quarry::View::States states;
  states.Retrieve(1u);
  if (!Quarry::View::ReadState(decoder, repository, states)) {
    Vantor::Fuzz::Check(repository == mark && states.GetSize() == 1, "a refused state changes nothing");
    Vantor::Fuzz::Check(decoder.IsFailed(), "a refused state fails the decoder");
    return 0;
  }
  const std::size_t taken = size - decoder.GetRemaining();
  Vantor::Array<unsigned char> written;
  Vantor::Data::Encoder encoder(written);
  Quarry::View::WriteState(encoder, repository, states);
  Vantor::Fuzz::Check(written.GetSize() == taken && (taken == 0 || std::memcmp(written.GetData(), bytes.data(), taken) == 0),
                      "a taken state writes back to the bytes read");
  return 0;
}
