#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/file/PropertySheetFormatImpl.h"
#include "framework/core/fuzz/FuzzCheck.h"

// What the property-sheet targets share: one format over the fuzzer's text.
// A sheet the format takes is written, read back and written again, and
// both texts are the same bytes; a sheet it refuses is refused with one
// error report.

namespace Vantor::File::PropertySheet::Fuzzing {

class CountErrors final : public ErrorHandler {
 public:
  void OnError(ArrayViewOfType<const unsigned char>) const override { ++count; }
  mutable unsigned int count = 0;
};

inline Reference<Data::Dynamic> NewRoot() {
  return Reference<Data::Dynamic>(new (Vantor::Heap{})
                                      Data::Dynamic());
}

inline void CheckSheet(const FormatImpl& format, const unsigned char* data, std::size_t size) {
  Reference<Data::Dynamic> root = NewRoot();
  const CountErrors errors;
  const bool read = format.OnUnpack({data, static_cast<unsigned int>(size)}, *root, errors);
  Fuzz::Check(errors.count == (read ? 0u : 1u), "a refused sheet is reported once, a taken one never");
  if (!read) return;
  Array<unsigned char> first;
  format.OnPack(*root, first);
  Reference<Data::Dynamic> back = NewRoot();
  const CountErrors backErrors;
  Fuzz::Check(format.OnUnpack(first.GetView(), *back, backErrors), "what the writer wrote reads back");
  Array<unsigned char> second;
  format.OnPack(*back, second);
  Fuzz::Check(second == first.GetView(), "write, read, write gives the same bytes");
}

}  // namespace Vantor::File::PropertySheet::Fuzzing
