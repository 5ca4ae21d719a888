// Data::History::Decode over arbitrary bytes: what it takes encodes to
// bytes that decode to a history encoding the same bytes again; what it
// refuses leaves a history that encodes like an empty one.

#include "framework/core/History.h"
#include "framework/core/fuzz/FuzzCheck.h"

namespace Vantor::Data {
namespace {

class Quiet final : public History {
 public:
  void OnUndo(Decoder&) override {}
  void OnRedo(Decoder&) override {}
};

Array<unsigned char> EncodingOf(const History& history) {
  Array<unsigned char> bytes;
  Encoder encoder(bytes);
  history.Encode(encoder);
  return bytes;
}

}  // namespace
}  // namespace Vantor::Data

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  using namespace Vantor::Data;
  Quiet history;
  Decoder decoder(ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  if (!history.Decode(decoder)) {
    Quiet empty;
    Fuzz::Check(EncodingOf(history) == EncodingOf(empty), "a refused encoding leaves the history empty");
    return 0;
  }
  const Array<unsigned char> first = EncodingOf(history);
  Quiet back;
  Decoder again(first.GetView());
  Fuzz::Check(back.Decode(again), "an encoding of ours decodes");
  Fuzz::Check(EncodingOf(back) == first, "write, read, write gives the same bytes");
  // Undo and redo walk what was decoded without leaving it.
  while (back.CanUndo()) back.Undo();
  while (back.CanRedo()) back.Redo();
  return 0;
}
