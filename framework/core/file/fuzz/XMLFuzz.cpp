// XML documents: whatever a document reads as is written, read back and
// written again to the same bytes.

#include "framework/core/file/XML.h"
#include "framework/core/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  using namespace Vantor::File;
  const auto newRoot = [] {
    return Reference<Data::Dynamic>(new (Vantor::Heap{})
                                        Data::Dynamic());
  };
  Reference<Data::Dynamic> root = newRoot();
  Fuzz::Check(kXML.OnUnpack({data, static_cast<unsigned int>(size)}, *root, ErrorHandler()), "XML reads always");
  Array<unsigned char> first;
  kXML.OnPack(*root, first);
  Reference<Data::Dynamic> back = newRoot();
  kXML.OnUnpack(first.GetView(), *back, ErrorHandler());
  Array<unsigned char> second;
  kXML.OnPack(*back, second);
  Fuzz::Check(second == first.GetView(), "write, read, write gives the same bytes");
  return 0;
}
