/*
 * Keeps the label indexes and the text order of a record table in step with its cells. The table
 * announces each change through the On methods, and both structures are corrected from what the
 * cells hold, so removals, writes and swaps must be announced while the old cells are still in
 * place. Columns are remembered by key and offset. While mStale is set, row changes are ignored,
 * and GetLabels or SetSorted later fills the label indexes from the cells. A text order that
 * cannot be corrected is dropped whole.
 */
#include "services/quarry/TableIndexImpl.h"

#include "services/quarry/Cells.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/Database.h"

#include <cstring>

namespace Quarry {

namespace {

using Table = ORV::Database::Table;
using Column = ORV::Database::Column;

/// Label keys, label references and text references are 4-byte cells.
constexpr unsigned int kCellWidth = 4;

DataType TypeOf(const Column& column) noexcept { return static_cast<const ColumnData&>(column.GetClientData()).type; }

bool IsText(DataType type) noexcept { return type == DataType::kCString || type == DataType::kWString; }

// Copied, as a cell may lie at an offset that is not aligned for a 32-bit read.
std::uint32_t Cell32(const unsigned char* cell) noexcept {
  std::uint32_t value = 0;
  std::memcpy(&value, cell, sizeof value);
  return value;
}

const unsigned char* CellOf(const Table& table, unsigned int row, unsigned short offset) noexcept {
  return table.GetRows().GetData() + std::size_t{row} * table.GetRowWidth() + offset;
}

}  // namespace

TableIndexImpl* TableIndexImpl::Of(const Table& table) noexcept {
  ORV::Database::TableIndex& index = table.GetIndex();
  return index.IsA<TableIndexImpl>() ? static_cast<TableIndexImpl*>(&index) : nullptr;
}

// An Enum cell is itself the one label key, so the result points at the cell; a Tags cell refers
// to a heap block that holds the keys. Either way the result is a view, to be used before the cell
// or the block changes.
LabelIndex::Keys TableIndexImpl::KeysOf(const Table& table, const LabelColumn& column,
                                        const unsigned char* cell) noexcept {
  if (!column.tags) return {cell, kCellWidth};
  return GetHeapBlock(table, Cell32(cell));
}

LabelIndex::Keys TableIndexImpl::KeysOf(const Table& table, const LabelColumn& column, unsigned int row) noexcept {
  return KeysOf(table, column, CellOf(table, row, column.offset));
}

TextOrder::Bytes TableIndexImpl::TextOfCell(const Table& table, const unsigned char* cell) noexcept {
  return GetHeapBlock(table, Cell32(cell));
}

void TableIndexImpl::CollectColumns(const Table& table) {
  mLabels.Clear();
  mOrderColumn = Vantor::Key32();
  mOrder.Clear();
  for (const Column& column : table) {
    const DataType type = TypeOf(column);
    // KeysOf reads 4 bytes from a cell, so a column of another width gets no index and GetLabels
    // returns null for it.
    if ((type != DataType::kEnum && type != DataType::kTags) || column.GetWidth() != kCellWidth) continue;
    LabelColumn& labels = *mLabels.Append(LabelColumn());
    labels.key = column.GetKey();
    labels.offset = column.GetOffset();
    labels.tags = type == DataType::kTags;
  }
}

void TableIndexImpl::FillLabels(const Table& table) {
  for (LabelColumn& column : mLabels) {
    column.labels.Clear();
    for (unsigned int row = 0; row < table.GetRecordCount(); ++row) column.labels.Add(row, KeysOf(table, column, row));
  }
}

TableIndexImpl::LabelColumn* TableIndexImpl::FindLabels(unsigned short offset) noexcept {
  for (LabelColumn& column : mLabels)
    if (column.offset == offset) return &column;
  return nullptr;
}

const Column* TableIndexImpl::OrderColumn(const Table& table) const noexcept {
  if (mOrderColumn == Vantor::Key32()) return nullptr;
  for (const Column& column : table)
    if (column.GetKey() == mOrderColumn && column.GetOffset() == mOrderOffset) return &column;
  return nullptr;
}

TextOrder::Source TableIndexImpl::OrderSource(const Table& table, const Column& column) const noexcept {
  return {table, column, TypeOf(column) == DataType::kWString};
}

void TableIndexImpl::DropOrder() noexcept {
  // The empty key alone marks that no order is kept; mOrderOffset may still hold an old value.
  mOrderColumn = Vantor::Key32();
  mOrder.Clear();
}

void TableIndexImpl::RemoveFromOrder(const Table& table, const Column& column, unsigned int row) noexcept {
  if (!mOrder.Remove(OrderSource(table, column), row)) DropOrder();
}

const LabelIndex* TableIndexImpl::GetLabels(const Table& table, const Column& column) {
  if (mStale) {
    FillLabels(table);
    mStale = false;
  }
  const LabelColumn* labels = FindLabels(column.GetOffset());
  return labels && labels->key == column.GetKey() ? &labels->labels : nullptr;
}

const TextOrder* TableIndexImpl::GetOrder(const Column& column) const noexcept {
  if (mStale || mOrderColumn == Vantor::Key32()) return nullptr;
  return column.GetKey() == mOrderColumn && column.GetOffset() == mOrderOffset ? &mOrder : nullptr;
}

void TableIndexImpl::SetSorted(const Table& table, const Column& column,
                               Vantor::ArrayViewOfType<const TextOrder::Entry> entries) {
  if (!IsText(TypeOf(column)) || column.GetWidth() != kCellWidth) return DropOrder();
  // Writes pass a stale index by, so an order set now would fall behind the cells, and GetOrder
  // would not give it out. Filling the labels first makes the index live.
  if (mStale) {
    FillLabels(table);
    mStale = false;
  }
  mOrderColumn = column.GetKey();
  mOrderOffset = column.GetOffset();
  mOrder.SetSorted(entries);
}

Vantor::Reference<ORV::Database::TableIndex> TableIndexImpl::OnCopy(const Table&) const {
  return Vantor::Reference<TableIndex>(new (Vantor::Heap{}) TableIndexImpl(*this));
}

void TableIndexImpl::OnReset(const Table& table) noexcept {
  CollectColumns(table);
  // Only an empty table's rows are known without walking them.
  mStale = table.GetRecordCount() != 0;
  if (mStale) return;
  if (const Column* column = Database::GetSortColumnOf(table); column && column->GetWidth() == kCellWidth) {
    // The order of an empty table is empty and already complete, so naming the column is enough:
    // OnAdd fills it from here.
    mOrderColumn = column->GetKey();
    mOrderOffset = column->GetOffset();
  }
}

void TableIndexImpl::OnAdd(const Table& table, unsigned int row) noexcept {
  if (mStale) return;
  for (LabelColumn& column : mLabels) column.labels.Add(row, KeysOf(table, column, row));
  // The row enters under the empty text. Its cell must name no other text yet, as a later removal
  // looks the row up by its cell.
  if (const Column* column = OrderColumn(table)) mOrder.Insert(OrderSource(table, *column), row, {});
}

// The keys and the text are read from the row's cells, so the row must still be in the table.
// CloseGap then renumbers the rows behind it: with row 3 gone, row 4 becomes 3.
void TableIndexImpl::OnRemove(const Table& table, unsigned int row) noexcept {
  if (mStale) return;
  for (LabelColumn& column : mLabels) {
    column.labels.Remove(row, KeysOf(table, column, row));
    column.labels.CloseGap(row);
  }
  if (const Column* column = OrderColumn(table)) {
    RemoveFromOrder(table, *column, row);
    mOrder.CloseGap(row);
  }
}

void TableIndexImpl::OnWrite(const Table& table, unsigned int row, const Column& column,
                             const unsigned char* bytes) noexcept {
  if (mStale) return;
  const unsigned char* cell = CellOf(table, row, column.GetOffset());
  if (std::memcmp(cell, bytes, column.GetWidth()) == 0) return;
  if (LabelColumn* labels = FindLabels(column.GetOffset())) {
    // The cell still holds the old value and bytes the new one, so the old keys can be found for
    // removal.
    labels->labels.Remove(row, KeysOf(table, *labels, cell));
    labels->labels.Add(row, KeysOf(table, *labels, bytes));
  }
  // Compares addresses, so column must be the table's own object. The test also covers a null
  // result, when no order is kept.
  if (OrderColumn(table) != &column) return;
  RemoveFromOrder(table, column, row);
  // Asked again because RemoveFromOrder may have dropped the order. The new text comes from bytes,
  // as the cell still names the old one.
  if (OrderColumn(table)) mOrder.Insert(OrderSource(table, column), row, TextOfCell(table, bytes));
}

void TableIndexImpl::OnSwap(const Table& table, unsigned int a, unsigned int b) noexcept {
  if (mStale) return;
  for (LabelColumn& column : mLabels) {
    // The cells have not been exchanged yet, so both rows leave under their own keys and come back
    // under each other's.
    const LabelIndex::Keys keysA = KeysOf(table, column, a);
    const LabelIndex::Keys keysB = KeysOf(table, column, b);
    column.labels.Remove(a, keysA);
    column.labels.Remove(b, keysB);
    column.labels.Add(a, keysB);
    column.labels.Add(b, keysA);
  }
  // Placing the two rows again would compare with cells that have not moved
  // yet; the text sort does not swap, so the order is given up.
  DropOrder();
}

void TableIndexImpl::OnReorder(const Table&, Vantor::ArrayViewOfType<const unsigned int> order) noexcept {
  if (mStale) return;
  // The rows keep their labels: only their numbers change, so nothing is
  // read from the cells again.
  for (LabelColumn& column : mLabels) column.labels.Reorder(order);
  DropOrder();
}

}  // namespace Quarry
