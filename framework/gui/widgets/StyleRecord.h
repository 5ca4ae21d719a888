#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Style.h"

namespace Vantor::GLX::Detail {

/// A composite widget's reading of style (Record, made from the style),
/// kept in the style under (Record's type, "CStyle") so every widget of
/// that style shares one; made and kept there on first use.
template <class Record>
Record& StyleRecordOf(Style& style) {
  using Setter = Data::Detail::Setter<Record>;
  if (Record* cached = Setter::Get(style, Style::kCompiledStyleKey)) return *cached;
  const Reference<Record> made(new (Vantor::Heap{}) Record(style));
  Setter::Set(style, Style::kCompiledStyleKey, *made);
  return *made;
}

}  // namespace Vantor::GLX::Detail
