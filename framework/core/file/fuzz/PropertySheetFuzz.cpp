// "#propertysheet" text through the untyped format.

#include "framework/core/file/PropertySheetContent.h"
#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/core/file/fuzz/SheetFuzz.h"

namespace {

using namespace Vantor;
using namespace Vantor::File::PropertySheet;

/// The text without the key map reads back and is written the same again.
void CheckContent(const StringFormat& format, const unsigned char* data, std::size_t size) {
  Reference<Data::Dynamic> root = Fuzzing::NewRoot();
  const Fuzzing::CountErrors errors;
  // Refused text leaves nothing to compare; CheckSheet has already checked how it was reported.
  if (!format.OnUnpack({data, static_cast<unsigned int>(size)}, *root, errors)) return;
  Array<unsigned char> first;
  PackContent(*root, first);
  // A new root, so that the second text can come only from the bytes of the first.
  Reference<Data::Dynamic> back = Fuzzing::NewRoot();
  Fuzz::Check(format.OnUnpack(first.GetView(), *back, errors), "the content reads back");
  Array<unsigned char> second;
  PackContent(*back, second);
  Fuzz::Check(second == first.GetView(), "content, read, content gives the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  // Built at the first input and shared by the later ones.
  static const StringFormat format;
  // Both checks read data into roots of their own; this one writes with OnPack, the next with
  // PackContent.
  Fuzzing::CheckSheet(format, data, size);
  CheckContent(format, data, size);
  return 0;
}
