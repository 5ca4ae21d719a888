#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "shell/Column.h"
#include "shell/Table.h"

#include <cstdint>
#include <cstring>

// The cells of a table's row: fixed-width ones hold their value; a text or
// list cell holds a 4-byte heap reference, and at it lie a 16-bit byte
// count and the bytes.

namespace Quarry {

/// The 4-byte cell of row in column (a number, a label key or a heap reference).
inline std::uint32_t GetCell32(const ORV::Database::Table::RecordType& row,
                               const ORV::Database::Column& column) noexcept {
  std::uint32_t value = 0;
  std::memcpy(&value, row.GetField(column), sizeof value);
  return value;
}

/// The bytes of table's heap block at reference: none for reference 0 or a
/// block that does not lie inside the heap.
inline Vantor::ArrayViewOfType<const unsigned char> GetHeapBlock(const ORV::Database::Table& table,
                                                                 std::uint32_t reference) noexcept {
  const Vantor::Array<unsigned char>& heap = table.GetHeap();
  if (reference == 0 || std::uint64_t{reference} + 2 > heap.GetSize()) return {};
  std::uint16_t length = 0;
  std::memcpy(&length, heap.GetData() + reference, sizeof length);
  if (std::uint64_t{reference} + 2 + length > heap.GetSize()) return {};
  return {heap.GetData() + reference + 2, length};
}

/// The heap block the text or list cell of row in column names (GetHeapBlock).
inline Vantor::ArrayViewOfType<const unsigned char> GetCellBlock(const ORV::Database::Table::RecordType& row,
                                                                 const ORV::Database::Column& column) noexcept {
  return GetHeapBlock(row.GetTable(), GetCell32(row, column));
}

namespace Detail {

/// The 4-byte cell of column in row of table (a number, a label key or a
/// heap reference), read without a record.
inline std::uint32_t CellValue(const ORV::Database::Table& table, unsigned int row,
                               const ORV::Database::Column& column) noexcept {
  std::uint32_t value = 0;
  std::memcpy(&value, table.GetRows().GetData() + std::size_t{row} * table.GetRowWidth() + column.GetOffset(),
              sizeof value);
  return value;
}

/// The bytes of the heap block the cell of column in row names (GetHeapBlock).
inline Vantor::ArrayViewOfType<const unsigned char> CellBlock(const ORV::Database::Table& table, unsigned int row,
                                                              const ORV::Database::Column& column) noexcept {
  return GetHeapBlock(table, CellValue(table, row, column));
}

}  // namespace Detail

/// The text of the text cell of row in column, as its block's bytes.
inline Vantor::CStringView GetCellText(const ORV::Database::Table::RecordType& row,
                                       const ORV::Database::Column& column) noexcept {
  const Vantor::ArrayViewOfType<const unsigned char> block = GetCellBlock(row, column);
  return {reinterpret_cast<const char*>(block.GetData()), block.GetSize()};
}

}  // namespace Quarry
