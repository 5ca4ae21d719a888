// "#propertysheet" text through the untyped format.

#include "framework/core/file/PropertySheetStringFormat.h"
#include "framework/core/file/fuzz/SheetFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static const Vantor::File::PropertySheet::StringFormat format;
  Vantor::File::PropertySheet::Fuzzing::CheckSheet(format, data, size);
  return 0;
}
