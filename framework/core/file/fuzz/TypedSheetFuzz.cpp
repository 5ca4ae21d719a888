// Typed sheet import: the standard typed format, writing types only where
// needed and writing every type.

#include "framework/core/file/PropertySheetTypedFormat.h"
#include "framework/core/file/fuzz/SheetFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  using namespace Vantor::File::PropertySheet;
  static const TypedFormat typed;
  static const TypedFormat& annotating = [] () -> const TypedFormat& {
    static TypedFormat format;
    const bool on = true;
    format.OnSetProperty2(Address(RunTimeTypeIndex<bool>::value, TypedFormat::kAnnotateKey), &on);
    return format;
  }();
  Fuzzing::CheckSheet(typed, data, size);
  Fuzzing::CheckSheet(annotating, data, size);
  return 0;
}
