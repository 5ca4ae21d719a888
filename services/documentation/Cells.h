#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "services/quarry/Database.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// Reading the documentation table's cells and the records they hold, for
// the extension, its info panel and the reference pages.

namespace Creator::Detail {

/// The fixed-width value of row's cell in column, in native order.
template <class T>
T Load(const ORV::Database::Table::RecordType& row, const ORV::Database::Column& column) {
  T value{};
  std::memcpy(&value, row.GetField(column), sizeof value);
  return value;
}

/// The bytes of a text or binary cell's heap block (a 16-bit length before
/// them); none for a reference outside the heap.
inline Vantor::CStringView TextOf(const ORV::Database::Table::RecordType& row, const ORV::Database::Column& column) {
  const auto reference = Load<std::uint32_t>(row, column);
  const unsigned char* data = row.GetTable().GetBlockData(reference);
  if (reference == 0 || !data) return {};
  std::uint16_t length = 0;
  std::memcpy(&length, data - 2, sizeof length);
  return {reinterpret_cast<const char*>(data), length};
}

/// Decodes a record's Info text into sheet (emptied first); what does not
/// parse is left out.
inline void ReadRecord(Vantor::CStringView text, Vantor::Data::Dynamic& sheet) {
  Vantor::File::PropertySheet::kStandardFormat.OnReset(sheet);
  Vantor::File::PropertySheet::kStandardFormat.OnUnpack(
      {reinterpret_cast<const unsigned char*>(text.GetData()), text.GetSize()}, sheet, Vantor::File::ErrorHandler());
}

/// What a record holds under a key, or null.
template <class T>
T* Entry(Vantor::Data::Dynamic& node, Vantor::Key32 key) {
  using Setter = Vantor::Data::Detail::Setter<T>;
  if constexpr (std::is_base_of_v<Vantor::Object, T>) {
    return Setter::Get(node, key);
  } else {
    auto* box = Setter::Find(node, Setter::AddressOf(key));
    return box ? &box->GetValue() : nullptr;
  }
}

}  // namespace Creator::Detail
