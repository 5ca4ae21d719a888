#pragma once

#include "framework/core/ArrayView.h"
#include "services/quarry/Database.h"

#include <cstdint>
#include <cstring>

// Reading the documentation table's cells, for the extension and its info panel.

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

}  // namespace Creator::Detail
