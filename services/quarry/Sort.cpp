#include "services/quarry/Sort.h"

#include "framework/core/Array.h"
#include "services/quarry/Cells.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/TableIndexImpl.h"
#include "services/quarry/TextFold.h"

#include <cstdint>
#include <utility>

// The sort is a Hoare quicksort, run over the row numbers of the positions
// instead of the rows themselves; the rows then move once (Table::Reorder).
// Where the table keeps the column's order (TextOrder), that order is the
// result as long as no two texts are equal, and no text is read; with equal
// texts the quicksort still decides where each of them ends, so it runs over
// the ranks the order gives, making the same swaps as over the texts.

namespace Quarry {

namespace {

using Table = ORV::Database::Table;
using Column = ORV::Database::Column;
using Bytes = Vantor::ArrayViewOfType<const unsigned char>;
using Rows = Vantor::Array<unsigned int>;
using Entries = Vantor::Array<TextOrder::Entry>;

/// Hoare's quicksort of positions first to last (signed, as j may pass below
/// first): rows[p] is the row at position p, less(a, b) compares two rows.
/// The pivot is the row at the middle position when the pass starts.
template <class Less>
void QuickSort(Rows& rows, std::int64_t first, std::int64_t last, const Less& less) {
  const unsigned int pivot = rows[static_cast<unsigned int>(first + (last - first) / 2)];
  std::int64_t i = first;
  std::int64_t j = last;
  while (i <= j) {
    while (less(rows[static_cast<unsigned int>(i)], pivot)) ++i;
    while (less(pivot, rows[static_cast<unsigned int>(j)])) --j;
    if (i > j) break;
    std::swap(rows[static_cast<unsigned int>(i)], rows[static_cast<unsigned int>(j)]);
    ++i;
    --j;
  }
  if (first < j) QuickSort(rows, first, j, less);
  if (i < last) QuickSort(rows, i, last, less);
}

/// The rows in storage order: where the quicksort starts.
Rows Identity(unsigned int count) {
  Rows rows;
  rows.SetSizeForOverwrite(count);
  for (unsigned int row = 0; row < count; ++row) rows[row] = row;
  return rows;
}

/// The sorted rows, by comparing texts; entries gets the order's entry of
/// each sorted position (TextOrder::Entry).
template <class Element>
Rows SortByTexts(const Table& table, const Column& column, Entries& entries) {
  const unsigned int count = table.GetRecordCount();
  Vantor::Array<Bytes> texts;
  texts.SetSize(count);
  for (unsigned int row = 0; row < count; ++row) texts[row] = Detail::CellBlock(table, row, column);
  Rows rows = Identity(count);
  QuickSort(rows, 0, std::int64_t{count} - 1, [&texts](unsigned int a, unsigned int b) {
    return Detail::CompareFolded<Element>(texts[a], texts[b]) < 0;
  });
  entries.SetSizeForOverwrite(count);
  for (unsigned int p = 0; p < count; ++p) {
    const bool equal = p > 0 && Detail::CompareFolded<Element>(texts[rows[p - 1]], texts[rows[p]]) == 0;
    entries[p] = {Detail::FoldedPrefix<Element>(texts[rows[p]]), rows[p] | (equal ? TextOrder::kEqualsPrevious : 0)};
  }
  return rows;
}

/// The rows of the kept order's entries, when they name every row once.
bool RowsOfEntries(const Entries& entries, unsigned int count, Rows& rows) {
  if (entries.GetSize() != count) return false;
  rows.SetSizeForOverwrite(count);
  Vantor::Array<bool> seen;
  seen.SetSize(count);
  for (unsigned int p = 0; p < count; ++p) {
    const unsigned int row = entries[p].GetRow();
    if (row >= count || seen[row]) return false;
    seen[row] = true;
    rows[p] = row;
  }
  return true;
}

/// The sorted rows from the kept order's entries; false when they do not
/// name every row once (then rows means nothing). Equal texts are ranked
/// alike, and the quicksort over the ranks places them.
bool FollowOrder(const TextOrder& kept, unsigned int count, Rows& rows, Entries& entries) {
  kept.CopyTo(entries);
  if (!RowsOfEntries(entries, count, rows)) return false;
  if (kept.GetEqualCount() == 0) return true;
  Rows ranks;
  ranks.SetSize(count);
  for (unsigned int p = 1; p < count; ++p) ranks[rows[p]] = ranks[rows[p - 1]] + !entries[p].EqualsPrevious();
  rows = Identity(count);
  QuickSort(rows, 0, std::int64_t{count} - 1, [&ranks](unsigned int a, unsigned int b) { return ranks[a] < ranks[b]; });
  return true;
}

}  // namespace

void Sort(Table& table, const Column& column) {
  const unsigned int count = table.GetRecordCount();
  if (count < 2) return;
  TableIndexImpl* index = TableIndexImpl::Of(table);
  const TextOrder* kept = index ? index->GetOrder(column) : nullptr;
  Rows rows;
  // The order's entry of each sorted position: equal texts stay equal
  // wherever the quicksort put them.
  Entries entries;
  if (!kept || !FollowOrder(*kept, count, rows, entries)) {
    const bool wide = static_cast<const ColumnData&>(column.GetClientData()).type == DataType::kWString;
    rows = wide ? SortByTexts<unsigned short>(table, column, entries) : SortByTexts<char>(table, column, entries);
  }
  table.Reorder(rows);
  if (index) index->SetSorted(table, column, entries);
}

}  // namespace Quarry
