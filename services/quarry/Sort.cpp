#include "services/quarry/Sort.h"

#include "framework/core/Array.h"
#include "services/quarry/Cells.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/TableIndexImpl.h"
#include "services/quarry/TextFold.h"

#include <algorithm>
#include <cstdint>

// The sort orders the row numbers, not the rows; the rows then move once
// (Table::Reorder). Rows of equal text keep their order, so that the result
// is the same whichever way it is found. Where the table keeps the column's
// order (TextOrder), that order is the result and no text is read.
// Otherwise a stable radix sort on the texts' folded prefixes orders the
// rows, and only rows whose prefixes tie are compared by their texts: names
// that repeat cost no more than names that do not.

namespace Quarry {

namespace {

using Table = ORV::Database::Table;
using Column = ORV::Database::Column;
using Bytes = Vantor::ArrayViewOfType<const unsigned char>;
using Rows = Vantor::Array<unsigned int>;
using Entries = Vantor::Array<TextOrder::Entry>;

/// Bits of the prefix a radix pass sorts by.
constexpr unsigned int kDigitBits = 8;
constexpr unsigned int kDigits = 1u << kDigitBits;

unsigned int DigitOf(std::uint64_t prefix, unsigned int shift) noexcept {
  return static_cast<unsigned int>(prefix >> shift) & (kDigits - 1);
}

/// entries stably by their prefixes, lowest digit first; a pass over a
/// digit that every prefix shares (the padding of short texts) is skipped.
void RadixSort(Entries& entries) {
  Entries scratch;
  scratch.SetSizeForOverwrite(entries.GetSize());
  for (unsigned int shift = 0; shift < 64; shift += kDigitBits) {
    unsigned int counts[kDigits] = {};
    for (const TextOrder::Entry& entry : entries) ++counts[DigitOf(entry.prefix, shift)];
    if (counts[DigitOf(entries[0].prefix, shift)] == entries.GetSize()) continue;
    unsigned int starts[kDigits];
    for (unsigned int digit = 0, start = 0; digit < kDigits; start += counts[digit++]) starts[digit] = start;
    for (const TextOrder::Entry& entry : entries) scratch[starts[DigitOf(entry.prefix, shift)]++] = entry;
    entries.Swap(scratch);
  }
}

/// The sorted entries of every row, flagged where a text equals the one
/// before: sorted by prefix, then each run of one prefix by its texts.
template <class Element>
Entries SortByTexts(const Table& table, const Column& column) {
  const unsigned int count = table.GetRecordCount();
  Vantor::Array<Bytes> texts;
  texts.SetSizeForOverwrite(count);
  Entries entries;
  entries.SetSizeForOverwrite(count);
  for (unsigned int row = 0; row < count; ++row) {
    texts[row] = Detail::CellBlock(table, row, column);
    entries[row] = {Detail::FoldedPrefix<Element>(texts[row]), row};
  }
  RadixSort(entries);
  const auto compare = [&texts](const TextOrder::Entry& a, const TextOrder::Entry& b) {
    return Detail::CompareFolded<Element>(texts[a.GetRow()], texts[b.GetRow()]);
  };
  for (unsigned int first = 0, end = 0; first < count; first = end) {
    for (end = first + 1; end < count && entries[end].prefix == entries[first].prefix; ++end) {}
    std::stable_sort(entries.begin() + first, entries.begin() + end,
                     [&compare](const TextOrder::Entry& a, const TextOrder::Entry& b) { return compare(a, b) < 0; });
    for (unsigned int p = first + 1; p < end; ++p)
      if (compare(entries[p - 1], entries[p]) == 0) entries[p].row |= TextOrder::kEqualsPrevious;
  }
  return entries;
}

/// The kept order's entries, when they name every row once.
bool FollowOrder(const TextOrder& kept, unsigned int count, Entries& entries) {
  kept.CopyTo(entries);
  if (entries.GetSize() != count) return false;
  Vantor::Array<bool> seen;
  seen.SetSize(count);
  for (const TextOrder::Entry& entry : entries) {
    const unsigned int row = entry.GetRow();
    if (row >= count || seen[row]) return false;
    seen[row] = true;
  }
  return true;
}

}  // namespace

void Sort(Table& table, const Column& column) {
  const unsigned int count = table.GetRecordCount();
  if (count < 2) return;
  TableIndexImpl* index = TableIndexImpl::Of(table);
  const TextOrder* kept = index ? index->GetOrder(column) : nullptr;
  Entries entries;
  if (!kept || !FollowOrder(*kept, count, entries)) {
    const bool wide = static_cast<const ColumnData&>(column.GetClientData()).type == DataType::kWString;
    entries = wide ? SortByTexts<unsigned short>(table, column) : SortByTexts<char>(table, column);
  }
  Rows rows;
  rows.SetSizeForOverwrite(count);
  for (unsigned int p = 0; p < count; ++p) rows[p] = entries[p].GetRow();
  table.Reorder(rows);
  if (index) index->SetSorted(table, column, entries);
}

}  // namespace Quarry
