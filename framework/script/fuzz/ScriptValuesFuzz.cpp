// The script String decoder over any bytes: it reads only inside the input,
// consumes nothing or exactly one count and its characters, and what it
// decodes encodes back to the bytes it consumed.

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/Library.h"
#include "framework/script/String.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  static VM::Library& library = []() -> VM::Library& {
    VM::Library& l = VM::AquireLibrary();
    l.Retain();
    return l;
  }();
  // A copy of exactly the input, so the sanitizer sees a read past its end.
  std::vector<unsigned char> input(data, data + size);
  Data::Decoder decoder(ArrayViewOfType<const unsigned char>(input.data(), static_cast<unsigned int>(size)));
  while (!decoder.AtEnd()) {
    const unsigned char* before = decoder.GetCursor();
    const Reference<VM::String> text = VM::DecodeString(decoder);
    const std::size_t consumed = static_cast<std::size_t>(decoder.GetCursor() - before);
    Fuzz::Check(!decoder.IsFailed(), "a short input never fails the decoder");
    if (consumed == 0) {
      Fuzz::Check(text.Get() == &library.GetEmptyString(), "nothing consumed gives the null String");
      break;
    }
    Fuzz::Check(consumed == 2 + 2 * text->GetText().GetSize(), "one count and its characters");
    Fuzz::Check(text->GetKey() == Key32(text->GetText().GetView()), "the key is the text's");
    Array<unsigned char> again;
    Data::Encoder encoder(again);
    VM::EncodeString(encoder, text->GetText().GetView());
    Fuzz::Check(
        !encoder.IsFailed() && again.GetSize() == consumed && std::memcmp(again.GetData(), before, consumed) == 0,
        "a decoded String encodes back to its bytes");
  }
  return 0;
}
