// Data::Decoder over a record of one value of each kind of form. Whatever
// decodes is encoded, read back and encoded again: both encodings hold the
// same bytes (write, read, write). A failed decoder stays failed.

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"
#include "framework/core/fuzz/FuzzCheck.h"

namespace Vantor::Data {
namespace {

struct Record {
  bool flag = false;
  double number = 0;
  CString narrow;
  WString wide;
  Array<unsigned int> words;
  Array<CString> texts;
  Sequence<Key32, CString> names;
  Legacy<CString> oldNarrow;
  Legacy<WString> oldWide;

  bool Decode(Decoder& decoder) {
    Detail::DecodeArgumentsR(decoder, flag, number, narrow, wide, words, texts, names, oldNarrow, oldWide);
    return !decoder.IsFailed();
  }

  Array<unsigned char> Encode() const {
    Array<unsigned char> bytes;
    Encoder encoder(bytes);
    Detail::EncodeArgumentsR(encoder, flag, number, narrow, wide, words, texts, names, oldNarrow, oldWide);
    Fuzz::Check(!encoder.IsFailed(), "what decoded encodes");
    return bytes;
  }
};

}  // namespace
}  // namespace Vantor::Data

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  using namespace Vantor::Data;
  Decoder decoder(ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  Record record;
  if (!record.Decode(decoder)) {
    unsigned int after = 7;
    Data::Decode(decoder, after);
    Fuzz::Check(decoder.IsFailed(), "a failed decoder stays failed");
    return 0;
  }
  const Array<unsigned char> first = record.Encode();
  Decoder again(first.GetView());
  Record back;
  Fuzz::Check(back.Decode(again) && again.AtEnd(), "the encoding decodes whole");
  Fuzz::Check(back.Encode() == first, "write, read, write gives the same bytes");
  return 0;
}
