#pragma once

#include "framework/core/file/PropertySheetFormatImpl.h"

namespace Vantor::File::PropertySheet {

/// A format that reads sheets through a client's builder (the GUI library's
/// style sheets, say) and writes nothing.
class CustomFormat final : public FormatImpl {
  VANTOR_OBJECT_CLASS(CustomFormat, FormatImpl, "File::PropertySheet::CustomFormat")
 public:
  /// Retains builder; supports Data::Dynamic, boxed bools and typeIndexes.
  CustomFormat(const Interface& builder, ArrayViewOfType<const unsigned int> typeIndexes);

  const Interface& GetBuilder() const override { return *mBuilder; }
  bool Export(Data::Dynamic&, Data::Dynamic&, ExportState&, Data::Encoder&) const override { return false; }

 private:
  Reference<const Interface, false> mBuilder;
};

/// A new CustomFormat on the standard allocator (count 0: the caller retains it).
FormatImpl& CreateFormat(const Interface& builder, ArrayViewOfType<const unsigned int> typeIndexes);

}  // namespace Vantor::File::PropertySheet
