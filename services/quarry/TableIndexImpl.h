#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "services/quarry/DataType.h"
#include "services/quarry/LabelIndex.h"
#include "services/quarry/TextOrder.h"
#include "shell/Column.h"
#include "shell/Table.h"
#include "shell/TableIndex.h"

namespace Quarry {

/// The index of a record table: a LabelIndex per Enum and Tags column, which
/// the label filters read instead of the cells, and the TextOrder of the
/// sort column, which the text sort follows instead of comparing. Both are
/// kept in step with every write, on the thread that writes.
///
/// A table reset with rows (decoded or restored from its file) leaves the
/// index stale: writes pass it by and the first GetLabels builds it from the
/// cells. The text order is kept only from an empty table on, or from a sort
/// by its column on; the rows it was last sorted by otherwise are not known.
class TableIndexImpl final : public ORV::Database::TableIndex {
  VANTOR_OBJECT_CLASS(TableIndexImpl, ORV::Database::TableIndex, "Quarry::TableIndexImpl")
 public:
  using Table = ORV::Database::Table;
  using Column = ORV::Database::Column;

  /// The record table's index; null for a table whose database keeps none.
  static TableIndexImpl* Of(const Table& table) noexcept;

  /// The label index of column (an Enum or Tags column), built first when
  /// stale; null for another column.
  const LabelIndex* GetLabels(const Table& table, const Column& column);
  /// The kept order of column, or null when the order kept is another
  /// column's or none.
  const TextOrder* GetOrder(const Column& column) const noexcept;
  /// After table was sorted by column: the order of column is its rows in
  /// row order from now on, row p with the prefix and flag of entries[p].
  void SetSorted(const Table& table, const Column& column, Vantor::ArrayViewOfType<const TextOrder::Entry> entries);

  Vantor::Reference<TableIndex> OnCopy(const Table& copy) const override;
  void OnReset(const Table& table) noexcept override;
  void OnAdd(const Table& table, unsigned int row) noexcept override;
  void OnRemove(const Table& table, unsigned int row) noexcept override;
  void OnWrite(const Table& table, unsigned int row, const Column& column,
               const unsigned char* bytes) noexcept override;
  void OnSwap(const Table& table, unsigned int a, unsigned int b) noexcept override;
  void OnReorder(const Table& table, Vantor::ArrayViewOfType<const unsigned int> order) noexcept override;

 private:
  /// One Enum or Tags column: where its cells lie and their label index.
  struct LabelColumn {
    Vantor::Key32 key;
    unsigned short offset = 0;
    bool tags = false;
    LabelIndex labels;
  };

  /// The label keys of row's cell in column, or of the cell value cell.
  static LabelIndex::Keys KeysOf(const Table& table, const LabelColumn& column, const unsigned char* cell) noexcept;
  static LabelIndex::Keys KeysOf(const Table& table, const LabelColumn& column, unsigned int row) noexcept;
  /// The label columns of the table, with empty indexes; the order forgotten.
  void CollectColumns(const Table& table);
  /// Every row into the label indexes.
  void FillLabels(const Table& table);
  LabelColumn* FindLabels(unsigned short offset) noexcept;
  /// The kept order's column of table, or null when none is kept.
  const Column* OrderColumn(const Table& table) const noexcept;
  TextOrder::Source OrderSource(const Table& table, const Column& column) const noexcept;
  /// The text cell value names, in table's heap.
  static TextOrder::Bytes TextOfCell(const Table& table, const unsigned char* cell) noexcept;
  /// No order kept from now on.
  void DropOrder() noexcept;
  /// Takes row out of the order of column; an order that does not hold it
  /// where its cell says no longer matches the cells and is dropped.
  void RemoveFromOrder(const Table& table, const Column& column, unsigned int row) noexcept;

  Vantor::Array<LabelColumn> mLabels;
  /// The kept order's column, by key and offset; the empty key while none is kept.
  Vantor::Key32 mOrderColumn;
  unsigned short mOrderOffset = 0;
  TextOrder mOrder;
  bool mStale = true;
};

}  // namespace Quarry
