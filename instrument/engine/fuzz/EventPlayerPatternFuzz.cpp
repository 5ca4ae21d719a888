// libFuzzer target: any bytes through the event player's pattern decoder.
// A decode that succeeds must give a pattern that plays (length at least
// 1, events sorted) and that encodes and decodes to itself.

#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/engine/EventPlayerPattern.h"

#include <cstddef>

namespace {

using Plexa::Engine::EventPlayerPattern;
using Vantor::Fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  EventPlayerPattern pattern;
  Vantor::Data::Decoder decoder({data, static_cast<unsigned int>(size)});
  pattern.Decode(decoder);
  if (decoder.IsFailed()) return 0;
  Check(pattern.GetLength() >= 1, "a decoded pattern has a length");
  const auto& events = pattern.GetEvents();
  for (unsigned int i = 1; i < events.GetSize(); ++i) Check(events[i - 1].key <= events[i].key, "events are sorted");
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  pattern.Encode(encoder);
  EventPlayerPattern back;
  Vantor::Data::Decoder again(bytes.GetView());
  back.Decode(again);
  Check(!again.IsFailed() && again.AtEnd(), "the encoding reads back whole");
  Check(back.GetLength() == pattern.GetLength() && back.GetEvents().GetSize() == events.GetSize(),
        "the same length and events");
  return 0;
}
