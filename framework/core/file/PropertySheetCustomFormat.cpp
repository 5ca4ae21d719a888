/*
 * Builds a format object on the heap that pairs a client's builder with its type indexes, added to
 * those the base constructor already supports.
 */
#include "framework/core/file/PropertySheetCustomFormat.h"

namespace Vantor::File::PropertySheet {

CustomFormat::CustomFormat(const Interface& builder, ArrayViewOfType<const unsigned int> typeIndexes)
    : mBuilder(builder) {
  for (unsigned int typeIndex : typeIndexes) AddSupportedType(typeIndex);
}

FormatImpl& CreateFormat(const Interface& builder, ArrayViewOfType<const unsigned int> typeIndexes) {
  return *new (Vantor::Heap{}) CustomFormat(builder, typeIndexes);
}

}  // namespace Vantor::File::PropertySheet
