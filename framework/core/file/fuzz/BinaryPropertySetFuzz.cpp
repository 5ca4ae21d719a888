// Binary property sets: what decodes encodes to bytes that decode and encode
// to the same bytes again; what is refused leaves the target as it was.

#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  using namespace Vantor::File;
  Data::Dynamic target;
  Data::Detail::Setter<unsigned int>::Set(target, Key32("kept"), 7);
  if (!ibinary.OnUnpack({data, static_cast<unsigned int>(size)}, target, ErrorHandler())) {
    Fuzz::Check(target.GetSize() == 1 && Data::Detail::Setter<unsigned int>::Get(target, Key32("kept"), 0) == 7,
                "a refused encoding leaves the target as it was");
    return 0;
  }
  Array<unsigned char> first;
  Fuzz::Check(ibinary.OnPack(target, first), "what decoded encodes");
  Data::Dynamic back;
  Fuzz::Check(ibinary.OnUnpack(first.GetView(), back, ErrorHandler()), "our encoding decodes");
  Array<unsigned char> second;
  ibinary.OnPack(back, second);
  Fuzz::Check(second == first.GetView(), "write, read, write gives the same bytes");
  return 0;
}
